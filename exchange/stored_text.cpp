/*
 * Converts between plain text and stored TeX values, and renders the latter as HTML, Markdown or
 * plain text. ReadableRuns drops a leading "#", has accent sequences translated and hands the
 * result to a RunBuilder, whose runs the RunsAs functions join. The builder walks its text once,
 * with a stack of italic states for the open groups and one unfinished piece of text that becomes
 * a run when the italics change. Writing needs no state: StoredFromPlain escapes character by
 * character, and StoredVerbatim falls back on it.
 */
#include "exchange/stored_text.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <utility>

#include "bibtex/tex_accents.h"
#include "model/text.h"

namespace exchange {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A brace after a backslash counts like any other. "}{" fails at its first character, where the
// depth falls below zero.
bool BracesPair(std::string_view text) {
  int depth = 0;
  for (const char c : text) {
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

// Commands whose argument is set in italics; \emph turns italics off inside
// italics, as LaTeX does.
constexpr std::array<std::string_view, 4> kItalicArgument = {"emph", "textit", "textsl", "mathit"};
// Declarations that switch to italics for the rest of their group.
constexpr std::array<std::string_view, 5> kItalicSwitch = {"em", "it", "sl", "itshape", "slshape"};
// Like the old LaTeX font commands, \bf, \tt and \sf select a whole font, so they end italics as
// \rm does.
constexpr std::array<std::string_view, 6> kUprightSwitch = {"rm", "upshape", "normalfont", "bf", "tt", "sf"};

// Commands that stand for a text of their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 47> kSymbols = {{
    {"textbackslash", "\\"},
    {"textasciitilde", "~"},
    {"textasciicircum", "^"},
    {"textbar", "|"},
    {"textless", "<"},
    {"textgreater", ">"},
    {"textendash", "\xE2\x80\x93"},
    {"textemdash", "\xE2\x80\x94"},
    {"ldots", "\xE2\x80\xA6"},
    {"dots", "\xE2\x80\xA6"},
    {"textellipsis", "\xE2\x80\xA6"},
    {"TeX", "TeX"},
    {"LaTeX", "LaTeX"},
    {"BibTeX", "BibTeX"},
    {"textquoteleft", "\xE2\x80\x98"},
    {"textquoteright", "\xE2\x80\x99"},
    {"textquotedblleft", "\xE2\x80\x9C"},
    {"textquotedblright", "\xE2\x80\x9D"},
    {"textregistered", "\xC2\xAE"},
    {"copyright", "\xC2\xA9"},
    {"textdegree", "\xC2\xB0"},
    // The Greek letters titles of science use most, in math.
    {"alpha", "\xCE\xB1"},
    {"beta", "\xCE\xB2"},
    {"gamma", "\xCE\xB3"},
    {"delta", "\xCE\xB4"},
    {"epsilon", "\xCE\xB5"},
    {"kappa", "\xCE\xBA"},
    {"lambda", "\xCE\xBB"},
    {"mu", "\xCE\xBC"},
    {"pi", "\xCF\x80"},
    {"sigma", "\xCF\x83"},
    {"tau", "\xCF\x84"},
    {"omega", "\xCF\x89"},
    // Letters of their own.
    {"i", "\xC4\xB1"},
    {"j", "\xC8\xB7"},
    {"l", "\xC5\x82"},
    {"L", "\xC5\x81"},
    {"o", "\xC3\xB8"},
    {"O", "\xC3\x98"},
    {"ss", "\xC3\x9F"},
    {"ae", "\xC3\xA6"},
    {"AE", "\xC3\x86"},
    {"oe", "\xC5\x93"},
    {"OE", "\xC5\x92"},
    {"aa", "\xC3\xA5"},
    {"AA", "\xC3\x85"},
    {"dh", "\xC3\xB0"},
}};

// Accent commands and the combining marks they put on their letter. The
// accents of the translation table are characters already; these cover
// the others (\c{s}, \v{z}, \H{o} ...).
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kAccents = {{
    {"'", "\xCC\x81"},
    {"`", "\xCC\x80"},
    {"^", "\xCC\x82"},
    {"\"", "\xCC\x88"},
    {"~", "\xCC\x83"},
    {"=", "\xCC\x84"},
    {".", "\xCC\x87"},
    {"u", "\xCC\x86"},
    {"v", "\xCC\x8C"},
    {"H", "\xCC\x8B"},
    {"c", "\xCC\xA7"},
    {"k", "\xCC\xA8"},
    {"r", "\xCC\x8A"},
    {"d", "\xCC\xA3"},
    {"b", "\xCC\xB1"},
    {"t", "\xCD\xA1"},
}};

std::string_view AccentMark(std::string_view command) {
  for (const auto& [name, mark] : kAccents)
    if (name == command) return mark;
  return {};
}

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  for (const std::string_view n : names)
    if (n == name) return true;
  return false;
}

