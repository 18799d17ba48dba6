#include "bibtex/value_syntax.h"

#include <cstddef>

#include "bibtex/reader_scan.h"
#include "model/record_checks.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A character BibTeX takes into a macro name.
bool IsMacroNameChar(char c) {
  if (static_cast<unsigned char>(c) <= ' ') return false;
  return std::string_view("\"#%'(),={}").find(c) == std::string_view::npos;
}

// One past the end of the quoted string or braced group that opens at
// text[at], as BibTeX reads it: every brace counts, and a quote ends a
// quoted string only outside braces. kNone when it is not closed.
std::size_t EndOfGroup(std::string_view text, std::size_t at) {
  const bool quoted = text[at] == '"';
  int depth = quoted ? 0 : 1;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth < 0) return reader::kNone;
      if (depth == 0 && !quoted) return i + 1;
    } else if (c == '"' && quoted && depth == 0) {
      return i + 1;
    }
  }
  return reader::kNone;
}

}  // namespace

bool IsBibTeXValue(std::string_view text) {
  std::size_t i = 0;
  for (;;) {
    i = reader::SkipWhite(text, i);
    if (i >= text.size()) return false;
    const char c = text[i];
    if (c == '"' || c == '{') {
      i = EndOfGroup(text, i);
      if (i == reader::kNone) return false;
    } else if (IsDigit(c)) {
      while (i < text.size() && IsDigit(text[i])) ++i;
    } else if (IsMacroNameChar(c)) {
      while (i < text.size() && IsMacroNameChar(text[i])) ++i;
    } else {
      return false;
    }
    i = reader::SkipWhite(text, i);
    if (i >= text.size()) return true;
    if (text[i] != '#') return false;
    ++i;
  }
}

bool BracesBalance(std::string_view text) { return BraceBalance(text) == 0; }
