"""Projects' attribute data from Python: the project as the library sees it.

    import kaqvattdata as kq
    with kq.open("project.xml") as p:
        frame = p.to_pandas()

Text is str here and GBK in the file. See docs/python.md.
"""

import os as _os

from . import _native
from ._native import Attribute, Folder, Item, Node, Project, open

__all__ = ["open", "Project", "Folder", "Item", "Node", "Attribute", "Error"]


class Error(Exception):
    """A file the library refused: a damaged project or definitions file.

    path is the file, line and column where the fault was found (None when
    the fault has no place in the text).
    """

    def __init__(self, message, path=None, line=None, column=None):
        super().__init__(message)
        self.path = path
        self.line = line
        self.column = column


def _sysdata_candidates():
    here = _os.path.dirname(_os.path.abspath(__file__))
    found = []
    # Installed: <prefix>/lib/python3/dist-packages/kaqvattdata, definitions in <prefix>/share.
    prefix = _os.path.normpath(_os.path.join(here, "..", "..", "..", ".."))
    found.append(_os.path.join(prefix, "share", "kaqv-attdata", "sysdata.xml"))
    source = getattr(_native, "_source_sysdata", None)
    if source:
        found.append(source)
    return found


_native._set_error_class(Error)
_native._set_default_sysdata(_sysdata_candidates())