// Letters and the combining marks after them as single characters where
// Unicode has them.
std::string Composed(const std::string& utf8) {
  // NFC makes one character of s and a combining cedilla. If ICU reports an error, the text goes
  // back with its marks still separate.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return utf8;
  const icu::UnicodeString composed = nfc->normalize(icu::UnicodeString::fromUTF8(utf8), status);
  if (U_FAILURE(status)) return utf8;
  std::string out;
  composed.toUTF8String(out);
  return out;
}

// Reads TeX text into runs. Each group remembers whether it is in italics;
// a group opened for a command's argument closes like any other.
class RunBuilder {
 public:
  explicit RunBuilder(std::string_view text) : m_text(text) {}

  std::vector<TextRun> Build() {
    // The bottom entry stands for text outside any group. It is never popped, so m_italic.back()
    // is valid throughout.
    m_italic.push_back(false);
    while (m_pos < m_text.size()) Step();
    Flush();
    Trim();
    if (m_bCompose)
      for (TextRun& run : m_runs) run.text = Composed(run.text);
    // The runs are moved out, so a builder serves for one Build.
    return std::move(m_runs);
  }

 private:
  void Step() {
    const char c = m_text[m_pos];
    if (c == '{') {
      ++m_pos;
      // A group starts with the italics around it. A switch such as \em changes only this copy,
      // and the closing brace brings the outer state back.
      m_italic.push_back(m_italic.back());
    } else if (c == '}') {
      ++m_pos;
      if (m_italic.size() > 1) m_italic.pop_back();
    } else if (c == '\\') {
      Command();
    } else if (c == '$') {
      ++m_pos;  // math is shown as its letters
    } else if (c == '~') {
      ++m_pos;
      Add(" ");
    } else if (IsWhite(c)) {
      while (m_pos < m_text.size() && IsWhite(m_text[m_pos])) ++m_pos;
      Add(" ");
    } else if (c == '-' && m_text.substr(m_pos, 3) == "---") {
      // Three hyphens are tested before two, or "---" would come out as an en dash and a hyphen.
      m_pos += 3;
      Add("\xE2\x80\x94");
    } else if (c == '-' && m_text.substr(m_pos, 2) == "--") {
      m_pos += 2;
      Add("\xE2\x80\x93");
    } else if (m_text.substr(m_pos, 2) == "``") {
      m_pos += 2;
      Add("\xE2\x80\x9C");
    } else if (m_text.substr(m_pos, 2) == "''") {
      m_pos += 2;
      Add("\xE2\x80\x9D");
    } else {
      Add(m_text.substr(m_pos, 1));
      ++m_pos;
    }
  }

  void Command() {
    ++m_pos;
    if (m_pos >= m_text.size()) return;
    if (!IsLetter(m_text[m_pos])) {
      // Accents come before the plain symbols: \~ and \^ put a mark on the next letter and do not
      // stand for themselves.
      if (const std::string_view mark = AccentMark(m_text.substr(m_pos, 1)); !mark.empty()) {
        ++m_pos;
        Accent(mark);
        return;
      }
      // An escaped character goes straight to Add, so \{ gives a brace without opening a group. \-
      // and \/ only guide typesetting and give nothing.
      const char symbol = m_text[m_pos++];
      if (symbol == '\\' || symbol == ',' || symbol == ' ' || symbol == ';')
        Add(" ");
      else if (symbol != '-' && symbol != '/')
        Add(std::string_view(&symbol, 1));
      return;
    }
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && IsLetter(m_text[m_pos])) ++m_pos;
    // As in TeX, blanks after a command name belong to the command: "\LaTeX rules" reads as
    // "LaTeXrules", while "\LaTeX{} rules" keeps its space.
    const std::string_view name = m_text.substr(start, m_pos - start);
    while (m_pos < m_text.size() && IsWhite(m_text[m_pos])) ++m_pos;

