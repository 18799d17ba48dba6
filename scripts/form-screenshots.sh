#!/usr/bin/env bash
# Pictures of the record form, its dialogs and the window's other dialogs on
# a virtual display, written as PNG files into OUTPUT_FOLDER (default:
# screenshots/ in the build folder).
#
#   scripts/form-screenshots.sh [OUTPUT_FOLDER]
#
# The program is built in $BUILD_DIR (relative to the checkout or absolute;
# default build).
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"
scripts/install-deps.sh
[ -f "$build_dir/build.ninja" ] || scripts/build.sh
cmake --build "$build_dir" --target form_screenshots >/dev/null
out=${1:-$build_dir/screenshots}
xvfb-run -a -s "-screen 0 1280x800x24" "$build_dir/tests/ui/form_screenshots" "$out"
echo "Pictures in $out:"
ls "$out"
