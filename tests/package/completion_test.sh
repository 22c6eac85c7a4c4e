#!/usr/bin/env bash
# The installed bash completion of kaqv-attdata: each case is the words typed
# so far (the last one being completed) and the words the completion must
# offer, or "=FILES" for file names.
#   completion_test.sh COMPLETION_FILE
set -euo pipefail
# shellcheck source=/dev/null
source "$1"
cd "$(mktemp -d)"
touch project.xml other.xml

failures=0
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kaqv_attdata || true
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$expected" ]; then
    echo "completion of '$*': got '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
}

check "export"                        kaqv-attdata ex
check "code color copy"               kaqv-attdata co
check "--sysdata"                     kaqv-attdata --sys
check "other.xml project.xml"         kaqv-attdata --sysdata ""
check "tree"                          kaqv-attdata --sysdata d.xml -q tr
check "--encoding --format --help"  kaqv-attdata export project.xml --
check "csv jsonl"                     kaqv-attdata export project.xml --format ""
check "utf-8 utf-8-bom"               kaqv-attdata export project.xml --encoding utf-8
check "--help --in-place --main --output"  kaqv-attdata color project.xml 墙 --
check "other.xml"                     kaqv-attdata add project.xml 墙 -o ot
check "project.xml"                   kaqv-attdata tree pro
check ""                              kaqv-attdata find project.xml --attr ""
check "--folders"                     kaqv-attdata find project.xml --fo
check "batch"                         kaqv-attdata help ba
[ "$failures" = 0 ] || exit 1
echo "completion: all cases offered what they should"
