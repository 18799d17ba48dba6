#include "exchange/person_names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "exchange/stored_text.h"
#include "model/text.h"

namespace exchange {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '~'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// The pieces of text between separators at brace depth 0; isSeparator gets
// the text and a position and returns the separator's length there, or 0.
template <typename Separator>
std::vector<std::string_view> SplitOutsideBraces(std::string_view text, Separator isSeparator) {
  std::vector<std::string_view> pieces;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    const std::size_t length = depth == 0 ? isSeparator(text, i) : 0;
    if (length == 0) {
      ++i;
      continue;
    }
    pieces.push_back(text.substr(start, i - start));
    i += length;
    start = i;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// A word begins in lower case when its first letter is a lower-case
// letter; a word that begins with a brace counts as capitalised, as BibTeX
// counts it, unless the brace holds a TeX form such as {\'e}.
bool BeginsLowerCase(std::string_view word) {
  if (word.empty() || (word.front() == '{' && (word.size() < 2 || word[1] != '\\'))) return false;
  const std::string readable = ReadableText(word);
  if (readable.empty()) return false;
  UChar32 c = 0;
  std::int32_t i = 0;
  U8_NEXT(readable.data(), i, static_cast<std::int32_t>(readable.size()), c);
  return c >= 0 && u_islower(c);
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::string_view piece : SplitOutsideBraces(text, [](std::string_view t, std::size_t i) {
         return IsWhite(t[i]) ? std::size_t{1} : std::size_t{0};
       })) {
    if (!piece.empty()) words.push_back(piece);
  }
  return words;
}

std::string Joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < words.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return out;
}

// "von Last" into particle and family: the particle runs to the last word
// that begins in lower case, and the family name keeps at least one word.
void SplitVonLast(const std::vector<std::string_view>& words, PersonName& name) {
  std::size_t lastLower = words.size();
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (BeginsLowerCase(words[i])) lastLower = i;
  const std::size_t familyStart = lastLower == words.size() ? 0 : lastLower + 1;
  name.particle = Joined(words, 0, familyStart);
  name.family = Joined(words, familyStart, words.size());
}

PersonName SplitName(std::string_view text) {
  PersonName name;
  std::vector<std::string_view> parts = SplitOutsideBraces(
      text, [](std::string_view t, std::size_t i) { return t[i] == ',' ? std::size_t{1} : std::size_t{0}; });
  for (std::string_view& part : parts) part = Trimmed(part);
  if (parts.size() >= 2) {
    SplitVonLast(Words(parts[0]), name);
    if (parts.size() >= 3) {
      name.suffix = parts[1];
      name.given = parts[2];
    } else {
      name.given = parts[1];
    }
    return name;
  }
  // "First von Last": the particle begins at the first word in lower case
  // (never the last word); without one the family name is the last word.
  const std::vector<std::string_view> words = Words(parts[0]);
  if (words.empty()) return name;
  std::size_t vonStart = words.size() - 1;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (BeginsLowerCase(words[i])) {
      vonStart = i;
      break;
    }
  }
  name.given = Joined(words, 0, vonStart);
  SplitVonLast(
      std::vector<std::string_view>(words.begin() + static_cast<std::ptrdiff_t>(vonStart), words.end()),
      name);
  return name;
}

void AppendPart(std::string& out, std::string_view part, std::string_view separator) {
  if (part.empty()) return;
  if (!out.empty()) out += separator;
  out += part;
}

}  // namespace

std::vector<PersonName> SplitNames(std::string_view nameList) {
  std::vector<PersonName> names;
  const auto isAnd = [](std::string_view t, std::size_t i) -> std::size_t {
    if (!IsWhite(t[i])) return 0;
    std::size_t j = i;
    while (j < t.size() && IsWhite(t[j])) ++j;
    if (j + 3 >= t.size() || text::ToLower(t.substr(j, 3)) != "and" || !IsWhite(t[j + 3])) return 0;
    j += 3;
    while (j < t.size() && IsWhite(t[j])) ++j;
    return j - i;
  };
  for (std::string_view piece : SplitOutsideBraces(nameList, isAnd)) {
    piece = Trimmed(piece);
    if (!piece.empty()) names.push_back(SplitName(piece));
  }
  return names;
}

std::string BibTeXName(const PersonName& name) {
  std::string out = name.particle;
  if (name.given.empty() && name.suffix.empty() && name.particle.empty() &&
      name.family.find(' ') != std::string::npos && name.family.front() != '{')
    return "{" + name.family + "}";
  AppendPart(out, name.family, " ");
  if (!name.suffix.empty()) out += ", " + name.suffix;
  if (!name.given.empty() || !name.suffix.empty()) out += ", " + name.given;
  return out;
}

std::string BibTeXNameFromTagged(std::string_view plain) {
  plain = Trimmed(plain);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t comma = plain.find(','); comma != std::string_view::npos; comma = plain.find(',', start)) {
    parts.push_back(Trimmed(plain.substr(start, comma - start)));
    start = comma + 1;
  }
  parts.push_back(Trimmed(plain.substr(start)));
  // A name of several words without a comma is an institution's: in
  // braces, BibTeX takes it whole as a family name.
  if (parts.size() == 1) {
    const std::string stored = StoredFromPlain(parts[0]);
    return parts[0].find(' ') == std::string_view::npos ? stored : "{" + stored + "}";
  }
  PersonName name;
  name.family = StoredFromPlain(parts[0]);
  name.given = StoredFromPlain(parts[1]);
  if (parts.size() >= 3) name.suffix = StoredFromPlain(parts[2]);
  // The particle stays in front of the family name, where BibTeX finds it.
  std::string out = name.family;
  if (!name.suffix.empty()) out += ", " + name.suffix;
  if (!name.given.empty() || !name.suffix.empty()) out += ", " + name.given;
  return out;
}

std::string TaggedName(const PersonName& name) {
  std::string family = ReadableText(name.particle);
  AppendPart(family, ReadableText(name.family), " ");
  std::string out = family;
  if (!name.given.empty() || !name.suffix.empty()) out += ", " + ReadableText(name.given);
  if (!name.suffix.empty()) out += ", " + ReadableText(name.suffix);
  return out;
}

std::string ReadableName(const PersonName& name) {
  std::string out;
  AppendPart(out, ReadableText(name.given), " ");
  AppendPart(out, ReadableText(name.particle), " ");
  AppendPart(out, ReadableText(name.family), " ");
  if (!name.suffix.empty()) out += ", " + ReadableText(name.suffix);
  return out;
}

std::string NameList(const std::vector<std::string>& bibtexNames) {
  std::string out;
  for (const std::string& name : bibtexNames) AppendPart(out, name, " and ");
  return out;
}

}  // namespace exchange
