"""kq.open() + to_pandas() against lxml.etree.parse plus a walk in Python
that builds the same rows (export's) into a DataFrame.

    bench_to_pandas.py PROJECT.xml SYSDATA.xml [--rounds N]

Prints the best time of each of N rounds (3 by default), the ratio, and
whether the two frames are equal cell by cell (checked once, outside the
timing).
"""

import argparse
import gc
import time

import lxml.etree as etree
import pandas as pd

import kaqvattdata as kq

ITEM, FOLDER = "QV_3_1_4", "QV_3_1_1"
SYSTEM_COPIES = {"QV_9_1", "QV_9_2", "QV_9_3"}
DESC, SECT = "QV_9_1", "QV_9_2"
SECTION_COLUMNS = ["section shape", "section width", "section height", "section thick1", "section thick2", "section material"]
SECTION_FIELDS = ["Shape", "Width", "Height", "Thick1", "Thick2", "Material"]


def text(element, name):
    """An attribute of the file's element, its -hex form read as GBK."""
    value = element.get(name)
    if value is not None:
        return value
    raw = element.get(name + "-hex")
    return bytes.fromhex(raw).decode("gbk", "replace") if raw is not None else ""


def name_key(name):
    """Natural order: digit runs by value, '-' '.' '_' after every other byte."""
    data = name.encode("gbk", "replace")
    key = []
    i = 0
    while i < len(data):
        b = data[i]
        if 0x30 <= b <= 0x39:
            j = i
            while j < len(data) and 0x30 <= data[j] <= 0x39:
                j += 1
            run = data[i:j].lstrip(b"0")
            key.append((0x30, len(run), run))
            i = j
            continue
        key.append((256 + b if b in b"-._" else b, 0, b""))
        i += 1
    return key


def number(value):
    try:
        return "%g" % float(value)
    except ValueError:
        return "0"


def definitions(path):
    """Folder name paths to index paths, from the definitions file."""
    paths = {}

    def walk(element, names, indexes):
        for child in element:
            if child.tag != "node" or child.get("class"):
                continue
            n, i = names + [text(child, "name")], indexes + [text(child, "index")]
            paths["\\".join(n)] = "\\".join(i)
            walk(child, n, i)

    walk(etree.parse(path).getroot(), [], [])
    return paths


def lxml_frame(path, index_paths):
    root = etree.parse(path).getroot()
    data = next(c for c in root if c.tag == "node" and c.get("class") == "QV_3_1")
    keys, columns, rows = [], {}, []

    def walk(element, path):
        children = [c for c in element if c.tag == "node" and c.get("class") not in SYSTEM_COPIES]
        if any(c.get("class") == ITEM for c in children):
            children.sort(key=lambda c: name_key(text(c, "name")))
        for child in children:
            name = text(child, "name")
            child_path = path + "\\" + name if path is not None else name
            if child.get("class") == ITEM:
                rows.append(row(child, child_path))
            walk(child, child_path)

    def row(item, item_path):
        folder = item_path.rpartition("\\")[0]
        index = item.get("index", "")
        index_path = index_paths.get(folder, "") + "\\" + index if folder and index else ""
        values = {}
        levels = []
        desc = next((c for c in item if c.get("class") == DESC), None)
        records = [text(v, "value") for v in desc if v.tag == "v"] if desc is not None else []
        for i in range(0, len(records) - 3, 4):
            flag, _, value, key = records[i : i + 4]
            if key not in columns:
                columns[key] = len(keys)
                keys.append(key)
            values.setdefault(key, value)
            if flag == "1" and "LE_" in key:
                levels.append(key + "=" + value)
        sect = next((c for c in item if c.get("class") == SECT), None)
        if sect is not None:
            atts = {text(a, "name"): text(a, "value") for a in sect if a.tag == "att"}
            section = [atts.get("Shape", "")] + [number(atts.get(f, "0")) for f in SECTION_FIELDS[1:5]] + [atts.get("Material", "")]
        else:
            section = [""] * 6
        return item_path, folder, index_path, values, section, "; ".join(levels)

    walk(data, None)
    table = {"path": [r[0] for r in rows], "folder": [r[1] for r in rows], "index path": [r[2] for r in rows]}
    for key in keys:
        table[key] = [r[3].get(key, "") for r in rows]
    for i, column in enumerate(SECTION_COLUMNS):
        table[column] = [r[4][i] for r in rows]
    table["levels"] = [r[5] for r in rows]
    return pd.DataFrame(table)


def best(rounds, work):
    times = []
    for _ in range(rounds):
        gc.collect()
        start = time.perf_counter()
        result = work()
        times.append(time.perf_counter() - start)
        del result
    return min(times), times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("project")
    parser.add_argument("sysdata")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    index_paths = definitions(args.sysdata)
    kq.open(args.project, sysdata=args.sysdata).close()  # the definitions read once, as for lxml above

    def ours():
        with kq.open(args.project) as p:
            return p.to_pandas()

    def peer():
        return lxml_frame(args.project, index_paths)

    mine = ours()
    theirs = peer()
    same = list(mine.columns) == list(theirs.columns) and mine.equals(theirs)
    rows, cols = mine.shape
    del mine, theirs

    t_ours, all_ours = best(args.rounds, ours)
    t_peer, all_peer = best(args.rounds, peer)
    print("project: %s (%d rows, %d columns)" % (args.project, rows, cols))
    print("kq.open + to_pandas:          %.2f s  (rounds %s)" % (t_ours, ", ".join("%.2f" % t for t in all_ours)))
    print("lxml parse + walk + DataFrame: %.2f s  (rounds %s)" % (t_peer, ", ".join("%.2f" % t for t in all_peer)))
    print("ratio: %.2fx (target <= 0.5x)" % (t_ours / t_peer))
    print("frames equal cell by cell: %s" % same)
    return 0 if same else 1


if __name__ == "__main__":
    raise SystemExit(main())
