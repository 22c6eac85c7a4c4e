#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only those
# that are missing. Runs as root, or through sudo otherwise. Does nothing (no
# package-list update either) when everything is there.
set -euo pipefail

# ---- Windows cross build ---------------------------------------------------
# `bootstrap.sh --windows [--deps DIR]`: the packages below, then the mingw-w64
# i686 compilers, wine32 and pugixml/GoogleTest cross-built from Debian's own
# sources (tools/bootstrap-windows.sh).
if [ "${1:-}" = "--windows" ]; then
  shift
  bash "$0"
  exec sh "$(dirname "$0")/bootstrap-windows.sh" --install "$@"
fi
# ---------------------------------------------------------------------------

packages=(
  # build
  cmake ninja-build g++ make pkgconf git
  # libraries
  libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libxml2-dev libboost-dev
  # test and benchmark tools
  libxml2-utils python3 gnuplot-nox
  # fuzzing and lint (clang 14)
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
)

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all ${#packages[@]} packages are installed"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "bootstrap: missing packages: ${missing[*]}" >&2
  echo "bootstrap: run as root or install sudo" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
