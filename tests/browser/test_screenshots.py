"""The screenshots in docs/tool.md, made from the example by the same run that checks the pages.

KAQV_SCREENSHOTS names the folder they go to (ctest: docs/images of the source tree); a file is
rewritten only when the picture changed.
"""
import os
import shutil
from pathlib import Path

import pytest
from selenium.webdriver.common.by import By

from conftest import REPO, console_errors, open_page, run_tool
from test_diff import EDITS

EXAMPLE = str(REPO / "examples/project.xml")


@pytest.fixture
def folder():
    named = os.environ.get("KAQV_SCREENSHOTS")
    if not named:
        pytest.skip("KAQV_SCREENSHOTS is not set")
    Path(named).mkdir(parents=True, exist_ok=True)
    return Path(named)


def keep(driver, tmp_path, target):
    shot = tmp_path / target.name
    driver.set_window_size(1200, 760)
    assert driver.save_screenshot(str(shot))
    assert shot.stat().st_size > 10000, "a picture, not a blank"
    if not target.exists() or target.read_bytes() != shot.read_bytes():
        shutil.copyfile(shot, target)


def test_view_screenshot(browser, tool, tmp_path, folder):
    # Names relative to the run's folder, so that the picture is the same on every machine.
    shutil.copyfile(EXAMPLE, tmp_path / "project.xml")
    page = tmp_path / "view.html"
    run_tool(tool, "view", "project.xml", "-o", str(page), cwd=tmp_path)
    open_page(browser, page)
    browser.find_element(By.ID, "expand-all").click()
    [r for r in browser.find_elements(By.CSS_SELECTOR, ".row") if r.get_attribute("data-path") == "墙\\混凝土墙\\Q-1"][0].click()
    keep(browser, tmp_path, folder / "view.png")
    assert console_errors(browser) == []


def test_diff_screenshot(browser, tool, tmp_path, folder):
    (tmp_path / "edits.txt").write_text(EDITS, encoding="utf-8")
    shutil.copyfile(EXAMPLE, tmp_path / "project.xml")
    run_tool(tool, "batch", "project.xml", "edits.txt", "-o", "changed.xml", cwd=tmp_path)
    page = tmp_path / "diff.html"
    run_tool(tool, "diff", "project.xml", "changed.xml", "--html", "-o", str(page), cwd=tmp_path)
    open_page(browser, page)
    keep(browser, tmp_path, folder / "diff.png")
    assert console_errors(browser) == []
