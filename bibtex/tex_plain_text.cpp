#include "bibtex/tex_plain_text.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <array>
#include <cstddef>
#include <utility>

#include "model/text.h"

namespace {

constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The combining mark each accent command puts over (or under) its letter.
char32_t AccentMark(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, char32_t>, 16> kAccents = {{
      {"'", 0x0301}, {"`", 0x0300}, {"^", 0x0302}, {"\"", 0x0308}, {"~", 0x0303}, {"=", 0x0304},
      {".", 0x0307}, {"u", 0x0306}, {"v", 0x030C}, {"H", 0x030B}, {"c", 0x0327}, {"k", 0x0328},
      {"r", 0x030A}, {"d", 0x0323}, {"b", 0x0331}, {"t", 0x0361},
  }};
  for (const auto& [form, mark] : kAccents)
    if (form == name) return mark;
  return 0;
}

std::string_view LetterCommand(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kLetters = {{
      {"ss", "ß"}, {"o", "ø"},  {"O", "Ø"},  {"ae", "æ"}, {"AE", "Æ"}, {"oe", "œ"}, {"OE", "Œ"},
      {"aa", "å"}, {"AA", "Å"}, {"l", "ł"},  {"L", "Ł"},  {"i", "i"},  {"j", "j"},  {"dh", "ð"},
      {"DH", "Ð"}, {"th", "þ"}, {"TH", "Þ"}, {"dj", "đ"}, {"DJ", "Đ"}, {"ng", "ŋ"}, {"NG", "Ŋ"},
  }};
  for (const auto& [form, letter] : kLetters)
    if (form == name) return letter;
  return {};
}

// Commands that only change the look of their argument.
bool IsFontCommand(std::string_view name) {
  static constexpr std::array<std::string_view, 30> kFont = {
      "emph",   "textbf", "textit", "textsc", "texttt", "textrm", "textsf", "textsl", "textup", "textnormal",
      "mathrm", "mathbf", "mathit", "mathsf", "mathtt", "mathcal", "mbox",  "text",   "bf",     "it",
      "em",     "sc",     "rm",     "tt",     "sf",     "sl",      "url",   "hbox",   "ensuremath", "noopsort",
  };
  for (std::string_view f : kFont)
    if (f == name) return true;
  return false;
}

class PlainWriter {
 public:
  explicit PlainWriter(std::string_view tex) : m_tex(tex) {}

  std::string Run() {
    Text(m_tex.size());
    std::string out = std::move(m_out);
    if (m_marked) out = Composed(out);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

 private:
  // Writes the text up to end.
  void Text(std::size_t end) {
    while (m_pos < end) Item(end);
  }

  // Writes one character, group or command of the text up to end.
  void Item(std::size_t end) {
    const char c = m_tex[m_pos];
    if (c == '\\') {
      Command(end);
      return;
    }
    ++m_pos;
    if (c == '{' || c == '}' || c == '$') return;
    if (IsWhite(c) || c == '~') {
      Space();
      return;
    }
    m_out += c;
  }

  void Space() {
    if (!m_out.empty() && m_out.back() != ' ') m_out += ' ';
  }

  void Command(std::size_t end) {
    const std::size_t start = ++m_pos;  // past the backslash
    if (m_pos >= end) return;
    if (IsAsciiLetter(m_tex[m_pos])) {
      while (m_pos < end && IsAsciiLetter(m_tex[m_pos])) ++m_pos;
    } else {
      m_pos += text::SequenceLength(static_cast<unsigned char>(m_tex[m_pos]));
      if (m_pos > end) m_pos = end;
    }
    const std::string_view name = m_tex.substr(start, m_pos - start);
    const bool named = IsAsciiLetter(name.front());
    if (named) SkipWhite(end);  // TeX drops the blanks after a command's name

    if (const char32_t mark = AccentMark(name)) {
      Accented(mark, end);
      return;
    }
    if (const std::string_view letter = LetterCommand(name); !letter.empty()) {
      m_out += letter;
      return;
    }
    if (!named) {
      // \& \% \_ \$ \# \{ \} stand for the character; \\, \, and \  are space.
      if (name == "\\" || name == "," || name == " " || name == ";" || IsWhite(name.front()))
        Space();
      else
        m_out += name;
      return;
    }
    if (!IsFontCommand(name)) m_out += name;
  }

  // The letter after an accent command, with its mark after it.
  void Accented(char32_t mark, std::size_t end) {
    SkipWhite(end);  // an accent takes its letter as an argument, after any blanks
    if (m_pos >= end) return;
    if (m_tex[m_pos] == '{') {
      // The group's first character takes the mark; the rest follows it.
      const std::size_t close = GroupEnd(m_pos, end);
      ++m_pos;
      const std::size_t before = m_out.size();
      if (m_pos < close) Item(close);
      if (m_out.size() > before) Mark(mark);
      Text(close);
      if (m_pos < end) ++m_pos;  // the closing brace
      return;
    }
    const std::size_t before = m_out.size();
    Item(end);
    if (m_out.size() > before) Mark(mark);
  }

  void Mark(char32_t mark) {
    text::AppendUtf8(m_out, mark);
    m_marked = true;
  }

  void SkipWhite(std::size_t end) {
    while (m_pos < end && IsWhite(m_tex[m_pos])) ++m_pos;
  }

  // The position of the brace that closes the one at open, or end.
  std::size_t GroupEnd(std::size_t open, std::size_t end) const {
    int depth = 0;
    for (std::size_t i = open; i < end; ++i) {
      if (m_tex[i] == '\\') {
        ++i;
        continue;
      }
      if (m_tex[i] == '{') ++depth;
      if (m_tex[i] == '}' && --depth == 0) return i;
    }
    return end;
  }

  static std::string Composed(const std::string& decomposed) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return decomposed;
    const icu::UnicodeString composed = nfc->normalize(icu::UnicodeString::fromUTF8(decomposed), status);
    if (U_FAILURE(status)) return decomposed;
    std::string out;
    composed.toUTF8String(out);
    return out;
  }

  std::string_view m_tex;
  std::size_t m_pos = 0;
  std::string m_out;
  bool m_marked = false;  // a combining mark was written: compose at the end
};

bool NeedsNoChange(std::string_view s) {
  if (s.empty() || s.front() == ' ' || s.back() == ' ') return s.empty();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\' || c == '{' || c == '}' || c == '$' || c == '~' || c == '\t' || c == '\r' || c == '\n')
      return false;
    if (c == ' ' && s[i + 1] == ' ') return false;
  }
  return true;
}

}  // namespace

std::string PlainText(std::string_view tex) {
  if (NeedsNoChange(tex)) return std::string(tex);
  return PlainWriter(tex).Run();
}
