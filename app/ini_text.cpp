/*
 * Looks up and replaces values in INI text held in memory, carrying the lines it does not change
 * over as they are. Each call splits the text afresh into classified lines, finds the first
 * section with the wanted name and searches for the key up to the next section header. The lines
 * are views into the caller's text, which must outlive them; edits are built in separate strings.
 */
#include "app/ini_text.h"

#include <climits>
#include <vector>

#include "model/text.h"

namespace ini {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// "\r" counts as blank, so values from CRLF text come out without it; "\n" never gets here, as
// lines are split on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (text::AsciiLower(a[i]) != text::AsciiLower(b[i])) return false;
  return true;
}

/// One line of the text, without its "\n" (a "\r" before it stays part of
/// the line so that it is written back unchanged).
struct Line {
  std::string_view raw;
  enum class Kind { Other, Section, Key } kind = Kind::Other;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // key lines: the value, trimmed
};

// Blank lines, comments and malformed lines stay Other. The first "=" divides a key line, so "a =
// b=c" gives the name "a" and the value "b=c".
Line Classify(std::string_view raw, bool first) {
  Line line;
  line.raw = raw;
  std::string_view content = raw;
  if (first && content.substr(0, kUtf8Bom.size()) == kUtf8Bom) content.remove_prefix(kUtf8Bom.size());
  content = Trim(content);
  if (content.empty() || content.front() == ';') return line;
  if (content.front() == '[') {
    const std::size_t close = content.rfind(']');
    // A header without "]" stays Other, and so does not end the section above it.
    if (close == std::string_view::npos) return line;
    line.kind = Line::Kind::Section;
    line.name = Trim(content.substr(1, close - 1));
    return line;
  }
  const std::size_t eq = content.find('=');
  if (eq == std::string_view::npos) return line;
  line.name = Trim(content.substr(0, eq));
  if (line.name.empty()) return line;
  line.kind = Line::Kind::Key;
  line.value = Trim(content.substr(eq + 1));
  return line;
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(Classify(text.substr(start, end - start), lines.empty()));
    // Text ending in "\n" gives no extra empty line: "a\n" is one line, "a\n\n" is two.
    start = end + 1;
  }
  return lines;
}

/// Index of the first line of the first section called section; -1 if none.
int FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::Kind::Section && SameName(lines[i].name, section))
      return static_cast<int>(i);
  return -1;
}

}  // namespace

std::optional<std::string> Lookup(std::string_view text, std::string_view section,
                                  std::string_view key) {
  const std::vector<Line> lines = SplitLines(text);
  const int header = FindSection(lines, section);
  if (header < 0) return std::nullopt;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    if (lines[i].kind == Line::Kind::Section) break;
    if (lines[i].kind == Line::Kind::Key && SameName(lines[i].name, key))
      return std::string(lines[i].value);
  }
  return std::nullopt;
}

bool HasSection(std::string_view text, std::string_view section) {
  return FindSection(SplitLines(text), section) >= 0;
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value) {
  const std::vector<Line> lines = SplitLines(text);
  // The first line alone decides the line ending given to added lines.
  const bool crlf = !lines.empty() && !lines.front().raw.empty() && lines.front().raw.back() == '\r';
  const std::string_view cr = crlf ? "\r" : "";

  std::vector<std::string> out;
  out.reserve(lines.size() + 3);
  for (const Line& l : lines) out.emplace_back(l.raw);

  const auto keyLine = [&](std::string_view name, std::string_view trailer) {
    return std::string(name) + "=" + std::string(value) + std::string(trailer);
  };

  const int header = FindSection(lines, section);
  if (header < 0) {
    // A blank line sets the new section apart, unless the text is empty or already ends in one.
    if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back(cr);
    out.push_back("[" + std::string(section) + "]" + std::string(cr));
    out.push_back(keyLine(key, cr));
  } else {
    // A new key goes after the section's last non-blank line, so blank lines before the next
    // header stay below it. With "[A]", "x=1", "", "[B]", lastContent ends at 1 and the key is
    // inserted at index 2.
    int lastContent = header;
    int found = -1;
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
      if (lines[i].kind == Line::Kind::Section) break;
      if (lines[i].kind == Line::Kind::Key && SameName(lines[i].name, key)) {
        found = static_cast<int>(i);
        break;
      }
      if (!Trim(lines[i].raw).empty()) lastContent = static_cast<int>(i);
    }
    if (found >= 0) {
      const std::string_view raw = lines[found].raw;
      const bool hadCr = !raw.empty() && raw.back() == '\r';
      // The key keeps its spelling in the file and the line its own ending, but blanks around them
      // go: " Size = 3\r" set to 5 becomes "Size=5\r".
      out[found] = keyLine(lines[found].name, hadCr ? "\r" : "");
    } else {
      out.insert(out.begin() + lastContent + 1, keyLine(key, cr));
    }
  }

  std::string result;
  for (const std::string& l : out) {
    result += l;
    // Every line gets a "\n", so text that lacked a final one gains it.
    result += '\n';
  }
  return result;
}

// Reads an optional sign and the digits after it, and stops at the first other character: "12px"
// gives 12, while "" and "abc" give 0.
int LeadingInt(std::string_view value) {
  value = Trim(value);
  bool negative = false;
  if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  long long n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Stopping just past the int range keeps n from overflowing however many digits follow; the
    // clamps below then settle the result. The bound is one above INT_MAX because INT_MIN has that
    // magnitude.
    if (n > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) n = -n;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

}  // namespace ini
