#!/usr/bin/env python3
"""Writes examples/sysdata.xml, the example system-definition file.

The file is a document of the object-tree file format (docs/file-format.md):
GBK bytes, declaration encoding="GBK", one <node> element per node. The
document element is the definitions' top folder; every <node> below it without
a class is a definition folder; the three system-node templates of a folder are
its children of class QV_9_1 (attribute description), QV_9_2 (section) and
QV_9_3 (default quota library). See docs/system-definitions.md.

Run: python3 examples/make_sysdata.py [output path]
     python3 examples/make_sysdata.py --table   (folder table as Markdown)
"""

import os
import sys

TOP_NAME = "建筑构件"

# Default quota libraries: bill (QD) and quota (DE) codes.
QD_BUILDING = "GB50854-2013"
DE_BUILDING = "TY01-31-2015"
DE_DECORATION = "TY01-31-2015-ZS"

# Attribute records: (flag, display name, value, key). Flag "1" marks a level
# record; level keys contain "LE_".
LEVELS = [("1", "底标高(m)", "层底标高", "LE_BOTTOM"),
          ("1", "顶标高(m)", "层顶标高", "LE_TOP")]


def concrete(grade="C30"):
    return [("0", "混凝土强度等级", grade, "CONC_GRADE"),
            ("0", "混凝土类型", "商品混凝土", "CONC_TYPE")]


def section(shape, width, height, thick1="0", thick2="0", material=""):
    return {"Shape": shape, "Width": width, "Height": height,
            "Thick1": thick1, "Thick2": thick2, "Material": material}


def folder(name, index, def_name="", color=0, main=0, atts=None, sect=None,
           delib=None, children=()):
    return {"name": name, "index": index, "def_name": def_name, "color": color,
            "main": main, "atts": atts, "sect": sect, "delib": delib,
            "children": list(children)}


BUILD = (QD_BUILDING, DE_BUILDING)
DECO = (QD_BUILDING, DE_DECORATION)

WALLS = folder(
    "墙", "1", "Q", 3, 1,
    atts=[("0", "墙厚(mm)", "200", "THICK")] + concrete() + LEVELS,
    sect=section("矩形", "200", "3000", "200", "0", "C30"), delib=BUILD,
    children=[
        folder("混凝土墙", "1", "Q", 3, 1,
               atts=[("0", "墙厚(mm)", "250", "THICK")] + concrete("C35") + LEVELS,
               sect=section("矩形", "250", "3000", "250", "0", "C35"), delib=BUILD),
        folder("砌体墙", "2", "QTQ", 4, 1,
               atts=[("0", "墙厚(mm)", "240", "THICK"),
                     ("0", "砌块材料", "MU10烧结页岩砖", "BLOCK"),
                     ("0", "砂浆强度等级", "M5", "MORTAR")] + LEVELS,
               sect=section("矩形", "240", "3000", "240", "0", "MU10烧结页岩砖"),
               delib=BUILD,
               children=[
                   folder("填充墙", "1", "TCQ", 4, 1,
                          atts=[("0", "墙厚(mm)", "200", "THICK"),
                                ("0", "砌块材料", "A3.5加气混凝土砌块", "BLOCK"),
                                ("0", "砂浆强度等级", "M5", "MORTAR")] + LEVELS,
                          sect=section("矩形", "200", "3000", "200", "0",
                                       "A3.5加气混凝土砌块"), delib=BUILD),
                   folder("承重墙", "2", "CZQ", 5, 1,
                          atts=[("0", "墙厚(mm)", "370", "THICK"),
                                ("0", "砌块材料", "MU15烧结多孔砖", "BLOCK"),
                                ("0", "砂浆强度等级", "M10", "MORTAR")] + LEVELS,
                          sect=section("矩形", "370", "3000", "370", "0",
                                       "MU15烧结多孔砖"), delib=BUILD),
               ]),
        folder("幕墙", "3", "MQ", 6, 1,
               atts=[("0", "幕墙类型", "玻璃幕墙", "CW_TYPE"),
                     ("0", "面板材料", "中空钢化玻璃", "PANEL")] + LEVELS,
               sect=section("矩形", "150", "3000", "8", "0", "铝合金型材"),
               delib=DECO),
    ])

