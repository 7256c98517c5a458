"""Headless Chromium under Selenium and scripts/serve-web, as the page's test and its
benchmark start them."""
import os
import shutil
import subprocess

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--autoplay-policy=no-user-gesture-required", "--window-size=1000,1100"]


def start_browser(profile):
    """A fresh browser whose profile is the empty folder `profile`; its driver's service."""
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in FLAGS + [f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    # Chromium's sandbox refuses to start as root.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(shutil.which("chromedriver"))
    return webdriver.Chrome(service=service, options=options), service


def start_server(serve_web, folder):
    """scripts/serve-web on a free port; the server process and the page's address."""
    server = subprocess.Popen([serve_web, "--port=0", folder], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    return server, line.split(" at ")[-1].split("?")[0].strip()
