#include "bibtex/entry_places.h"

#include "model/text.h"

namespace layout {

// The places of an entry whose fields are plain pairs of a name and a value,
// each name once; nothing for any other (text kept inside it, a key with
// braces, a field named twice).
std::optional<EntryPlaces> ScanEntry(std::string_view e) {
  EntryPlaces places;
  places.typeStart = reader::SkipWhite(e, 1);
  std::size_t i = places.typeStart;
  while (i < e.size() && reader::IsNameChar(e[i])) ++i;
  places.typeEnd = i;
  i = reader::SkipWhite(e, i);
  if (i >= e.size() || e[i] != '{' || places.typeEnd == places.typeStart) return std::nullopt;
  places.keyStart = reader::SkipWhite(e, i + 1);
  i = places.keyStart;
  while (i < e.size() && e[i] != ',' && e[i] != '}' && e[i] != '{') ++i;
  if (i >= e.size() || e[i] == '{') return std::nullopt;
  places.keyEnd = places.keyStart +
                  reader::TrimTrailingWhite(e.substr(places.keyStart, i - places.keyStart)).size();
  if (e[i] == '}') return i + 1 == e.size() ? std::optional(places) : std::nullopt;
  ++i;
  for (;;) {
    i = reader::SkipWhite(e, i);
    if (i >= e.size()) return std::nullopt;
    if (e[i] == '}') return i + 1 == e.size() ? std::optional(places) : std::nullopt;
    FieldPlace field;
    field.nameStart = i;
    while (i < e.size() && reader::IsNameChar(e[i])) ++i;
    field.nameEnd = i;
    i = reader::SkipWhite(e, i);
    if (field.nameEnd == field.nameStart || i >= e.size() || e[i] != '=') return std::nullopt;
    field.valueStart = reader::SkipWhite(e, i + 1);
    const reader::ScannedValue value = reader::ScanValue(e, field.valueStart);
    if (value.error || value.next <= field.valueStart) return std::nullopt;
    field.valueEnd =
        field.valueStart +
        reader::TrimTrailingWhite(e.substr(field.valueStart, value.next - field.valueStart)).size();
    i = reader::SkipWhite(e, value.next);
    if (i >= e.size()) return std::nullopt;
    if (e[i] == ',') {
      field.comma = i;
      ++i;
    } else if (e[i] != '}') {
      return std::nullopt;
    }
    field.name = text::ToLower(e.substr(field.nameStart, field.nameEnd - field.nameStart));
    for (const FieldPlace& other : places.fields)
      if (other.name == field.name) return std::nullopt;
    places.fields.push_back(std::move(field));
  }
}

// The start of the line at pos when only blanks stand before pos on it.
std::optional<std::size_t> OwnLineStart(std::string_view e, std::size_t pos) {
  std::size_t start = pos;
  while (start > 0 && (e[start - 1] == ' ' || e[start - 1] == '\t')) --start;
  if (start > 0 && e[start - 1] != '\n') return std::nullopt;
  return start;
}

// One past the line break that ends the line at pos when only blanks stand
// after pos on it.
std::optional<std::size_t> OwnLineEnd(std::string_view e, std::size_t pos) {
  std::size_t end = pos;
  while (end < e.size() && (e[end] == ' ' || e[end] == '\t')) ++end;
  if (end < e.size() && e[end] == '\r') ++end;
  if (end >= e.size() || e[end] != '\n') return std::nullopt;
  return end + 1;
}

// The blanks that begin the line holding pos.
std::string_view LineIndent(std::string_view e, std::size_t pos) {
  const std::size_t lineBreak = e.rfind('\n', pos);
  const std::size_t start = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
  std::size_t end = start;
  while (end < pos && (e[end] == ' ' || e[end] == '\t')) ++end;
  return e.substr(start, end - start);
}

// A value that may stand in quotes: no quote outside braces, and braces
// that pair up.
bool CanStandInQuotes(std::string_view text) {
  int depth = 0;
  for (const char c : text) {
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) return false;
    if (c == '"' && depth == 0) return false;
  }
  return depth == 0;
}

}  // namespace layout
