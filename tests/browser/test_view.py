"""The page of `kaqv-attdata view` in headless Chromium, checked against the tool's own answers."""
import json
import os
from pathlib import Path

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from conftest import REPO, console_errors, open_page, run_tool

EXAMPLE = str(REPO / "examples/project.xml")

# The CAD palette's first entries, as every CAD program shows them (7 drawn white).
KNOWN_COLOURS = {1: (255, 0, 0), 2: (255, 255, 0), 3: (0, 255, 0), 4: (0, 255, 255), 5: (0, 0, 255),
                 6: (255, 0, 255), 7: (255, 255, 255)}


@pytest.fixture(scope="module")
def example_page(tool, tmp_path_factory):
    page = tmp_path_factory.mktemp("view") / "project.html"
    run_tool(tool, "view", EXAMPLE, "-o", str(page))
    return page


@pytest.fixture
def page(browser, example_page):
    open_page(browser, example_page)
    yield browser
    assert console_errors(browser) == []


def tree_nodes(tool, project):
    """(path, kind, node) of every node below the data node, in the order tree draws them."""
    tree = json.loads(run_tool(tool, "tree", project, "--json").stdout)
    out = []

    def walk(node):
        for child in node["children"]:
            out.append((child["path"], child["kind"], child))
            walk(child)

    walk(tree)
    return out


def rows(driver):
    return driver.find_elements(By.CSS_SELECTOR, "#rows .row")


def row(driver, path):
    found = [r for r in rows(driver) if r.get_attribute("data-path") == path]
    assert len(found) == 1, "one row for " + path
    return found[0]


def shown(driver):
    return [(r.get_attribute("data-path"), r.get_attribute("data-kind")) for r in rows(driver)]


def test_expand_all_shows_every_node_of_the_tree_in_its_order(page, tool):
    page.find_element(By.ID, "expand-all").click()
    expected = [(path, kind) for path, kind, _ in tree_nodes(tool, EXAMPLE)]
    assert shown(page) == expected


def test_rows_start_folded_and_open_one_level_a_click(page, tool):
    top = [(p, k) for p, k, _ in tree_nodes(tool, EXAMPLE) if "\\" not in p]
    assert shown(page) == top
    first = top[0][0]
    row(page, first).click()
    children = [(p, k) for p, k, _ in tree_nodes(tool, EXAMPLE) if p.startswith(first + "\\")
                and "\\" not in p[len(first) + 1:]]
    assert shown(page)[1:1 + len(children)] == children
    assert row(page, first).get_attribute("aria-expanded") == "true"


def test_header_shows_the_seven_values_and_the_counts(page, tool):
    header = json.loads(run_tool(tool, "header", EXAMPLE, "--json").stdout)
    cells = [tr.find_elements(By.TAG_NAME, "td") for tr in page.find_elements(By.CSS_SELECTOR, "#header tr.value")]
    values = [c[1].text for c in cells]
    assert len(values) == 7
    assert values[0] == header["area"] and values[1] == header["qdFileName"] and values[2] == header["qdCode"]
    assert values[4] == header["createVersion"]
    assert float(values[6]) == pytest.approx(header["elevation"])
    nodes = tree_nodes(tool, EXAMPLE)
    folders = sum(1 for _, k, _ in nodes if k == "folder")
    items = [n for _, k, n in nodes if k == "item"]
    counts = page.find_element(By.CSS_SELECTOR, "#header tr.counts").text
    assert "%d folders, %d items, %d attribute records" % (
        folders, len(items), sum(n["attributes"] or 0 for n in items)) in counts


def css_rgb(text):
    inside = text[text.index("(") + 1:text.index(")")]
    return tuple(int(float(v)) for v in inside.split(",")[:3])


def test_every_folder_swatch_has_its_colour(page, tool):
    page.find_element(By.ID, "expand-all").click()
    folders = {p: n for p, k, n in tree_nodes(tool, EXAMPLE) if k == "folder"}
    seen_known = 0
    for r in rows(page):
        if r.get_attribute("data-kind") != "folder":
            assert r.find_elements(By.CSS_SELECTOR, ".swatch") == []
            continue
        node = folders[r.get_attribute("data-path")]
        swatch = r.find_element(By.CSS_SELECTOR, ".swatch")
        assert int(swatch.get_attribute("data-colour")) == node["color"]
        rgb = css_rgb(swatch.value_of_css_property("background-color"))
        if node["color"] in KNOWN_COLOURS:
            assert rgb == KNOWN_COLOURS[node["color"]]
            seen_known += 1
        assert "QD " + (node["qdCode"] or "-") in r.text and "DE " + (node["deCode"] or "-") in r.text
    assert seen_known > 0


def detail_rows(driver, cls):
    return [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
            for tr in driver.find_elements(By.CSS_SELECTOR, "#details tr." + cls)]


