#!/usr/bin/env bash
# Checks that `litmark-cli normalize` of this tree writes exactly what a
# reference build writes: the same output bytes, the same messages and the
# same exit status, with and without --sort, on every file of the shared
# corpus and on generated files.
#
#   scripts/check-normalize-same.sh [REVISION]
#
# The reference is REVISION (default main) of this repository, built without
# GUI, tests and benchmarks in a temporary folder; $REFERENCE_CLI names a
# ready-built reference program instead. The program under test is built in
# $BUILD_DIR (default build). $LITMARK_CHECK_ENTRIES lists the sizes of the
# generated files (default "10000 100000"), made with
# ../shared/bench/gen_bib.py.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

revision=${1:-main}
sizes=${LITMARK_CHECK_ENTRIES:-10000 100000}
shared=../shared

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target litmark-cli >/dev/null
tested=$(realpath "$build_dir/cli/litmark-cli")

reference=${REFERENCE_CLI:-}
if [ -z "$reference" ]; then
  echo "Building the reference from $revision..."
  mkdir "$work/source"
  git archive "$revision" | tar -x -C "$work/source"
  cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLITMARK_BUILD_GUI=OFF -DLITMARK_BUILD_TESTS=OFF -DLITMARK_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$work/build" --target litmark-cli >/dev/null
  reference="$work/build/cli/litmark-cli"
fi

inputs=()
if [ -d "$shared/corpus" ]; then
  for f in "$shared/corpus"/*.bib; do inputs+=("$(realpath "$f")"); done
else
  echo "No corpus at $shared/corpus; checking generated files only." >&2
fi
if [ -f "$shared/bench/gen_bib.py" ]; then
  for n in $sizes; do
    python3 "$shared/bench/gen_bib.py" "$n" >"$work/generated-$n.bib"
    inputs+=("$work/generated-$n.bib")
  done
else
  echo "No $shared/bench/gen_bib.py; no generated files." >&2
fi

# Runs one program on one input in a folder of its side, so that messages
# naming the output file read the same on both sides.
run() {
  local program=$1 side=$2 input=$3
  shift 3
  local status=0
  mkdir -p "$work/$side"
  (cd "$work/$side" && "$program" normalize "$@" "$input" -o out.bib 2>err.txt) || status=$?
  echo "$status" >"$work/$side/status.txt"
}

failures=0
checked=0
for input in "${inputs[@]}"; do
  for options in "" "--sort"; do
    # shellcheck disable=SC2086 # the options are words
    run "$reference" reference "$input" $options
    # shellcheck disable=SC2086
    run "$tested" tested "$input" $options
    for part in out.bib err.txt status.txt; do
      if ! cmp -s "$work/reference/$part" "$work/tested/$part"; then
        echo "DIFFERS ($part): normalize $options $(basename "$input")"
        failures=$((failures + 1))
      fi
    done
    checked=$((checked + 1))
    rm -rf "$work/reference" "$work/tested"
  done
done

echo "$checked runs compared, $failures differences."
[ "$failures" -eq 0 ]
