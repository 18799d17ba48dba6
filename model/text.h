#pragma once

// The text layer: every text inside the core is a std::string holding UTF-8.
// These helpers count, cut, lower-case and order texts by characters (Unicode
// code points), never by bytes; model/encoding.h turns file bytes into such
// texts and back.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/encoding.h"

namespace text {

/// Number of characters in a UTF-8 text.
std::size_t CharCount(std::string_view utf8);

/// The first n characters of a UTF-8 text (all of it when it is shorter).
std::string_view CutChars(std::string_view utf8, std::size_t n);

/// Byte offset of character number index (the text's size when past its end).
std::size_t ByteOffsetOfChar(std::string_view utf8, std::size_t index);

/// Character index of a byte offset that lies on a character boundary.
std::size_t CharIndexOfByte(std::string_view utf8, std::size_t byteOffset);

/// Length in bytes of the UTF-8 sequence that starts with lead byte c (1 for
/// continuation or invalid bytes, so a scan always moves on).
inline std::size_t SequenceLength(unsigned char c) {
  if (c < 0xC0) return 1;
  if (c < 0xE0) return 2;
  if (c < 0xF0) return 3;
  return 4;
}

/// True when every byte of s is ASCII.
bool IsAscii(std::string_view s);

/// The lower case of an ASCII capital; every other byte as it is.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// s with its ASCII capitals in lower case and every other byte as it is.
std::string AsciiLowered(std::string_view s);

/// Unicode lower-case mapping (full case mapping, root locale).
std::string ToLower(std::string_view utf8);

/// ToLower(utf8) into out, whose storage is reused: for a loop that lowers
/// many short texts.
void LowerInto(std::string_view utf8, std::string& out);

/// Where lowerPattern first occurs in ToLower(utf8), as the index of the
/// character of utf8 itself whose lower-case form the match begins in;
/// std::string::npos when it does not occur.
std::size_t FindLowerCase(std::string_view utf8, std::string_view lowerPattern);

/// Locale-aware, case-sensitive order of two texts: the collator of the
/// user's locale (root when that is not available) at tertiary strength.
/// Negative, zero or positive like strcmp.
int CompareKeys(std::string_view a, std::string_view b);

/// Collation sort key of a text under the same collator as CompareKeys:
/// comparing two keys byte for byte gives the order of CompareKeys.
std::string CollationKey(std::string_view utf8);

/// The indices of texts in the order of CompareKeys, texts of equal order
/// keeping theirs; the collation keys are computed once each, on up to
/// threads threads (0: one per core the process may use).
std::vector<std::size_t> CollationOrder(const std::vector<std::string_view>& texts,
                                        unsigned threads = 0);

/// templ with "%1" ... "%9" replaced by the arguments in one pass, so that an
/// argument is never read as a template or a format. A number without an
/// argument stays as it is.
std::string FillIn(std::string_view templ, std::initializer_list<std::string_view> arguments);

/// A count with its noun in the right number: "1 record", "0 records",
/// "3 records".
std::string Counted(long long n, std::string_view one, std::string_view many);

/// Appends the UTF-8 bytes of code point c.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace text
