"""Where the pages go: -o FILE, -o - for standard output, and never over a file being read."""
import os

import pytest

from conftest import REPO, run_tool

EXAMPLE = str(REPO / "examples/project.xml")


def test_dash_writes_the_page_to_standard_output(tool, tmp_path):
    result = run_tool(tool, "view", EXAMPLE, "-o", "-")
    assert result.returncode == 0
    page = tmp_path / "page.html"
    run_tool(tool, "view", EXAMPLE, "-o", str(page))
    assert result.stdout.startswith(b"<!DOCTYPE html>") and result.stdout == page.read_bytes()
    diff = run_tool(tool, "diff", EXAMPLE, EXAMPLE, "--html", "-o", "-")
    assert diff.returncode == 0 and b'data-page="diff"' in diff.stdout


def copies(tmp_path):
    project = tmp_path / "p.xml"
    project.write_bytes(open(EXAMPLE, "rb").read())
    link = tmp_path / "link.xml"
    os.symlink(project, link)
    hard = tmp_path / "hard.xml"
    os.link(project, hard)
    return project, {"itself": project, "a symbolic link": link, "a hard link": hard,
                     "a path with ..": tmp_path / "sub" / ".." / "p.xml"}


@pytest.mark.parametrize("how", ["itself", "a symbolic link", "a hard link", "a path with .."])
def test_the_page_never_replaces_the_file_read(tool, tmp_path, how):
    (tmp_path / "sub").mkdir()
    project, names = copies(tmp_path)
    before = project.read_bytes()
    view = run_tool(tool, "view", str(project), "-o", str(names[how]), check=False)
    assert view.returncode == 4 and b"the file read" in view.stderr
    diff = run_tool(tool, "diff", EXAMPLE, str(project), "--html", "-o", str(names[how]), check=False)
    assert diff.returncode == 4
    assert project.read_bytes() == before


def test_a_page_needs_somewhere_to_go(tool):
    view = run_tool(tool, "view", EXAMPLE, check=False)
    assert view.returncode == 1 and b"-o" in view.stderr
    # diff's bad command line is 2: 1 says the files differ.
    assert run_tool(tool, "diff", EXAMPLE, EXAMPLE, "--html", check=False).returncode == 2
    assert run_tool(tool, "diff", EXAMPLE, EXAMPLE, "-o", "x.html", check=False).returncode == 2
