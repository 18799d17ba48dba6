#!/usr/bin/env bash
# Builds the core, its tests and litmark-cli with sanitizers and runs the
# tests; a sanitizer's finding fails the test that met it.
#
#   scripts/sanitize.sh [--target NAME]... [--build-only] SANITIZERS [CTEST_ARGUMENT...]
#
# SANITIZERS is a list for -fsanitize=, such as address,undefined or thread
# (CMake's -DLITMARK_SANITIZE). The build has neither the desktop program nor
# the benchmarks; with clang and AddressSanitizer it has the fuzz targets.
# Further arguments go to ctest (-R PATTERN runs only some tests).
#
#   --target NAME  build only this target (again for more); default: all
#   --build-only   build, run nothing
#
# The build is in $BUILD_DIR, relative to the checkout or absolute (default
# build-SANITIZERS, with "-" for ","). The compiler is clang unless CC and
# CXX name another.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

targets=()
build_only=false
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=("$2"); shift 2 ;;
    --build-only) build_only=true; shift ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ]; then
  echo "usage: scripts/sanitize.sh [--target NAME]... [--build-only] SANITIZERS [CTEST_ARGUMENT...]" >&2
  exit 2
fi
sanitizers=$1
shift
[ -n "${BUILD_DIR:-}" ] || build_dir=$(realpath -m "build-${sanitizers//,/-}")

scripts/install-deps.sh --checks
export CC="${CC:-clang}" CXX="${CXX:-clang++}"
fuzzers=OFF
[[ "$sanitizers" == *address* && "$("$CXX" --version)" == *clang* ]] && fuzzers=ON
# -O1 keeps the build quick and the reports' stacks whole; assertions stay on.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DLITMARK_SANITIZE="$sanitizers" \
  -DLITMARK_BUILD_FUZZERS="$fuzzers" -DLITMARK_BUILD_GUI=OFF -DLITMARK_BUILD_BENCHMARKS=OFF >/dev/null
target_args=()
for t in "${targets[@]}"; do target_args+=(--target "$t"); done
cmake --build "$build_dir" "${target_args[@]}"
$build_only && exit 0

# The programs handle SIGBUS themselves (a mapped file that shrinks).
export ASAN_OPTIONS="${ASAN_OPTIONS:-handle_sigbus=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)" "$@"
