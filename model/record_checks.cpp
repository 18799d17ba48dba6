/*
 * Scans field texts and keys byte by byte for characters that would break a record, and turns the
 * byte offset of a fault into a character index for the caller.
 */
#include "model/record_checks.h"

#include "model/text.h"

namespace {

constexpr std::string_view kKeyCharacters = " {}\",#%@\\=";

std::size_t CharIndex(std::string_view text, std::size_t byteOffset) {
  return text::CharIndexOfByte(text, byteOffset);
}

}  // namespace

int BraceBalance(std::string_view text) {
  int count = 0;
  for (const char c : text) {
    if (c == '{') ++count;
    if (c == '}') --count;
    // Without this stop "}{" would add up to 0 and pass as balanced; it gives -1.
    if (count < 0) break;
  }
  return count;
}

std::optional<std::size_t> FindQuoteError(std::string_view text) {
  const bool quotedValue = !text.empty() && (text.front() == '"' || text.front() == '#');
  int quotes = 0;
  std::size_t lastQuote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) {
      ++quotes;
      lastQuote = i;
    } else if (text[i] == ',' && quotedValue && quotes % 2 == 0) {
      // An even count means the comma stands outside quotes: in "a","b" with its quotes the comma
      // at index 3 is returned, while in "a,b" one quote is open and the comma passes.
      return CharIndex(text, i);
    }
  }
  if (quotes % 2 != 0) return CharIndex(text, lastQuote);
  return std::nullopt;
}

bool IsBalancedFieldText(std::string_view text) {
  return BraceBalance(text) == 0 && !FindQuoteError(text);
}

std::optional<std::size_t> FindKeyError(std::string_view key) {
  // The refused characters are all ASCII, so a byte search can't hit the inside of a multi-byte
  // UTF-8 character.
  const std::size_t at = key.find_first_of(kKeyCharacters);
  if (at == std::string_view::npos) return std::nullopt;
  return CharIndex(key, at);
}

std::string BraceMessage(std::string_view fieldName, std::string_view text) {
  std::string message = "The ";
  message += fieldName;
  message += " field does not have matching braces: ";
  message += text;
  return message;
}
