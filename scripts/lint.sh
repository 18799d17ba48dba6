#!/usr/bin/env bash
# Checks the C++ lines changed since a base revision against the shared
# style: clang-format's layout (.clang-format) and clang-tidy's checks
# (.clang-tidy). Lines nobody touched are left as they are. Prints what to
# change; exit status 0 when there is nothing.
#
#   scripts/lint.sh [--fix] [BASE]
#
# --fix lays the changed lines out as clang-format would, in the work tree,
# and then checks.
# BASE is a revision (default: where this branch left origin/main or main,
# or HEAD^ on that branch itself); the changes are those of the work tree since it, committed
# or not (a new file once git knows of it). clang-tidy reads
# compile_commands.json of the build in $BUILD_DIR (relative to the checkout
# or absolute; default build), configured first when it is missing. It
# checks the changed .cpp files, and for a changed header the .cpp file
# beside it or else one that includes it.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

fix=false
if [ "${1:-}" = "--fix" ]; then
  fix=true
  shift
fi
base=HEAD^
if [ $# -ge 1 ]; then
  base=$1
else
  for branch in origin/main main; do
    git rev-parse -q --verify "$branch" >/dev/null || continue
    fork=$(git merge-base HEAD "$branch")
    [ "$fork" = "$(git rev-parse HEAD)" ] || base=$fork
    break
  done
fi
git rev-parse -q --verify "$base^{commit}" >/dev/null || { echo "lint: no revision $base" >&2; exit 2; }

scripts/install-deps.sh --checks
paths=('*.cpp' '*.h')
mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- "${paths[@]}")
if [ ${#changed[@]} -eq 0 ]; then
  echo "lint: no C++ file changed since $(git rev-parse --short "$base")"
  exit 0
fi

status=0
if $fix; then
  git diff -U0 --no-color "$base" -- "${paths[@]}" | clang-format-diff -p1 -i
fi
formatted=$(git diff -U0 --no-color "$base" -- "${paths[@]}" | clang-format-diff -p1)
if [ -n "$formatted" ]; then
  echo "lint: clang-format would lay out changed lines differently:"
  echo "$formatted"
  status=1
fi

if [ ! -f "$build_dir/compile_commands.json" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# The generated headers (forms, moc) that the desktop's files include.
cmake --build "$build_dir" --target all_autogen >/dev/null 2>&1 || true

# Changed lines of every changed file, for clang-tidy's -line-filter.
line_filter=$(git diff -U0 --no-color "$base" -- "${paths[@]}" | python3 -c '
import json, re, sys
lines = {}
name = None
for row in sys.stdin:
    if row.startswith("+++ "):
        name = row[6:].strip() if row.startswith("+++ b/") else None
    elif row.startswith("@@") and name:
        start, _, count = re.match(r"@@ -\S+ \+(\d+)(,(\d+))?", row).groups()
        count = 1 if count is None else int(count)
        if count:
            lines.setdefault(name, []).append([int(start), int(start) + count - 1])
print(json.dumps([{"name": n, "lines": r} for n, r in lines.items()]))
')
units=()
for file in "${changed[@]}"; do
  case "$file" in
    *.cpp) units+=("$file") ;;
    *.h)
      if [ -f "${file%.h}.cpp" ]; then
        units+=("${file%.h}.cpp")
      else
        # A header of its own: one of the files that include it.
        # (awk reads every line, so that git grep never writes into a closed pipe.)
        including=$(git grep -l -F "$(basename "$file")\"" -- '*.cpp' | awk 'NR == 1')
        [ -z "$including" ] || units+=("$including")
      fi
      ;;
  esac
done
mapfile -t units < <(printf '%s\n' "${units[@]}" | sort -u | while read -r f; do
  grep -q "\"file\": \"$PWD/$f\"" "$build_dir/compile_commands.json" && echo "$f"; done)
if [ ${#units[@]} -gt 0 ]; then
  if ! printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build_dir" --quiet \
      --line-filter="$line_filter" --warnings-as-errors='*' --extra-arg=-Wno-unknown-warning-option \
      2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2); then
    echo "lint: clang-tidy has findings on changed lines (above)"
    status=1
  fi
fi
[ $status -eq 0 ] && echo "lint: ${#changed[@]} changed files since $(git rev-parse --short "$base"), nothing to change"
exit $status
