#!/usr/bin/env bash
# Pictures of the record form, its dialogs and the window's other dialogs on
# a virtual display, written as PNG files into OUTPUT_FOLDER (default:
# screenshots/ in the build folder).
#
#   scripts/form-screenshots.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
[ -f "$build_dir/build.ninja" ] || scripts/build.sh
cmake --build "$build_dir" --target form_screenshots >/dev/null
out=${1:-$build_dir/screenshots}
xvfb-run -a -s "-screen 0 1280x800x24" "$build_dir/tests/ui/form_screenshots" "$out"
echo "Pictures in $out:"
ls "$out"
