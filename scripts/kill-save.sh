#!/usr/bin/env bash
# Kills saves half-way and checks that the target survives each time.
#
# Each round puts the old, valid content into TARGET.bib, starts
#   litmark-cli normalize BIG.bib -o TARGET.bib
# and kills it with SIGKILL after a random delay of up to the time one whole
# run takes. After the kill TARGET.bib must hold exactly its old or exactly
# its new content. Temporary files a killed save left beside it are counted,
# and after the next normal save none may be left.
#
# Usage: scripts/kill-save.sh [ROUNDS]   (default 200)
# The big file is $LITMARK_BENCH_FILE; without it, one of
# $LITMARK_BENCH_ENTRIES entries (default 100000) is generated with
# ../shared/bench/gen_bib.py. The program is built in $BUILD_DIR (default build).
# Exit status 0 when every round passed.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

rounds=${1:-200}
entries=${LITMARK_BENCH_ENTRIES:-100000}

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target litmark-cli >/dev/null
cli="$build_dir/cli/litmark-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

big=${LITMARK_BENCH_FILE:-}
if [ -z "$big" ]; then
  generator=../shared/bench/gen_bib.py
  if [ ! -f "$generator" ]; then
    echo "No LITMARK_BENCH_FILE and no $generator to make one." >&2
    exit 1
  fi
  big="$work/BIG.bib"
  python3 "$generator" "$entries" --seed 1 >"$big"
fi

target="$work/TARGET.bib"
old="$work/old.bib"
new="$work/new.bib"
printf '@article{old, title = {The old content}, year = 1999}\n' >"$old"

leftovers() {
  find "$work" -maxdepth 1 -name '.TARGET.bib.tmp-*' | wc -l
}

# One undisturbed run gives the new content and the time a run takes.
cp "$old" "$target"
start=$(date +%s%N)
"$cli" normalize "$big" -o "$target" 2>/dev/null
run_ns=$(( $(date +%s%N) - start ))
cp "$target" "$new"
echo "BIG.bib: $(stat -c %s "$big") bytes; one save takes $(( run_ns / 1000000 )) ms"

failures=0
killed=0
left_after_kill=0
left_after_save=0
for ((round = 1; round <= rounds; ++round)); do
  cp "$old" "$target"
  delay_ns=$(( (RANDOM * 32768 + RANDOM) % run_ns ))
  "$cli" normalize "$big" -o "$target" 2>/dev/null &
  pid=$!
  sleep "$(printf '%d.%09d' $(( delay_ns / 1000000000 )) $(( delay_ns % 1000000000 )))"
  if kill -KILL "$pid" 2>/dev/null; then killed=$(( killed + 1 )); fi
  wait "$pid" 2>/dev/null || true

  if ! cmp -s "$target" "$old" && ! cmp -s "$target" "$new"; then
    failures=$(( failures + 1 ))
    echo "round $round: TARGET.bib is neither its old nor its new content" >&2
  fi
  n=$(leftovers)
  [ "$n" -gt 0 ] && left_after_kill=$(( left_after_kill + 1 ))

  # The next normal save removes what a killed one left.
  "$cli" normalize "$old" -o "$target" 2>/dev/null
  n=$(leftovers)
  if [ "$n" -gt 0 ]; then
    left_after_save=$(( left_after_save + 1 ))
    echo "round $round: $n temporary files left after the next save" >&2
  fi
done

echo "rounds: $rounds, killed before the end: $killed"
echo "failures (target damaged): $failures"
echo "rounds with temporary files left by the killed save: $left_after_kill"
echo "rounds with temporary files left after the next save: $left_after_save"
[ "$failures" -eq 0 ] && [ "$left_after_save" -eq 0 ]
