"""The search box's regular expressions and globs, run in the page against Python's re and by hand.

find uses RE2, which never backtracks; the page has a matcher of its own for the same syntax. Where
Python's re (which backtracks) would take too long, the answer is known by construction."""
import re

import pytest

from conftest import REPO, open_page, run_tool

EXAMPLE = str(REPO / "examples/project.xml")

TEXTS = ["", "a", "ab", "abc", "aab", "ba", "C35", "c35", "C30 砼", "混凝土墙", "x.y", "a\nb", "a b",
         "foo_bar", "1234", "12a", "[x]", "a-b", "\\", "AbC", "k", "KZ-10", "√"]

# Patterns whose meaning is the same in RE2 and in Python's re with re.ASCII (no trailing-newline $,
# no \Z, no possessive forms).
SAME_IN_PYTHON = [
    "", "a", "^a", "a$", "^$", "ab|ba", "a*b", "a+b", "a?b", "^a{2}b$", "a{1,}", "^a{0,1}b", "(ab)+",
    "(?:a|b)c", "[abc]", "[^abc]", "[a-c]+$", "[]x]", "[^]x]", r"\d+", r"\D", r"\w+$", r"\W", r"\s",
    r"\S+", r"\bb", r"\Ba", "^.$", r"x\.y", r"\[x\]", "a-b", r"[\-]", r"\\", "(?i)abc", "(?i:c)35", "C3[05]",
    "混凝土", "^[^a-z]+$", "砼$", r"\x41", r"\x{6DF7}", r"\t|\n", "(a|)b", "((a))b", "a|b|c|d",
    r"^\d{2,3}$", "(?s)a.b", "a.b", "(?m)^b", "^b", "(?m)a$", r"\Aa", r"b\z", r"a[\d]", "KZ-[0-9]+", "(?i)kz", r"\101", r"\0", "a*?b", "(?U)a+", "(?P<n>a)b", "√",
]


@pytest.fixture(scope="module")
def page(browser, tool, tmp_path_factory):
    path = tmp_path_factory.mktemp("matchers") / "project.html"
    run_tool(tool, "view", EXAMPLE, "-o", str(path))
    open_page(browser, path)
    return browser


def regex_matches(page, pattern, texts):
    return page.execute_script("return window.kaqvPage.regexMatches(arguments[0], arguments[1])", pattern, texts)


def python_pattern(pattern):
    """The same pattern for Python's re: RE2's \\z and \\x{...} are \\Z and \\U... there."""
    pattern = pattern.replace(r"\z", r"\Z").replace("(?U)", "").replace("(?P<n>", "(?P<n>")
    return re.sub(r"\\x\{([0-9A-Fa-f]+)\}", lambda m: chr(int(m.group(1), 16)), pattern)


@pytest.mark.parametrize("pattern", SAME_IN_PYTHON)
def test_a_pattern_matches_where_re_finds_it(page, pattern):
    expected = [re.search(python_pattern(pattern), t, re.ASCII) is not None for t in TEXTS]
    assert regex_matches(page, pattern, TEXTS) == expected


@pytest.mark.parametrize("pattern, text, expected", [
    # RE2's own syntax, which Python's re has not.
    ("^[[:digit:]]+$", "1234", True), ("[[:digit:]]", "abc", False), ("^[[:^alpha:]]+$", "12-", True),
    (r"^\pN+$", "123", True), (r"\p{Han}", "混凝土", True), (r"\p{Han}", "abc", False), (r"\PL", "ab", False),
    (r"\p{^L}", "a1", True), (r"\Qa.b\E", "a.b", True), (r"\Qa.b\E", "axb", False), (r"a\C", "ab", None),
])
def test_re2_syntax_that_re_lacks(page, pattern, text, expected):
    answer = regex_matches(page, pattern, [text])
    if expected is None:
        assert isinstance(answer, str)
    else:
        assert answer == [expected]


@pytest.mark.parametrize("pattern, why", [
    ("(", "missing )"), ("a)", "unexpected )"), ("[a", "missing ]"), ("*a", "missing argument"),
    ("a**", "bad repetition"), ("a{1001}", "bad repetition"), ("a{3,2}", "bad repetition"),
    (r"\1", "invalid escape"), (r"\q", "invalid escape"), ("(?=a)", "unsupported Perl syntax"),
    ("(?<!a)b", "named capture"), ("[z-a]", "class range"), ("[[:nope:]]", "class range"),
    ("((((a){1000}){1000}){1000})", "too large"), ("a\\", "trailing"),
])
def test_what_re2_refuses_is_told(page, pattern, why):
    answer = regex_matches(page, pattern, ["a"])
    assert isinstance(answer, str) and answer.startswith("not a regular expression") and why in answer


@pytest.mark.parametrize("pattern, text, expected", [
    # A backtracking matcher takes about 2^n steps on these, or n^k.
    ("^(a|a)*b$", "a" * 60, False),
    ("^(a+)+$", "a" * 60 + "b", False),
    ("(x+x+)+y", "x" * 5000, False),
    ("^(\\d+)*$", "1" * 100000 + "z", False),
    ("a.*b.*c.*d.*e", "a" * 20000 + "bcde", True),
    ("(?i)(A|a)*B", "a" * 50000 + "b", True),
    ("a{1000}", "a" * 999, False),
    ("a{1000}", "a" * 1000, True),
])
def test_no_text_makes_a_pattern_slow(page, pattern, text, expected):
    assert regex_matches(page, pattern, [text]) == [expected]


@pytest.mark.parametrize("pattern, name, expected", [
    ("KZ-?", "KZ-1", True), ("KZ-?", "KZ-10", False), ("*", "", True), ("*墙", "混凝土墙", True),
    ("Q-[12]", "Q-2", True), ("Q-[!12]", "Q-2", False), ("Q-[^12]", "Q-3", True), ("[a-c]x", "bx", True),
    ("[]]", "]", True), ("a[", "a[", True), ("a[b", "a[b", True), ("*.xml", "p.XML", False),
    ("a*b*c", "aXbYc", True), ("a*b*c", "aXbY", False), ("**a", "ba", True), ("?", "墙", True),
    ("*a*a*a*a*a*b", "a" * 20000, False), ("*a*a*a*a*a*b", "a" * 20000 + "b", True),
])
def test_a_glob_matches_as_find_name_does(page, pattern, name, expected):
    assert page.execute_script("return window.kaqvPage.globMatches(arguments[0], arguments[1])",
                               pattern, [name]) == [expected]


@pytest.mark.parametrize("pattern", ["KZ-1?", "*-[12]", "[!Q]*", "??-1"])
def test_globs_agree_with_find_on_the_example(page, tool, pattern):
    import json
    names = [m["path"].split("\\")[-1] for m in
             json.loads(run_tool(tool, "find", EXAMPLE, "--json").stdout)["matches"]]
    found = {m["path"].split("\\")[-1] for m in
             json.loads(run_tool(tool, "find", EXAMPLE, "--name", pattern, "--json").stdout)["matches"]}
    assert found, "the example holds matches for " + pattern
    answers = page.execute_script("return window.kaqvPage.globMatches(arguments[0], arguments[1])", pattern, names)
    assert {n for n, a in zip(names, answers) if a} == found
