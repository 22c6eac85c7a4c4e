#!/usr/bin/env bash
# Installs the Debian packages a job needs, and only those that are missing.
# Runs as root, or through sudo otherwise. Does nothing (no package-list update
# either) when everything is there.
#
#   tools/bootstrap.sh [--test] [--bench] [--fuzz] [--lint] [--windows [--deps DIR]]
#
# Without an option: what building and running the command-line tool needs
# (the main job). Each option adds its set:
#   --test     the test suite (GoogleTest, pugixml for the reference reader,
#              pkg-config, clang for the package tests and the clang build,
#              xmllint and python3, man for the man page test)
#   --bench    the benchmarks (Google Benchmark, and pugixml, libxml2 and Boost
#              as the peers they measure against, gnuplot)
#   --fuzz     the fuzz harness (clang with its sanitizer run-times, pugixml
#              for the differential harness's reference reader)
#   --lint     clang-format and clang-tidy
#   --windows  the 32-bit Windows build: the mingw-w64 i686 compilers, wine32
#              and pugixml/GoogleTest cross-built from Debian's own sources
#              (tools/bootstrap-windows.sh, after the sets above)
# apt's output goes to a log; one line per step is printed.
set -euo pipefail

main=(cmake ninja-build g++ libcli11-dev)
test=(libgtest-dev libpugixml-dev pkgconf clang-14 libxml2-utils python3 man-db)
bench=(libbenchmark-dev libpugixml-dev libxml2-dev libboost-dev gnuplot-nox python3)
fuzz=(clang-14 libclang-rt-14-dev libpugixml-dev)
lint=(clang-format-14 clang-tidy-14)

packages=("${main[@]}")
sets="main job"
windows=()
while [ $# -gt 0 ]; do
  case "$1" in
    --test) packages+=("${test[@]}"); sets+=", tests" ;;
    --bench) packages+=("${bench[@]}"); sets+=", benchmarks" ;;
    --fuzz) packages+=("${fuzz[@]}"); sets+=", fuzzing" ;;
    --lint) packages+=("${lint[@]}"); sets+=", lint" ;;
    --windows) sets+=", Windows build"; windows=(--install "${windows[@]}") ;;
    --deps) shift; windows+=(--deps "${1:?--deps needs a folder}") ;;
    --deps=*) windows+=("$1") ;;
    *) echo "usage: $0 [--test] [--bench] [--fuzz] [--lint] [--windows [--deps DIR]]" >&2; exit 2 ;;
  esac
  shift
done
# Each package once, in a stable order.
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all ${#packages[@]} packages are installed ($sets)"
elif [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
  echo "bootstrap: missing packages: ${missing[*]}" >&2
  echo "bootstrap: run as root or install sudo" >&2
  exit 1
else
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  log=$(mktemp "${TMPDIR:-/tmp}/bootstrap.XXXXXX.log")
  apt() {
    if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" </dev/null >>"$log" 2>&1; then
      tail -n 20 "$log" >&2
      echo "bootstrap: apt-get $1 failed; its output is in $log" >&2
      exit 1
    fi
  }
  echo "bootstrap: installing ${missing[*]} ($sets)"
  apt update -q
  echo "bootstrap: package lists updated"
  apt install -y -q --no-install-recommends "${missing[@]}"
  count=$(grep -oE '[0-9]+ newly installed' "$log" | tail -n 1 | grep -oE '^[0-9]+' || true)
  size=$(grep -oE 'After this operation, [^ ]+ [kMG]?B' "$log" | tail -n 1 | sed 's/After this operation, //' || true)
  echo "bootstrap: ${count:-the} packages installed${size:+, $size of disk space}"
  rm -f "$log"
fi

if [ ${#windows[@]} -gt 0 ]; then
  exec sh "$(dirname "$0")/bootstrap-windows.sh" "${windows[@]}"
fi
