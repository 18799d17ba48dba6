/*
 * Works out which record format a file holds, first from the lower-cased extension of its path
 * and, only when that settles nothing, from the text itself. A known extension wins without the
 * text being looked at, so a .ris file that holds JSON is still taken for RIS. No state is kept,
 * and nullopt means the format could not be told.
 */
#include "exchange/format_detection.h"

#include <array>
#include <utility>

#include "model/text.h"

namespace exchange {

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::optional<RecordFormat> FormatOfExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  // A dot before the last separator belongs to a directory: in "refs.v2/list" the dot is at 4 and
  // the slash at 7, so the path has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  const std::string extension = text::ToLower(path.substr(dot + 1));
  static constexpr std::array<std::pair<std::string_view, RecordFormat>, 7> kExtensions = {{
      {"bib", RecordFormat::kBibTeX},
      {"ris", RecordFormat::kRis},
      {"enw", RecordFormat::kEndNote},
      {"nbib", RecordFormat::kMedline},
      {"medline", RecordFormat::kMedline},
      {"json", RecordFormat::kCslJson},
      {"csl", RecordFormat::kCslJson},
  }};
  for (const auto& [name, format] : kExtensions)
    if (name == extension) return format;
  return std::nullopt;
}

std::optional<RecordFormat> FormatOfContent(std::string_view text) {
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  if (text[first] == '[' || text[first] == '{') return RecordFormat::kCslJson;
  // The first lines that are not blank decide; a BibTeX file may begin
  // with any text before its first entry.
  std::size_t start = first;
  // The count includes blank lines met after the first text, so a long file of another kind costs
  // at most 50 lines.
  for (int lines = 0; start < text.size() && lines < 50; ++lines) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (StartsWith(line, "TY  -")) return RecordFormat::kRis;
    if (StartsWith(line, "PMID-")) return RecordFormat::kMedline;
    // The tag may be any character but a space, so "%0 Book" and "%T Title" both match.
    if (line.size() >= 3 && line[0] == '%' && line[2] == ' ' && line[1] != ' ') return RecordFormat::kEndNote;
    const std::size_t at = line.find_first_not_of(" \t");
    if (at != std::string_view::npos && line[at] == '@') return RecordFormat::kBibTeX;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<RecordFormat> DetectFormat(std::string_view path, std::string_view text) {
  if (const std::optional<RecordFormat> format = FormatOfExtension(path)) return format;
  return FormatOfContent(text);
}

}  // namespace exchange
