#include "bibtex/field_kind.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "model/text.h"

namespace {

std::string ToUpper(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.toUpper(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string FieldLabel(std::string_view name, char kind) {
  switch (kind) {
    case 'R':
    case 'r':
      return ToUpper(name);
    case 'O':
    case 'o': {
      const std::string lower = text::ToLower(name);
      if (lower.empty()) return lower;
      const std::size_t first = text::SequenceLength(static_cast<unsigned char>(lower[0]));
      const std::string_view head = std::string_view(lower).substr(0, first);
      return ToUpper(head) + lower.substr(std::min(first, lower.size()));
    }
    default:
      return text::ToLower(name);
  }
}

char FieldKind(std::string_view kindLetters, int i) {
  if (i < 0) return '\0';
  // The letters are characters of the definitions file, not always ASCII;
  // a letter that is not ASCII gives its lead byte, which is no kind.
  const std::size_t at = text::ByteOffsetOfChar(kindLetters, static_cast<std::size_t>(i));
  return at < kindLetters.size() ? kindLetters[at] : '\0';
}
