#include "model/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace text {
namespace {

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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

std::string ToLower(std::string_view utf8) {
  if (IsAscii(utf8)) {
    std::string out(utf8);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace text
