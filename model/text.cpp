#include "model/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace text {
namespace {

// Lower-cases eight ASCII bytes at once: the capitals among them get bit 5.
inline void LowerAsciiWord(char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  const uint64_t atLeastA = word + 0x3F3F3F3F3F3F3F3Full;
  const uint64_t pastZ = word + 0x2525252525252525ull;
  word |= ((atLeastA ^ pastZ) & 0x8080808080808080ull) >> 2;
  std::memcpy(bytes, &word, 8);
}

// Copies the ASCII run that starts at from to to in lower case, eight bytes
// at a time where it can, and leaves both after it: at end or at the first
// byte above 0x7F.
inline void CopyAsciiRunLowered(const char*& from, const char* end, char*& to) {
  while (from < end) {
    uint64_t word;
    if (end - from >= 8) {
      std::memcpy(&word, from, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        std::memcpy(to, &word, 8);
        LowerAsciiWord(to);
        from += 8;
        to += 8;
        continue;
      }
    }
    const auto b = static_cast<unsigned char>(*from);
    if (b >= 0x80) return;
    *to++ = AsciiLower(static_cast<char>(b));
    ++from;
  }
}

constexpr UChar32 kCapitalSigma = 0x03A3;
constexpr UChar32 kCapitalIWithDot = 0x0130;

// Appends the full lower-case mapping of utf8 (root locale), character by
// character: ASCII by arithmetic, eight bytes at a time where it can, other
// characters by their simple mapping, which equals the full one for every
// character but U+0130 (two characters, "i" and a combining dot). False, with
// out partly written, when the text needs the whole-text mapping instead: a capital sigma, whose lower case depends
// on the letters around it, or bytes that are not well-formed UTF-8, which
// the whole-text mapping turns into U+FFFD.
bool AppendLowerByCharacter(std::string_view utf8, std::string& out) {
  // Room for the text as it is and a little growth: U+0130 and a few other
  // two-byte letters take three bytes in lower case. More is made when the
  // room runs short.
  const std::size_t start = out.size();
  out.resize(start + utf8.size() + utf8.size() / 4 + 8);
  char* to = out.data() + start;
  const char* from = utf8.data();
  const char* const end = from + utf8.size();
  while (true) {
    CopyAsciiRunLowered(from, end, to);
    if (from == end) break;
    auto i = static_cast<int32_t>(from - utf8.data());
    UChar32 c;
    U8_NEXT(utf8.data(), i, static_cast<int32_t>(utf8.size()), c);
    if (c < 0 || c == kCapitalSigma) return false;
    from = utf8.data() + i;
    if (out.data() + out.size() - to < 4 + (end - from)) {
      const std::size_t written = static_cast<std::size_t>(to - out.data());
      out.resize(written + 2 * static_cast<std::size_t>(end - from) + 8);
      to = out.data() + written;
    }
    if (c == kCapitalIWithDot) {
      std::memcpy(to, "i\xCC\x87", 3);
      to += 3;
      continue;
    }
    int32_t written = 0;
    U8_APPEND_UNSAFE(to, written, u_tolower(c));
    to += written;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return true;
}

// Writes into out, which has room for utf8, a text in which an ASCII text
// occurs exactly where it occurs in ToLower(utf8): the ASCII of ToLower(utf8)
// stays in place between the same neighbours, and everything else becomes
// bytes of 0x80, which no ASCII text matches. Only two characters lower-case
// to ASCII: U+0130 (to "i" and a combining dot) and the Kelvin sign (to "k").
// Bytes that are not UTF-8 are no ASCII to the whole-text mapping either,
// which never takes an ASCII byte into an ill-formed sequence.
std::size_t FoldForAsciiSearch(std::string_view utf8, char* out) {
  char* to = out;
  const char* from = utf8.data();
  const char* const end = from + utf8.size();
  while (true) {
    CopyAsciiRunLowered(from, end, to);
    if (from == end) break;
    const auto b = static_cast<unsigned char>(*from);
    if (b == 0xC4 && end - from >= 2 && static_cast<unsigned char>(from[1]) == 0xB0) {
      *to++ = 'i';
      *to++ = '\x80';
      from += 2;
    } else if (b == 0xE2 && end - from >= 3 && static_cast<unsigned char>(from[1]) == 0x84 &&
               static_cast<unsigned char>(from[2]) == 0xAA) {
      *to++ = 'k';
      from += 3;
    } else {
      *to++ = '\x80';
      ++from;
    }
  }
  return static_cast<std::size_t>(to - out);
}

icu::UnicodeString LowerWholeText(std::string_view utf8) {
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  u.toLower(icu::Locale::getRoot());
  return u;
}

// Character index in utf8 of the character whose lower-case form takes in
// byte lowerOffset of ToLower(utf8). U+0130 lower-cases to two characters,
// so the index in the lower-cased text would point past the match in the
// text itself. The text is taken apart as the whole-text mapping takes it,
// each ill-formed sequence as one piece.
std::size_t CharIndexOfLowerOffset(std::string_view utf8, std::size_t lowerOffset) {
  std::size_t lowered = 0;
  const auto size = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < size;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(utf8.data(), i, size, c);
    lowered += ToLower(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))).size();
    if (lowered > lowerOffset) return CharCount(utf8.substr(0, static_cast<std::size_t>(start)));
  }
  return CharCount(utf8);
}

}  // namespace

