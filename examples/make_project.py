#!/usr/bin/env python3
"""Writes examples/project.xml, a small example attribute data file.

The file is a document of the object-tree file format (docs/file-format.md):
GBK bytes, declaration encoding="GBK", one <node> element per node. It fits
examples/sysdata.xml: its folders carry the names and node indexes of the
definition folders there, and every component item carries copies of the
system nodes (attribute description QV_9_1, section QV_9_2, default quota
library QV_9_3) of its folder, some values changed as a user would.

  root (QV_3_0), the project header as seven attribute texts
    data node (QV_3_1)
      folders (QV_3_1_1): ColorIndex, MainColor, DeLibCode_QD, DeLibCode_DE
        component items (QV_3_1_4), item name 构件
          the three system-node copies

Run: python3 examples/make_project.py [output path]
"""

import copy
import os
import sys

import make_sysdata as sysdata

ROOT_NAME = "示例工程"
DATA_NAME = "构件数据"
ITEM_NAME = "构件"

# The project header, in the order the library writes it.
HEADER = [("地区", "北京"),
          ("清单库文件", "GB50500-2013.qdk"),
          ("清单编号", "010101001"),
          ("QdDeMode", "1"),
          ("CreateVer", "1.0.0"),
          ("unit", "1"),
          ("elevation", "-0.450")]


def item(name, index, values=None, sect=None):
    """A component item; values changes attribute values by key, sect section fields."""
    return {"name": name, "index": index, "values": values or {}, "sect": sect or {}}


def fold(name, folders=(), items=(), color=None, main=None):
    """A component folder named like its definition; color/main override the defaults."""
    return {"name": name, "folders": list(folders), "items": list(items),
            "color": color, "main": main}


# Component paths below the data node; every folder is defined in sysdata.xml.
PROJECT = [
    fold("墙", folders=[
        fold("混凝土墙", items=[
            item("Q-1", "1"),
            item("Q-2", "2", {"THICK": "300", "CONC_GRADE": "C40"},
                 {"Width": "300", "Thick1": "300", "Material": "C40"}),
        ]),
        fold("砌体墙", folders=[
            fold("填充墙", items=[item("TCQ-1", "1"),
                               item("TCQ-2", "2", {"THICK": "100"},
                                    {"Width": "100", "Thick1": "100"})]),
            fold("承重墙", items=[item("CZQ-1", "1")]),
        ]),
    ]),
    # Numbered names, so a listing shows the natural order (KZ-2 before KZ-10).
    fold("柱", folders=[
        fold("框架柱", color=14, items=[
            item("KZ-10", "1", {"CONC_GRADE": "C40"}),
            item("KZ-2", "2"),
            item("KZ-1", "3", None, {"Width": "500", "Height": "500"}),
        ]),
        fold("构造柱", items=[item("GZ-1", "1")]),
    ]),
    fold("梁", folders=[
        fold("框架梁", items=[item("KL-1", "1"),
                           item("KL-2", "2", None, {"Width": "250", "Height": "500"})]),
        fold("圈梁", items=[item("QL-1", "1")]),
    ]),
    fold("门窗", folders=[
        fold("门", folders=[fold("木门", items=[item("M-1", "1", {"WIDTH": "1000"})])]),
        fold("窗", folders=[fold("铝合金窗", items=[item("LC-1", "1")])]),
    ]),
]


def definitions():
    """Definition folders by component path."""
    found = {}

    def walk(entries, prefix):
        for entry in entries:
            path = prefix + [entry["name"]]
            found["\\".join(path)] = entry
            walk(entry["children"], path)
    walk(sysdata.FOLDERS, [])
    return found


DEFS = definitions()


def item_writer(entry, definition):
    templates = copy.deepcopy(definition)
    if templates["atts"]:
        templates["atts"] = [(flag, label, entry["values"].get(key, value), key)
                             for flag, label, value, key in templates["atts"]]
    if templates["sect"]:
        templates["sect"].update(entry["sect"])

    def write(lines, depth):
        sysdata.write_node(lines, depth,
                           [("class", "QV_3_1_4"), ("name", entry["name"]),
                            ("index", entry["index"]), ("item", ITEM_NAME)],
                           [], [], sysdata.system_nodes(templates))
    return write


def folder_writer(entry, path):
    path = path + [entry["name"]]
    definition = DEFS["\\".join(path)]

    def write(lines, depth):
        color = entry["color"] if entry["color"] is not None else definition["color"]
        main = entry["main"] if entry["main"] is not None else definition["main"]
        qd, de = definition["delib"] or ("", "")
        atts = [("ColorIndex", str(color)), ("MainColor", str(main)),
                ("DeLibCode_QD", qd), ("DeLibCode_DE", de)]
        children = ([folder_writer(child, path) for child in entry["folders"]]
                    + [item_writer(member, definition) for member in entry["items"]])
        sysdata.write_node(lines, depth,
                           [("class", "QV_3_1_1"), ("name", entry["name"]),
                            ("index", definition["index"])],
                           atts, [], children)
    return write


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "project.xml")
    data_node = lambda lines, depth: sysdata.write_node(
        lines, depth, [("class", "QV_3_1"), ("name", DATA_NAME)], [], [],
        [folder_writer(entry, []) for entry in PROJECT])
    sysdata.write_document(target, [("class", "QV_3_0"), ("name", ROOT_NAME)], HEADER,
                           [data_node])


if __name__ == "__main__":
    main()
