#!/usr/bin/env bash
# Installs the Debian packages that building and testing Litmark needs,
# but only those that are missing. Safe to run again.
#
#   scripts/install-deps.sh [--checks]
#
# --checks adds what the further checks need (clang with its sanitizer and
# fuzzer libraries, clang-format, clang-tidy): scripts/sanitize.sh,
# fuzz-reader.sh and lint.sh ask for them, and so does CI (CI=true).
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"

packages=(
  g++ cmake ninja-build pkg-config
  libicu-dev libxxhash-dev
  nlohmann-json3-dev libexpat1-dev python3
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox x11-utils
  # The judges of saved files: BibTeX and pdflatex, biblatex and biber.
  texlive-binaries texlive-base texlive-latex-base texlive-latex-recommended
  texlive-bibtex-extra biber
)
if [ "${1:-}" = "--checks" ] || [ "${CI:-}" = "true" ]; then
  packages+=(clang libclang-rt-dev clang-format clang-tidy)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
