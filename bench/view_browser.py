#!/usr/bin/env python3
"""The page of `kaqv-attdata view` on a large project: how long the tool takes to write it against
`validate` (one open and one walk), and in headless Chromium how long the tree takes to be shown after
the page starts loading (until the frame after the first rows is painted) and how long a search takes to be answered (both read with performance.now()
in the page, the search until the frame after it is painted).

  bench/view_browser.py [PROJECT] [--tool KAQV-ATTDATA] [--rounds N]

PROJECT defaults to bench/data/project-200MB.xml (bench/run makes it); the tool to build/bench's.
Needs what the browser tests need (tools/bootstrap.sh --browser); KAQV_CHROMIUM names another browser.
Targets: the page in at most 1.5 times validate; the tree within 2 s; a search within 0.5 s.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests/browser"))
sys.dont_write_bytecode = True  # nothing left in the source tree
from conftest import start_browser  # noqa: E402  (the browser exactly as the tests start it)

SEARCHES = ["DJ-1", "LE_TOP>100", "colour:3", "name:*-1?", "CONC_GRADE=C30 has:LE_TOP"]

SEARCH_SCRIPT = """
const done = arguments[arguments.length - 1];
const box = document.getElementById('search');
const t0 = performance.now();
box.value = arguments[0];
box.dispatchEvent(new Event('input'));
requestAnimationFrame(() => setTimeout(() => done([performance.now() - t0,
    document.getElementById('status').textContent, document.querySelectorAll('#rows .row').length]), 0));
"""

EXPAND_SCRIPT = """
const done = arguments[arguments.length - 1];
const t0 = performance.now();
document.getElementById('expand-all').click();
requestAnimationFrame(() => setTimeout(() => done([performance.now() - t0, window.kaqvPage.visibleRows()]), 0));
"""


def timed(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("project", nargs="?", default=str(REPO / "bench/data/project-200MB.xml"))
    parser.add_argument("--tool", default=str(REPO / "build/bench/tools/kaqv-attdata/kaqv-attdata"))
    parser.add_argument("--rounds", type=int, default=3)
    opts = parser.parse_args()
    tool = [opts.tool, "--quiet", "--sysdata", str(REPO / "examples/sysdata.xml")]
    out = Path(os.environ.get("KAQV_BENCH_OUT", "/dev/shm" if Path("/dev/shm").is_dir() else tempfile.gettempdir()))
    page = out / "kaqv-bench-view.html"

    validate, view = [], []
    for _ in range(opts.rounds):
        validate.append(timed(tool + ["validate", opts.project]))
        view.append(timed(tool + ["view", opts.project, "-o", str(page)]))
    v, w = statistics.median(validate), statistics.median(view)
    size_mb = Path(opts.project).stat().st_size / 1e6
    print("project %s, %.0f MB; page %.1f MB" % (opts.project, size_mb, page.stat().st_size / 1e6))
    print("validate %.0f ms, view %.0f ms: %.2f times validate (target <= 1.5; medians of %d)"
          % (v * 1000, w * 1000, w / v, opts.rounds))

    driver, profile = start_browser()
    try:
        loads, searches, expands = [], {q: [] for q in SEARCHES}, []
        for _ in range(opts.rounds):
            driver.get("about:blank")
            driver.get(page.resolve().as_uri())
            ready = None
            for _ in range(200):
                ready = driver.execute_script("return window.kaqvPage ? window.kaqvPage.shown : null")
                if ready is not None:
                    break
                time.sleep(0.05)
            if ready is None:
                raise SystemExit("the page did not show its tree: %s" % driver.get_log("browser"))
            loads.append(ready)
            driver.set_script_timeout(60)
            for q in SEARCHES:
                ms, status, rows = driver.execute_async_script(SEARCH_SCRIPT, q)
                searches[q].append((ms, status, rows))
            driver.execute_async_script(SEARCH_SCRIPT, "")
            expands.append(driver.execute_async_script(EXPAND_SCRIPT))
        errors = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
    finally:
        driver.quit()
    print("Chromium: tree shown %.0f ms after the page started loading (target <= 2000; median, %s)"
          % (statistics.median(loads), ", ".join("%.0f" % x for x in loads)))
    for q, runs in searches.items():
        print("  search %-28s %6.0f ms  (%s; %d rows made)" % (
            '"%s"' % q, statistics.median(r[0] for r in runs), runs[0][1], runs[0][2]))
    print("  expand all %.0f ms (%d rows in the tree)" % (statistics.median(e[0] for e in expands), expands[0][1]))
    print("console errors: %d" % len(errors))
    slowest = max(statistics.median(r[0] for r in runs) for runs in searches.values())
    met = w / v <= 1.5 and statistics.median(loads) <= 2000 and slowest <= 500 and not errors
    print("targets: %s" % ("met" if met else "NOT met"))
    page.unlink()


if __name__ == "__main__":
    main()