COLUMNS = folder(
    "柱", "2", "Z", 1, 2,
    atts=concrete() + LEVELS,
    sect=section("矩形", "500", "500", "0", "0", "C30"), delib=BUILD,
    children=[
        folder("框架柱", "1", "KZ", 1, 2,
               atts=concrete("C35") + LEVELS,
               sect=section("矩形", "600", "600", "0", "0", "C35"), delib=BUILD),
        folder("构造柱", "2", "GZ", 2, 2,
               atts=concrete("C25") + LEVELS + [("0", "马牙槎", "有", "TOOTHING")],
               sect=section("矩形", "240", "240", "0", "0", "C25"), delib=BUILD),
        folder("圆柱", "3", "YZ", 11, 2,
               atts=concrete("C40") + LEVELS,
               sect=section("圆形", "800", "800", "0", "0", "C40"), delib=BUILD),
    ])

BEAMS = folder(
    "梁", "3", "L", 2, 3,
    atts=concrete() + [("1", "梁顶标高(m)", "层顶标高", "LE_TOP"),
                       ("0", "梁顶标高调整(mm)", "0", "ADJ_LE_TOP")],
    sect=section("矩形", "250", "500", "0", "0", "C30"), delib=BUILD,
    children=[
        folder("框架梁", "1", "KL", 2, 3,
               atts=concrete() + [("1", "梁顶标高(m)", "层顶标高", "LE_TOP"),
                                  ("0", "梁顶标高调整(mm)", "0", "ADJ_LE_TOP")],
               sect=section("矩形", "300", "600", "0", "0", "C30"), delib=BUILD),
        folder("连梁", "2", "LL", 7, 3,
               atts=concrete() + [("1", "梁顶标高(m)", "层顶标高", "LE_TOP")],
               sect=section("矩形", "200", "800", "0", "0", "C30"), delib=BUILD),
        folder("圈梁", "3", "QL", 8, 3,
               atts=concrete("C25") + [("1", "梁底标高(m)", "0.900", "LE_BOTTOM")],
               sect=section("矩形", "240", "240", "0", "0", "C25"), delib=BUILD),
        folder("过梁", "4", "GL", 8, 3,
               atts=concrete("C25") + [("0", "伸入墙内长度(mm)", "250", "ANCHOR"),
                                       ("1", "梁底标高(m)", "洞口顶标高", "LE_BOTTOM")],
               sect=section("矩形", "240", "180", "0", "0", "C25"), delib=BUILD),
        folder("T形梁", "5", "TL", 9, 3,
               atts=concrete() + [("1", "梁顶标高(m)", "层顶标高", "LE_TOP")],
               sect=section("T形", "300", "700", "300", "120", "C30"), delib=BUILD),
    ])

SLABS = folder(
    "板", "4", "B", 5, 4,
    atts=[("0", "板厚(mm)", "120", "THICK")] + concrete()
    + [("1", "板顶标高(m)", "层顶标高", "LE_TOP")],
    sect=section("矩形", "0", "120", "120", "0", "C30"), delib=BUILD,
    children=[
        folder("现浇板", "1", "XB", 5, 4,
               atts=[("0", "板厚(mm)", "120", "THICK")] + concrete()
               + [("1", "板顶标高(m)", "层顶标高", "LE_TOP")],
               sect=section("矩形", "0", "120", "120", "0", "C30"), delib=BUILD),
        folder("预制板", "2", "YB", 10, 4,
               atts=[("0", "板型号", "YKB3662", "MODEL"),
                     ("1", "板顶标高(m)", "层顶标高", "LE_TOP")],
               sect=section("矩形", "600", "120", "0", "0", "C30"), delib=BUILD),
    ])

