#!/usr/bin/env bash
# The longer run of the damaged-corpus test: every file of ../shared/corpus
# in many damaged versions (default 2000 each), read with every question
# answered Yes and written again; no letter or digit may be lost. A version
# that fails is kept in mutations/ of the build folder with what was saved
# and the messages.
#
# Usage: scripts/mutate-corpus.sh [VERSIONS_PER_FILE]
# The test is built in $BUILD_DIR (relative to the checkout or absolute;
# default build).
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

versions=${1:-2000}

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target bibtex_tests >/dev/null

files=$(find ../shared/corpus -maxdepth 1 -name '*.bib' 2>/dev/null | wc -l)
echo "$files corpus files, $versions damaged versions of each"
mkdir -p "$build_dir/mutations"
LITMARK_MUTATIONS="$versions" LITMARK_MUTATION_DUMP="$build_dir/mutations" exec "$build_dir/tests/bibtex/bibtex_tests" \
  --gtest_filter='MutatedCorpus.*'
