#!/usr/bin/env bash
# Every script in scripts/ answers --help with the description at its top
# and does nothing else, and takes BUILD_DIR, relative to the checkout or
# absolute, as the same absolute folder wherever it is started from.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for script in "$root"/scripts/*.sh; do
  name=${script#"$root"/}
  status=0
  out=$(cd "$work" && BUILD_DIR="$work/untouched" timeout 30 bash "$script" --help </dev/null 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "$name --help exits with $status"
  first=$(sed -n 2p "$script" | sed 's/^# \{0,1\}//')
  [ "$(printf '%s\n' "$out" | head -n 1)" = "$first" ] || fail "$name --help does not begin with its description: $(printf '%s\n' "$out" | head -n 3)"
  [ ! -e "$work/untouched" ] || fail "$name --help made the build folder"
  rm -rf "$work/untouched"
done

# Where a script finds its build, for each kind of BUILD_DIR, started from
# another folder than the checkout.
build_dir_of() {
  (cd "$work" && BUILD_DIR="$1" bash -c 'source "$0/scripts/lib/start.sh"; echo "$build_dir"' "$root")
}
while IFS='|' read -r given expected; do
  got=$(build_dir_of "$given")
  [ "$got" = "$expected" ] || fail "BUILD_DIR=\"$given\" gives $got, not $expected"
done <<CASES
|$root/build
build-other|$root/build-other
./nested/../build-x|$root/build-x
$work/elsewhere|$work/elsewhere
CASES

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every script answers --help and takes BUILD_DIR as one absolute folder"
