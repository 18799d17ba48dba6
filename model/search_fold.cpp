#include "model/search_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

#include "model/text.h"

namespace text {
namespace {

// Letters that keep a stroke, a bar or two letters in one after Unicode's
// decomposition, in the form a reader who types plain letters looks for.
std::string_view PlainLetters(UChar32 c) {
  switch (c) {
    case 0x00F8: return "o";   // ø
    case 0x0142: return "l";   // ł
    case 0x0111: return "d";   // đ
    case 0x00F0: return "d";   // ð
    case 0x0131: return "i";   // ı
    case 0x0237: return "j";   // ȷ
    case 0x00E6: return "ae";  // æ
    case 0x0153: return "oe";  // œ
    case 0x00FE: return "th";  // þ
    case 0x014B: return "ng";  // ŋ
    default: return {};
  }
}

bool IsBlank(UChar32 c) { return u_isUWhiteSpace(c) || u_iscntrl(c); }

bool IsDropped(UChar32 c) {
  const int8_t type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
         type == U_FORMAT_CHAR;
}

// The search form of one character: empty for a dropped one, " " for a
// blank one.
std::string FoldCharacter(UChar32 c) {
  if (IsBlank(c)) return " ";
  icu::UnicodeString folded(c);
  folded.foldCase();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decompose = icu::Normalizer2::getNFKDInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString decomposed = decompose->normalize(folded, status);
    if (U_SUCCESS(status)) folded = decomposed;
  }
  std::string out;
  for (int32_t i = 0; i < folded.length();) {
    UChar32 x = folded.char32At(i);
    i += U16_LENGTH(x);
    if (IsDropped(x)) continue;
    if (IsBlank(x)) {
      out += ' ';
      continue;
    }
    x = u_foldCase(x, U_FOLD_CASE_DEFAULT);
    const std::string_view plain = PlainLetters(x);
    if (!plain.empty()) {
      out += plain;
      continue;
    }
    char bytes[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(bytes, n, x);
    out.append(bytes, static_cast<std::size_t>(n));
  }
  return out;
}

// The search forms of every character of the Basic Multilingual Plane,
// worked out once: ICU's folding and decomposition are far too slow to run
// for every character of every record of a large file.
class FoldTable {
 public:
  FoldTable() : m_entries(0x10000) {
    for (UChar32 c = 0x80; c < 0x10000; ++c) {
      if (U_IS_SURROGATE(c)) continue;
      const std::string form = FoldCharacter(c);
      m_entries[static_cast<std::size_t>(c)] = (static_cast<std::uint32_t>(m_pool.size()) << 8) | form.size();
      m_pool += form;
    }
  }

  std::string_view Form(UChar32 c) const {
    const std::uint32_t entry = m_entries[static_cast<std::size_t>(c)];
    return std::string_view(m_pool).substr(entry >> 8, entry & 0xFF);
  }

 private:
  std::vector<std::uint32_t> m_entries;  // offset in the pool << 8 | length
  std::string m_pool;
};

const FoldTable& Table() {
  static const FoldTable table;
  return table;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAccentSign(char c) {
  return c == '"' || c == '\'' || c == '^' || c == '`' || c == '~' || c == '=' || c == '.';
}

// The letters a TeX command that stands for a letter or a logo writes, in
// search form;
// "" for an accent command, which leaves the letter after it; nothing
// for any other command.
const char* CommandLetters(std::string_view name) {
  struct Command {
    std::string_view name;
    const char* letters;
  };
  static constexpr Command kCommands[] = {
      {"c", ""},    {"v", ""},    {"u", ""},    {"H", ""},    {"k", ""},    {"r", ""},    {"d", ""},
      {"b", ""},    {"t", ""},    {"ss", "ss"}, {"SS", "ss"}, {"o", "o"},   {"O", "o"},   {"ae", "ae"},
      {"AE", "ae"}, {"oe", "oe"}, {"OE", "oe"}, {"aa", "a"},  {"AA", "a"},  {"l", "l"},   {"L", "l"},
      {"i", "i"},   {"j", "j"},   {"dh", "d"},  {"DH", "d"},  {"dj", "d"},  {"DJ", "d"},  {"th", "th"},
      {"TH", "th"}, {"ng", "ng"}, {"NG", "ng"},
      // The logos, which titles use as words.
      {"TeX", "tex"}, {"LaTeX", "latex"}, {"LaTeXe", "latex2e"}, {"BibTeX", "bibtex"}, {"AmS", "ams"},
      {"METAFONT", "metafont"},
  };
  for (const Command& command : kCommands)
    if (command.name == name) return command.letters;
  return nullptr;
}

class Folder {
 public:
  explicit Folder(std::string& out) : m_out(out), m_start(out.size()) {}

  void Blank() { m_blank = m_out.size() > m_start; }

  void Append(std::string_view form) {
    for (char c : form) {
      if (c == ' ') {
        Blank();
        continue;
      }
      if (m_blank) m_out += ' ';
      m_blank = false;
      m_out += c;
    }
  }

  void Append(char c) { Append(std::string_view(&c, 1)); }

 private:
  std::string& m_out;
  std::size_t m_start;
  bool m_blank = false;  // a space is due before the next character
};

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i;
}

// Where the text after the braced group that opens at s[i] begins.
std::size_t SkipGroup(std::string_view s, std::size_t i) {
  int depth = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '{') {
      ++depth;
    } else if (s[i] == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return i;
}

// Folds the TeX command whose backslash is at s[i]; returns where the text
// after it begins.
std::size_t FoldCommand(std::string_view s, std::size_t i, Folder& folder) {
  ++i;
  if (i == s.size()) return i;
  const char next = s[i];
  if (IsAccentSign(next)) return SkipBlanks(s, i + 1);
  if (IsAsciiLetter(next)) {
    std::size_t end = i;
    while (end < s.size() && IsAsciiLetter(s[end])) ++end;
    const std::string_view name = s.substr(i, end - i);
    end = SkipBlanks(s, end);
    if (name == "noopsort" && end < s.size() && s[end] == '{') return SkipGroup(s, end);
    if (const char* letters = CommandLetters(name)) folder.Append(letters);
    return end;
  }
  if (next == '&' || next == '%' || next == '$' || next == '#' || next == '_') {
    folder.Append(next);
  } else if (next == '\\' || next == ' ') {
    folder.Blank();
  }
  return i + 1;
}

}  // namespace

void AppendSearchForm(std::string_view utf8, std::string& out) {
  Folder folder(out);
  const FoldTable* table = nullptr;
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      if (c == '\\') {
        i = FoldCommand(utf8, i, folder);
        continue;
      }
      ++i;
      if (c == '{' || c == '}') continue;
      if (b <= 0x20 || b == 0x7F) {
        folder.Blank();
        continue;
      }
      folder.Append(text::AsciiLower(c));
      continue;
    }
    auto at = static_cast<int32_t>(i);
    UChar32 cp;
    U8_NEXT(utf8.data(), at, static_cast<int32_t>(utf8.size()), cp);
    i = static_cast<std::size_t>(at);
    if (cp < 0) continue;  // bytes that are no UTF-8 match nothing typed
    if (cp < 0x10000) {
      if (!table) table = &Table();
      folder.Append(table->Form(cp));
    } else if (!IsDropped(cp)) {
      folder.Append(FoldCharacter(cp));
    }
  }
}

std::string SearchForm(std::string_view utf8) {
  std::string out;
  AppendSearchForm(utf8, out);
  return out;
}

}  // namespace text
