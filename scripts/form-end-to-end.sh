#!/usr/bin/env bash
# Edits records the way a user does, in the real program on a virtual X
# display with a window manager (without one the window is never active and
# no shortcut fires). Each block below starts `litmark FILE.bib`, presses
# keys as a user does and checks what the file holds afterwards:
#
#   edit and save   Enter on the list, Tab into the first field, a text
#                   typed, Ctrl+S: the file holds the text and every record.
#   Ctrl+U, Ctrl+E  Enter on a row, a text typed, Ctrl+U stores the record
#                   and keeps the text (Restore then brings back the stored
#                   record, text included); Ctrl+E opens Edit Field.
#   kill -9         a text typed, kill -9 after the autosave, started again:
#                   Yes to recovery, Ctrl+S: the file holds the text.
#   missing file    a name that does not exist: the window stays and Ctrl+S
#                   creates the file; files named -reverse open with and
#                   without "--".
#
#   scripts/form-end-to-end.sh [FILE.bib]
#
# Without a file, a small one with macros and three records is used. The
# file is copied first; the original is never touched. LITMARK_X_DISPLAY=N
# runs the display as :N; by default the first free one is taken. The
# program is built in $BUILD_DIR (relative to the checkout or absolute;
# default build).
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

if [ -z "${LITMARK_E2E_DISPLAY_UP:-}" ]; then
  scripts/install-deps.sh
  [ -x "$build_dir/ui/litmark" ] || scripts/build.sh
  LITMARK_E2E_DISPLAY_UP=1 exec tests/support/run_on_x_server.sh "$0" "$@"
fi

# --- On the display from here on ----------------------------------------------

work=$(mktemp -d)
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ $# -ge 1 ]; then
  cp "$1" "$work/original.bib"
else
  cat >"$work/original.bib" <<'BIB'
@string{acm = {ACM Press}}
@article{smith99, author = {Anna Smith}, title = {One}, journal = acm, year = 1999}
@book{jones01, author = {Bert Jones}, title = {Two}, publisher = {IEEE}, year = 2001}
@misc{brown03, author = {Carl Brown}, title = {Three}, year = 2003}
BIB
fi

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
pass() { echo "PASS: $*"; }

# The records' keys of a file, sorted.
keys_of() {
  grep -o '^@[A-Za-z]*{[^,]*' "$1" | grep -vi '^@string' | sed 's/^@[A-Za-z]*{//' | sort
}

# start_litmark NAME ARGS...: starts the program with a program directory of
# its own and waits until its window, titled "NAME - Litmark", is active.
# Sets $app (the process) and $window.
start_litmark() {
  local name=$1
  shift
  export LITMARK_HOME="$work/home-$name"
  mkdir -p "$LITMARK_HOME"
  "$build_dir/ui/litmark" "$@" &
  app=$!
  window=$(timeout 30 xdotool search --sync --name "^$name.* - Litmark\$" | head -1)
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  sleep 1
}

stop_litmark() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}

# A fresh copy of the original for one block.
copy_for() {
  cp "$work/original.bib" "$work/$1.bib"
  echo "$work/$1.bib"
}

keys_before=$(keys_of "$work/original.bib")

# --- Edit and save ------------------------------------------------------------

file=$(copy_for edit)
typed="Typed by hand"
start_litmark edit.bib "$file"
xdotool key Return
sleep 0.5
xdotool key Tab
xdotool type --delay 20 "$typed "
xdotool key ctrl+s
sleep 1
stop_litmark
if ! grep -q "$typed" "$file"; then
  fail "edit and save: the typed text is not in the saved file"
elif [ "$keys_before" != "$(keys_of "$file")" ]; then
  fail "edit and save: the records' keys differ after saving"
  diff <(echo "$keys_before") <(keys_of "$file") >&2 || true
else
  pass "edit and save: the file holds the typed text and all $(echo "$keys_before" | wc -l) records"
fi

# --- Ctrl+U stores, Ctrl+E opens Edit Field -----------------------------------

file=$(copy_for keys)
typed="Kept by Ctrl+U"
start_litmark keys.bib "$file"
xdotool key Return
sleep 0.5
xdotool key Tab
xdotool type --delay 20 "$typed "
xdotool key ctrl+u
sleep 0.3
# Restore brings back the record as last stored: the text only survives it
# when Ctrl+U stored the record instead of erasing the line.
xdotool key ctrl+shift+z
sleep 0.3
xdotool key ctrl+e
if dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "^Edit Field\$" | head -1) &&
  [ -n "$dialog" ]; then
  pass "Ctrl+E: the Edit Field dialog opened"
  xdotool key Escape
  sleep 0.5
else
  fail "Ctrl+E: no Edit Field dialog opened"
fi
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key ctrl+s
sleep 1
stop_litmark
if grep -q "$typed" "$file"; then
  pass "Ctrl+U: the record was stored with the typed text"
else
  fail "Ctrl+U: the typed text is not in the record"
fi

# --- Typed text survives kill -9 ----------------------------------------------

# activate_window PATTERN: waits for a window whose title matches and gives it
# the keyboard.
activate_window() {
  local id
  id=$(timeout 20 xdotool search --sync --name "$1" | head -1) || return 1
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  sleep 0.5
}

file=$(copy_for crash)
typed="Kept through a crash"
# A short autosave interval, so that the run need not wait a minute.
mkdir -p "$work/home-crash.bib"
printf '[Settings]\nAutosave Seconds=2\n' >"$work/home-crash.bib/litmark.ini"
start_litmark crash.bib "$file"
xdotool key Return
sleep 0.5
xdotool key Tab
xdotool type --delay 20 "$typed "
sleep 5
kill -9 "$app"
wait "$app" 2>/dev/null || true
# Started again: Yes to the recovery question, then save what came back.
"$build_dir/ui/litmark" "$file" &
app=$!
if activate_window "^Litmark\$" && xdotool key Return && activate_window "^crash.bib\\* - Litmark\$"; then
  xdotool key ctrl+s
  sleep 1
fi
stop_litmark
if grep -q "$typed" "$file"; then
  pass "kill -9: the text typed before the kill was recovered and saved"
else
  fail "kill -9: the text typed before the kill was not recovered"
fi

# --- A file that is not there yet; names like Qt's options ----------------------

typed="Typed into a new file"
start_litmark new.bib "$work/new.bib"
xdotool type --delay 20 "$typed"
xdotool key ctrl+s
sleep 1
stop_litmark
if [ -f "$work/new.bib" ] && grep -q "$typed" "$work/new.bib"; then
  pass "missing file: the window stayed and Ctrl+S created the file under its name"
else
  fail "missing file: the file named on the command line was not saved under that name"
fi

mkdir -p "$work/named"
printf '@misc{reverse1, title = {Named like an option}}\n' >"$work/named/-reverse"
litmark=$build_dir/ui/litmark
for args in "-reverse" "-- -reverse"; do
  export LITMARK_HOME="$work/home-named"
  mkdir -p "$LITMARK_HOME"
  # shellcheck disable=SC2086
  (cd "$work/named" && exec "$litmark" $args) &
  app=$!
  if activate_window "^-reverse - Litmark\$"; then
    pass "litmark $args: the file named -reverse is open"
  else
    fail "litmark $args: no window for the file named -reverse"
  fi
  stop_litmark
done

# A further block starts the program with start_litmark on a copy_for copy,
# stops it with stop_litmark and reports with pass or fail, above this line.
exit $status
