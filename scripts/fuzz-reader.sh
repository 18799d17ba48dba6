#!/usr/bin/env bash
# Builds the BibTeX reader's fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for the given number of seconds
# (default 60) on a copy of the seed corpus in fuzz/corpus, with the files of
# ../shared/corpus beside the checkout as further seeds (read with Translate
# on). Findings are written to findings/ in the build folder. Further
# arguments go to the fuzzer. Exit status 0 when it found nothing.
#
#   scripts/fuzz-reader.sh [SECONDS [FUZZER_ARGUMENT...]]
#
# The build is scripts/sanitize.sh's address,undefined build, in $BUILD_DIR
# (relative to the checkout or absolute; default build-address-undefined).
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"
seconds="${1:-60}"
shift || true

export BUILD_DIR="${BUILD_DIR:-build-address-undefined}"
build_dir=$(realpath -m "$BUILD_DIR")
CC="$(command -v clang)" CXX="$(command -v clang++)" \
  scripts/sanitize.sh --build-only --target reader_fuzzer address,undefined

mkdir -p "$build_dir/fuzz-corpus" "$build_dir/findings"
cp -n fuzz/corpus/* "$build_dir/fuzz-corpus/" 2>/dev/null || true
# The fuzzer's first byte chooses how the rest is read (fuzz/reader_fuzzer.cpp).
for file in ../shared/corpus/*.bib; do
  seed="$build_dir/fuzz-corpus/shared-$(basename "$file")"
  [ -f "$file" ] && [ ! -f "$seed" ] || continue
  { printf '\001'; cat "$file"; } >"$seed"
done
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build_dir/fuzz/reader_fuzzer" -max_total_time="$seconds" -max_len=65536 \
  -artifact_prefix="$build_dir/findings/" -print_final_stats=1 "$@" "$build_dir/fuzz-corpus"
