"""Shared fixtures of the module's tests: the example files, the
command-line tool to compare with, and small projects written here."""

import os
import shutil
import subprocess

import pytest

import kaqvattdata as kq

SOURCE = os.environ.get("KAQV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLE = os.path.join(SOURCE, "examples", "project.xml")
SYSDATA = os.path.join(SOURCE, "examples", "sysdata.xml")
TOOL = os.environ.get("KAQV_TOOL")

# Attribute description, section, quota library: the classes of an item's system copies.
DESC, SECT = "QV_9_1", "QV_9_2"


def gbk_hex(text):
    return text.encode("gbk").hex().upper()


def name_attr(name):
    """The name attribute of a node: plain, or -hex for bytes an XML text cannot hold."""
    if isinstance(name, bytes):
        return 'name-hex="%s"' % name.hex().upper()
    return 'name-hex="%s"' % gbk_hex(name)


def item_xml(name, records, index="1", inner=""):
    """An item with an attribute list (flag, name, value, key per record; bytes as they are)."""
    values = "".join(
        '<v value-hex="%s"/>' % (v.hex().upper() if isinstance(v, bytes) else gbk_hex(v))
        for record in records
        for v in record
    )
    return '<node class="QV_3_1_4" %s index="%s"><node class="%s" name="d">%s</node>%s</node>\n' % (
        name_attr(name),
        index,
        DESC,
        values,
        inner,
    )


def folder_xml(name, inner, index="1", colour=None):
    atts = '<att name="ColorIndex" value="%d"/>' % colour if colour is not None else ""
    return '<node class="QV_3_1_1" %s index="%s">%s%s</node>\n' % (name_attr(name), index, atts, inner)


def project_xml(inner, area="北京"):
    return (
        '<?xml version="1.0" encoding="GBK"?>\n<node format="1" class="QV_3_0" name="p">'
        '<att name-hex="%s" value-hex="%s"/><node class="QV_3_1" name="data">%s</node></node>\n'
        % (gbk_hex("地区"), gbk_hex(area), inner)
    ).encode("ascii")


@pytest.fixture
def example(tmp_path):
    """A copy of the example project, free to change."""
    path = tmp_path / "project.xml"
    shutil.copyfile(EXAMPLE, path)
    return str(path)


@pytest.fixture
def write_project(tmp_path):
    def write(inner, name="p.xml", **kwargs):
        path = tmp_path / name
        path.write_bytes(project_xml(inner, **kwargs))
        return str(path)

    return write


def run_tool(*args):
    """The tool's output (bytes); the test fails when it does."""
    if not TOOL:
        pytest.skip("KAQV_TOOL names no command-line tool")
    result = subprocess.run([TOOL, "--sysdata", SYSDATA, *args], capture_output=True, check=False)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    return result.stdout


@pytest.fixture
def project():
    with kq.open(EXAMPLE, sysdata=SYSDATA) as p:
        yield p
