#include "bibtex/reader_scan.h"

#include <cstring>

namespace reader {
namespace {

bool IsNameChar(char c) {
  if (IsWhite(c)) return false;
  switch (c) {
    case '{': case '}': case '(': case ')': case ',': case '=':
    case '"': case '#': case '%': case '\'': case '@': case '\\':
      return false;
    default:
      return true;
  }
}

// Position of the "}" that brings the brace level from 1 to 0, scanning from
// pos with every brace counted; kNone when the text ends first.
std::size_t FindClosingBrace(std::string_view text, std::size_t pos) {
  int depth = 1;
  const char* const data = text.data();
  const std::size_t size = text.size();
  for (std::size_t i = pos; i < size; ++i) {
    const char c = data[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i;
    }
  }
  return kNone;
}

}  // namespace

std::size_t SkipWhite(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsWhite(text[pos])) ++pos;
  return pos;
}

std::string_view TrimLeadingWhite(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsWhite(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimTrailingWhite(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsWhite(s[n - 1])) --n;
  return s.substr(0, n);
}

std::int64_t CountChars(std::string_view utf8) {
  std::int64_t n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool LongerThan(std::string_view utf8, std::int64_t limit) {
  // A character takes at least one byte, so a text no longer than the limit
  // in bytes needs no count.
  if (static_cast<std::int64_t>(utf8.size()) <= limit) return false;
  return CountChars(utf8) > limit;
}

std::size_t EntryBracketAt(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '@') return kNone;
  std::size_t i = SkipWhite(text, at + 1);
  const std::size_t nameStart = i;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  if (i == nameStart) return kNone;
  i = SkipWhite(text, i);
  if (i < text.size() && (text[i] == '{' || text[i] == '(')) return i;
  return kNone;
}

std::size_t FindEntryStart(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const void* hit = std::memchr(text.data() + pos, '@', text.size() - pos);
    if (!hit) return kNone;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (EntryBracketAt(text, at) != kNone) return at;
    pos = at + 1;
  }
  return kNone;
}

std::size_t FindUnmatchedClose(std::string_view text, std::size_t pos) {
  return FindClosingBrace(text, pos);
}

ScannedValue ScanValue(std::string_view text, std::size_t pos) {
  const std::size_t size = text.size();
  pos = SkipWhite(text, pos);
  if (pos >= size) return {{}, false, nullptr, size};
  const char first = text[pos];
  if (first == ',' || first == '}') return {{}, false, nullptr, pos};

  if (first == '{') {
    const std::size_t close = FindClosingBrace(text, pos + 1);
    if (close == kNone) {
      // The value took the entry's own closing bracket: give it back.
      const std::size_t end = size - 1 > pos ? size - 1 : pos + 1;
      return {TrimLeadingWhite(text.substr(pos + 1, end - (pos + 1))), false,
              "Unmatched braces in record.", size};
    }
    const std::size_t after = SkipWhite(text, close + 1);
    if (after >= size || text[after] != '#')
      return {TrimLeadingWhite(text.substr(pos + 1, close - pos - 1)), false, nullptr, close + 1};
    // A braced part followed by "#" begins a concatenation: read it as an
    // unbraced value from its opening brace.
  }

  const bool quoted = first == '"';
  bool inQuotes = quoted;
  bool raw = !quoted;
  bool escaped = false;
  int depth = 0;
  std::size_t closingQuote = kNone;
  std::size_t i = quoted ? pos + 1 : pos;
  for (; i < size; ++i) {
    const char c = text[i];
    const bool wasEscaped = escaped;
    escaped = c == '\\' && !wasEscaped;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth > 0) {
        --depth;
      } else if (!inQuotes) {
        break;
      } else {
        continue;  // an unbalanced brace inside quotes is an ordinary character
      }
    } else if (c == '"' && depth == 0 && !wasEscaped) {
      if (inQuotes) {
        inQuotes = false;
        if (closingQuote == kNone) closingQuote = i;
        continue;
      }
      inQuotes = true;  // a further quoted part: the value is a concatenation
      raw = true;
      continue;
    } else if (c == ',' && depth == 0 && !inQuotes) {
      break;
    }
    if (!inQuotes && !IsWhite(c)) raw = true;
  }

  const char* error = nullptr;
  std::size_t end = i;
  if (i >= size && (depth > 0 || inQuotes)) {
    error = depth > 0 ? "Unmatched braces in record." : "Unmatched quotes in record.";
    end = size - 1 > pos ? size - 1 : pos + 1;
  }
  if (raw) return {TrimTrailingWhite(text.substr(pos, end - pos)), !quoted, error, i};
  if (error) return {TrimLeadingWhite(text.substr(pos + 1, end - pos - 1)), false, error, i};
  return {TrimLeadingWhite(text.substr(pos + 1, closingQuote - pos - 1)), false, nullptr, i};
}

}  // namespace reader
