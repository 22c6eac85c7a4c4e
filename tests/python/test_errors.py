"""Errors are Python's."""

import os

import pytest

import kaqvattdata as kq
from conftest import EXAMPLE, SYSDATA, folder_xml

as_root = os.geteuid() == 0


def test_missing_file_is_file_not_found(tmp_path):
    with pytest.raises(FileNotFoundError) as info:
        kq.open(str(tmp_path / "none.xml"), sysdata=SYSDATA)
    assert info.value.filename == str(tmp_path / "none.xml")


def test_folder_is_no_project(tmp_path):
    with pytest.raises(IsADirectoryError):
        kq.open(str(tmp_path), sysdata=SYSDATA)


def test_a_file_the_library_cannot_read_is_an_os_error_not_a_damaged_file(tmp_path):
    pipe = tmp_path / "pipe"
    os.mkfifo(pipe)
    with pytest.raises(OSError, match="not a regular file") as info:
        kq.open(str(pipe), sysdata=SYSDATA)
    assert not isinstance(info.value, kq.Error)
    assert info.value.filename == str(pipe)


# Root reads and writes every file: as root, the checks run again as nobody.
AS_NOBODY = """
import os, sys, kaqvattdata as kq
project, sysdata, folder = sys.argv[1:4]
try:
    kq.open(project, sysdata=sysdata)
    sys.exit("no error reading " + project)
except PermissionError:
    pass
p = kq.open(sysdata.replace("sysdata.xml", "project.xml"), sysdata=sysdata)
try:
    p.save(os.path.join(folder, "p.xml"))
    sys.exit("no error saving into " + folder)
except PermissionError:
    pass
assert os.listdir(folder) == [], os.listdir(folder)
"""


def test_unreadable_file_and_unwritable_folder_are_permission_errors():
    import shutil
    import subprocess
    import sys
    import tempfile

    base = tempfile.mkdtemp(prefix="kaqv-perm-")  # below /tmp, which everyone may enter
    try:
        os.chmod(base, 0o755)
        unreadable = os.path.join(base, "project.xml")
        shutil.copyfile(EXAMPLE, unreadable)
        os.chmod(unreadable, 0)
        folder = os.path.join(base, "ro")
        os.mkdir(folder, 0o555)
        os.chmod(folder, 0o555)
        args = [sys.executable, "-c", AS_NOBODY, unreadable, SYSDATA, folder]
        result = subprocess.run(args, capture_output=True, text=True, user=65534 if as_root else None, check=False)
        assert result.returncode == 0, result.stderr
    finally:
        os.chmod(os.path.join(base, "ro"), 0o755)
        shutil.rmtree(base)


@pytest.mark.parametrize(
    "text,line,column",
    [
        (b'<?xml version="1.0" encoding="GBK"?>\n<node format="1" class="QV_3_0">\n  <node class=\n', 3, None),
        (b'<?xml version="1.0" encoding="GBK"?>\n<node format="1" class="QV_3_0"></nod>\n', 2, None),
        (b"not xml at all", 1, None),
    ],
)
def test_damaged_file_is_error_with_line_and_column(tmp_path, text, line, column):
    path = tmp_path / "bad.xml"
    path.write_bytes(text)
    with pytest.raises(kq.Error) as info:
        kq.open(str(path), sysdata=SYSDATA)
    assert info.value.line == line
    assert isinstance(info.value.column, int) and info.value.column >= 1
    assert str(path) in str(info.value) and info.value.path == str(path)


def test_file_without_data_node_is_error(tmp_path):
    path = tmp_path / "empty.xml"
    path.write_bytes(b'<?xml version="1.0" encoding="GBK"?>\n<node format="1" class="QV_3_0" name="p"/>\n')
    with pytest.raises(kq.Error, match="no data node"):
        kq.open(str(path), sysdata=SYSDATA)


def test_damaged_definitions_are_error_and_the_old_ones_stay(tmp_path):
    bad = tmp_path / "sys.xml"
    bad.write_bytes(b"<node")
    with pytest.raises(kq.Error):
        kq.open(EXAMPLE, sysdata=str(bad))
    with kq.open(EXAMPLE, sysdata=SYSDATA) as p:
        assert p.folders()[0].colour == 3


@pytest.mark.parametrize("path", [3, None, b"\x00x", ["p"]])
def test_wrong_arguments_are_type_or_value_errors(path):
    with pytest.raises((TypeError, ValueError)):
        kq.open(path, sysdata=SYSDATA)


def test_path_like_and_bytes_are_files(tmp_path):
    import pathlib

    with kq.open(pathlib.Path(EXAMPLE), sysdata=SYSDATA) as p:
        assert len(p.items()) > 0
    with kq.open(os.fsencode(EXAMPLE), sysdata=SYSDATA) as p:
        assert len(p.items()) > 0


@pytest.mark.parametrize(
    "target,error",
    [("missing/dir/p.xml", FileNotFoundError), ("", IsADirectoryError), ("file/p.xml", NotADirectoryError)],
)
def test_failed_save_is_os_error_and_leaves_everything(example, tmp_path, target, error):
    (tmp_path / "file").write_bytes(b"x")
    (tmp_path / "sub").mkdir()
    before = sorted(os.listdir(tmp_path))
    with open(example, "rb") as f:
        original = f.read()
    with kq.open(example, sysdata=SYSDATA) as p:
        p.set("墙\\混凝土墙\\Q-1", "THICK", "1")
        with pytest.raises(error):
            p.save(str(tmp_path / target) if target else str(tmp_path / "sub"))
    assert sorted(os.listdir(tmp_path)) == before
    assert os.listdir(tmp_path / "sub") == []
    with open(example, "rb") as f:
        assert f.read() == original


def test_closed_project_is_value_error(example):
    with kq.open(example, sysdata=SYSDATA) as p:
        item = p.items()[0]
    assert p.closed
    assert "closed" in repr(p)
    for call in (lambda: p.items(), lambda: p.header, lambda: item.value("THICK"), lambda: p.save()):
        with pytest.raises(ValueError, match="closed"):
            call()


NO_MEMORY = """
import resource, sys, kaqvattdata as kq
big, example, sysdata = sys.argv[1:4]
kq.open(example, sysdata=sysdata).close()
size = int(open("/proc/self/status").read().split("VmSize:")[1].split()[0]) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + 2 * 2**20, resource.RLIM_INFINITY))
try:
    kq.open(big)
    sys.exit("the project was read within the limit")
except MemoryError:
    pass
resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
assert len(kq.open(example).items()) > 0
"""


def test_no_memory_is_memory_error_and_the_module_goes_on(write_project):
    import subprocess
    import sys

    from conftest import item_xml as item

    records = [("0", "t", "v" * 50, "K")] * 4
    big = write_project(folder_xml("F", "".join(item("I%d" % i, records, index=str(i + 1)) for i in range(30000))))
    args = [sys.executable, "-c", NO_MEMORY, big, EXAMPLE, SYSDATA]
    result = subprocess.run(args, capture_output=True, text=True, check=False)
    assert result.returncode == 0, result.stderr
