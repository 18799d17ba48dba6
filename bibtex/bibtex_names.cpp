#include "bibtex/bibtex_names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstddef>
#include <optional>

#include "model/text.h"

namespace {

constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// One past the brace that closes the one at open (the end when none does).
std::size_t PastGroup(std::string_view s, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    if (s[i] == '{') ++depth;
    if (s[i] == '}' && --depth == 0) return i + 1;
  }
  return s.size();
}

enum class Case { kLower, kUpper };

// The TeX commands that are letters by themselves, with their case.
std::optional<Case> LetterCommandCase(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kLower = {"i", "j", "oe", "ae", "aa", "o", "l", "ss"};
  static constexpr std::array<std::string_view, 5> kUpper = {"OE", "AE", "AA", "O", "L"};
  for (std::string_view n : kLower)
    if (name == n) return Case::kLower;
  for (std::string_view n : kUpper)
    if (name == n) return Case::kUpper;
  return std::nullopt;
}

// The case of the letter at i, or nothing when the character there is no
// letter with a case; i moves past it. Letters without case (as in scripts
// that have none) count as upper case, as BibTeX counts every byte beyond
// ASCII that is not a lower-case ASCII letter.
std::optional<Case> CaseAt(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    if (!IsAsciiLetter(static_cast<char>(c))) return std::nullopt;
    return c >= 'a' ? Case::kLower : Case::kUpper;
  }
  UChar32 cp = 0;
  std::int32_t at = static_cast<std::int32_t>(i);
  U8_NEXT(s.data(), at, static_cast<std::int32_t>(s.size()), cp);
  i = static_cast<std::size_t>(at);
  if (cp < 0 || !u_isalpha(cp)) return std::nullopt;
  return u_islower(cp) ? Case::kLower : Case::kUpper;
}

// The case of the first letter in s[i, end), braces and backslashes
// skipped, or nothing when there is none.
std::optional<Case> FirstLetterCase(std::string_view s, std::size_t i, std::size_t end) {
  while (i < end) {
    if (s[i] == '{' || s[i] == '}' || s[i] == '\\') {
      ++i;
      continue;
    }
    if (const std::optional<Case> found = CaseAt(s, i)) return found;
  }
  return std::nullopt;
}

// The case of the TeX command whose backslash is at i, within s[i, end):
// that of a letter command such as \ss or \O, otherwise that of the first
// letter after the command's name (the accented letter of \"o or \v{c}).
std::optional<Case> CommandCase(std::string_view s, std::size_t i, std::size_t end) {
  std::size_t nameEnd = i + 1;
  while (nameEnd < end && IsAsciiLetter(s[nameEnd])) ++nameEnd;
  if (const std::optional<Case> letter = LetterCommandCase(s.substr(i + 1, nameEnd - i - 1))) return letter;
  if (nameEnd == i + 1 && nameEnd < end) ++nameEnd;  // a one-character name such as \" or \'
  return FirstLetterCase(s, nameEnd, end);
}

// True when the word's first letter outside braces is lower case.
bool IsVonWord(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size()) {
    const char c = word[i];
    if (c == '{') {
      const std::size_t end = PastGroup(word, i);
      if (i + 1 < word.size() && word[i + 1] == '\\') {
        // A special character: its case is the word's.
        const std::optional<Case> found = CommandCase(word, i + 1, end);
        return found == Case::kLower;
      }
      i = end;  // a group in braces has no case
      continue;
    }
    if (c == '\\') {
      if (const std::optional<Case> found = CommandCase(word, i, word.size())) return found == Case::kLower;
      return false;
    }
    if (const std::optional<Case> found = CaseAt(word, i)) return found == Case::kLower;
  }
  return false;
}

struct Word {
  std::size_t begin;
  std::size_t end;
  char separator;  // the first character between this word and the one before it
};

