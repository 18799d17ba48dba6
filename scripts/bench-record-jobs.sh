#!/usr/bin/env bash
# Times jobs over every record of a large file (Google Benchmark): the search
# for duplicates, new keys proposed for every record, Replace All and Find
# Next.
#
# The file is $LITMARK_BENCH_FILE; without it, a file of $LITMARK_BENCH_ENTRIES
# entries (default 100000) is generated into a temporary folder with
# ../shared/bench/gen_bib.py. The benchmark is built in $BUILD_DIR (relative
# to the checkout or absolute; default build). Extra arguments go to the
# benchmark program.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

entries=${LITMARK_BENCH_ENTRIES:-100000}

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target record_jobs_bench >/dev/null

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
echo "File: $file ($(stat -c %s "$file") bytes)"
LITMARK_BENCH_FILE="$file" "$build_dir/bench/record_jobs_bench" "$@"
