#!/usr/bin/env python3
"""Turns the JSON of bench_peers into the tables of docs/performance.md.

    report.py RESULTS.json [--doc docs/performance.md] [--plot docs/performance-load.svg]

Prints the tables. With --doc, replaces the part of the document between the
markers "<!-- figures:begin -->" and "<!-- figures:end -->" (the document is
made when missing). With --plot, draws load time against file size for the
library and its peers with gnuplot.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

IMPLS = ["kaqv", "pugixml", "libxml2", "boost", "floor"]
PEERS = ["pugixml", "libxml2", "boost"]
LABEL = {
    "kaqv": "KaQVAttData",
    "pugixml": "pugixml",
    "libxml2": "libxml2",
    "boost": "Boost.PropertyTree",
    "floor": "floor (read / write)",
}
BEGIN = "<!-- figures:begin -->"
END = "<!-- figures:end -->"
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# Targets, as ratios of the library to a peer in the same run.
TARGET_LOAD_FLOOR = 1.0
TARGET_SAVE_FLOOR = 0.8
TARGET_PEAK_FLOOR = 0.6
TARGET_LINEAR = 1.3  # time per MB at the largest size over that at the smallest
# Against what any reader or writer must do, and the unusual shapes.
TARGET_READ_FLOOR = 4.0
TARGET_PUGI = 0.30
TARGET_WRITE_FLOOR = 1.8
TARGET_SWITCH = 0.02
TARGET_SHAPE_PUGI = 1.0
TARGET_EDITS = 2.0

# step/impl/size[/round]; a size in MB, or in thousands of items (edits).
NAME = re.compile(r"^(?P<step>[A-Za-z]+)/(?P<impl>\w+)/(?P<mb>\d+)(?P<unit>MB|k)(?:/r(?P<round>\d+))?")
PROJECT_STEPS = ("load", "save")


def load_results(path):
    """{(step, impl, mb): {"ms": [per round], "peak": MB, "file": MB, ...}}"""
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    res = {}
    for b in doc.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        m = NAME.match(b.get("run_name", b["name"]))
        if not m:
            continue
        key = (m["step"], m["impl"], int(m["mb"]))
        entry = res.setdefault(key, {"ms": [], "error": None})
        if b.get("error_occurred"):
            entry["error"] = b.get("error_message", "error")
            continue
        entry["ms"].append(b["real_time"] * TO_MS[b.get("time_unit", "ns")])
        for counter in ("peak_MB", "file_MB", "items", "names", "items_per_second"):
            if counter in b:
                entry[counter] = b[counter]
    return doc.get("context", {}), res


def median(entry):
    if not entry or not entry["ms"]:
        return None
    return statistics.median(entry["ms"])


def fmt(value, digits=2, suffix=""):
    if value is None:
        return "n/a"
    if value >= 100:
        return f"{value:.0f}{suffix}"
    if value >= 10:
        return f"{value:.1f}{suffix}"
    return f"{value:.{digits}f}{suffix}"


def ratio(a, b):
    if a is None or b is None or b == 0:
        return None
    return a / b


def verdict(ok):
    if ok is None:
        return "n/a"
    return "met" if ok else "**not met**"


def sizes_of(res, steps=PROJECT_STEPS):
    return sorted({mb for (step, _, mb) in res if step in steps})


def measured(res):
    """The implementations with any result (a run may leave peers out: KAQV_BENCH_IMPLS)."""
    return {impl for (_, impl, _) in res}


def build_tables(context, res):
    sizes = sizes_of(res)
    lines = []
    out = lines.append
    present = measured(res)
    impls = [impl for impl in IMPLS if impl in present]
    peers = [peer for peer in PEERS if peer in present]

    def time(step, impl, mb):
        return median(res.get((step, impl, mb)))

    def peak(impl, mb):
        value = res.get(("load", impl, mb), {}).get("peak_MB")
        return value if value is not None and value > 0 else None

    out("Ratios of the library to each peer in the same run (lower is better; "
        "median of the rounds):")
    out("")
    head = "| measure | " + " | ".join(f"{mb} MB" for mb in sizes) + " |"
    out(head)
    out("|---" * (len(sizes) + 1) + "|")
    for step, what in (("load", "Open"), ("save", "SaveAs")):
        for peer in peers:
            cells = [fmt(ratio(time(step, "kaqv", mb), time(step, peer, mb))) for mb in sizes]
            out(f"| {what} / {LABEL[peer]} | " + " | ".join(cells) + " |")
    for peer in peers:
        cells = [fmt(ratio(peak("kaqv", mb), peak(peer, mb))) for mb in sizes]
        out(f"| peak memory of Open / {LABEL[peer]} | " + " | ".join(cells) + " |")
    out("")

    out("Load time (ms), peak memory of one load (MB) and load time per MB (ms/MB):")
    out("")
    out("| | " + " | ".join(f"{mb} MB" for mb in sizes) + " | ms/MB " +
        " | ms/MB ".join(f"{mb}" for mb in sizes) + " |")
    out("|---" * (2 * len(sizes) + 1) + "|")
    for step in ("load", "save"):
        for impl in impls:
            per_mb = []
            for mb in sizes:
                file_mb = res.get((step, impl, mb), {}).get("file_MB")
                per_mb.append(ratio(time(step, impl, mb), file_mb))
            out(f"| {step} {LABEL[impl]} | " + " | ".join(fmt(time(step, impl, mb)) for mb in sizes) +
                " | " + " | ".join(fmt(v) for v in per_mb) + " |")
    for impl in impls:
        out(f"| peak MB {LABEL[impl]} | " + " | ".join(fmt(peak(impl, mb)) for mb in sizes) +
            " |" + " |" * len(sizes))
    out("")

    queries = [
        ("GetAllItem", "every item of the four top folders", "ms per call", 1.0),
        ("GetDataItem", "one random item path", "µs per call", 1e3 / 1000),
        ("GetAttVal", "one random item and key", "µs per call", 1e3 / 1000),
        ("GetSubNodeNames", "the widest folder (natural sort)", "ms per call", 1.0),
    ]
    out("The library's queries on the loaded tree:")
    out("")
    out("| query | what | unit | " + " | ".join(f"{mb} MB" for mb in sizes) + " |")
    out("|---" * (len(sizes) + 3) + "|")
    for step, what, unit, scale in queries:
        cells = []
        for mb in sizes:
            entry = res.get((step, "kaqv", mb))
            value = median(entry)
            if entry and entry.get("error"):
                cells.append("failed")
            else:
                cells.append(fmt(value * scale if value is not None else None))
        out(f"| {step} | {what} | {unit} | " + " | ".join(cells) + " |")
    out("")

    out("Targets:")
    out("")
    out("| target | worst over the sizes | |")
    out("|---|---|---|")

    def worst(values):
        values = [v for v in values if v is not None]
        return max(values) if values else None

    load_floor = worst(ratio(time("load", "kaqv", mb), time("load", "pugixml", mb)) for mb in sizes)
    out(f"| Open <= {TARGET_LOAD_FLOOR}x pugixml parse and walk | {fmt(load_floor)} | "
        f"{verdict(None if load_floor is None else load_floor <= TARGET_LOAD_FLOOR)} |")
    for peer in [p for p in ("libxml2", "boost") if p in present]:
        r = worst(ratio(time("load", "kaqv", mb), time("load", peer, mb)) for mb in sizes)
        out(f"| Open faster than {LABEL[peer]} | {fmt(r)} | {verdict(None if r is None else r < 1)} |")
    save_floor = worst(ratio(time("save", "kaqv", mb), time("save", "pugixml", mb)) for mb in sizes)
    out(f"| SaveAs <= {TARGET_SAVE_FLOOR}x pugixml save | {fmt(save_floor)} | "
        f"{verdict(None if save_floor is None else save_floor <= TARGET_SAVE_FLOOR)} |")
    peak_floor = worst(ratio(peak("kaqv", mb), peak("pugixml", mb)) for mb in sizes)
    out(f"| peak memory of Open <= {TARGET_PEAK_FLOOR}x pugixml's | {fmt(peak_floor)} | "
        f"{verdict(None if peak_floor is None else peak_floor <= TARGET_PEAK_FLOOR)} |")
    if len(sizes) >= 2:
        lo, hi = sizes[0], sizes[-1]
        for step, what in (("load", "Open"), ("save", "SaveAs")):
            def per_mb(mb):
                return ratio(time(step, "kaqv", mb), res.get((step, "kaqv", mb), {}).get("file_MB"))
            growth = ratio(per_mb(hi), per_mb(lo))
            out(f"| {what} linear: ms/MB at {hi} MB over ms/MB at {lo} MB <= {TARGET_LINEAR} | "
                f"{fmt(growth)} | {verdict(None if growth is None else growth <= TARGET_LINEAR)} |")
    out("")
    lines.extend(shape_tables(res, time, peak, worst))
    host = context.get("host_name", "?")
    cpus = context.get("num_cpus", "?")
    mhz = context.get("mhz_per_cpu", "?")
    build = context.get("kaqv_build_type")
    out(f"Run of {context.get('date', '?')} on {host} ({cpus} CPUs at {mhz} MHz)" +
        (f", library built as {build}." if build else "."))
    return "\n".join(lines)


def shape_tables(res, time, peak, worst):
    """The library against the floors, the shapes, and their targets."""
    lines = []
    out = lines.append
    sizes = sizes_of(res)

    def target(what, value, limit):
        out(f"| {what} | {fmt(value)} | <= {limit} | {verdict(None if value is None else value <= limit)} |")

    out("Against the floors (reading the file in 2 MB windows counting its `<`; writing as many bytes "
        "with `fsync`) and the shapes:")
    out("")
    out("| measure | worst over the sizes | target | |")
    out("|---|---|---|---|")
    target("Open / read floor", worst(ratio(time("load", "kaqv", mb), time("load", "floor", mb))
                                      for mb in sizes), TARGET_READ_FLOOR)
    target("Open / pugixml parse and walk", worst(ratio(time("load", "kaqv", mb), time("load", "pugixml", mb))
                                                  for mb in sizes), TARGET_PUGI)
    target("SaveAs / write floor", worst(ratio(time("save", "kaqv", mb), time("save", "floor", mb))
                                         for mb in sizes), TARGET_WRITE_FLOOR)
    for mb in sizes_of(res, ("switch",)):
        target(f"switching projects (Open of a small one after the {mb} MB one) / Open of the {mb} MB one",
               ratio(time("switch", "kaqv", mb), time("load", "kaqv", mb)), TARGET_SWITCH)
    for mb in sizes_of(res, ("nodes",)):
        target(f"{mb} MB of `<node/>`: time / pugixml", ratio(time("nodes", "kaqv", mb),
                                                             time("nodes", "pugixml", mb)), TARGET_SHAPE_PUGI)
        peaks = [res.get(("nodes", impl, mb), {}).get("peak_MB") for impl in ("kaqv", "pugixml")]
        target(f"{mb} MB of `<node/>`: peak / pugixml", ratio(*peaks), TARGET_SHAPE_PUGI)
    att_sizes = sizes_of(res, ("atts",))
    for mb in att_sizes:
        target(f"{mb} MB of distinct `<att>` rows: time / pugixml",
               ratio(time("atts", "kaqv", mb), time("atts", "pugixml", mb)), TARGET_SHAPE_PUGI)
    if len(att_sizes) >= 2:
        lo, hi = att_sizes[0], att_sizes[-1]
        target(f"distinct `<att>` rows linear: ms/MB at {hi} MB over ms/MB at {lo} MB",
               ratio(ratio(time("atts", "kaqv", hi), hi), ratio(time("atts", "kaqv", lo), lo)), TARGET_LINEAR)
    widths = sizes_of(res, ("edits",))
    if len(widths) >= 2:
        lo, hi = widths[0], widths[-1]
        target(f"2,000 renames and 2,000 deletes: folder of {hi}k items / folder of {lo}k",
               ratio(time("edits", "kaqv", hi), time("edits", "kaqv", lo)), TARGET_EDITS)
    out("")
    out("The shapes' times (ms; edits: the 4,000 edits alone) and peaks (MB):")
    out("")
    out("| shape | size | KaQVAttData ms | pugixml ms | KaQVAttData peak MB | pugixml peak MB |")
    out("|---|---|---|---|---|---|")
    for step, unit in (("nodes", "MB"), ("atts", "MB"), ("edits", "k items"), ("switch", "MB")):
        for mb in sizes_of(res, (step,)):
            cells = [fmt(time(step, impl, mb)) for impl in ("kaqv", "pugixml")]
            cells += [fmt(res.get((step, impl, mb), {}).get("peak_MB")) for impl in ("kaqv", "pugixml")]
            out(f"| {step} | {mb} {unit} | " + " | ".join(cells) + " |")
    out("")
    return lines


def write_doc(path, text):
    block = f"{BEGIN}\n{text}\n{END}"
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            doc = f.read()
        if BEGIN in doc and END in doc:
            head, rest = doc.split(BEGIN, 1)
            _, tail = rest.split(END, 1)
            doc = head + block + tail
        else:
            doc = doc.rstrip("\n") + "\n\n## Figures\n\n" + block + "\n"
    else:
        doc = "# Performance\n\n## Figures\n\n" + block + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(doc)


def plot(path, res):
    if shutil.which("gnuplot") is None:
        print("gnuplot not found: no plot", file=sys.stderr)
        return False
    sizes = sizes_of(res)
    with tempfile.TemporaryDirectory() as tmp:
        series = []
        for impl in IMPLS:
            rows = []
            for mb in sizes:
                entry = res.get(("load", impl, mb))
                t = median(entry)
                if t is not None:
                    rows.append(f"{entry.get('file_MB', mb)} {t}")
            if rows:
                dat = os.path.join(tmp, f"{impl}.dat")
                with open(dat, "w") as f:
                    f.write("\n".join(rows) + "\n")
                series.append((dat, LABEL[impl]))
        if not series:
            return False
        terminal = "svg size 720,480 dynamic font 'sans,12'" if path.endswith(".svg") else "pngcairo size 720,480"
        script = [
            f"set terminal {terminal}",
            f"set output '{path}'",
            "set title 'Loading a project file'",
            "set xlabel 'file size (MB)'",
            "set ylabel 'load time (ms)'",
            "set logscale xy",
            "set xrange [3:300]",
            "set grid",
            "set key top left",
        ]
        plots = [f"'{dat}' using 1:2 with linespoints lw 2 pt 7 title '{label}'" for dat, label in series]
        script.append("plot " + ", ".join(plots))
        result = subprocess.run(["gnuplot"], input="\n".join(script), text=True, capture_output=True)
        if result.returncode != 0:
            print(result.stderr, file=sys.stderr)
            return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json")
    parser.add_argument("--doc")
    parser.add_argument("--plot")
    args = parser.parse_args()
    context, res = load_results(args.json)
    if not res:
        print(f"{args.json}: no results of bench_peers", file=sys.stderr)
        return 1
    for key, entry in sorted(res.items()):
        if entry["error"]:
            print(f"{'/'.join(map(str, key))}: {entry['error']}", file=sys.stderr)
    text = build_tables(context, res)
    print(text)
    if args.plot:
        plot(args.plot, res)
    if args.doc:
        write_doc(args.doc, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
