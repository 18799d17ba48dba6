#include "bibtex/tex_accents.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "model/text.h"

// Both tables are searched as one list, primary first. No form is the
// beginning of another form, so at most one entry matches any input; the
// order still decides which form the writer uses for a character.
const TexForm TexPrimary[kTexTableSize] = {
    {U'Ä', "\"A"},  {U'À', "`A"},  {U'Á', "'A"},  {U'Â', "^A"},  {U'Ã', "~A"},  {U'Å', "AA "},
    {U'Æ', "AE"},   {U'È', "`E"},  {U'É', "'E"},  {U'Ê', "^E"},  {U'Ë', "\"E"}, {U'Ì', "`I"},
    {U'Í', "'I"},   {U'Î', "^I"},  {U'Ï', "\"I"}, {U'Ñ', "~N"},  {U'Ò', "`O"},  {U'Ó', "'O"},
    {U'Ô', "^O"},   {U'Õ', "~O"},  {U'Ö', "\"O"}, {U'Ø', "O "},  {U'Ù', "`U"},  {U'Ú', "'U"},
    {U'Û', "^U"},   {U'Ü', "\"U"}, {U'Ý', "'Y"},  {U'ß', "ss"},  {U'à', "`a"},  {U'á', "'a"},
    {U'â', "^a"},   {U'ã', "~a"},  {U'ä', "\"a"}, {U'å', "aa"},  {U'æ', "ae"},  {U'ç', "c{c}"},
    {U'é', "'e"},   {U'è', "`e"},  {U'ê', "^e"},  {U'ë', "\"e"}, {U'ì', "`i"},  {U'ï', "\"i"},
    {U'í', "'i"},   {U'î', "^i"},  {U'ñ', "~n"},  {U'ò', "`o"},  {U'ó', "'o"},  {U'ô', "^o"},
    {U'õ', "~o"},   {U'ö', "\"o"}, {U'ø', "o "},  {U'ù', "`u"},  {U'ú', "'u"},  {U'û', "^u"},
    {U'ü', "\"u"},  {U'ý', "'y"},  {U'§', "S "},  {U'ÿ', "\"y"},
};

const TexForm TexAlternate[kTexTableSize] = {
    {U'Ä', "\"{A}"}, {U'À', "`{A}"},  {U'Á', "'{A}"},  {U'Â', "^{A}"},  {U'Ã', "~{A}"},
    {U'Å', "AA "},   {U'Æ', "AE"},    {U'Ç', "c{C}"},  {U'È', "`{E}"},  {U'É', "'{E}"},
    {U'Ê', "^{E}"},  {U'Ë', "\"{E}"}, {U'Ì', "`{I}"},  {U'Í', "'{I}"},  {U'Î', "^{I}"},
    {U'Ï', "\"{I}"}, {U'Ñ', "~{N}"},  {U'Ò', "`{O}"},  {U'Ó', "'{O}"},  {U'Ô', "^{O}"},
    {U'Õ', "~{O}"},  {U'Ö', "\"{O}"}, {U'Ø', "{O} "},  {U'Ù', "`{U}"},  {U'Ú', "'{U}"},
    {U'Û', "^{U}"},  {U'Ü', "\"{U}"}, {U'Ý', "'{Y}"},  {U'ß', "ss"},    {U'à', "`{a}"},
    {U'á', "'{a}"},  {U'â', "^{a}"},  {U'ã', "~{a}"},  {U'ä', "\"{a}"}, {U'å', "aa"},
    {U'æ', "ae"},    {U'ç', "c{c}"},  {U'é', "'{e}"},  {U'è', "`{e}"},  {U'ê', "^{e}"},
    {U'ë', "\"{e}"}, {U'ì', "`{i}"},  {U'ï', "\"{i}"}, {U'í', "'{i}"},  {U'î', "^{i}"},
    {U'ñ', "~{n}"},  {U'ò', "`{o}"},  {U'ó', "'{o}"},  {U'ô', "^{o}"},  {U'õ', "~{o}"},
    {U'ö', "\"{o}"}, {U'ø', "{o} "},  {U'ù', "`{u}"},  {U'ú', "'{u}"},  {U'û', "^{u}"},
    {U'ü', "\"{u}"}, {U'ý', "'{y}"},  {U'ÿ', "\"{y}"},
};

