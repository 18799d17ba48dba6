#!/usr/bin/env bash
# Puts what `litmark-cli check` finds in each file of the shared corpus (or
# in the files given) beside what BibTeX (style plain, every entry cited)
# and biber (--tool --validate-datamodel) warn about in the same file: one
# block per file, the findings of each counted by kind, so that a finding
# of one that the others lack can be looked for in the files kept in the
# folder named at the end.
#
#   scripts/check-beside-bibtex.sh [FILE.bib ...]
#
# The program is built in $BUILD_DIR (default build); BibTeX and biber run
# in a temporary folder.
set -euo pipefail
source "$(dirname "$0")/lib/start.sh" "$@"
cmake --build "$build_dir" --target litmark-cli >/dev/null
cli=$(realpath "$build_dir/cli/litmark-cli")
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(../shared/corpus/*.bib)

work=$(mktemp -d)
for file in "${files[@]}"; do
  name=$(basename "$file" .bib)
  cp "$file" "$work/$name.bib"
  (
    cd "$work"
    "$cli" check "$name.bib" >"$name.litmark" 2>&1 || true
    printf '\\citation{*}\n\\bibdata{%s}\n\\bibstyle{plain}\n' "$name" >"$name.aux"
    timeout 120 bibtex -terse "$name" >/dev/null 2>&1 || true
    timeout 300 biber --tool --validate-datamodel --nolog --outfile "$name.biber.bib" "$name.bib" \
      >"$name.biber" 2>&1 || true
  )
  python3 - "$work" "$name" <<'PY'
import collections, re, sys
work, name = sys.argv[1], sys.argv[2]
def read(suffix):
    try:
        return open(f"{work}/{name}.{suffix}", errors="replace").read().splitlines()
    except FileNotFoundError:
        return []
def kinds(lines, pick):
    counted = collections.Counter(k for k in map(pick, lines) if k)
    return counted
def litmark(line):
    parts = line.split("\t")
    if len(parts) < 4 or not parts[0].isdigit():
        return None
    text = re.sub(r'"[^"]*"', '"…"', parts[3])
    text = re.sub(r" Suggested:.*", "", text)
    text = re.sub(r"(capitals that a style may set in lower case): .*", r"\1 …", text)
    text = re.sub(r"The (required field|key|macro|Macro) \S+( or \S+)?", r"The \1 …", text)
    text = re.sub(r"^Macro \S+", "Macro …", text)
    return re.sub(r"record \d+", "record N", text)
def bibtex(line):
    if line.startswith("Warning--"):
        text = re.sub(r" in \S+$", "", line[9:])
        return "warning: " + re.sub(r'"[^"]*"', '"…"', text)
    if re.search(r"---line \d+ of file", line) or line.startswith("Repeated entry"):
        return "error: " + re.sub(r"---line.*", "", line)
    return None
def biber(line):
    if not line.startswith(("WARN", "ERROR")) or "WARNINGS:" in line or "ERRORS:" in line:
        return None
    text = re.sub(r"Entry '[^']*' \([^)]*\): ", "", line)
    text = re.sub(r"/tmp/\S+", "…", re.sub(r"'[^']*'", "'…'", text))
    return text[:110]
blocks = [("litmark-cli check", kinds(read("litmark"), litmark)),
          ("BibTeX", kinds(read("blg"), bibtex)),
          ("biber", kinds(read("biber"), biber))]
print(f"== {name}: " + ", ".join(f"{title} {sum(c.values())}" for title, c in blocks))
for title, counted in blocks:
    for kind, count in counted.most_common():
        print(f"  {title:17} {count:4}  {kind}")
PY
done
echo "The outputs are kept in $work"
