"""What a project answers: header, folders, items and their records."""

import json
import os

import pytest

import kaqvattdata as kq
from conftest import EXAMPLE, SYSDATA, folder_xml, item_xml, run_tool


def test_header_is_the_tools_header_json(project):
    assert project.header == json.loads(run_tool("header", EXAMPLE, "--json"))


def test_header_values_have_their_types(project):
    h = project.header
    assert h["area"] == "北京" and h["qdDeMode"] == 1 and h["elevation"] == pytest.approx(-0.45)


def test_folders_are_every_folder_in_listing_order(project):
    paths = [f.path for f in project.folders()]
    assert paths[:3] == ["墙", "墙\\混凝土墙", "墙\\砌体墙"]
    assert len(paths) == len(set(paths))
    below = [f.path for f in project.folders("墙\\砌体墙")]
    assert below == [p for p in paths if p.startswith("墙\\砌体墙\\")]


def tool_tree(path):
    """Every node of the tool's tree --json, in its order."""
    nodes = []

    def walk(node):
        nodes.append(node)
        for child in node.get("children", []):
            walk(child)

    walk(json.loads(run_tool("tree", path, "--json")))
    return nodes


def test_folders_colours_and_codes_are_the_tools_tree(project):
    shown = [n for n in tool_tree(EXAMPLE) if n["kind"] == "folder"]
    mine = [(f.path, f.name, f.colour, f.main_colour, f.codes["QD"], f.codes["DE"]) for f in project.folders()]
    assert mine == [(n["path"], n["name"], n["color"], n["mainColor"], n["qdCode"], n["deCode"]) for n in shown]


def test_colour_falls_back_to_the_definitions_then_seven(write_project):
    path = write_project(folder_xml("墙", "") + folder_xml("无定义", "", index="9") + folder_xml("柱", "", colour=12))
    with kq.open(path, sysdata=SYSDATA) as p:
        mine = [(f.path, f.colour, f.main_colour) for f in p.folders()]
    shown = [(n["path"], n["color"], n["mainColor"]) for n in tool_tree(path) if n["kind"] == "folder"]
    assert mine == shown
    assert dict((m[0], m[1]) for m in mine) == {"墙": 3, "无定义": 7, "柱": 12}


def test_items_are_the_tools_show(project):
    for item in project.items():
        shown = json.loads(run_tool("show", EXAMPLE, item.path, "--json"))
        assert shown["path"] == item.path
        assert shown["indexPath"] == item.index_path
        assert [(a["flag"], a["name"], a["value"], a["key"]) for a in shown["attributes"]] == [
            (a.flag, a.name, a.value, a.key) for a in item.attributes
        ]
        assert shown["section"] == pytest.approx(item.section) if item.section else shown["section"] is None
        assert {lv["key"]: lv["value"] for lv in shown["levels"]} == item.levels


def test_item_records_value_section_levels_and_index_path(project):
    item = project.item("墙\\混凝土墙\\Q-1")
    assert [a.key for a in item.attributes][:3] == ["THICK", "CONC_GRADE", "CONC_TYPE"]
    assert (item.attributes[0].name, item.attributes[0].flag) == ("墙厚(mm)", "0")
    assert item.value("THICK") == "250"
    assert item.section["shape"] == "矩形" and item.section["width"] == 250.0
    assert item.levels == {"LE_BOTTOM": "层底标高", "LE_TOP": "层顶标高"}
    assert item.index_path == "1\\1\\1"


def test_item_accepts_slashes_and_outer_separators(project):
    assert project.item("/墙/混凝土墙/Q-1/").path == "墙\\混凝土墙\\Q-1"


@pytest.mark.parametrize("path", ["墙\\混凝土墙\\无此", "墙\\混凝土墙", "", "无此\\Q-1"])
def test_item_of_no_item_is_a_key_error_naming_the_path(project, path):
    with pytest.raises(KeyError) as info:
        project.item(path)
    assert repr(path.strip("\\")) in info.value.args[0]


def test_value_of_a_missing_key_is_a_key_error(project):
    with pytest.raises(KeyError, match="NO_SUCH"):
        project.item("墙\\混凝土墙\\Q-1").value("NO_SUCH")


def test_items_are_the_tools_listing_with_items_below_items(write_project):
    inner = folder_xml(
        "F",
        item_xml("A-10", [("0", "t", "1", "K")])
        + item_xml("A-2", [("0", "t", "2", "K")], inner=item_xml("Sub", [("0", "t", "3", "K")]))
        + item_xml("A-1", [("0", "t", "4", "K")]),
    )
    path = write_project(inner)
    with kq.open(path, sysdata=SYSDATA) as p:
        assert [i.path for i in p.items()] == ["F\\A-1", "F\\A-2", "F\\A-2\\Sub", "F\\A-10"]
        assert [i.path for i in p.items("F\\A-2")] == ["F\\A-2", "F\\A-2\\Sub"]


def test_level_records_need_flag_one_and_le(write_project):
    records = [("1", "a", "x", "LE_A"), ("0", "b", "y", "LE_B"), ("1", "c", "z", "TOP"), ("1", "d", "w", "X_LE_")]
    path = write_project(folder_xml("F", item_xml("I", records)))
    with kq.open(path, sysdata=SYSDATA) as p:
        assert p.item("F\\I").levels == {"LE_A": "x", "X_LE_": "w"}


def test_reprs_show_path_and_counts(project):
    assert repr(project) == "<kaqvattdata.Project %r: %d folders, %d items>" % (
        EXAMPLE,
        len(project.folders()),
        len(project.items()),
    )
    assert repr(project.item("墙\\混凝土墙\\Q-1")) == "<kaqvattdata.Item '墙\\\\混凝土墙\\\\Q-1': 5 attributes>"
    assert "colour 3" in repr(project.folders()[0])


def test_html_repr_shows_the_header_escaped(write_project):
    path = write_project(folder_xml("F", ""), area="<b>&")
    with kq.open(path, sysdata=SYSDATA) as p:
        html = p._repr_html_()
    assert "&lt;b&gt;&amp;" in html and "<b>&" not in html
    assert "<th>folders</th><td>1</td>" in html


def test_docstrings_explain_the_calls():
    for call in (kq.open, kq.Project.find, kq.Project.to_pandas, kq.Project.save, kq.Item.value):
        assert call.__doc__ and len(call.__doc__) > 20


def test_stub_describes_every_public_call():
    import ast

    stub = ast.parse(open(os.path.join(os.path.dirname(kq.__file__), "__init__.pyi"), encoding="utf-8").read())
    declared = {
        node.name: {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
        for node in stub.body
        if isinstance(node, ast.ClassDef)
    }
    functions = {node.name for node in stub.body if isinstance(node, ast.FunctionDef)}
    assert "open" in functions
    for name in ("Project", "Folder", "Item", "Node", "Attribute", "Error"):
        runtime = getattr(kq, name)
        own = {n for n in vars(runtime) if not n.startswith("_")}
        assert own <= declared[name], (name, own - declared[name])
