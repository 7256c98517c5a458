#!/usr/bin/python3
"""CPU share of headless Chromium playing a movie in the web page, and the time from the
click that starts it to its first picture.

    bench/web_cpu.py [BUILD_DIR] [SECONDS]

BUILD_DIR defaults to build/release (its web/ folder and make_movie), SECONDS to 20. Plays
the demo (6 s, played whole) and a 320 x 200 MS Video 1 movie with 22 kHz sound of SECONDS
at 15 frames a second, each in a fresh browser, and gives for each the CPU time of all of
Chromium's processes over the wall time of the playback, and the time to first picture
(median of three runs). Needs chromium, chromium-driver and python3-selenium.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.by import By

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "web"))
from headless_chromium import start_browser, start_server  # noqa: E402
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release"))
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
ticks = os.sysconf("SC_CLK_TCK")


def tree_cpu_seconds(pid):
    """User and system time of a process and all its descendants now alive."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append((int(entry), fields))
            except OSError:
                pass
    total, stack = 0, [pid]
    while stack:
        for child, fields in children.get(stack.pop(), []):
            total += int(fields[11]) + int(fields[12])
            stack.append(child)
    return total / ticks


def play(folder, movie, profile, wait_s):
    server, address = start_server(os.path.join(root, "scripts", "serve-web"), folder)
    driver, service = start_browser(profile)
    try:
        driver.get(f"{address}?movie={movie}")
        while driver.find_element(By.ID, "play").get_attribute("hidden") is not None:
            time.sleep(0.05)
        time.sleep(0.5)
        before, started = tree_cpu_seconds(service.process.pid), time.monotonic()
        driver.find_element(By.ID, "play").click()
        while not driver.execute_script("return trelumoPage.firstScreenAt"):
            time.sleep(0.01)
        first = driver.execute_script("return trelumoPage.firstScreenAt - trelumoPage.runStartedAt")
        time.sleep(max(0, started + wait_s - time.monotonic()))
        cpu, wall = tree_cpu_seconds(service.process.pid) - before, time.monotonic() - started
    finally:
        driver.quit()
        server.terminate()
        server.wait()
    return 100 * cpu / wall, first


def main():
    scratch = tempfile.mkdtemp()
    try:
        folder = os.path.join(scratch, "web")
        shutil.copytree(os.path.join(build, "web"), folder)
        subprocess.run([os.path.join(build, "tools", "make_movie", "make_movie"), "pattern",
                        "--codec=msvc", "--depth=16", "--width=320", "--height=200", "--fps=15",
                        f"--frames={seconds * 15}", "--sound=tones", "--sound-rate=22050",
                        os.path.join(folder, "msvc16.avi")], check=True, stdout=subprocess.DEVNULL)
        for movie, label, wait_s in [("demo.avi", "the demo, 320x200 MS Video 1 8 bit, 6 s", 5.5),
                                     ("msvc16.avi", f"320x200 MS Video 1 16 bit, {seconds} s", seconds - 0.5)]:
            shares, firsts = [], []
            for run in range(3):
                share, first = play(folder, movie, os.path.join(scratch, f"profile-{movie}-{run}"), wait_s)
                shares.append(share)
                firsts.append(first)
            print(f"{label}: {statistics.median(shares):.1f} % of one core "
                  f"(runs {', '.join(f'{s:.1f}' for s in shares)}), first picture "
                  f"{statistics.median(firsts):.0f} ms after the click")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
