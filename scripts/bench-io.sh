#!/usr/bin/env bash
# Measures reading and writing a large BibTeX file: throughput of read, write
# and read+write (Google Benchmark, from memory), then one whole read+write
# from disk to disk with its peak memory.
#
# The file is $LITMARK_BENCH_FILE; without it, a file of $LITMARK_BENCH_ENTRIES
# entries (default 100000) is generated into a temporary folder with
# ../shared/bench/gen_bib.py. The benchmark is built in $BUILD_DIR (relative
# to the checkout or absolute; default build).
#
#   scripts/bench-io.sh [BENCHMARK_ARGUMENT...]
#
# The arguments go to the benchmark program, such as
# --benchmark_min_time=SECONDS (default 3) or --benchmark_filter=REGEX.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

entries=${LITMARK_BENCH_ENTRIES:-100000}

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target bibtex_bench >/dev/null
bench="$build_dir/bench/bibtex_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

file=${LITMARK_BENCH_FILE:-}
if [ -z "$file" ]; then
  generator=../shared/bench/gen_bib.py
  if [ ! -f "$generator" ]; then
    echo "No LITMARK_BENCH_FILE and no $generator to make one." >&2
    exit 1
  fi
  file="$work/bench.bib"
  echo "Generating $entries entries..."
  python3 "$generator" "$entries" >"$file"
fi
size=$(stat -c %s "$file")
echo "File: $file ($size bytes)"
echo

LITMARK_BENCH_FILE="$file" "$bench" "$@"
echo

echo "One read+write, disk to disk:"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -v "$bench" --read-write-once "$file" "$work/written.bib" 2>"$work/time.txt"
  peak_kb=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt")
  echo "peak RSS (time -v): $((peak_kb * 1024)) bytes, $(awk -v p="$peak_kb" -v s="$size" 'BEGIN { printf "%.2f", p * 1024 / s }') times the file size"
else
  "$bench" --read-write-once "$file" "$work/written.bib"
fi
