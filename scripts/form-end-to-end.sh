#!/usr/bin/env bash
# Edits a record the way a user does, in the real program on a virtual
# display: starts `litmark FILE.bib`, presses Enter on the list, Tab into the
# first field, types a text and presses Ctrl+S; then checks that the file
# holds the text and every record it held before.
#
#   scripts/form-end-to-end.sh [FILE.bib]
#
# Without a file, a small one with macros and three records is used. The
# file is copied first; the original is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
[ -x build/ui/litmark ] || scripts/build.sh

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
  build/ui/litmark "$1/work.bib" &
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

# ---------------------------------------------------------------------------
# Text typed and never saved survives a kill -9 once the autosave has run;
# a file named on the command line that does not exist yet, or that is
# named like one of Qt's options, is the document the window edits and
# saves. (LITMARK_XVFB_NUMBER picks the virtual display's number.)
crash_and_missing_file_steps() {
  local home="$work/crash-home"
  mkdir -p "$home" "$work/named"
  # A short autosave interval, so that the run need not wait a minute.
  printf '[Settings]\nAutosave Seconds=2\n' >"$home/litmark.ini"
  cp "$work/work.bib" "$work/crash.bib"
  printf '@misc{reverse1, title = {Named like an option}}\n' >"$work/named/-reverse"
  local recovered="Kept through a crash" fresh="Typed into a new file"

  LITMARK_HOME="$home" xvfb-run -a -n "${LITMARK_XVFB_NUMBER:-99}" -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    litmark=$PWD/build/ui/litmark
    if command -v openbox >/dev/null; then openbox & sleep 1; fi
    # Waits for a window whose title matches, and gives it the keyboard.
    window() {
      local id
      id=$(timeout 20 xdotool search --sync --name "$1" | head -1) || { echo "no window \"$1\"" >&2; return 1; }
      xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
      sleep 0.5
    }

    # Type into the first record, wait past the autosave, kill -9.
    "$litmark" "$1/crash.bib" &
    app=$!
    window "^crash.bib - Litmark$"
    xdotool key Return
    sleep 0.5
    xdotool key Tab
    xdotool type --delay 20 "$2 "
    sleep 5
    kill -9 "$app"
    wait "$app" 2>/dev/null || true

    # Started again: Yes to the recovery question, then save what came back.
    "$litmark" "$1/crash.bib" &
    app=$!
    window "^Litmark$"
    xdotool key Return
    window "^crash.bib\* - Litmark$"
    xdotool key ctrl+s
    sleep 1
    kill "$app"
    wait "$app" 2>/dev/null || true

    # A file that is not there: the window stays, and Ctrl+S creates it.
    "$litmark" "$1/new.bib" &
    app=$!
    window "^new.bib - Litmark$"
    xdotool type --delay 20 "$3"
    xdotool key ctrl+s
    sleep 1
    kill "$app"
    wait "$app" 2>/dev/null || true

    # Names like Qt options are files, with and without "--".
    cd "$1/named"
    for args in "-reverse" "-- -reverse"; do
      # shellcheck disable=SC2086
      "$litmark" $args &
      app=$!
      window "^-reverse - Litmark$"
      kill "$app"
      wait "$app" 2>/dev/null || true
    done
  ' _ "$work" "$recovered" "$fresh" || status=1

  if ! grep -q "$recovered" "$work/crash.bib"; then
    echo "FAIL: the text typed before the kill -9 was not recovered" >&2
    status=1
  fi
  if [ ! -f "$work/new.bib" ] || ! grep -q "$fresh" "$work/new.bib"; then
    echo "FAIL: the file named on the command line was not saved under that name" >&2
    status=1
  fi
  [ $status -eq 0 ] && echo "PASS: typed text survives a kill -9; a missing file is created under its name"
  return 0
}
crash_and_missing_file_steps
exit $status
