"""Edits: the tool's names and results, saved as the library saves."""

import os

import pytest

import kaqvattdata as kq
from conftest import SYSDATA, run_tool

# Each edit as the module makes it and as the tool's command line makes it.
EDITS = [
    ("set", ("墙\\混凝土墙\\Q-1", "THICK", "300"), ["set", "墙/混凝土墙/Q-1", "THICK", "300"]),
    ("add", ("墙\\混凝土墙", "Q-1"), ["add", "墙/混凝土墙", "Q-1"]),
    ("add", ("墙\\混凝土墙",), ["add", "墙/混凝土墙"]),
    ("add", ("墙\\混凝土墙\\Q-1", "子"), ["add", "墙/混凝土墙/Q-1", "子"]),
    ("rename", ("墙\\混凝土墙\\Q-2", "Q-1"), ["rename", "墙/混凝土墙/Q-2", "Q-1"]),
    ("rename", ("墙", "新墙"), ["rename", "墙", "新墙"]),
    ("copy", ("墙\\混凝土墙", "柱"), ["copy", "墙/混凝土墙", "柱"]),
    ("copy", ("墙\\混凝土墙\\Q-1", "墙\\混凝土墙"), ["copy", "墙/混凝土墙/Q-1", "墙/混凝土墙"]),
    ("copy", ("墙\\混凝土墙\\Q-1", "柱", "KZ-1"), ["copy", "墙/混凝土墙/Q-1", "柱", "KZ-1"]),
    ("move", ("墙\\砌体墙", "柱"), ["move", "墙/砌体墙", "柱"]),
    ("move", ("墙\\混凝土墙\\Q-1", "墙\\混凝土墙"), ["move", "墙/混凝土墙/Q-1", "墙/混凝土墙"]),
    ("delete", ("墙\\砌体墙",), ["delete", "墙/砌体墙"]),
]


@pytest.mark.parametrize("call,args,tool", EDITS, ids=[" ".join(e[2]) for e in EDITS])
def test_edit_saves_what_the_tool_saves(example, tmp_path, call, args, tool):
    by_tool = str(tmp_path / "tool.xml")
    run_tool(tool[0], example, *tool[1:], "-o", by_tool)
    by_module = str(tmp_path / "module.xml")
    with kq.open(example, sysdata=SYSDATA) as p:
        getattr(p, call)(*args)
        p.save(by_module)
    with open(by_tool, "rb") as a, open(by_module, "rb") as b:
        assert a.read() == b.read()


def test_edits_answer_the_node_they_made(example):
    with kq.open(example, sysdata=SYSDATA) as p:
        added = p.add("墙\\混凝土墙", "Q-1")
        assert isinstance(added, kq.Item) and added.path == "墙\\混凝土墙\\Q-11"
        renamed = p.rename("墙\\混凝土墙\\Q-2", "Q-1")
        assert renamed.path == "墙\\混凝土墙\\Q-12"
        copied = p.copy("墙\\混凝土墙", "柱")
        assert isinstance(copied, kq.Folder) and copied.path == "柱\\混凝土墙"
        moved = p.move("墙\\混凝土墙\\Q-1", "柱", "M")
        assert moved.path == "柱\\M" and moved.value("THICK") == "250"
        assert p.item("柱\\M") == moved


def test_set_changes_the_value_read_back(example):
    with kq.open(example, sysdata=SYSDATA) as p:
        item = p.item("墙\\混凝土墙\\Q-1")
        p.set(item.path, "THICK", "320")
        assert item.value("THICK") == "320"


def test_save_over_the_opened_file_is_read_back_by_the_library(example):
    with kq.open(example, sysdata=SYSDATA) as p:
        p.set("墙\\混凝土墙\\Q-1", "CONC_GRADE", "C40")
        p.add("柱", "新柱")
        p.save()
    with kq.open(example, sysdata=SYSDATA) as again:
        assert again.item("墙\\混凝土墙\\Q-1").value("CONC_GRADE") == "C40"
        assert again.item("柱\\新柱").path == "柱\\新柱"
    run_tool("validate", example)
    assert b"C40" in run_tool("show", example, "墙/混凝土墙/Q-1")


@pytest.mark.parametrize(
    "call,args,error",
    [
        ("set", ("墙\\无此", "THICK", "1"), KeyError),
        ("set", ("墙\\混凝土墙\\Q-1", "NO_KEY", "1"), KeyError),
        ("set", ("墙\\混凝土墙", "THICK", "1"), KeyError),
        ("set", ("墙\\混凝土墙\\Q-1", "THICK", 300), TypeError),
        ("set", ("墙\\混凝土墙\\Q-1", "THICK", "5€"), ValueError),
        ("add", ("无此",), KeyError),
        ("add", ("墙", "a\\b"), ValueError),
        ("add", ("墙", "a/b"), ValueError),
        ("rename", ("墙", ""), ValueError),
        ("rename", ("", "x"), ValueError),
        ("rename", ("无此", "x"), KeyError),
        ("copy", ("无此", "墙"), KeyError),
        ("copy", ("墙", "无此"), KeyError),
        ("copy", ("", "墙"), ValueError),
        ("move", ("墙", "墙\\混凝土墙"), ValueError),
        ("move", ("墙", "墙"), ValueError),
        ("delete", ("",), ValueError),
        ("delete", ("无此",), KeyError),
        ("delete", (None,), TypeError),
    ],
)
def test_refused_edits_change_nothing(example, tmp_path, call, args, error):
    with kq.open(example, sysdata=SYSDATA) as p:
        before = p.to_pandas()
        with pytest.raises(error):
            getattr(p, call)(*args)
        assert p.to_pandas().equals(before)
        p.save(str(tmp_path / "after.xml"))
    assert kq.open(str(tmp_path / "after.xml"), sysdata=SYSDATA).to_pandas().equals(before)


def test_nodes_follow_a_rename_by_path_or_say_they_are_gone(example):
    with kq.open(example, sysdata=SYSDATA) as p:
        item = p.item("墙\\混凝土墙\\Q-1")
        folder = p.folders()[0]
        p.delete("墙\\混凝土墙\\Q-1")
        with pytest.raises(KeyError):
            item.value("THICK")
        assert folder.name == "墙"
        p.rename("墙", "W")
        with pytest.raises(KeyError):
            folder.colour


def test_save_leaves_no_temporary(example, tmp_path):
    with kq.open(example, sysdata=SYSDATA) as p:
        p.save()
    assert sorted(os.listdir(tmp_path)) == ["project.xml"]
