#!/usr/bin/env bash
# Pictures of the main window (the record form and the list), the form's
# dialogs, the window's other dialogs, the help window, a message box, the
# file dialog and the dialogs of the jobs on many records, on a virtual display with a window manager, at two screens:
# 1280x800 at scale 1, and 1920x1080 at QT_SCALE_FACTOR=2. Written as PNG
# files into OUTPUT_FOLDER/1280x800 and OUTPUT_FOLDER/1920x1080-scale-2
# (default OUTPUT_FOLDER: screenshots/ in the build folder); NAME-screen.png
# shows the whole screen, so a window larger than the screen shows as cut.
#
#   scripts/form-screenshots.sh [OUTPUT_FOLDER]
#
# XVFB_DISPLAY=N takes display :N instead of the first free one.
# The program is built in $BUILD_DIR (relative to the checkout or absolute;
# default build).
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"
scripts/install-deps.sh
[ -f "$build_dir/build.ninja" ] || scripts/build.sh
cmake --build "$build_dir" --target form_screenshots >/dev/null
out=${1:-$build_dir/screenshots}
program=$(realpath "$build_dir/tests/ui/form_screenshots")

display=(-a)
[ -n "${XVFB_DISPLAY:-}" ] && display=(-n "$XVFB_DISPLAY")

# SIZE SCALE FOLDER: the pictures of one screen.
take() {
  mkdir -p "$3"
  # The server of the last screen may still be going away.
  if [ -n "${XVFB_DISPLAY:-}" ]; then
    for _ in $(seq 50); do
      [ -e "/tmp/.X${XVFB_DISPLAY}-lock" ] || break
      sleep 0.1
    done
  fi
  QT_SCALE_FACTOR=$2 xvfb-run "${display[@]}" -s "-screen 0 ${1}x24" bash -c '
    set -euo pipefail
    openbox >/dev/null 2>&1 &
    wm=$!
    trap "kill $wm 2>/dev/null || true" EXIT
    # Windows opened before the window manager runs are never framed.
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.1
    done
    QT_QPA_PLATFORM=xcb "$1" "$2"
  ' _ "$program" "$3"
}

take 1280x800 1 "$out/1280x800"
take 1920x1080 2 "$out/1920x1080-scale-2"

# The filter bar with a query, and the record's source view with a record
# and with a text that does not read.
cmake --build "$build_dir" --target filter_screenshots >/dev/null
program=$(realpath "$build_dir/tests/ui/filter_screenshots")
take 1280x800 1 "$out/1280x800"
take 1920x1080 2 "$out/1920x1080-scale-2"

# The dialogs of the jobs on many records: Generate Keys, Find Duplicates,
# the merge, Edit Selected Records and Replace.
cmake --build "$build_dir" --target record_jobs_screenshots >/dev/null
program=$(realpath "$build_dir/tests/ui/record_jobs_screenshots")
take 1280x800 1 "$out/1280x800"
take 1920x1080 2 "$out/1920x1080-scale-2"

# Add from Identifier with recorded answers shown, and the preview pane with
# a .bst style (and with a style bibtex cannot find).
cmake --build "$build_dir" --target identifier_screenshots >/dev/null
program=$(realpath "$build_dir/tests/ui/identifier_screenshots")
take 1280x800 1 "$out/1280x800"
take 1920x1080 2 "$out/1920x1080-scale-2"

echo "Pictures in $out:"
ls "$out"/*