namespace {

constexpr bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every listed character lies in U+0080..U+00FF; this index gives the form
// the writer uses (the first entry of the combined list) for each of them.
struct WriteIndex {
  std::array<const char*, 128> forms{};
  WriteIndex() {
    for (const TexForm* table : {TexPrimary, TexAlternate}) {
      for (int i = 0; i < kTexTableSize; ++i) {
        const char32_t c = table[i].character;
        if (c < 0x80 || c > 0xFF) continue;
        const char*& slot = forms[c - 0x80];
        if (slot == nullptr) slot = table[i].form;
      }
    }
  }
};

const WriteIndex& TheWriteIndex() {
  static const WriteIndex index;
  return index;
}

// A form can only begin with one of these characters; anything else after a
// backslash is passed over without searching the tables.
constexpr bool CanStartForm(char c) {
  switch (c) {
    case '`': case '\'': case '^': case '~': case '"':
    case 'A': case 'O': case 'S': case 'a': case 'c': case 'o': case 's': case '{':
      return true;
    default:
      return false;
  }
}

const TexForm* MatchForm(std::string_view rest) {
  if (rest.empty() || !CanStartForm(rest.front())) return nullptr;
  for (const TexForm* table : {TexPrimary, TexAlternate}) {
    for (int i = 0; i < kTexTableSize; ++i) {
      if (rest.starts_with(table[i].form)) return &table[i];
    }
  }
  return nullptr;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendFromTeX(std::string_view source, bool translate, std::string& target) {
  // Whether the character written last came from an opening brace of the
  // source: only then may a translated sequence swallow its braces.
  bool afterOpenBrace = false;
  std::size_t i = 0;
  const std::size_t n = source.size();
  while (i < n) {
    const char c = source[i];
    if (IsWhiteSpace(c)) {
      while (i < n && IsWhiteSpace(source[i])) ++i;
      target.push_back(' ');
      afterOpenBrace = false;
      continue;
    }
    if (c == '\\' && translate) {
      const std::string_view rest = source.substr(i + 1);
      if (const TexForm* entry = MatchForm(rest)) {
        const std::size_t formEnd = i + 1 + std::char_traits<char>::length(entry->form);
        if (afterOpenBrace && formEnd < n && source[formEnd] == '}') {
          target.pop_back();
          i = formEnd + 1;
        } else {
          i = formEnd;
        }
        AppendUtf8(entry->character, target);
        afterOpenBrace = false;
        continue;
      }
    }
    // Copy a run of ordinary characters at once.
    std::size_t end = i + 1;
    while (end < n && !IsWhiteSpace(source[end]) && source[end] != '\\') ++end;
    target.append(source.substr(i, end - i));
    afterOpenBrace = source[end - 1] == '{';
    i = end;
  }
}

// Code point of the UTF-8 sequence at s[i] of the given length; the caller
// has checked that the sequence lies inside s.
char32_t DecodeAt(std::string_view s, std::size_t i, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  switch (length) {
    case 2:
      return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (char32_t{byte(0)} & 0x07) << 18 | (char32_t{byte(1)} & 0x3F) << 12 |
             (char32_t{byte(2)} & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

// The source must not overlap target.
void AppendToTeXDistinct(std::string_view source, std::string& target, std::size_t counter) {
  constexpr std::size_t kFoldAfter = 70;
  const WriteIndex& index = TheWriteIndex();
  std::size_t runStart = 0;
  std::size_t i = 0;
  const std::size_t n = source.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(source[i]);
    if (b < 0x80) {
      if (b == ' ' && counter > kFoldAfter) {
        target.append(source.substr(runStart, i - runStart));
        target.append("\n\t\t");
        runStart = i + 1;
        counter = 0;
      }
      ++i;
      ++counter;
      continue;
    }
    std::size_t length = text::SequenceLength(b);
    if (length == 1 || i + length > n) {
      // Not the start of a whole character: copied as it is.
      ++i;
      ++counter;
      continue;
    }
    const char32_t c = DecodeAt(source, i, length);
    if (c <= 0xFF) {
      if (const char* form = index.forms[c - 0x80]) {
        target.append(source.substr(runStart, i - runStart));
        target.append("{\\");
        target.append(form);
        target.push_back('}');
        runStart = i + length;
      }
    }
    i += length;
    ++counter;
  }
  target.append(source.substr(runStart));
}

bool Overlaps(std::string_view source, const std::string& target) {
  const char* begin = target.data();
  const char* end = begin + target.capacity();
  return source.data() < end && source.data() + source.size() > begin;
}

}  // namespace

void FromTeX(std::string_view source, bool translate, std::string& target) {
  if (Overlaps(source, target)) {
    std::string result;
    result.reserve(source.size());
    AppendFromTeX(source, translate, result);
    target = std::move(result);
    return;
  }
  target.clear();
  target.reserve(source.size());
  AppendFromTeX(source, translate, target);
}

void ToTeX(std::string_view source, std::string& target) {
  if (Overlaps(source, target)) {
    std::string result;
    AppendToTeXDistinct(source, result, 0);
    target = std::move(result);
    return;
  }
  target.clear();
  AppendToTeXDistinct(source, target, 0);
}

void AppendToTeX(std::string_view source, std::string& target, std::size_t charsBefore) {
  if (Overlaps(source, target)) {
    const std::string copy(source);
    AppendToTeXDistinct(copy, target, charsBefore);
    return;
  }
  AppendToTeXDistinct(source, target, charsBefore);
}
