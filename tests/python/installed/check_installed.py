"""The installed package: found in Debian's place below the prefix, complete,
linked to the installed libraries, with the installed definitions as default.

    check_installed.py PREFIX PROJECT
"""

import os
import sys

prefix, project = os.path.realpath(sys.argv[1]), sys.argv[2]
package = os.path.join(prefix, "lib", "python3", "dist-packages", "kaqvattdata")

import kaqvattdata as kq  # noqa: E402

assert os.path.realpath(os.path.dirname(kq.__file__)) == package, kq.__file__
assert os.path.realpath(os.path.dirname(kq._native.__file__)) == package, kq._native.__file__
for name in ("__init__.pyi", "py.typed"):
    assert os.path.isfile(os.path.join(package, name)), name
with open("/proc/self/maps") as maps:
    libraries = {line.split()[-1] for line in maps if "libKaQVAttData" in line}
assert libraries and all(os.path.realpath(p).startswith(prefix) for p in libraries), libraries

with kq.open(project) as p:  # the definitions of share/kaqv-attdata
    frame = p.to_pandas()
    assert len(frame) == len(p.items()) > 0
    assert p.folders()[0].colour > 0
print("installed kaqvattdata: %d rows from %s" % (len(frame), package))