def test_a_click_on_an_item_shows_what_show_answers(page, tool):
    page.find_element(By.ID, "expand-all").click()
    path = next(p for p, k, _ in tree_nodes(tool, EXAMPLE) if k == "item")
    row(page, path).click()
    shown_item = json.loads(run_tool(tool, "show", EXAMPLE, path.replace("\\", "/"), "--json").stdout)
    assert page.find_element(By.ID, "details").get_attribute("data-path") == path
    assert detail_rows(page, "record") == [[a["key"], a["name"], a["value"], a["flag"]]
                                           for a in shown_item["attributes"]]
    assert detail_rows(page, "level") == [[a["key"], a["name"], a["value"], a["flag"]]
                                          for a in shown_item["levels"]]
    assert detail_rows(page, "index-path") == [["index path", shown_item["indexPath"]]]
    section = dict(r for r in detail_rows(page, "section"))
    for field, value in shown_item["section"].items():
        assert float(section[field]) == value if isinstance(value, (int, float)) else section[field] == value


def find_paths(tool, *tests):
    result = run_tool(tool, "find", EXAMPLE, *tests, "--json")
    return [m["path"] for m in json.loads(result.stdout)["matches"]]


@pytest.mark.parametrize("query, find_args", [
    ("THICK>240", ["--attr", "THICK>240"]),
    ("THICK>=250 CONC_GRADE=C35", ["--attr", "THICK>=250", "--attr", "CONC_GRADE=C35"]),
    ("CONC_GRADE~^C3", ["--attr", "CONC_GRADE~^C3"]),
    ("CONC_GRADE~(?i)c3[05]$", ["--attr", "CONC_GRADE~(?i)c3[05]$"]),
    ("THICK~^\\d{3}$ name:*-?", ["--attr", "THICK~^\\d{3}$", "--name", "*-?"]),
    ("has:TOOTHING", ["--attr", "TOOTHING"]),
    ("name:KZ-?", ["--name", "KZ-?"]),
    ("colour:4", ["--colour", "4"]),
    ("code:TY01-31-2015-ZS", ["--code", "TY01-31-2015-ZS"]),
])
def test_search_with_finds_tests_keeps_the_items_find_answers(page, tool, query, find_args):
    expected = find_paths(tool, *find_args)
    assert expected, "the example holds matches for " + query
    page.find_element(By.ID, "search").send_keys(query)
    items = [p for p, k in shown(page) if k == "item"]
    assert items == expected
    # Every row shown is a match or holds one.
    for path, _ in shown(page):
        assert any(e == path or e.startswith(path + "\\") for e in expected)


def test_search_by_name_or_path_keeps_matches_and_their_folders(page, tool):
    page.find_element(By.ID, "search").send_keys("混凝土墙/Q-")
    assert shown(page) == [("墙", "folder"), ("墙\\混凝土墙", "folder"), ("墙\\混凝土墙\\Q-1", "item"),
                           ("墙\\混凝土墙\\Q-2", "item")]
    box = page.find_element(By.ID, "search")
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(Keys.BACKSPACE)
    assert len(shown(page)) == len([p for p, _, _ in tree_nodes(tool, EXAMPLE) if "\\" not in p])


def test_a_bad_test_is_told_not_run(page):
    page.find_element(By.ID, "search").send_keys("THICK>abc")
    assert "not a number" in page.find_element(By.ID, "status").text
    assert "bad" in page.find_element(By.ID, "search").get_attribute("class")


def test_keyboard_moves_opens_and_shows(page, tool):
    nodes = tree_nodes(tool, EXAMPLE)
    tree = page.find_element(By.ID, "tree")
    tree.click()
    tree.send_keys(Keys.ARROW_DOWN)  # the first row
    tree.send_keys(Keys.ARROW_RIGHT)  # opens it
    tree.send_keys(Keys.ARROW_DOWN)  # its first child
    cursor = page.find_element(By.CSS_SELECTOR, ".row.cursor")
    assert cursor.get_attribute("data-path") == nodes[1][0]
    tree.send_keys(Keys.ENTER)
    assert page.find_element(By.ID, "details").get_attribute("data-path") == nodes[1][0]
    tree.send_keys(Keys.ARROW_LEFT)  # the child is open now (Enter), so it closes
    tree.send_keys(Keys.ARROW_LEFT)  # to the parent
    tree.send_keys(Keys.ARROW_LEFT)  # which closes
    assert page.find_element(By.CSS_SELECTOR, ".row.cursor").get_attribute("data-path") == nodes[0][0]
    assert row(page, nodes[0][0]).get_attribute("aria-expanded") == "false"


def test_the_page_needs_nothing_but_itself(example_page):
    text = Path(example_page).read_text(encoding="utf-8")
    for outside in ("http://", "https://", "//cdn", "<link", "src=", "@import", "url("):
        assert outside not in text.replace("http://www.w3.org", "")
    assert text.count("<script") == 2
