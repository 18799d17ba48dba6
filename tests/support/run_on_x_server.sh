#!/usr/bin/env bash
# Runs a program on a virtual X server with a window manager, so that a Qt
# test meets the desktop's X11 key bindings and an active window, as a user
# does:
#
#   tests/support/run_on_x_server.sh PROGRAM [ARGS...]
#
# The server takes the display LITMARK_X_DISPLAY (a number) when it is set,
# else the first free one. Exits with 77 (skipped) when Xvfb or openbox is
# not installed or the server cannot start.
set -euo pipefail
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
  echo "Xvfb or openbox is not installed: skipped"
  exit 77
fi

work=$(mktemp -d)
server=""
manager=""
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${LITMARK_X_DISPLAY:-}" ]; then
  Xvfb ":$LITMARK_X_DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  server=$!
  display=$LITMARK_X_DISPLAY
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
else
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  display=$(head -1 "$work/display")
fi
if [ -z "$display" ] || ! kill -0 "$server" 2>/dev/null; then
  # A machine that cannot run an X server at all (no sockets, a sandbox)
  # cannot run the test either; it is skipped, saying why.
  echo "Xvfb did not start: skipped" >&2
  cat "$work/xvfb.log" >&2
  exit 77
fi
export DISPLAY=":$display"
openbox >"$work/openbox.log" 2>&1 &
manager=$!
sleep 0.5  # until the window manager takes the windows that open next

QT_QPA_PLATFORM=xcb "$@"
