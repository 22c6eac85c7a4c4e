#!/usr/bin/env bash
# The test command: installs what is missing for the tests, configures the
# release preset afresh, builds everything and runs every test. The last lines
# are ctest's summary; the exit status is non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
bash tools/bootstrap.sh --test
cmake --preset release --fresh
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
