#include "bibtex/tex_accents.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The entries of the combined list grouped by the first character of their
// form, each group in list order, so that a backslash is compared only with
// the forms that can match it.
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct ReadIndex {
  struct Form {
    const TexForm* entry;
    // The bytes of the form that must follow the backslash. A control word
    // such as \ss or \AA is its letters: TeX reads the letters after the
    // backslash as one name, so the form is only that word where no letter
    // follows, and the blanks after it belong to it, whether the table
    // writes one or not.
    std::size_t length;
    bool word;
    // The letters a form such as \c{c} begins with: a control word with
    // its argument after it, where blanks may stand between the two.
    std::size_t commandLength;
    // Those bytes as they lie in memory, in a word of four bytes with zeros
    // after them, and a mask of the bytes it has: a form of up to four bytes
    // is compared in one step.
    std::uint32_t bytes;
    std::uint32_t mask;
  };
  std::array<std::vector<Form>, 128> byFirst;
  ReadIndex() {
    for (const TexForm* table : {TexPrimary, TexAlternate}) {
      for (int i = 0; i < kTexTableSize; ++i) {
        const char* form = table[i].form;
        std::size_t length = std::char_traits<char>::length(form);
        std::size_t letters = 0;
        while (letters < length && IsAsciiLetter(form[letters])) ++letters;
        const bool word =
            letters > 0 && std::all_of(form + letters, form + length, [](char c) { return c == ' '; });
        if (word) length = letters;
        std::uint32_t bytes = 0;
        std::uint32_t mask = 0;
        if (length <= 4) {
          const unsigned char ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
          std::memcpy(&bytes, form, length);
          std::memcpy(&mask, ones, length);
        }
        const std::size_t commandLength = word ? 0 : letters;
        byFirst[static_cast<unsigned char>(form[0])].push_back(
            {&table[i], length, word, commandLength, bytes, mask});
      }
    }
  }
};

const ReadIndex& TheReadIndex() {
  static const ReadIndex index;
  return index;
}

// The first four bytes of text as they lie in memory, zeros for those it
// lacks.
std::uint32_t FirstFourBytes(std::string_view text) {
  std::uint32_t word = 0;
  if (text.size() >= 4)
    std::memcpy(&word, text.data(), 4);
  else
    std::memcpy(&word, text.data(), text.size());
  return word;
}

// The TeX form that a backslash starts, and how much of the text after the
// backslash it takes.
struct FormMatch {
  const TexForm* entry = nullptr;
  std::size_t length = 0;
  // A control word ended by a control space ("\ss\ der"): the character is
  // followed by a blank, which is what the control space prints.
  bool blankAfter = false;
};

std::size_t SkipWhiteSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  return i;
}

// rest is the text after a backslash.
FormMatch MatchForm(std::string_view rest) {
  if (rest.empty()) return {};
  const auto first = static_cast<unsigned char>(rest.front());
  if (first >= 128) return {};
  const std::uint32_t head = FirstFourBytes(rest);
  for (const ReadIndex::Form& form : TheReadIndex().byFirst[first]) {
    const std::size_t command = form.commandLength;
    if (command > 0 && command < rest.size() && IsWhiteSpace(rest[command]) &&
        rest.starts_with(std::string_view(form.entry->form, command))) {
      // "\c {c}": the blanks after the control word, then its argument.
      const std::size_t argument = SkipWhiteSpace(rest, command);
      const std::string_view expected(form.entry->form + command, form.length - command);
      if (rest.substr(argument).starts_with(expected)) return {form.entry, argument + expected.size(), false};
      continue;
    }
    if (form.length > rest.size()) continue;
    if (form.length <= 4 ? (head & form.mask) != form.bytes
                         : std::memcmp(rest.data(), form.entry->form, form.length) != 0)
      continue;
    if (!form.word) return {form.entry, form.length, false};
    if (form.length < rest.size() && IsAsciiLetter(rest[form.length])) continue;
    // TeX skips the blanks after a control word, and after a control space
    // that ends one.
    const std::size_t end = SkipWhiteSpace(rest, form.length);
    if (end + 1 < rest.size() && rest[end] == '\\' && IsWhiteSpace(rest[end + 1]))
      return {form.entry, SkipWhiteSpace(rest, end + 2), true};
    return {form.entry, end, false};
  }
  return {};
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

constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The high bit of every byte of word that equals b, and no other bit.
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char b) {
  const std::uint64_t x = word ^ (kLowBits * b);
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// The high bit of every byte of word below b (b at most 0x80), and of no
// byte before the first such one.
constexpr std::uint64_t BytesBelow(std::uint64_t word, unsigned char b) {
  return (word - kLowBits * b) & ~word & kHighBits;
}

// Appends the character of the TeX form that the backslash at source[at]
// starts; gives the index after the form. The braces of a form that stands
// alone in them ("{\\'e}") go with it. An opening brace at the end of the
// target can only have been copied from the source: translated characters
// are not ASCII and folds are spaces.
std::size_t AppendMatch(std::string_view source, std::size_t at, const FormMatch& match,
                        std::string& target) {
  std::size_t end = at + 1 + match.length;
  if (!match.blankAfter && !target.empty() && target.back() == '{' && end < source.size() &&
      source[end] == '}') {
    target.pop_back();
    ++end;
  }
  AppendUtf8(match.entry->character, target);
  if (match.blankAfter) target.push_back(' ');
  return end;
}

// Index of the first byte from i on that may need more than copying: a tab,
// line end or backslash, or a space right after another space; now and then
// another control character, which the caller passes over. Single spaces
// between words, the usual case, do not stop the scan, and eight bytes at a
// time are looked at, the last eight of a text too.
std::size_t FindStop(std::string_view s, std::size_t i) {
  const std::size_t n = s.size();
  const auto stopsIn = [](std::uint64_t word, std::uint64_t spaceBefore) {
    const std::uint64_t spaces = BytesEqual(word, ' ');
    // Tab, line feed and carriage return are the three bytes below 0x0E that
    // text has; the others are rare enough to be looked at one by one.
    return BytesBelow(word, 0x0E) | BytesEqual(word, '\\') | (spaces & ((spaces << 8) | spaceBefore));
  };
  std::uint64_t spaceCarry = 0;  // high bit of byte 0 when the byte before was a space
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has the instructions for it.
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i lastControl = _mm_set1_epi8(0x0D);
  unsigned spaceBefore = 0;  // bit 0 when the byte before was a space
  while (i + 16 <= n) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, space)));
    // A byte at most 0x0D is its own minimum with 0x0D.
    const auto controls = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chunk, lastControl), chunk)));
    const auto backslashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, backslash)));
    if (const unsigned stops = controls | backslashes | (spaces & ((spaces << 1) | spaceBefore)))
      return i + static_cast<std::size_t>(std::countr_zero(stops));
    spaceBefore = (spaces >> 15) & 1;
    i += 16;
  }
  spaceCarry = spaceBefore ? 0x80 : 0;
