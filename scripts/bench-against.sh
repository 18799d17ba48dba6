#!/usr/bin/env bash
# Measures this tree side by side with a reference revision (default main):
# sort and marking search (bench/model_bench), read throughput and the peak
# memory of one read and write (bench/bibtex_bench), `litmark-cli normalize`
# as a whole process against `md5sum` of the same file (farm-bench), and the
# list view after opening (bench/list_view_bench, when the GUI is built).
# Every figure is taken on all cores and again on core 0 alone.
#
#   scripts/bench-against.sh [REVISION [BENCHMARK_ARGUMENT...]]
#
# The further arguments go to both sides' Google Benchmark programs, such as
# --benchmark_min_time=SECONDS. Both sides are built from this tree's bench/ sources, so that they measure
# alike; with $REFERENCE_OWN_BENCH set, the reference keeps its own, for a
# revision older than the interfaces this tree's benchmarks use. The
# reference is built in $REFERENCE_BUILD (default a temporary folder; its
# sources go to $REFERENCE_BUILD.source), this tree in $BUILD_DIR (default
# build); both relative to the checkout or absolute. The file has
# $LITMARK_BENCH_ENTRIES entries (default 100000), made with
# ../shared/bench/gen_bib.py, or is $LITMARK_BENCH_FILE.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

revision=${1:-main}
shift || true
bench_args=("$@")
entries=${LITMARK_BENCH_ENTRIES:-100000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reference_build=$(realpath -m "${REFERENCE_BUILD:-$work/reference-build}")

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# The list view is measured when this tree's build has the GUI.
gui=OFF
grep -q '^LITMARK_BUILD_GUI:BOOL=ON' "$build_dir/CMakeCache.txt" && gui=ON
targets=(litmark-cli model_bench bibtex_bench)
[ "$gui" = ON ] && targets+=(list_view_bench)
cmake --build "$build_dir" --target "${targets[@]}" >/dev/null

echo "Building $revision with this tree's benchmarks..."
# The sources lie beside the build, where a kept build finds them again.
source_dir="$reference_build.source"
rm -rf "$source_dir"
mkdir -p "$source_dir"
git archive "$revision" | tar -x -C "$source_dir"
if [ -z "${REFERENCE_OWN_BENCH:-}" ]; then
  rm -rf "$source_dir/bench"
  cp -r bench "$source_dir/bench"
fi
cmake -S "$source_dir" -B "$reference_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLITMARK_BUILD_TESTS=OFF -DLITMARK_BUILD_GUI="$gui" >/dev/null
cmake --build "$reference_build" --target "${targets[@]}" >/dev/null

file=${LITMARK_BENCH_FILE:-}
if [ -z "$file" ]; then
  file="$work/bench.bib"
  python3 ../shared/bench/gen_bib.py "$entries" >"$file"
fi
echo "File: $file ($(stat -c %s "$file") bytes)"

new=$(realpath "$build_dir")
old=$reference_build

# Prints the median lines of a Google Benchmark run.
medians() {
  grep -E '_median ' | sed -E 's/_median//; s/ +[0-9]+$//'
}

for cores in all 0; do
  pin=()
  farm_pin=()
  if [ "$cores" != all ]; then
    pin=(taskset -c "$cores")
    farm_pin=(--pin "$cores")
  fi
  echo
  echo "=== cores: $cores ==="
  for side in old new; do
    dir=${!side}
    echo "--- $side: model_bench"
    "${pin[@]}" "$dir/bench/model_bench" --benchmark_filter='SortByKey|FindMarkAll|FindFirstMatch' \
      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "${bench_args[@]}" 2>/dev/null | medians
    echo "--- $side: bibtex_bench read"
    LITMARK_BENCH_FILE="$file" "${pin[@]}" "$dir/bench/bibtex_bench" --benchmark_filter='BM_Read/' \
      --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "${bench_args[@]}" 2>/dev/null | medians
    echo "--- $side: one read and write"
    "${pin[@]}" "$dir/bench/bibtex_bench" --read-write-once "$file" "$work/written.bib" |
      grep -E 'read_s|write_s|peak'
    if [ "$gui" = ON ]; then
      echo "--- $side: list view"
      (cd "$work" && QT_QPA_PLATFORM=offscreen "${pin[@]}" "$dir/bench/list_view_bench" "$file" 2>/dev/null |
        grep -E 'read the file|list on screen|Find "smith"|^Sort')
    fi
  done
  echo "--- normalize, new (A) against old (B)"
  farm-bench -n 7 --timeout 300 "${farm_pin[@]}" \
    --vs "$old/cli/litmark-cli normalize $file -o $work/old.bib" -- \
    "$new/cli/litmark-cli" normalize "$file" -o "$work/new.bib" | grep -E 'wall|peak|A/B'
  for side in old new; do
    dir=${!side}
    echo "--- normalize, $side (A) against md5sum (B)"
    farm-bench -n 7 --timeout 300 "${farm_pin[@]}" --vs "md5sum $file" -- \
      "$dir/cli/litmark-cli" normalize "$file" -o "$work/$side.bib" | grep -E 'A wall|A peak|A/B wall'
  done
done