std::size_t CharCount(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::size_t ByteOffsetOfChar(std::string_view utf8, std::size_t index) {
  std::size_t i = 0;
  while (i < utf8.size() && index > 0) {
    i += SequenceLength(static_cast<unsigned char>(utf8[i]));
    --index;
  }
  return std::min(i, utf8.size());
}

std::size_t CharIndexOfByte(std::string_view utf8, std::size_t byteOffset) {
  return CharCount(utf8.substr(0, std::min(byteOffset, utf8.size())));
}

std::string_view CutChars(std::string_view utf8, std::size_t n) {
  return utf8.substr(0, ByteOffsetOfChar(utf8, n));
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string AsciiLowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string ToLower(std::string_view utf8) {
  std::string out;
  LowerInto(utf8, out);
  return out;
}

void LowerInto(std::string_view utf8, std::string& out) {
  out.clear();
  if (AppendLowerByCharacter(utf8, out)) return;
  out.clear();
  LowerWholeText(utf8).toUTF8String(out);
}

std::size_t FindLowerCase(std::string_view utf8, std::string_view lowerPattern) {
  // One buffer per thread: a search over every record lower-cases every
  // field, and most fields fit the buffer a previous one left.
  thread_local std::string lower;
  if (IsAscii(lowerPattern)) {
    // Most searches are for ASCII text, which is found or not found alike in
    // a cheaper copy of the text that keeps its ASCII as it lower-cases and
    // leaves the rest unreadable; most fields fit a buffer on the stack.
    char small[256];
    if (utf8.size() > sizeof small && lower.size() < utf8.size()) lower.resize(utf8.size());
    char* const folded = utf8.size() > sizeof small ? lower.data() : small;
    const std::string_view copy(folded, FoldForAsciiSearch(utf8, folded));
    const std::size_t at = copy.find(lowerPattern);
    if (at == std::string_view::npos) return std::string::npos;
    if (IsAscii(utf8)) return at;
  }
  lower.clear();
  if (!AppendLowerByCharacter(utf8, lower)) {
    lower.clear();
    LowerWholeText(utf8).toUTF8String(lower);
  }
  const std::size_t at = lower.find(lowerPattern);
  if (at == std::string::npos) return std::string::npos;
  return IsAscii(utf8) ? at : CharIndexOfLowerOffset(utf8, at);
}

std::string FillIn(std::string_view templ, std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(templ.size() + 64);
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    if (c == '%' && i + 1 < templ.size() && templ[i + 1] >= '1' && templ[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(templ[i + 1] - '1');
      if (n < arguments.size()) {
        out.append(arguments.begin()[n]);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string Counted(long long n, std::string_view one, std::string_view many) {
  std::string out = std::to_string(n);
  out += ' ';
  out += n == 1 ? one : many;
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace text
