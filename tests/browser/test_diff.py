"""The page of `kaqv-attdata diff OLD NEW --html` in headless Chromium, checked against diff --json."""
import json

import pytest
from selenium.webdriver.common.by import By

from conftest import REPO, console_errors, open_page, run_tool

EXAMPLE = str(REPO / "examples/project.xml")
EDITS = """\
set 墙/混凝土墙/Q-1 THICK 300
add 墙/混凝土墙 外墙
delete 柱/构造柱/GZ-1
rename 梁/框架梁/KL-2 KL-20
move 墙/砌体墙/填充墙/TCQ-2 墙/砌体墙/承重墙
color 梁/圈梁 6
"""


@pytest.fixture(scope="module")
def changed(tool, tmp_path_factory):
    folder = tmp_path_factory.mktemp("diff")
    (folder / "edits.txt").write_text(EDITS, encoding="utf-8")
    new = folder / "new.xml"
    assert run_tool(tool, "batch", EXAMPLE, str(folder / "edits.txt"), "-o", str(new)).returncode == 0
    page = folder / "diff.html"
    result = run_tool(tool, "diff", EXAMPLE, str(new), "--html", "-o", str(page))
    assert result.returncode == 1, "the files differ"
    return new, page


@pytest.fixture
def diff_page(browser, changed):
    open_page(browser, changed[1])
    yield browser
    assert console_errors(browser) == []


def change_rows(driver):
    return {r.get_attribute("data-path"): r for r in driver.find_elements(By.CSS_SELECTOR, ".row[data-change]")
            if r.get_attribute("data-kind") != "field"}


def test_each_change_has_its_row(diff_page, tool, changed):
    new, _ = changed
    told = json.loads(run_tool(tool, "diff", EXAMPLE, str(new), "--json").stdout)["changes"]
    rows = change_rows(diff_page)
    assert {c["change"] for c in told} == {"changed", "added", "removed", "renamed", "moved"}
    for change in told:
        row = rows[change["path"]]
        assert row.get_attribute("data-change") == change["change"], change["path"]
        assert row.get_attribute("data-kind") == change["kind"]
        if "oldPath" in change:
            # One row, where the node is now, naming where it was.
            assert "from " + change["oldPath"] in row.text
            assert change["oldPath"] not in rows
    assert rows["梁\\框架梁\\KL-20"].get_attribute("data-change") == "renamed"
    assert rows["墙\\砌体墙\\承重墙\\TCQ-2"].get_attribute("data-change") == "moved"


def test_changed_values_stand_old_beside_new(diff_page, tool, changed):
    new, _ = changed
    told = json.loads(run_tool(tool, "diff", EXAMPLE, str(new), "--json").stdout)["changes"]
    fields = [(r.get_attribute("data-path"), r.find_element(By.CSS_SELECTOR, ".old").text,
               r.find_element(By.CSS_SELECTOR, ".new").text)
              for r in diff_page.find_elements(By.CSS_SELECTOR, ".row[data-kind=field]")]
    expected = [(c["path"] + "\\" + c["field"], c["old"], c["new"]) for c in told if c["change"] == "changed"]
    assert fields == expected
    old = diff_page.find_element(By.CSS_SELECTOR, ".row[data-kind=field] .old")
    new_cell = diff_page.find_element(By.CSS_SELECTOR, ".row[data-kind=field] .new")
    assert old.location["y"] == new_cell.location["y"] and old.location["x"] < new_cell.location["x"]


def test_unchanged_parts_are_folded_away(diff_page, tool):
    paths = [r.get_attribute("data-path") for r in diff_page.find_elements(By.CSS_SELECTOR, ".row")]
    # Only the changed nodes and the folders on their way; nothing of 门窗, which did not change.
    assert not any(p.startswith("门窗") for p in paths)
    assert "墙\\混凝土墙\\Q-2" not in paths
    for r in diff_page.find_elements(By.CSS_SELECTOR, ".row[data-change=unchanged]"):
        path = r.get_attribute("data-path")
        assert any(p.startswith(path + "\\") for p in paths if p != path)


def test_a_click_shows_the_fields(diff_page):
    change_rows(diff_page)["墙\\混凝土墙\\Q-1"].click()
    cells = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
             for tr in diff_page.find_elements(By.CSS_SELECTOR, "#details tr.field")]
    assert cells == [["THICK", "250", "300"]]


def test_the_same_file_makes_an_empty_page(browser, tool, tmp_path):
    page = tmp_path / "same.html"
    assert run_tool(tool, "diff", EXAMPLE, EXAMPLE, "--html", "-o", str(page)).returncode == 0
    open_page(browser, page)
    assert browser.find_elements(By.CSS_SELECTOR, ".row") == []
    assert "the same" in browser.find_element(By.CSS_SELECTOR, "#header tr.counts").text
    assert console_errors(browser) == []


def test_header_changes_stand_in_the_header(browser, tool, tmp_path):
    changed = tmp_path / "header.xml"
    changed.write_bytes(open(EXAMPLE, "rb").read().replace(b'"010101001"', b'"010101002"'))
    page = tmp_path / "header.html"
    assert run_tool(tool, "diff", EXAMPLE, str(changed), "--html", "-o", str(page)).returncode == 1
    open_page(browser, page)
    rows = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
            for tr in browser.find_elements(By.CSS_SELECTOR, "#header tr.header-change")]
    assert rows == [["header qdCode", "010101001", "010101002"]]
    assert "1 header values changed" in browser.find_element(By.CSS_SELECTOR, "#header tr.counts").text
    assert browser.find_elements(By.CSS_SELECTOR, ".row") == []
    assert console_errors(browser) == []
