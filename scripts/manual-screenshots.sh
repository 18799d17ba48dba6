#!/usr/bin/env bash
# Pictures of the main window for the manual on a virtual display with a
# window manager (LITMARK_X_DISPLAY chooses its number), written
# as PNG files into OUTPUT_FOLDER (default: resources/help/images). With the
# shared corpus beside the checkout it also pictures two of its files.
#
#   scripts/manual-screenshots.sh [OUTPUT_FOLDER]
#
# The program is built in $BUILD_DIR (relative to the checkout or absolute;
# default build).
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"
scripts/install-deps.sh
[ -f "$build_dir/build.ninja" ] || scripts/build.sh
cmake --build "$build_dir" --target manual_screenshots >/dev/null
out=${1:-resources/help/images}
tests/support/run_on_x_server.sh "$build_dir/tests/ui/manual_screenshots" "$out" ../shared/corpus
echo "Pictures in $out:"
ls "$out"