// The words of a name in its comma-separated parts.
std::vector<std::vector<Word>> WordsByPart(std::string_view name) {
  std::vector<std::vector<Word>> parts(1);
  int depth = 0;
  std::size_t start = std::string_view::npos;
  char separator = ' ';
  const auto endWord = [&](std::size_t at) {
    if (start != std::string_view::npos) parts.back().push_back({start, at, separator});
    start = std::string_view::npos;
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (depth == 0 && (IsWhite(c) || c == '~' || c == '-' || c == ',')) {
      const bool wordEnds = start != std::string_view::npos;
      endWord(i);
      if (wordEnds) separator = c;
      if (c == ',') {
        parts.emplace_back();
        separator = ' ';
      }
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    if (start == std::string_view::npos) start = i;
  }
  endWord(name.size());
  return parts;
}

std::string TextOf(std::string_view name, const std::vector<Word>& words, std::size_t from, std::size_t to) {
  if (from >= to) return {};
  return std::string(name.substr(words[from].begin, words[to - 1].end - words[from].begin));
}

// Where the von part ends within words [vonStart, lastEnd): one past the
// last von word before the final word, or vonStart when there is none.
std::size_t VonEnd(std::string_view name, const std::vector<Word>& words, std::size_t vonStart,
                   std::size_t lastEnd) {
  for (std::size_t end = lastEnd - 1; end > vonStart; --end) {
    const Word& w = words[end - 1];
    if (IsVonWord(name.substr(w.begin, w.end - w.begin))) return end;
  }
  return vonStart;
}

}  // namespace

std::vector<std::string_view> SplitNames(std::string_view field) {
  std::vector<std::string_view> names;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    if (depth != 0 || !IsWhite(c) || i + 4 >= field.size()) continue;
    if (text::AsciiLower(field[i + 1]) == 'a' && text::AsciiLower(field[i + 2]) == 'n' &&
        text::AsciiLower(field[i + 3]) == 'd' && IsWhite(field[i + 4])) {
      names.push_back(Trimmed(field.substr(start, i - start)));
      start = i + 4;
      i += 3;  // the white space after "and" may begin the next " and "
    }
  }
  names.push_back(Trimmed(field.substr(start)));
  return names;
}

PersonName ParseName(std::string_view name) {
  std::vector<std::vector<Word>> parts = WordsByPart(name);
  PersonName result;
  if (parts.size() == 1) {
    const std::vector<Word>& words = parts[0];
    const std::size_t lastEnd = words.size();
    if (lastEnd == 0) return result;
    std::size_t vonStart = 0;
    while (vonStart + 1 < lastEnd &&
           !IsVonWord(name.substr(words[vonStart].begin, words[vonStart].end - words[vonStart].begin)))
      ++vonStart;
    std::size_t vonEnd = 0;
    if (vonStart + 1 < lastEnd) {
      vonEnd = VonEnd(name, words, vonStart, lastEnd);
    } else {
      // No von part: Last takes the final word and the words hyphened to it.
      vonStart = lastEnd - 1;
      while (vonStart > 0 && words[vonStart].separator == '-') --vonStart;
      vonEnd = vonStart;
    }
    result.first = TextOf(name, words, 0, vonStart);
    result.von = TextOf(name, words, vonStart, vonEnd);
    result.last = TextOf(name, words, vonEnd, lastEnd);
    return result;
  }

  const std::vector<Word>& lastPart = parts[0];
  const std::size_t vonEnd = lastPart.empty() ? 0 : VonEnd(name, lastPart, 0, lastPart.size());
  result.von = TextOf(name, lastPart, 0, vonEnd);
  result.last = TextOf(name, lastPart, vonEnd, lastPart.size());
  if (parts.size() >= 3) result.jr = TextOf(name, parts[1], 0, parts[1].size());
  // The First part is everything after the comma before it, further commas
  // included.
  std::vector<Word> firstWords;
  for (std::size_t p = parts.size() >= 3 ? 2 : 1; p < parts.size(); ++p)
    firstWords.insert(firstWords.end(), parts[p].begin(), parts[p].end());
  result.first = TextOf(name, firstWords, 0, firstWords.size());
  return result;
}

NameList ParseNames(std::string_view field) {
  NameList list;
  const std::vector<std::string_view> names = SplitNames(field);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    if (i + 1 == names.size() && names[i] == "others" && !list.names.empty()) {
      list.others = true;
      continue;
    }
    list.names.push_back(ParseName(names[i]));
  }
  return list;
}
