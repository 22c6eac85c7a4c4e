#!/usr/bin/env bash
# The main job: installs what is missing (only what the tool needs), builds the
# tool (tool preset: release, without the tests), draws the tree of
# examples/project.xml, then edits a temporary copy (adds an item, sets an
# attribute, colours a folder, saves) and shows the result read back from the
# saved file. examples/project.xml is only read.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/bootstrap.sh
cmake --preset tool >/dev/null
cmake --build --preset tool -j "$(nproc)" >/dev/null

tool=build/tool/tools/kaqv-attdata/kaqv-attdata
project=examples/project.xml
before=$(sha256sum "$project")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  echo
  echo "\$ kaqv-attdata $*"
  "$tool" "$@"
}

run tree "$project"
run validate "$project"

# Each change is saved by the library to the copy, and the next step reads it back.
copy=$work/project.xml
run add "$project" 墙/混凝土墙 外墙Q1 -o "$copy"
run set "$copy" 墙/混凝土墙/外墙Q1 THICK 300 --in-place
run color "$copy" 墙/混凝土墙 5 --in-place
run show "$copy" 墙/混凝土墙/外墙Q1
run tree "$copy" 墙

if [ "$(sha256sum "$project")" != "$before" ]; then
  echo "main-job: $project changed" >&2
  exit 1
fi
echo
echo "main-job: done; $project unchanged"
