#!/usr/bin/env bash
# Measures the live filter: building the records' search index and one
# keystroke's filter (Google Benchmark), on files of 100,000 and 1,000,000
# entries.
#
# The files are generated into a temporary folder with
# ../shared/bench/gen_bib.py; $LITMARK_BENCH_ENTRIES (default "100000
# 1000000") says how many entries each has. The benchmark is built in
# $BUILD_DIR (relative to the checkout or absolute; default build). Extra
# arguments go to the benchmark program.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

entries=${LITMARK_BENCH_ENTRIES:-100000 1000000}
generator=../shared/bench/gen_bib.py
if [ ! -f "$generator" ]; then
  echo "No $generator to make the files with." >&2
  exit 1
fi

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target filter_bench >/dev/null
bench="$build_dir/bench/filter_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for n in $entries; do
  file="$work/bench-$n.bib"
  echo "Generating $n entries..."
  python3 "$generator" "$n" >"$file"
  LITMARK_BENCH_FILE="$file" "$bench" "$@"
  rm -f "$file"
  echo
done
