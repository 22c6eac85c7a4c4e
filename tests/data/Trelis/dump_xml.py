#!/usr/bin/env python3
"""Lists every element of a Trelis file as read by Python's xml.etree.

Usage: dump_xml.py gbk FILE   (the file's bytes decoded from GBK first, since
                               expat refuses multi-byte encodings as bytes)
       dump_xml.py utf8 FILE  (a UTF-8 file, e.g. xmllint --c14n output)

One line per element: depth, tag, then its attributes sorted by name as
NAME=HEX, HEX being the GBK bytes of the value; a NAME-hex attribute is listed
under NAME with the bytes it spells.
"""
import sys
import xml.etree.ElementTree as ET


def walk(elem, depth, out):
    fields = {}
    for name, value in elem.attrib.items():
        if name.endswith("-hex"):
            fields[name[:-4]] = bytes.fromhex(value)
        else:
            fields[name] = value.encode("gbk")
    parts = [str(depth), elem.tag] + ["%s=%s" % (k, fields[k].hex().upper()) for k in sorted(fields)]
    out.append(" ".join(parts))
    for child in elem:
        walk(child, depth + 1, out)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    root = ET.fromstring(data.decode("gbk")) if mode == "gbk" else ET.fromstring(data)
    out = []
    walk(root, 0, out)
    sys.stdout.write("\n".join(out) + "\n")


main()
