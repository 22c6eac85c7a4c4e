#!/usr/bin/env bash
# The 32-bit Windows build and its test suite under wine, headless: builds the
# DLLs, the tool and the tests with the windows-i686 preset (mingw-w64 i686),
# runs every test under wine32 and prints ctest's summary.
#
#   tools/test-windows.sh [--bootstrap]
#
# --bootstrap  installs the toolchain, wine32 and the cross-built dependencies
#              first where they are missing (tools/bootstrap.sh --windows;
#              needs root); without them afterwards it fails.
# Without the toolchain and without --bootstrap it says it skipped and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."

bootstrap=0
if [ "${1:-}" = "--bootstrap" ]; then
  bootstrap=1
  bash tools/bootstrap.sh --windows
fi

missing=()
for tool in i686-w64-mingw32-g++-posix wine wineboot wineserver cmake ninja; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$bootstrap" = 1 ]; then
    echo "test-windows: toolchain still missing after the bootstrap: ${missing[*]}" >&2
    exit 1
  fi
  echo "test-windows: skipped: toolchain missing (${missing[*]}); tools/bootstrap.sh --windows installs it"
  exit 0
fi

deps=${KAQV_WIN32_DEPS:-$PWD/build-win32/deps}
if [ ! -f "$deps/lib/cmake/pugixml/pugixml-config.cmake" ] || [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ] || [ ! -f "$deps/lib/cmake/re2/re2Config.cmake" ]; then
  # Building them needs no root once the Debian sources can be fetched.
  sh tools/bootstrap-windows.sh --deps "$deps"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset windows-i686 -DKAQV_WIN32_DEPS="$deps"
cmake --build --preset windows-i686 -j "$jobs"

log=build-win32/Testing/test-windows.log
mkdir -p "$(dirname "$log")"
status=0
# Every line goes to the log; the terminal gets failures and the summary.
ctest --preset windows-i686 -j "$jobs" >"$log" 2>&1 || status=$?
grep -v -E '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed )' "$log" | grep -v '^$' || true
echo "test-windows: full log in $log"
exit "$status"
