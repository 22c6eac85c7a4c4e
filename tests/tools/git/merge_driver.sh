#!/usr/bin/env bash
# A real git merge through the tool's merge driver: two branches edit one
# project (two attributes of one item, an addition each to one folder), git
# merges them cleanly, and the merged file holds both sides' changes. Then two
# different values of one field: git reports the conflict and the file is
# still a whole project that opens.
#
#   merge_driver.sh TOOL EXAMPLE_PROJECT
set -euo pipefail

tool=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The field lines of the file's listing that name PATH.
lines() { "$tool" textconv project.xml | grep -F "$1" || true; }

git init -q -b main
git config user.email test@example.com
git config user.name test
git config merge.kaqv.name "project attribute data"
git config merge.kaqv.driver "'$tool' --quiet merge %A %O %B"
git config diff.kaqv.textconv "'$tool' textconv"
printf '*.xml merge=kaqv diff=kaqv\n' >.gitattributes
cp "$example" project.xml
git add .gitattributes project.xml
git commit -q -m base

git checkout -q -b theirs
"$tool" set project.xml 墙/混凝土墙/Q-1 CONC_GRADE C40 --in-place >/dev/null
"$tool" add project.xml 墙/混凝土墙 B --in-place >/dev/null
git commit -q -am theirs

git checkout -q main
"$tool" set project.xml 墙/混凝土墙/Q-1 THICK 300 --in-place >/dev/null
"$tool" add project.xml 墙/混凝土墙 A --in-place >/dev/null
git commit -q -am ours

# The text diff git shows goes through textconv: one line for the value.
git diff HEAD~1 -- project.xml | grep -qxF -- '+墙\混凝土墙\Q-1: THICK = 300' || fail "git diff does not show the new value"

git merge -q --no-edit theirs || fail "git merge reported a conflict"
[[ $(lines '墙\混凝土墙\Q-1: THICK =') == '墙\混凝土墙\Q-1: THICK = 300' ]] || fail "THICK: $(lines 'Q-1: THICK =')"
[[ $(lines '墙\混凝土墙\Q-1: CONC_GRADE =') == '墙\混凝土墙\Q-1: CONC_GRADE = C40' ]] || fail "CONC_GRADE"
expected=$'墙\\混凝土墙\\Q-1 [item 1]\n墙\\混凝土墙\\Q-2 [item 2]\n墙\\混凝土墙\\A [item 3]\n墙\\混凝土墙\\B [item 4]'
[[ $(lines '墙\混凝土墙\' | grep -F ' [item') == "$expected" ]] || fail "the folder holds: $(lines '墙\混凝土墙\' | grep -F ' [item')"
"$tool" validate project.xml >/dev/null || fail "the merged file does not validate"
[[ -z $(git status --porcelain) ]] || fail "the work tree is not clean after the merge"

# One field, two values: a conflict, ours stands, and the file opens.
git checkout -q -b other "$(git rev-list --max-parents=0 HEAD)"
"$tool" set project.xml 墙/混凝土墙/Q-1 THICK 350 --in-place >/dev/null
git commit -q -am other
git checkout -q main
if git merge -q --no-edit other >/dev/null 2>&1; then fail "git merged a conflict cleanly"; fi
git status --porcelain | grep -q '^UU project.xml' || fail "git does not list project.xml as conflicted"
[[ $(lines '墙\混凝土墙\Q-1: THICK =') == '墙\混凝土墙\Q-1: THICK = 300' ]] || fail "ours does not stand"
"$tool" validate project.xml >/dev/null || fail "the conflicted file does not open"
grep -q '<<<<<<<' project.xml && fail "conflict markers in the file"
echo "ok"
