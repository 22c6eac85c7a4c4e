#!/usr/bin/env python3
"""Writes the encoding fixtures in encoded/ (run once; the files are kept).

Every file holds the same tree in another encoding, as other tools write it;
the ones named *-fails* hold a character that GBK cannot hold.
"""
import os
import xml.etree.ElementTree as ET

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "encoded")

NAME = "钢筋混凝土"
NOTE = "说明\t第一行\n第二行 & <符号>"


def tree(extra=""):
    root = ET.Element("node", {"format": "1", "class": "TT_ROOT", "name": "工程"})
    ET.SubElement(root, "att", {"name": "header", "value": "中文" + extra})
    fold = ET.SubElement(root, "node", {"class": "TT_FOLD", "name": NAME, "index": "1"})
    ET.SubElement(fold, "att", {"name": "备注", "value": NOTE})
    ET.SubElement(fold, "v", {"value": "长度"})
    return ET.ElementTree(root)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    # xml.etree: GBK (characters GBK lacks become character references), UTF-8
    # with and without a declaration, UTF-16 with a byte-order mark.
    write("py-gbk.xml", ET.tostring(tree().getroot(), encoding="gbk", xml_declaration=True))
    write("py-gbk-fails-outside.xml", ET.tostring(tree("\U0001F600").getroot(), encoding="gbk", xml_declaration=True))
    write("py-utf8-decl.xml", ET.tostring(tree().getroot(), encoding="utf-8", xml_declaration=True))
    write("py-utf8-nodecl.xml", ET.tostring(tree().getroot(), encoding="utf-8", xml_declaration=False))
    write("py-utf16-bom.xml", ET.tostring(tree().getroot(), encoding="utf-16", xml_declaration=True))
    write("py-utf8-fails-raw.xml", ET.tostring(tree("\u20ac\U0001F600").getroot(), encoding="utf-8", xml_declaration=True))
    write("py-gb18030.xml", ET.tostring(tree().getroot(), encoding="gb18030", xml_declaration=True))
    # By hand: every character beyond ASCII as a reference, decimal and
    # hexadecimal in turn; a reference to a character GBK lacks; an encoding
    # name nobody knows.
    text = ET.tostring(tree().getroot(), encoding="unicode")
    write("hand-refs.xml", ('<?xml version="1.0" encoding="GBK"?>\n' + as_references(text)).encode("ascii"))
    write("hand-ref-fails.xml", ('<?xml version="1.0" encoding="GBK"?>\n'
                                 + as_references(text).replace("header", "he&#x1F600;ader", 1)).encode("ascii"))
    write("hand-unknown-encoding.xml", ('<?xml version="1.0" encoding="X-NOWHERE-1"?>\n' + as_references(text)).encode("ascii"))


def as_references(text):
    out = []
    for n, ch in enumerate(text):
        if ord(ch) < 0x80:
            out.append(ch)
        else:
            out.append("&#%d;" % ord(ch) if n % 2 else "&#x%X;" % ord(ch))
    return "".join(out)


if __name__ == "__main__":
    main()
