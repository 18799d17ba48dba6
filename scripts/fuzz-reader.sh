#!/usr/bin/env bash
# Builds the BibTeX reader's fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs it for the given number
# of seconds (default 60) on a copy of the seed corpus. Findings are written
# to build-fuzz/findings/. Further arguments go to the fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

cc="$(command -v clang-14 || command -v clang)"
cxx="$(command -v clang++-14 || command -v clang++)"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
  -DLITMARK_BUILD_FUZZERS=ON -DLITMARK_BUILD_GUI=OFF \
  -DLITMARK_BUILD_TESTS=OFF -DLITMARK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target reader_fuzzer

mkdir -p build-fuzz/corpus build-fuzz/findings
cp -n fuzz/corpus/* build-fuzz/corpus/ 2>/dev/null || true
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec build-fuzz/fuzz/reader_fuzzer -max_total_time="$seconds" -max_len=65536 \
  -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 "$@" build-fuzz/corpus
