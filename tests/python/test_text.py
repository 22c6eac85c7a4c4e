"""Text is str here and GBK in the file; odd names stay reachable."""

import json

import pytest

import kaqvattdata as kq
from conftest import SYSDATA, folder_xml, item_xml, run_tool

# A character whose GBK form ends in 0x5C, the byte of "\".
TRAIL_5C = next(c for c in map(chr, range(0x4E00, 0x9FA6)) if c.encode("gbk").endswith(b"\\"))


@pytest.mark.parametrize("text", ["€", "a€b", "😀", "\u0e01"])
def test_text_gbk_cannot_hold_is_value_error_naming_the_character(example, text):
    bad = next(c for c in text if not c.isascii())
    with kq.open(example, sysdata=SYSDATA) as p:
        with pytest.raises(ValueError) as info:
            p.set("墙\\混凝土墙\\Q-1", "THICK", text)
        assert "U+%04X" % ord(bad) in str(info.value) and bad in str(info.value)
        with pytest.raises(ValueError, match="U\\+%04X" % ord(bad)):
            p.add("墙", text)
        assert p.item("墙\\混凝土墙\\Q-1").value("THICK") == "250"


def test_chinese_text_round_trips(example, tmp_path):
    out = str(tmp_path / "out.xml")
    with kq.open(example, sysdata=SYSDATA) as p:
        p.set("墙\\混凝土墙\\Q-1", "CONC_TYPE", "预拌混凝土·甲")
        p.save(out)
    with kq.open(out, sysdata=SYSDATA) as p:
        assert p.item("墙\\混凝土墙\\Q-1").value("CONC_TYPE") == "预拌混凝土·甲"


def test_names_ending_in_a_0x5c_byte_are_paths(write_project):
    name = "墙" + TRAIL_5C
    path = write_project(folder_xml(name, item_xml(TRAIL_5C, [("0", "t", TRAIL_5C, "K")])))
    with kq.open(path, sysdata=SYSDATA) as p:
        item = p.item(name + "\\" + TRAIL_5C)
        assert item.value("K") == TRAIL_5C
        assert [f.name for f in p.folders()] == [name]
        assert p.to_pandas().loc[0, "path"] == name + "\\" + TRAIL_5C
        p.set(item.path, "K", "x")
        assert item.value("K") == "x"


def test_names_no_path_can_form_are_listed_once(write_project):
    inner = folder_xml("", item_xml("E", [("0", "t", "1", "K")])) + folder_xml(
        "a\\b", item_xml("B", [("0", "t", "2", "K")]) + item_xml("B", [("0", "t", "3", "K")], index="2"), index="2"
    ) + folder_xml("G", item_xml("C", [("0", "t", "4", "K")]), index="3")
    path = write_project(inner)
    with kq.open(path, sysdata=SYSDATA) as p:
        items = p.items()
        assert [i.path for i in items] == ["\\E", "a\\b\\B", "a\\b\\B", "G\\C"]
        # Nodes are held, not looked up again: the second B answers its own value.
        assert [i.value("K") for i in items] == ["1", "2", "3", "4"]
        assert [i.path for i in p.find(attr="K")] == [
            m["path"] for m in json.loads(run_tool("find", path, "--attr", "K", "--json"))["matches"]
        ]
        # Adding or copying takes nothing away: each object keeps its own node.
        p.add("G", "X")
        p.copy("G\\C", "G")
        assert [i.value("K") for i in items] == ["1", "2", "3", "4"]
        assert "6 items" in repr(p)


def test_bytes_that_are_no_gbk_read_as_the_tool_reads_them(write_project):
    path = write_project(folder_xml("F", item_xml("I", [("0", "t", b"a\xff\x81", "K")])))
    with kq.open(path, sysdata=SYSDATA) as p:
        value = p.item("F\\I").value("K")
    shown = json.loads(run_tool("show", path, "F/I", "--json"))["attributes"][0]["value"]
    assert value == shown and "\ufffd" in value
