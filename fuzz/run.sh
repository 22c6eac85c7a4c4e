#!/usr/bin/env bash
# Builds the open, the edit and the differential fuzzer with clang 14
# (AddressSanitizer and UndefinedBehaviorSanitizer on) and runs the open fuzzer
# for SECONDS (default 60), the edit fuzzer for EDIT_SECONDS (default 20), each
# from its seed corpus, then the differential harness of the two readers
# (KAQV_DIFF_SECONDS, default 30) and the salvage harness (KAQV_SALVAGE_SECONDS,
# default 20). Exits non-zero on any finding; the input
# that caused it is kept in the build folder's artifacts/.
#
#   fuzz/run.sh [SECONDS [EDIT_SECONDS]]   KAQV_FUZZ_BUILD overrides the build folder.
set -euo pipefail

seconds=${1:-60}
edit_seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KAQV_FUZZ_BUILD:-$root/build-fuzz}
cxx=${KAQV_FUZZ_CXX:-clang++-14}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
  -DKAQV_BUILD_FUZZ=ON -DKAQV_BUILD_TESTS=OFF -DKAQV_BUILD_TOOLS=OFF -DKAQV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target open_fuzzer edit_fuzzer diff_fuzzer salvage_fuzzer -j "$(nproc)" >/dev/null

# New inputs go to a working corpus in the build folder; the seeds stay as they are.
work="$build/fuzz-corpus"
artifacts="$build/artifacts"
edit_work="$build/edit-corpus"
mkdir -p "$work" "$edit_work" "$artifacts"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz/open_fuzzer" -max_len=65536 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -dict="$root/fuzz/project.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$work" "$root/fuzz/corpus"

# The edit fuzzer's seeds: a short script in front of each open seed.
for seed in "$root"/fuzz/corpus/*; do
  printf '\x08\x00\x05\x03\x81\x02\x07\x04\x93' | cat - "$seed" >"$edit_work/seed-$(basename "$seed")"
done
"$build/fuzz/edit_fuzzer" -max_len=65536 -max_total_time="$edit_seconds" -timeout=20 -rss_limit_mb=2048 \
  -dict="$root/fuzz/project.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$edit_work"

# The differential harness: the file reader against the reference reader
# (KAQV_DIFF_SECONDS, default 30).
diff_work="$build/diff-corpus"
mkdir -p "$diff_work"
"$build/fuzz/diff_fuzzer" -max_len=65536 -max_total_time="${KAQV_DIFF_SECONDS:-30}" -timeout=20 -rss_limit_mb=2048 \
  -dict="$root/fuzz/project.dict" -artifact_prefix="$artifacts/diff-" -print_final_stats=1 \
  "$diff_work" "$root/fuzz/corpus"

# Salvage: damaged bytes never crash it, and what it keeps opens strictly again.
salvage_work="$build/salvage-corpus"
mkdir -p "$salvage_work"
"$build/fuzz/salvage_fuzzer" -max_len=65536 -max_total_time="${KAQV_SALVAGE_SECONDS:-20}" -timeout=20 \
  -rss_limit_mb=2048 -dict="$root/fuzz/project.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$salvage_work" "$root/fuzz/corpus"
