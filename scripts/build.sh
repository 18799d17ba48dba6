#!/usr/bin/env bash
# Configures and builds a release build in $BUILD_DIR (relative to the
# checkout or absolute; default build). Extra arguments go to CMake.
#
#   scripts/build.sh [CMAKE_ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"
"scripts/install-deps.sh"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLITMARK_WERROR="$werror" "$@" >/dev/null
cmake --build "$build_dir"