#endif
  std::uint64_t word;
  while (i + 8 <= n) {
    std::memcpy(&word, s.data() + i, 8);
    if (const std::uint64_t stops = stopsIn(word, spaceCarry))
      return i + static_cast<std::size_t>(std::countr_zero(stops)) / 8;
    spaceCarry = (BytesEqual(word, ' ') >> 56) & 0x80;
    i += 8;
  }
  if (i == n) return n;
  if (n >= 8) {
    // The last eight bytes, of which those before i have been looked at.
    std::memcpy(&word, s.data() + n - 8, 8);
    const std::uint64_t stops = stopsIn(word, 0) >> (8 * (8 - (n - i)));
    return stops ? i + static_cast<std::size_t>(std::countr_zero(stops)) / 8 : n;
  }
  for (; i < n; ++i) {
    const char c = s[i];
    if (c == '\t' || c == '\r' || c == '\n' || c == '\\') return i;
    if (c == ' ' && i > 0 && s[i - 1] == ' ') return i;
  }
  return n;
}

// firstStop is FindStop(source, 0), which the caller has found already.
void AppendFromTeX(std::string_view source, bool translate, std::string& target,
                   std::size_t firstStop) {
  const std::size_t n = source.size();
  std::size_t runStart = 0;
  for (std::size_t i = firstStop; i < n; i = FindStop(source, i)) {
    const char c = source[i];
    if (c != '\\' && !IsWhiteSpace(c)) {
      ++i;  // a control character that looked like a stop
      continue;
    }
    if (IsWhiteSpace(c)) {
      // The scan stops after the first space of a run of white space.
      std::size_t start = i;
      if (start > runStart && source[start - 1] == ' ') --start;
      if (c == ' ' && start == i && (i + 1 == n || !IsWhiteSpace(source[i + 1]))) {
        ++i;  // a single space stays as it is
        continue;
      }
      target.append(source.data() + runStart, start - runStart);
      while (i < n && IsWhiteSpace(source[i])) ++i;
      target.push_back(' ');
      runStart = i;
      continue;
    }
    // A backslash.
    const FormMatch match = translate ? MatchForm(source.substr(i + 1)) : FormMatch{};
    if (!match.entry) {
      ++i;  // copied, and what follows is read as usual
      continue;
    }
    target.append(source.data() + runStart, i - runStart);
    i = AppendMatch(source, i, match, target);
    runStart = i;
  }
  target.append(source.data() + runStart, n - runStart);
}

// The accent sequences of source as characters, everything else, white
// space included, as it is.
void AppendAccents(std::string_view source, std::string& target) {
  const std::size_t n = source.size();
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t at = source.find('\\', i);
    if (at == std::string_view::npos) break;
    const FormMatch match = MatchForm(source.substr(at + 1));
    if (!match.entry) {
      i = at + 1;
      continue;
    }
    target.append(source.data() + runStart, at - runStart);
    i = AppendMatch(source, at, match, target);
    runStart = i;
  }
  target.append(source.data() + runStart, n - runStart);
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