    if (const std::string_view mark = AccentMark(name); !mark.empty()) {
      Accent(mark);
      return;
    }
    if (IsOneOf(name, kItalicArgument)) {
      if (m_pos < m_text.size() && m_text[m_pos] == '{') {
        // The opening brace is consumed here and its group pushed by hand; Step pops it at the
        // closing brace. In \emph{a \emph{b}} the stack grows to false, true, false, so b is
        // upright.
        ++m_pos;
        m_italic.push_back(name == "emph" ? !m_italic.back() : true);
      }
      return;
    }
    if (IsOneOf(name, kItalicSwitch)) {
      // A switch overwrites the state of the innermost open group and holds until that closes, or
      // to the end of the text at the bottom level.
      m_italic.back() = name == "em" ? !m_italic.back() : true;
      return;
    }
    if (IsOneOf(name, kUprightSwitch)) {
      m_italic.back() = false;
      return;
    }
    for (const auto& [command, text] : kSymbols) {
      if (command == name) {
        Add(text);
        if (m_text.substr(m_pos, 2) == "{}") m_pos += 2;
        return;
      }
    }
    // Any other command is left out; its arguments are read as text.
  }

  // The letter after an accent command (or the text of the group after
  // it) with the accent's combining mark; Build composes the two.
  void Accent(std::string_view mark) {
    while (m_pos < m_text.size() && IsWhite(m_text[m_pos])) ++m_pos;
    if (m_pos >= m_text.size()) return;
    std::string letter;
    if (m_text[m_pos] == '{') {
      const std::size_t close = m_text.find('}', m_pos);
      const std::size_t end = close == std::string_view::npos ? m_text.size() : close;
      // The argument may hold commands itself, so a second builder reads it: for \'{\i} it returns
      // a dotless i, which becomes i below and then takes the acute. Without a closing brace the
      // rest of the text is the argument.
      letter = RunsAsPlain(RunBuilder(m_text.substr(m_pos + 1, end - m_pos - 1)).Build());
      m_pos = end == m_text.size() ? end : end + 1;
    } else if (m_text[m_pos] == '\\') {
      const std::size_t start = m_pos;
      ++m_pos;
      while (m_pos < m_text.size() && IsLetter(m_text[m_pos])) ++m_pos;
      letter = RunsAsPlain(RunBuilder(m_text.substr(start, m_pos - start)).Build());
    } else {
      const std::size_t length = std::min<std::size_t>(
          text::SequenceLength(static_cast<unsigned char>(m_text[m_pos])), m_text.size() - m_pos);
      letter = m_text.substr(m_pos, length);
      m_pos += length;
    }
    // A mark without a letter would attach itself to the character before it, and letter.front()
    // below needs a character.
    if (letter.empty()) return;
    // An accent on a dotless i or j takes the place of its dot.
    if (letter == "\xC4\xB1") letter = "i";
    if (letter == "\xC8\xB7") letter = "j";
    // The mark goes after the first character.
    const std::size_t first = text::SequenceLength(static_cast<unsigned char>(letter.front()));
    // \t{oo} becomes o, tie, o. insert throws for a position past the end, hence the minimum.
    letter.insert(std::min(first, letter.size()), mark);
    Add(letter);
    m_bCompose = true;
  }

  // Text gathers in m_current while the italics stay the same. When they change, the old piece is
  // flushed and the call repeated once, this time with m_current empty.
  void Add(std::string_view text) {
    if (m_current.empty() || m_currentItalic == m_italic.back()) {
      m_currentItalic = m_italic.back();
      // Spaces never pile up, also where a group or a command lay between.
      if (text == " " && (Ends(' ') || (m_current.empty() && m_runs.empty()))) return;
      m_current += text;
      return;
    }
    Flush();
    Add(text);
  }

  bool Ends(char c) const {
    if (!m_current.empty()) return m_current.back() == c;
    return !m_runs.empty() && !m_runs.back().text.empty() && m_runs.back().text.back() == c;
  }

  // Runs with equal italics are joined, so neighbours in m_runs differ. In "a \emph{ }b" the inner
  // space is dropped, and b joins the run "a " instead of starting another.
  void Flush() {
    if (m_current.empty()) return;
    if (!m_runs.empty() && m_runs.back().italic == m_currentItalic)
      m_runs.back().text += m_current;
    else
      m_runs.push_back({std::move(m_current), m_currentItalic});
    m_current.clear();
  }

  void Trim() {
    while (!m_runs.empty() && !m_runs.back().text.empty() && m_runs.back().text.back() == ' ') {
      m_runs.back().text.pop_back();
      if (m_runs.back().text.empty()) m_runs.pop_back();
    }
  }

  // The text is not copied, so it has to outlive the builder; ReadableRuns holds its translated
  // string until Build returns.
  std::string_view m_text;
  std::size_t m_pos = 0;
  std::vector<bool> m_italic;  // one per open group
  std::vector<TextRun> m_runs;
  std::string m_current;
  bool m_currentItalic = false;
  bool m_bCompose = false;  // a combining mark was added
};

}  // namespace

