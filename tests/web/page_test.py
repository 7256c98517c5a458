#!/usr/bin/python3
"""The web page in headless Chromium, in real time, served by scripts/serve-web:

- the demo from a served file (?movie=demo.avi): the screen sampled every 250 ms from 1 s
  to 5 s differs each time from the sample before and is each time one of the desktop
  player's recorded screens of the demo; ESC ends it, exit code 0;
- the demo again, dropped as a File, without reloading the page: it plays to its end and
  every byte the card played reached the WebAudio output (as many as the desktop
  player's card played); Enter ends it, exit code 0;
- a file that is no movie, dropped: the console shows the desktop player's message and
  the page exit code 5;
- a file whose 'movi' list holds nothing but zeros, which the player walks for long and
  asking for no key: one Ctrl-Break leaves it walking, a second within a second ends the
  run with exit code 130;
- a movie ffmpeg wrote, dropped with --rewrap ticked: it plays, exit code 0.

    page_test.py WEB_FOLDER PLAYER SERVE_WEB FFMPEG_MOVIE

Exits 77 (skipped) when Chromium, its driver or Selenium is missing. With
TRELUMO_WEB_SCREENSHOT=FILE a screenshot of the page playing the demo is kept there.
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


try:
    from PIL import Image
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

    from headless_chromium import start_browser, start_server
except ImportError as missing:
    skip(f"{missing.name} is not installed (scripts/setup.sh installs python3-selenium, python3-pil)")

web_folder, player, serve_web, ffmpeg_movie = (os.path.abspath(a) for a in sys.argv[1:5])
chromium = shutil.which("chromium")
chromedriver = shutil.which("chromedriver")
if not chromium or not chromedriver:
    skip("chromium or chromium-driver is not installed")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAILED: {message}")
    return condition


def recorded_screens(movie, folder):
    """The desktop player's screens of a whole run (RGB bytes) and its machine report."""
    subprocess.run([player, f"--record={folder}", "--keys=enter", movie], check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
    screens = set()
    with open(os.path.join(folder, "screens.tsv")) as rows:
        next(rows)
        for row in rows:
            name = row.rstrip("\n").split("\t")[-1]
            screens.add(Image.open(os.path.join(folder, name)).convert("RGB").tobytes())
    report = dict(line.rstrip("\n").split("=", 1) for line in open(os.path.join(folder, "machine.txt")))
    return screens, report


def wait_for(driver, script, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if driver.execute_script(script):
            return True
        time.sleep(0.05)
    check(False, f"timed out waiting for {what}")
    return False


SHOWN_SCREEN = """
const s = trelumoPage.lastScreen;
if (!s) return null;
let rgb = "";
for (let i = 0; i < s.length; i += 4)
    rgb += String.fromCharCode(s[i], s[i + 1], s[i + 2]);
return btoa(rgb);
"""

DROP_FILE = """
const [bytes, name, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
const make = bytes === null ? fetch("demo.avi").then(r => r.blob()) : Promise.resolve(new Blob([new Uint8Array(bytes)]));
make.then(blob => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([blob], name));
    document.getElementById("drop").dispatchEvent(
        new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    done(true);
});
"""


# 64 MiB, made in the page: RIFF 'AVI ', then a LIST 'movi' of zeros to the end.
DROP_ZEROS = """
const done = arguments[arguments.length - 1];
const size = 64 << 20;
const header = new Uint8Array(24);
const fields = new DataView(header.buffer);
[..."RIFF    AVI LIST    movi"].forEach((c, i) => header[i] = c.charCodeAt(0));
fields.setUint32(4, size - 8, true);
fields.setUint32(16, size - 20, true);
const zeros = new Uint8Array(1 << 20);
const parts = [header];
for (let left = size - 24; left > 0; left -= zeros.length)
    parts.push(left >= zeros.length ? zeros : zeros.subarray(0, left));
const transfer = new DataTransfer();
transfer.items.add(new File(parts, "zeros.avi"));
document.getElementById("drop").dispatchEvent(
    new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
done(true);
"""


def click_play(driver):
    wait_for(driver, "return !document.getElementById('play').hidden", 10, "the play button")
    driver.find_element(By.ID, "play").click()
    return time.monotonic()


def press(driver, key):
    driver.find_element(By.ID, "stage").send_keys(key)


def served_demo_plays_its_screens_and_ends_on_escape(driver, address, screens):
    driver.get(address + "?movie=demo.avi")
    started = click_play(driver)
    previous = None
    for k in range(17):
        time.sleep(max(0, started + 1 + 0.25 * k - time.monotonic()))
        shown = driver.execute_script(SHOWN_SCREEN)
        at = f"{1 + 0.25 * k:.2f} s"
        if not check(shown is not None, f"no screen shown at {at}"):
            continue
        rgb = base64.b64decode(shown)
        check(rgb != previous, f"the screen at {at} is the one before it")
        check(rgb in screens, f"the screen at {at} is none of the desktop player's")
        previous = rgb
        if k == 8 and os.environ.get("TRELUMO_WEB_SCREENSHOT"):
            driver.save_screenshot(os.environ["TRELUMO_WEB_SCREENSHOT"])
    press(driver, Keys.ESCAPE)
    wait_for(driver, "return trelumoPage.exitCodes.length === 1", 5, "the end after ESC")
    check(time.monotonic() - started < 5.9, "ESC did not end the demo before its last frame")
    check(driver.execute_script("return trelumoPage.exitCodes") == [0], "ESC: exit code not 0")
    check(driver.find_element(By.ID, "exit").text == "exit code 0", "the page does not show exit code 0")


def dropped_demo_plays_its_whole_sound(driver, report):
    driver.execute_async_script(DROP_FILE, None, "dropped.avi")
    driver.execute_script("trelumoPage.audioBytesIn = 0; trelumoPage.audioBytesScheduled = 0;")
    started = click_play(driver)
    time.sleep(6.5)
    # Keys during playback are read and passed over; the one at the final key wait ends it.
    deadline = started + 20
    while driver.execute_script("return trelumoPage.exitCodes.length") < 2 and time.monotonic() < deadline:
        press(driver, Keys.ENTER)
        time.sleep(0.5)
    check(driver.execute_script("return trelumoPage.exitCodes") == [0, 0], "the dropped demo: exit code not 0")
    sound = driver.execute_script(
        "return [trelumoPage.audioBytesIn, trelumoPage.audioBytesScheduled, trelumoPage.audioUnderruns]")
    print(f"sound: {sound[0]} bytes in, {sound[1]} to WebAudio, {sound[2]} underruns; "
          f"the desktop card played {report['audio_bytes']}")
    check(sound[0] == int(report["audio_bytes"]), "the card's bytes did not all reach the page's sink")
    check(sound[1] == sound[0], "bytes were held back from WebAudio")


def bad_file_shows_the_message_and_code_5(driver, message):
    text = b"this is not a movie at all"
    driver.execute_async_script(DROP_FILE, list(text), "bad.avi")
    click_play(driver)
    wait_for(driver, "return trelumoPage.exitCodes.length === 3", 10, "the end of the bad file")
    check(driver.execute_script("return trelumoPage.exitCodes[2]") == 5, "the bad file: exit code not 5")
    check(driver.find_element(By.ID, "exit").text == "exit code 5", "the page does not show exit code 5")
    shown = driver.execute_script("return document.getElementById('console').textContent")
    check(shown == message, f"the console shows {shown!r}, the desktop player {message!r}")


def a_second_break_ends_a_long_walk(driver):
    driver.execute_async_script(DROP_ZEROS)
    runs = driver.execute_script("return trelumoPage.exitCodes.length")
    click_play(driver)
    time.sleep(1)
    press(driver, Keys.PAUSE)
    time.sleep(1.5)
    check(driver.execute_script("return trelumoPage.exitCodes.length") == runs,
          "the walk over zeros ended on its own or on one Ctrl-Break")
    press(driver, Keys.PAUSE)
    press(driver, Keys.PAUSE)
    wait_for(driver, f"return trelumoPage.exitCodes.length > {runs}", 5, "the end of the walk")
    check(driver.execute_script("return trelumoPage.exitCodes").pop() == 130,
          "a second Ctrl-Break: exit code not 130")


def ffmpeg_movie_plays_with_rewrap_ticked(driver):
    with open(ffmpeg_movie, "rb") as movie:
        driver.execute_async_script(DROP_FILE, list(movie.read()), "ffmpeg.avi")
    driver.find_element(By.CSS_SELECTOR, "#options input[value='--rewrap']").click()
    shown_before = driver.execute_script("return trelumoPage.screensShown")
    runs = driver.execute_script("return trelumoPage.exitCodes.length")
    click_play(driver)
    deadline = time.monotonic() + 15
    while driver.execute_script("return trelumoPage.exitCodes.length") == runs and time.monotonic() < deadline:
        time.sleep(0.5)
        press(driver, Keys.ENTER)
    codes = driver.execute_script("return trelumoPage.exitCodes")
    shown = driver.execute_script("return document.getElementById('console').textContent")
    check(codes[runs:] == [0], f"the ffmpeg movie: exit codes {codes[runs:]}, the console shows {shown!r}")
    check(driver.execute_script("return trelumoPage.screensShown") > shown_before + 1,
          "the ffmpeg movie showed no pictures")


def main():
    scratch = tempfile.mkdtemp(prefix="trelumo-web-page-")
    server = driver = None
    try:
        demo = os.path.join(web_folder, "demo.avi")
        screens, report = recorded_screens(demo, os.path.join(scratch, "host"))
        bad = os.path.join(scratch, "bad.avi")
        with open(bad, "wb") as out:
            out.write(b"this is not a movie at all")
        message = subprocess.run([player, "--video=none", "--audio=none", "bad.avi"], cwd=scratch,
                                 capture_output=True, text=True).stdout
        server, address = start_server(serve_web, web_folder)
        driver, _ = start_browser(os.path.join(scratch, "profile"))
        served_demo_plays_its_screens_and_ends_on_escape(driver, address, screens)
        dropped_demo_plays_its_whole_sound(driver, report)
        bad_file_shows_the_message_and_code_5(driver, message)
        a_second_break_ends_a_long_walk(driver)
        ffmpeg_movie_plays_with_rewrap_ticked(driver)
        check(driver.execute_script("return performance.getEntriesByType('navigation').length") == 1,
              "the page was reloaded")
    finally:
        if driver:
            driver.quit()
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
