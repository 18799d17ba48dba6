# Sourced first by the scripts beside this folder, with the script's
# arguments:
#   source "$(dirname "$0")/lib/start.sh" "$@"
# With --help (or -h) as the first argument it prints the comment at the top
# of the script and ends it. Otherwise it moves to the checkout's top folder
# and sets build_dir to $BUILD_DIR (default build) as an absolute path; a
# relative BUILD_DIR is taken from the checkout's top folder.

case "${1:-}" in
  --help|-h)
    # The comment block after the "#!" line, without its "# ".
    sed -n '2,/^[^#]/{/^#/!q;s/^# \{0,1\}//p}' "$0"
    exit 0
    ;;
esac

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build_dir=$(realpath -m "${BUILD_DIR:-build}")