def opening(name, index, def_name, color, width, height, sill, material, extra=(),
            children=()):
    """A door or window folder: opening size, sill height as a level record."""
    atts = ([("0", "洞口宽度(mm)", width, "WIDTH"), ("0", "洞口高度(mm)", height, "HEIGHT")]
            + list(extra) + [("1", "离地高度(mm)", sill, "LE_SILL")])
    return folder(name, index, def_name, color, 5, atts=atts,
                  sect=section("矩形", width, height, "0", "0", material), delib=DECO,
                  children=children)


OPENINGS = folder(
    "门窗", "5", "", 0, 5,
    children=[
        opening("门", "1", "M", 30, "1000", "2100", "0", "木", children=[
            opening("木门", "1", "M", 30, "900", "2100", "0", "木",
                    extra=[("0", "门类型", "平开夹板门", "DOOR_TYPE")]),
            opening("防火门", "2", "FM", 31, "1200", "2100", "0", "钢质",
                    extra=[("0", "耐火等级", "甲级", "FIRE_CLASS")]),
        ]),
        opening("窗", "2", "C", 40, "1500", "1500", "900", "铝合金", children=[
            opening("铝合金窗", "1", "LC", 40, "1800", "1500", "900", "铝合金",
                    extra=[("0", "玻璃", "中空玻璃6+12A+6", "GLASS")]),
            opening("塑钢窗", "2", "SC", 41, "1200", "1500", "900", "塑钢",
                    extra=[("0", "玻璃", "单层玻璃5mm", "GLASS")]),
        ]),
    ])

STAIRS = folder(
    "楼梯", "6", "LT", 12, 6,
    atts=[("0", "梯板厚(mm)", "120", "THICK"), ("0", "踏步高(mm)", "150", "STEP_H"),
          ("0", "踏步宽(mm)", "280", "STEP_W")] + concrete() + LEVELS,
    sect=section("矩形", "1200", "150", "120", "0", "C30"), delib=BUILD,
    children=[
        folder("直形楼梯", "1", "ZLT", 12, 6,
               atts=[("0", "梯板厚(mm)", "120", "THICK"),
                     ("0", "踏步高(mm)", "150", "STEP_H"),
                     ("0", "踏步宽(mm)", "280", "STEP_W")] + concrete() + LEVELS,
               sect=section("矩形", "1200", "150", "120", "0", "C30"), delib=BUILD),
        folder("螺旋楼梯", "2", "LXLT", 13, 6,
               atts=[("0", "内半径(mm)", "500", "R_IN"),
                     ("0", "外半径(mm)", "1800", "R_OUT")] + concrete() + LEVELS,
               sect=section("圆形", "3600", "150", "150", "0", "C30"), delib=BUILD),
    ])

FOUNDATIONS = folder(
    "基础", "7", "JC", 20, 7,
    atts=concrete() + [("1", "基础底标高(m)", "-1.500", "LE_BOTTOM"),
                       ("0", "垫层厚度(mm)", "100", "CUSHION")],
    sect=section("矩形", "2000", "600", "0", "0", "C30"), delib=BUILD,
    children=[
        folder("独立基础", "1", "DJ", 20, 7,
               atts=concrete() + [("1", "基础底标高(m)", "-1.500", "LE_BOTTOM"),
                                  ("0", "垫层厚度(mm)", "100", "CUSHION")],
               sect=section("矩形", "2000", "2000", "600", "0", "C30"), delib=BUILD),
        folder("条形基础", "2", "TJ", 21, 7,
               atts=concrete() + [("1", "基础底标高(m)", "-1.200", "LE_BOTTOM")],
               sect=section("矩形", "1200", "500", "0", "0", "C30"), delib=BUILD),
        folder("筏板基础", "3", "FB", 22, 7,
               atts=concrete("C35") + [("0", "抗渗等级", "P6", "IMPERMEABILITY"),
                                       ("1", "基础底标高(m)", "-5.600", "LE_BOTTOM")],
               sect=section("矩形", "0", "800", "800", "0", "C35"), delib=BUILD),
        folder("桩承台", "4", "CT", 23, 7,
               atts=concrete() + [("0", "桩数", "4", "PILES"),
                                  ("1", "承台底标高(m)", "-2.000", "LE_BOTTOM")],
               sect=section("矩形", "1800", "1800", "1000", "0", "C30"), delib=BUILD),
    ])

