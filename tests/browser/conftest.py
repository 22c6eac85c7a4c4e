"""Headless Chromium driven by Selenium, for the pages of view and diff --html.

Settings (environment):
  KAQV_TOOL       the kaqv-attdata to run (ctest sets it)
  KAQV_CHROMIUM   the browser (default: chromium, chromium-browser or google-chrome on PATH)
  KAQV_CHROMEDRIVER  the driver (default: chromedriver on PATH, or Selenium's own lookup)
  KAQV_SCREENSHOTS   folder the screenshots for docs/tool.md go to (none when unset)
"""
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

REPO = Path(__file__).resolve().parents[2]


def find_chromium():
    named = os.environ.get("KAQV_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


def chrome_options(profile):
    options = webdriver.ChromeOptions()
    browser = find_chromium()
    if browser:
        options.binary_location = browser
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1400,1000", "--user-data-dir=" + profile):
        options.add_argument(flag)
    # The sandbox needs a user namespace that root does not get; everyone else keeps it.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return options


def start_browser():
    profile = tempfile.mkdtemp(prefix="kaqv-chromium-")
    driver_path = os.environ.get("KAQV_CHROMEDRIVER") or shutil.which("chromedriver")
    service = Service(executable_path=driver_path) if driver_path else Service()
    driver = webdriver.Chrome(options=chrome_options(profile), service=service)
    return driver, profile


@pytest.fixture(scope="session")
def browser():
    driver, profile = start_browser()
    yield driver
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


@pytest.fixture(scope="session")
def tool():
    path = os.environ.get("KAQV_TOOL") or str(REPO / "build/release/tools/kaqv-attdata/kaqv-attdata")
    if not Path(path).exists():
        pytest.skip("no kaqv-attdata at " + path)
    return path


def run_tool(tool, *args, check=True, cwd=None):
    result = subprocess.run([tool, "--sysdata", str(REPO / "examples/sysdata.xml"), "--quiet", *args],
                            capture_output=True, cwd=cwd)
    if check and result.returncode not in (0, 1):
        raise AssertionError("kaqv-attdata %s: exit %d: %s" % (" ".join(args), result.returncode,
                                                               result.stderr.decode(errors="replace")))
    return result


def open_page(driver, path):
    driver.get(Path(path).resolve().as_uri())
    WebDriverWait(driver, 20).until(lambda d: d.find_element("tag name", "body").get_attribute("data-ready"))


def console_errors(driver):
    return [e for e in driver.get_log("browser") if e.get("level") in ("SEVERE", "ERROR")]
