#!/usr/bin/env bash
# Edits a record the way a user does, in the real program on a virtual
# display: starts `litmark FILE.bib`, presses Enter on the list, Tab into the
# first field, types a text and presses Ctrl+S; then checks that the file
# holds the text and every record it held before.
#
#   scripts/form-end-to-end.sh [FILE.bib]
#
# Without a file, a small one with macros and three records is used. The
# file is copied first; the original is never touched. The program is
# built in $BUILD_DIR (relative to the checkout or absolute; default build).
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"
scripts/install-deps.sh
[ -x "$build_dir/ui/litmark" ] || scripts/build.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -ge 1 ]; then
  cp "$1" "$work/work.bib"
else
  cat >"$work/work.bib" <<'BIB'
@string{acm = {ACM Press}}
@article{smith99, author = {Anna Smith}, title = {One}, journal = acm, year = 1999}
@book{jones01, author = {Bert Jones}, title = {Two}, publisher = {IEEE}, year = 2001}
@misc{brown03, author = {Carl Brown}, title = {Three}, year = 2003}
BIB
fi
keys_before=$(grep -o '^@[A-Za-z]*{[^,]*' "$work/work.bib" | grep -vi '^@string' | sed 's/^@[A-Za-z]*{//' | sort)
typed="Typed by hand"

export LITMARK_HOME="$work/home"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  "$build_dir/ui/litmark" "$1/work.bib" &
  app=$!
  window=$(xdotool search --sync --name "work.bib - Litmark" | head -1)
  xdotool windowfocus --sync "$window"
  sleep 1
  xdotool key Return
  sleep 0.5
  xdotool key Tab
  xdotool type --delay 20 "$2 "
  xdotool key ctrl+s
  sleep 1
  kill "$app"
  wait "$app" 2>/dev/null || true
' _ "$work" "$typed"

keys_after=$(grep -o '^@[A-Za-z]*{[^,]*' "$work/work.bib" | grep -vi '^@string' | sed 's/^@[A-Za-z]*{//' | sort)
status=0
if ! grep -q "$typed" "$work/work.bib"; then
  echo "FAIL: the typed text is not in the saved file" >&2
  status=1
fi
if [ "$keys_before" != "$keys_after" ]; then
  echo "FAIL: the records' keys differ after saving" >&2
  diff <(echo "$keys_before") <(echo "$keys_after") >&2 || true
  status=1
fi
[ $status -eq 0 ] && echo "PASS: the file holds the typed text and all $(echo "$keys_before" | wc -l) records"
exit $status
