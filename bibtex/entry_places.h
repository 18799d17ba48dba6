#pragma once

// Where the parts of a BibTeX entry stand in its text, and the lines they
// stand on: what a save that keeps a file's layout changes in place.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bibtex/reader_scan.h"

namespace layout {

// Where the parts of an entry stand in its text (in brace form, positions
// from its "@"): a field, and the whole entry.
struct FieldPlace {
  std::string name;  // lower case
  std::size_t nameStart = 0;
  std::size_t nameEnd = 0;
  std::size_t valueStart = 0;
  std::size_t valueEnd = 0;           // after the value's closing brace or quote
  std::size_t comma = reader::kNone;  // the comma after the value
};

struct EntryPlaces {
  std::size_t typeStart = 0;
  std::size_t typeEnd = 0;
  std::size_t keyStart = 0;
  std::size_t keyEnd = 0;
  std::vector<FieldPlace> fields;
};

// A change of an entry's text: the bytes from from to to become text.
struct Edit {
  std::size_t from;
  std::size_t to;
  std::string text;
};

// The places of an entry whose fields are plain pairs of a name and a value,
// each name once; nothing for any other (text kept inside it, a key with
// braces, a field named twice).
std::optional<EntryPlaces> ScanEntry(std::string_view e);

// The start of the line at pos when only blanks stand before pos on it.
std::optional<std::size_t> OwnLineStart(std::string_view e, std::size_t pos);

// One past the line break that ends the line at pos when only blanks stand
// after pos on it.
std::optional<std::size_t> OwnLineEnd(std::string_view e, std::size_t pos);

// The blanks that begin the line holding pos.
std::string_view LineIndent(std::string_view e, std::size_t pos);

// A value that may stand in quotes: no quote outside braces, and braces
// that pair up.
bool CanStandInQuotes(std::string_view text);

}  // namespace layout
