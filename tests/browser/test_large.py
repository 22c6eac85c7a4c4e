"""A folder of thousands of items: rows are made only for what is on the screen, and every row is reached."""
import json

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from conftest import REPO, console_errors, open_page, run_tool

EXAMPLE = str(REPO / "examples/project.xml")
COUNT = 3000


@pytest.fixture(scope="module")
def wide_page(tool, tmp_path_factory):
    folder = tmp_path_factory.mktemp("wide")
    script = folder / "adds.txt"
    script.write_text("".join("add 墙/混凝土墙 W%d\n" % i for i in range(COUNT)), encoding="utf-8")
    project = folder / "wide.xml"
    assert run_tool(tool, "batch", EXAMPLE, str(script), "-o", str(project)).returncode == 0
    items = json.loads(run_tool(tool, "items", str(project), "墙/混凝土墙", "--json").stdout)["items"]
    page = folder / "wide.html"
    run_tool(tool, "view", str(project), "-o", str(page))
    return page, items


def test_rows_are_made_as_they_are_shown(browser, wide_page):
    page, items = wide_page
    open_page(browser, page)
    browser.find_element(By.ID, "expand-all").click()
    assert browser.execute_script("return window.kaqvPage.visibleRows()") > COUNT
    made = len(browser.find_elements(By.CSS_SELECTOR, "#rows .row"))
    assert 0 < made < 200
    tree = browser.find_element(By.ID, "tree")
    tree.click()
    tree.send_keys(Keys.END)
    last = browser.find_element(By.CSS_SELECTOR, ".row.cursor")
    # The last row of the tree, reached without making the rows between.
    assert last.is_displayed()
    assert len(browser.find_elements(By.CSS_SELECTOR, "#rows .row")) < 200
    paths = [r.get_attribute("data-path") for r in browser.find_elements(By.CSS_SELECTOR, "#rows .row")]
    assert last.get_attribute("data-path") == paths[-1]
    browser.find_element(By.ID, "search").send_keys("W2999")
    shown = [r.get_attribute("data-path") for r in browser.find_elements(By.CSS_SELECTOR, "#rows .row")]
    assert shown[-1] == "墙\\混凝土墙\\W2999" and "墙\\混凝土墙\\W2999" in items
    assert console_errors(browser) == []
