#!/usr/bin/env bash
# Configures and builds a release build in build/. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
"scripts/install-deps.sh"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLITMARK_WERROR="$werror" "$@" >/dev/null
cmake --build build
