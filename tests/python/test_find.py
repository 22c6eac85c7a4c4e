"""find() answers what the tool's find answers."""

import json

import pytest

import kaqvattdata as kq
from conftest import EXAMPLE, SYSDATA, folder_xml, item_xml, run_tool

CASES = [
    (None, None, ()),
    ("Q-*", None, ()),
    ("?Z-[12]", None, ()),
    ("*[!0-9]", None, ()),
    (None, "THICK", ()),
    (None, "THICK=250", ()),
    (None, "THICK>240", ()),
    (None, "THICK<240", ()),
    (None, "THICK>=250", ()),
    (None, "THICK<=200", ()),
    (None, "CONC_GRADE~^C3[05]$", ()),
    (None, "CONC_TYPE~混凝", ()),
    ("*-1", ["THICK>100", "CONC_GRADE~C"], ()),
    (None, "THICK>0", ("墙\\砌体墙",)),
]


@pytest.mark.parametrize("name,attr,folder", CASES)
def test_find_is_the_tools(project, name, attr, folder):
    args = ["find", EXAMPLE, *folder, "--json"]
    if name is not None:
        args += ["--name", name]
    for test in [attr] if isinstance(attr, str) else attr or []:
        args += ["--attr", test]
    shown = [m["path"] for m in json.loads(run_tool(*args))["matches"] if m["kind"] == "item"]
    found = [i.path for i in project.find(name=name, attr=attr, folder=folder[0] if folder else None)]
    assert found == shown


def test_some_cases_find_something_and_some_nothing(project):
    assert len(project.find(attr="THICK>240")) > 0
    assert project.find(attr="THICK>99999") == []


def test_numbers_need_the_whole_value(write_project):
    path = write_project(folder_xml("F", item_xml("A", [("0", "n", "12abc", "N")]) + item_xml("B", [("0", "n", " 7 ", "N")], index="2")))
    with kq.open(path, sysdata=SYSDATA) as p:
        assert [i.name for i in p.find(attr="N>1")] == [
            m["path"].split("\\")[-1] for m in json.loads(run_tool("find", path, "--attr", "N>1", "--json"))["matches"]
        ]


def test_pattern_runs_in_linear_time_on_a_hostile_value(write_project):
    # A backtracking engine takes exponential time on (a+)+$ against a run of a's and one b.
    path = write_project(folder_xml("F", item_xml("A", [("0", "n", "a" * 5000 + "b", "N")])))
    with kq.open(path, sysdata=SYSDATA) as p:
        assert p.find(attr="N~(a+)+b$") == p.items()
        assert p.find(attr="N~^(a+)+$") == []


@pytest.mark.parametrize(
    "attr,error",
    [("=5", ValueError), ("K>abc", ValueError), ("K~(", ValueError), (5, TypeError), ({"K": 1}, TypeError)],
)
def test_bad_tests_are_refused(project, attr, error):
    with pytest.raises(error):
        project.find(attr=attr)


def test_name_must_be_text(project):
    with pytest.raises(TypeError):
        project.find(name=3)