// Index of the first byte from i on, but before end, that is not ASCII.
std::size_t SkipAscii(std::string_view s, std::size_t i, std::size_t end) {
  while (i + 8 <= end) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & kHighBits) break;
    i += 8;
  }
  while (i < end && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// Whether the blank at text[at] ends a control word ("\\o x"): TeX takes
// it as part of the word. No fold falls there: a character written as such a
// form ("{\\o }") is never folded inside, and the next save, reading the form
// back as text, must not fold there either.
bool EndsControlWord(std::string_view text, std::size_t at) {
  std::size_t letters = at;
  while (letters > 0 && IsAsciiLetter(text[letters - 1])) --letters;
  if (letters == at) return false;
  std::size_t backslashes = letters;
  while (backslashes > 0 && text[backslashes - 1] == '\\') --backslashes;
  return (letters - backslashes) % 2 == 1;
}

// The source must not overlap target. Without forms every character is
// written as it is, and only the folds are made; a fold is the line break
// given and two tabs.
void AppendToTeXDistinct(std::string_view source, std::string& target, std::size_t counter,
                         bool forms = true, std::string_view lineBreak = "\n") {
  // A space is folded only while the count is past this; below it, runs of
  // ASCII are passed over without looking at their spaces.
  constexpr std::size_t kFoldAfter = 70;
  const WriteIndex& index = TheWriteIndex();
  std::size_t runStart = 0;
  std::size_t i = 0;
  const std::size_t n = source.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(source[i]);
    if (b < 0x80) {
      if (counter <= kFoldAfter) {
        const std::size_t limit = std::min(n, i + (kFoldAfter + 1 - counter));
        const std::size_t j = SkipAscii(source, i, limit);
        counter += j - i;
        i = j;
        continue;
      }
      std::size_t j = i;
      while (j < n && source[j] != ' ' && static_cast<unsigned char>(source[j]) < 0x80) ++j;
      counter += j - i;
      i = j;
      if (i < n && source[i] == ' ' && EndsControlWord(source, i)) {
        ++i;
        ++counter;
      } else if (i < n && source[i] == ' ') {
        target.append(source.substr(runStart, i - runStart));
        target.append(lineBreak);
        target.append("\t\t");
        ++i;
        runStart = i;
        counter = 1;  // the folded space itself is counted
      }
      continue;
    }
    const std::size_t length = text::SequenceLength(b);
    if (length == 1 || i + length > n) {
      // Not the start of a whole character: copied as it is.
      ++i;
      ++counter;
      continue;
    }
    const char32_t c = DecodeAt(source, i, length);
    i += length;
    if (c <= 0xFF && forms) {
      if (const char* form = index.forms[c - 0x80]) {
        target.append(source.substr(runStart, i - length - runStart));
        target.append("{\\");
        target.append(form);
        target.push_back('}');
        runStart = i;
        // Counted as written: read back without translation, the TeX form
        // is what the next save counts, and the folds must fall alike.
        counter += std::strlen(form) + 3;
        continue;
      }
    }
    ++counter;
  }
  target.append(source.substr(runStart));
}

bool Overlaps(std::string_view source, const std::string& target) {
  const char* begin = target.data();
  const char* end = begin + target.capacity();
  return source.data() < end && source.data() + source.size() > begin;
}

// FromTeX with the first stop of source found already.
void FromTeXFrom(std::string_view source, bool translate, std::string& target, std::size_t firstStop) {
  if (Overlaps(source, target)) {
    std::string result;
    result.reserve(source.size());
    AppendFromTeX(source, translate, result, firstStop);
    target = std::move(result);
    return;
  }
  target.clear();
  target.reserve(source.size());
  AppendFromTeX(source, translate, target, firstStop);
}

}  // namespace

void FromTeX(std::string_view source, bool translate, std::string& target) {
  FromTeXFrom(source, translate, target, FindStop(source, 0));
}

std::string_view FromTeXView(std::string_view source, bool translate, std::string& scratch) {
  const std::size_t firstStop = FindStop(source, 0);
  if (firstStop == source.size()) return source;
  FromTeXFrom(source, translate, scratch, firstStop);
  return scratch;
}

void TranslateAccents(std::string_view source, std::string& target) {
  if (Overlaps(source, target)) {
    std::string result;
    result.reserve(source.size());
    AppendAccents(source, result);
    target = std::move(result);
    return;
  }
  target.clear();
  target.reserve(source.size());
  AppendAccents(source, target);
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

void AppendToTeX(std::string_view source, std::string& target, std::size_t charsBefore,
                 std::string_view lineBreak) {
  if (Overlaps(source, target)) {
    const std::string copy(source);
    AppendToTeXDistinct(copy, target, charsBefore, true, lineBreak);
    return;
  }
  AppendToTeXDistinct(source, target, charsBefore, true, lineBreak);
}

bool HasTeXForm(char32_t c) { return c >= 0x80 && c <= 0xFF && TheWriteIndex().forms[c - 0x80]; }

void AppendFolded(std::string_view source, std::string& target, std::size_t charsBefore,
                  std::string_view lineBreak) {
  if (Overlaps(source, target)) {
    const std::string copy(source);
    AppendToTeXDistinct(copy, target, charsBefore, false, lineBreak);
    return;
  }
  AppendToTeXDistinct(source, target, charsBefore, false, lineBreak);
}