FOLDERS = [WALLS, COLUMNS, BEAMS, SLABS, OPENINGS, STAIRS, FOUNDATIONS]


def quote(text):
    """An XML attribute value in double quotes, every byte string kept."""
    out = (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
           .replace('"', "&quot;").replace("\t", "&#9;").replace("\n", "&#10;")
           .replace("\r", "&#13;"))
    return '"' + out + '"'


def node_open(depth, fields):
    attrs = "".join(" %s=%s" % (key, quote(val)) for key, val in fields if val != "")
    return "  " * depth + "<node" + attrs


def write_node(lines, depth, fields, atts, values, children):
    head = node_open(depth, fields)
    if not atts and not values and not children:
        lines.append(head + "/>")
        return
    lines.append(head + ">")
    pad = "  " * (depth + 1)
    for name, text in atts:
        lines.append(pad + "<att name=%s value=%s/>" % (quote(name), quote(text)))
    for text in values:
        lines.append(pad + "<v value=%s/>" % quote(text))
    for child in children:
        child(lines, depth + 1)
    lines.append("  " * depth + "</node>")


def system_nodes(layout):
    out = []
    if layout["atts"]:
        values = [entry for record in layout["atts"] for entry in record]
        out.append(lambda lines, depth, values=values: write_node(
            lines, depth, [("class", "QV_9_1"), ("name", "属性描述")], [], values, []))
    if layout["sect"]:
        sect = [(key, layout["sect"][key]) for key in
                ("Shape", "Width", "Height", "Thick1", "Thick2", "Material")]
        out.append(lambda lines, depth, sect=sect: write_node(
            lines, depth, [("class", "QV_9_2"), ("name", "截面信息")], sect, [], []))
    if layout["delib"]:
        codes = [("DeLibCode_QD", layout["delib"][0]), ("DeLibCode_DE", layout["delib"][1])]
        out.append(lambda lines, depth, codes=codes: write_node(
            lines, depth, [("class", "QV_9_3"), ("name", "默认定额库")], codes, [], []))
    return out


def folder_writer(layout):
    def write(lines, depth):
        atts = []
        if layout["def_name"]:
            atts.append(("DefName", layout["def_name"]))
        if layout["color"]:
            atts.append(("DefColor", str(layout["color"])))
        if layout["main"]:
            atts.append(("MainColor", str(layout["main"])))
        children = system_nodes(layout) + [folder_writer(c) for c in layout["children"]]
        write_node(lines, depth, [("name", layout["name"]), ("index", layout["index"])],
                   atts, [], children)
    return write


def write_document(target, fields, atts, children):
    """Writes one document: the root node (fields, attribute texts, children
    as writers) with format="1", GBK bytes."""
    lines = ['<?xml version="1.0" encoding="GBK"?>']
    write_node(lines, 0, [("format", "1")] + fields, atts, [], children)
    data = ("\n".join(lines) + "\n").encode("gbk")
    with open(target, "wb") as out:
        out.write(data)


def print_table():
    """The folders as Markdown table rows (for docs/system-definitions.md)."""
    def rows(layouts, names, indexes):
        for layout in layouts:
            path, ipath = names + [layout["name"]], indexes + [layout["index"]]
            kinds = "/".join(k for k, key in (("desc", "atts"), ("sect", "sect"),
                                              ("delib", "delib")) if layout[key])
            print("| `%s` | `%s` | %s | %s | %s | %s |" % (
                "\\".join(path), "\\".join(ipath), layout["def_name"] or "-",
                layout["color"], layout["main"], kinds or "-"))
            rows(layout["children"], path, ipath)
    rows(FOLDERS, [], [])


def main():
    if sys.argv[1:] == ["--table"]:
        print_table()
        return
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "sysdata.xml")
    write_document(target, [("name", TOP_NAME)], [("SysDefFormat", "1")],
                   [folder_writer(layout) for layout in FOLDERS])


if __name__ == "__main__":
    main()
