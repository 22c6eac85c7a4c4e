"""to_pandas() is export's CSV, cell by cell."""

import csv
import io

import pytest

import kaqvattdata as kq
from conftest import EXAMPLE, SYSDATA, folder_xml, item_xml, run_tool


def export_rows(path, *folder):
    text = run_tool("export", path, *folder).decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline="")))


def frame_rows(frame):
    return [list(frame.columns)] + [list(row) for row in frame.itertuples(index=False, name=None)]


# Values a CSV must quote, keys met late and twice, a record cut short, an
# item without section, items below items, natural order, bytes no GBK reader
# takes (0x80, a lone lead byte, 0xFF).
TRICKY = folder_xml(
    "墙",
    item_xml("Q-10", [("0", "a", "1,5", "K1"), ("1", "lv", 'say "hi"', "LE_X")])
    + item_xml("Q-2", [("0", "b", "two\nlines", "K2"), ("0", "b2", "second", "K2"), ("0", "c", " pad ", "K1")])
    + item_xml("Q-1", [("0", "x", b"\x80", "K3"), ("0", "y", b"\xff\x81", "K4")], inner=item_xml("Sub", [("1", "l", "底", "LE_B")]))
    + item_xml("Q-3", [("0", "a", "x", "K1"), ("0", "cut", "y")]),
) + folder_xml("柱", item_xml("KZ-1", [("0", "w", "500", "WIDTH")]), index="2")


@pytest.mark.parametrize("folder", [(), ("墙",), ("柱",), ("墙\\Q-1",)])
def test_tricky_project_equals_export(write_project, folder):
    path = write_project(TRICKY)
    with kq.open(path, sysdata=SYSDATA) as p:
        frame = p.to_pandas(*folder)
    assert frame_rows(frame) == export_rows(path, *folder)


@pytest.mark.parametrize("folder", [(), ("墙",), ("墙\\砌体墙",)])
def test_example_equals_export(project, folder):
    assert frame_rows(project.to_pandas(*folder)) == export_rows(EXAMPLE, *folder)


def test_every_cell_is_text(project):
    frame = project.to_pandas()
    assert all(isinstance(v, str) for column in frame.columns for v in frame[column])
    assert frame.loc[0, "section width"] == "250"


def test_empty_folder_gives_the_fixed_columns_only(write_project):
    path = write_project(folder_xml("F", ""))
    with kq.open(path, sysdata=SYSDATA) as p:
        frame = p.to_pandas()
    assert frame_rows(frame) == export_rows(path)
    assert len(frame) == 0


def test_missing_folder_is_a_key_error(project):
    with pytest.raises(KeyError):
        project.to_pandas("无此")
