#include "bibtex/reader_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reader {
namespace {

// Characters that matter inside a value scan once it is known to be raw or
// inside quotes; everything else is passed over in a tight loop.
struct ValueStops {
  bool stop[256] = {};
  constexpr ValueStops() {
    for (const char c : {'{', '}', '"', ',', '\\'}) stop[static_cast<unsigned char>(c)] = true;
  }
};
constexpr ValueStops kValueStops;

// Position of the "}" that brings the brace level from 1 to 0, scanning from
// pos with every brace counted; kNone when the text ends first.
std::size_t FindClosingBrace(std::string_view text, std::size_t pos) {
  int depth = 1;
  for (;;) {
    pos = FindEither(text, pos, '{', '}');
    if (pos >= text.size()) return kNone;
    if (text[pos] == '{') {
      ++depth;
    } else if (--depth == 0) {
      return pos;
    }
    ++pos;
  }
}

}  // namespace

std::size_t FindEither(std::string_view text, std::size_t pos, char a, char b) {
  // Eight bytes at a time: a word holds a or b when one of its bytes XORed
  // with that character is zero.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const std::uint64_t wordA = kOnes * static_cast<unsigned char>(a);
  const std::uint64_t wordB = kOnes * static_cast<unsigned char>(b);
  const char* const data = text.data();
  const std::size_t size = text.size();
#if defined(__SSE2__)
  const __m128i vectorA = _mm_set1_epi8(a);
  const __m128i vectorB = _mm_set1_epi8(b);
  while (pos + 16 <= size) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, vectorA), _mm_cmpeq_epi8(chunk, vectorB)));
    if (hits) return pos + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits)));
    pos += 16;
  }
#endif
  while (pos + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, data + pos, 8);
    const std::uint64_t xa = word ^ wordA;
    const std::uint64_t xb = word ^ wordB;
    const std::uint64_t hits = (((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb)) & kHighs;
    if (hits) {
      // The lowest flag marks the first matching byte exactly (flags above
      // it may be false); in memory order that is the first byte.
      if constexpr (std::endian::native == std::endian::little)
        return pos + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
      break;
    }
    pos += 8;
  }
  while (pos < size && data[pos] != a && data[pos] != b) ++pos;
  return pos;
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

bool CommentedOut(std::string_view text, std::size_t at) {
  bool percent = false;
  for (std::size_t i = at; i > 0; --i) {
    const char c = text[i - 1];
    if (c == '\n' || c == '\r') break;
    if (c == '%')
      percent = true;
    else if (c != ' ' && c != '\t')
      return false;
  }
  return percent;
}

std::size_t FindEntryStart(std::string_view text, std::size_t pos, std::size_t* bracket) {
  while (pos < text.size()) {
    const void* hit = std::memchr(text.data() + pos, '@', text.size() - pos);
    if (!hit) return kNone;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (const std::size_t found = EntryBracketAt(text, at);
        found != kNone && !CommentedOut(text, at)) {
      if (bracket) *bracket = found;
      return at;
    }
    pos = at + 1;
  }
  return kNone;
}

std::size_t FindUnmatchedClose(std::string_view text, std::size_t pos) {
  return FindClosingBrace(text, pos);
}

std::size_t TopLevelBraces::CloseOf(std::size_t open) const {
  const auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), open,
                                   [](const auto& pair, std::size_t at) { return pair.first < at; });
  return it != m_pairs.end() && it->first == open ? it->second : kNone;
}

ScannedValue ScanValue(std::string_view text, std::size_t pos, const TopLevelBraces* braces) {
  const std::size_t size = text.size();
  pos = SkipWhite(text, pos);
  if (pos >= size) return {{}, false, nullptr, size, true};
  const char first = text[pos];
  if (first == ',' || first == '}') return {{}, false, nullptr, pos, true};

  if (first == '{') {
    std::size_t close = braces ? braces->CloseOf(pos) : kNone;
    if (close == kNone) close = FindClosingBrace(text, pos + 1);
    if (close == kNone) {
      // The value took the entry's own closing bracket: give it back.
      const std::size_t end = size - 1 > pos ? size - 1 : pos + 1;
      return {TrimLeadingWhite(text.substr(pos + 1, end - (pos + 1))), false, kUnmatchedBraces,
              size};
    }
    const std::size_t after = SkipWhite(text, close + 1);
    if (after >= size || text[after] != '#')
      return {TrimLeadingWhite(text.substr(pos + 1, close - pos - 1)), false, nullptr, close + 1, true};
    // A braced part followed by "#" begins a concatenation: read it as an
    // unbraced value from its opening brace.
  }

  const bool quoted = first == '"';
  bool inQuotes = quoted;
  bool raw = !quoted;
  int depth = 0;
  std::size_t closingQuote = kNone;
  bool strayBrace = false;  // a "}" inside quotes that closes nothing
  std::size_t i = quoted ? pos + 1 : pos;
  const char* const data = text.data();
  while (i < size) {
    if (raw || inQuotes) {
      // Nothing but the stop characters changes the state now.
      while (i < size && !kValueStops.stop[static_cast<unsigned char>(data[i])]) ++i;
      if (i >= size) break;
    }
    const char c = data[i];
    if (c == '\\') {
      // A backslash takes a quote or a backslash after it out of play;
      // braces and commas after it count as usual.
      if (!inQuotes) raw = true;
      i += i + 1 < size && (data[i + 1] == '"' || data[i + 1] == '\\') ? 2 : 1;
      continue;
    }
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth > 0) {
        --depth;
      } else if (!inQuotes) {
        break;
      } else {
        strayBrace = true;
        ++i;  // an unbalanced brace inside quotes is an ordinary character
        continue;
      }
    } else if (c == '"' && depth == 0) {
      if (inQuotes) {
        inQuotes = false;
        if (closingQuote == kNone) closingQuote = i;
        ++i;
        continue;
      }
      inQuotes = true;  // a further quoted part: the value is a concatenation
      raw = true;
      ++i;
      continue;
    } else if (c == ',' && depth == 0 && !inQuotes) {
      break;
    }
    if (!inQuotes && !IsWhite(c)) raw = true;
    ++i;
  }

  const char* error = nullptr;
  std::size_t end = i;
  if (i >= size && (depth > 0 || inQuotes)) {
    error = depth > 0 ? kUnmatchedBraces : "Unmatched quotes in record.";
    end = size - 1 > pos ? size - 1 : pos + 1;
  }
  // Outside quotes braces end the value or pair up; inside them only a
  // stray "}" can be left over, and a quote closes only at brace level 0.
  const bool balanced = !error && !strayBrace;
  if (raw) return {TrimTrailingWhite(text.substr(pos, end - pos)), !quoted, error, i, balanced};
  if (error) return {TrimLeadingWhite(text.substr(pos + 1, end - pos - 1)), false, error, i, false};
  return {TrimLeadingWhite(text.substr(pos + 1, closingQuote - pos - 1)), false, nullptr, i, balanced};
}

}  // namespace reader
