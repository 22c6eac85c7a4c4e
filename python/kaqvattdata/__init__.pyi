"""Type stubs of kaqvattdata."""

import os
from typing import Dict, List, Optional, Sequence, Union

import pandas

_Path = Union[str, bytes, os.PathLike]

class Error(Exception):
    """A damaged project or definitions file."""

    path: Optional[Union[str, bytes]]
    line: Optional[int]
    column: Optional[int]
    def __init__(
        self,
        message: str,
        path: Optional[Union[str, bytes]] = ...,
        line: Optional[int] = ...,
        column: Optional[int] = ...,
    ) -> None: ...

class Attribute:
    """One attribute record of an item."""

    @property
    def key(self) -> str: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> str: ...
    @property
    def flag(self) -> str: ...

class Node:
    """A node of a project; it keeps its project alive."""

    @property
    def path(self) -> str:
        """Component path below the data node, names joined by '\\'."""
    @property
    def name(self) -> str: ...
    @property
    def project(self) -> Project: ...

class Folder(Node):
    """A folder of component types."""

    @property
    def colour(self) -> int:
        """Detail colour: the folder's, else the definitions' default, else 7."""
    @property
    def main_colour(self) -> int: ...
    @property
    def codes(self) -> Dict[str, str]:
        """{'QD': bill library code, 'DE': quota library code}."""

class Item(Node):
    """A component item."""

    @property
    def attributes(self) -> List[Attribute]: ...
    def value(self, key: str) -> str:
        """The value of the first record keyed key; KeyError when none."""
    @property
    def section(self) -> Dict[str, Union[str, float]]:
        """shape, width, height, thick1, thick2, material; empty when none."""
    @property
    def levels(self) -> Dict[str, str]: ...
    @property
    def index_path(self) -> str: ...

class Project:
    """An open project file, independent of every other open project."""

    @property
    def path(self) -> Union[str, bytes]: ...
    @property
    def closed(self) -> bool: ...
    @property
    def header(self) -> Dict[str, Union[str, int, float]]:
        """area, qdFileName, qdCode, qdDeMode, createVersion, unit, elevation."""
    def folders(self, folder: Optional[str] = ...) -> List[Folder]: ...
    def items(self, folder: Optional[str] = ...) -> List[Item]: ...
    def item(self, path: str) -> Item: ...
    def find(
        self,
        name: Optional[str] = ...,
        attr: Optional[Union[str, Sequence[str]]] = ...,
        folder: Optional[str] = ...,
    ) -> List[Item]:
        """Items matching the glob name and every test of attr ("KEY", "KEY=V", "KEY>N", "KEY<N", "KEY~RE")."""
    def to_pandas(self, folder: Optional[str] = ...) -> pandas.DataFrame:
        """The rows and columns of `kaqv-attdata export`, every cell a str."""
    def set(self, path: str, key: str, value: str) -> None: ...
    def add(self, parent: str, name: Optional[str] = ...) -> Item: ...
    def rename(self, path: str, name: str) -> Union[Folder, Item]: ...
    def copy(self, src: str, dst: str, name: Optional[str] = ...) -> Union[Folder, Item]: ...
    def move(self, src: str, dst: str, name: Optional[str] = ...) -> Union[Folder, Item]: ...
    def delete(self, path: str) -> None: ...
    def save(self, path: Optional[_Path] = ...) -> None:
        """Atomic and locked; over the opened file when path is None."""
    def close(self) -> None: ...
    def __enter__(self) -> Project: ...
    def __exit__(self, *args: object) -> None: ...
    def _repr_html_(self) -> str: ...

def open(path: _Path, sysdata: Optional[_Path] = ...) -> Project:
    """Reads a project file (sysdata: the definitions, shared by all open projects)."""
