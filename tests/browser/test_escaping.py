"""Names and values that look like markup are shown as they are, and run nothing."""
import json

import pytest
from selenium.webdriver.common.by import By

from conftest import REPO, console_errors, open_page, run_tool

EXAMPLE = str(REPO / "examples/project.xml")
# A name holds no "/" (a path separator), so no end tag either.
NAME = '<script>window.kaqvInjected=1&amp;"q\' <img src=x onerror="window.kaqvInjected=2">'
VALUE = '</script><script>window.kaqvInjected=3</script><b>&lt;'
CONTROL = "ctl\x01\x1bname"


@pytest.fixture(scope="module")
def odd_project(tool, tmp_path_factory):
    folder = tmp_path_factory.mktemp("odd")
    project = EXAMPLE
    steps = [["add", "墙/混凝土墙", NAME], ["set", "墙/混凝土墙/" + NAME, "THICK", VALUE],
             ["add", "墙/混凝土墙", CONTROL]]
    for i, step in enumerate(steps):
        out = folder / ("step%d.xml" % i)
        result = run_tool(tool, step[0], str(project), *step[1:], "-o", str(out))
        assert result.returncode == 0, result.stderr
        project = out
    page = folder / "odd.html"
    run_tool(tool, "view", str(project), "-o", str(page))
    return project, page


def test_markup_in_names_and_values_is_text(browser, tool, odd_project):
    project, page = odd_project
    open_page(browser, page)
    browser.find_element(By.ID, "expand-all").click()
    path = "墙\\混凝土墙\\" + NAME
    rows = [r for r in browser.find_elements(By.CSS_SELECTOR, ".row") if r.get_attribute("data-path") == path]
    assert len(rows) == 1
    assert rows[0].find_element(By.CSS_SELECTOR, ".name").text == NAME
    rows[0].click()
    values = [tr.find_elements(By.TAG_NAME, "td")[2].text
              for tr in browser.find_elements(By.CSS_SELECTOR, "#details tr.record")]
    assert VALUE in values
    assert browser.execute_script("return window.kaqvInjected === undefined")
    assert len(browser.find_elements(By.TAG_NAME, "script")) == 2
    assert browser.find_elements(By.CSS_SELECTOR, "#rows img, #details img, #rows b, #details b") == []
    assert console_errors(browser) == []


def test_control_bytes_show_as_tree_shows_them(browser, tool, odd_project):
    project, page = odd_project
    items = json.loads(run_tool(tool, "items", str(project), "--json").stdout)["items"]
    assert "墙\\混凝土墙\\" + CONTROL in items
    tree_text = run_tool(tool, "tree", str(project), "墙/混凝土墙").stdout.decode()
    escaped = "ctl\\x01\\x1bname"
    assert escaped in tree_text
    open_page(browser, page)
    browser.find_element(By.ID, "expand-all").click()
    names = [e.text for e in browser.find_elements(By.CSS_SELECTOR, ".row .name")]
    assert escaped in names
    assert console_errors(browser) == []


def test_the_data_block_cannot_be_closed_by_a_value(odd_project):
    _, page = odd_project
    text = page.read_text(encoding="utf-8")
    start = text.index('<script type="application/json" id="data">')
    end = text.index("</script>", start)
    block = text[start:end]
    assert "<" not in block[1:] and "window.kaqvInjected=3" in block