std::string StoredFromPlain(std::string_view plain) {
  std::string out;
  out.reserve(plain.size());
  for (const char c : plain) {
    switch (c) {
      // The empty group ends the command name, so letters that follow are not read as part of it
      // and a following space is not swallowed. \~ and \^ would be accents.
      case '\\': out += "\\textbackslash{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      case '{':
      case '}':
      case '&':
      case '%':
      case '$':
      case '#':
      case '_':
        out += '\\';
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

std::string StoredVerbatim(std::string_view plain) {
  // A bare leading "#" would be cut off by ReadableRuns, so "#12" is stored as "\#12".
  if ((!plain.empty() && plain.front() == '#') || !BracesPair(plain)) return StoredFromPlain(plain);
  return std::string(plain);
}

std::vector<TextRun> ReadableRuns(std::string_view stored) {
  if (!stored.empty() && stored.front() == '#') stored.remove_prefix(1);
  std::string translated;
  TranslateAccents(stored, translated);
  return RunBuilder(translated).Build();
}

std::string ReadableText(std::string_view stored) { return RunsAsPlain(ReadableRuns(stored)); }

// One pass over the input, so the "&" of a reference just written is not escaped again.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

std::string MarkdownEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view("\\`*_[]<>|#").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Italics in Markdown must not begin or end with a space: the spaces go
// outside the asterisks.
void AppendItalic(std::string& out, std::string_view text, std::string_view open, std::string_view close,
                  std::string (*escape)(std::string_view)) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    out += text;
    return;
  }
  const std::size_t last = text.find_last_not_of(' ');
  out += text.substr(0, first);
  out += open;
  // For " ab " first is 1 and last is 2, so "ab" is escaped between the markers and one space
  // stays on each side.
  out += escape(text.substr(first, last + 1 - first));
  out += close;
  out += text.substr(last + 1);
}

}  // namespace

// The raw text goes to AppendItalic, which escapes it itself; escaping it here too would turn "&"
// into "&amp;amp;".
std::string RunsAsHtml(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) {
    if (run.italic)
      AppendItalic(out, run.text, "<i>", "</i>", HtmlEscaped);
    else
      out += HtmlEscaped(run.text);
  }
  return out;
}

// Italic neighbours would give "*a**b*", which Markdown does not read as two pieces. Runs from
// RunBuilder come joined already.
std::string RunsAsMarkdown(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) {
    if (run.italic)
      AppendItalic(out, run.text, "*", "*", MarkdownEscaped);
    else
      out += MarkdownEscaped(run.text);
  }
  return out;
}

std::string RunsAsPlain(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) out += run.text;
  return out;
}

}  // namespace exchange
