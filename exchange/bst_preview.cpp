/*
 * Writes a record as the .aux and .bib text for a bibtex run, and turns what the run leaves behind
 * into text to show. BstRunFor serves the time before the run; BblRuns and BibtexComplaints read
 * its results and do not depend on each other. BblRuns cuts the bibliography at each \bibitem,
 * takes off label and key, removes layout commands and leaves the remaining TeX to ReadableRuns.
 * The functions work on strings alone and keep no state between calls.
 */
#include "exchange/bst_preview.h"

#include "bibtex/tex_accents.h"
#include "exchange/simple_keys.h"

namespace exchange {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The argument in brackets that starts at text[open] ("{" or "["), without
// its brackets; end is set one past the closing one.
std::string_view Argument(std::string_view text, std::size_t open, std::size_t& end) {
  // Depth counts braces only. An opening "{" raises it to 1 itself and is closed on the return to
  // 0; for "[" it starts at 0, so a "]" within braces does not close: "[{a]b}c]" gives "{a]b}c".
  const char close = text[open] == '[' ? ']' : '}';
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}') --depth;
    if ((close == '}' && depth == 0 && text[i] == '}') ||
        (close == ']' && depth == 0 && text[i] == ']')) {
      end = i + 1;
      return text.substr(open + 1, i - open - 1);
    }
  }
  // Without a closing bracket the rest of the text is the argument, and end is the text's size, so
  // the caller has nothing left to read.
  end = text.size();
  return text.substr(open + 1);
}

// Removes every occurrence of a command that takes no argument, with the
// blanks after it, so that it is not read as text.
std::string WithoutCommand(std::string text, std::string_view command,
                           std::string_view replacement) {
  for (std::size_t at = text.find(command); at != std::string::npos; at = text.find(command, at)) {
    const std::size_t after = at + command.size();
    // TeX reads letters as part of a command's name, so "\relaxed" is not "\relax" and stays.
    if (after < text.size() && ((text[after] >= 'a' && text[after] <= 'z') ||
                                (text[after] >= 'A' && text[after] <= 'Z'))) {
      at = after;
      continue;  // a longer command that begins alike
    }
    std::size_t end = after;
    while (end < text.size() && IsBlank(text[end])) ++end;
    text.replace(at, end - at, replacement);
    // The search goes on behind the replacement, so inserted text is not examined again.
    at += replacement.size();
  }
  return text;
}

// The text to replace must not be empty: find would match at every step and the loop would not
// end.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Collapsed(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (IsBlank(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

BstRunFiles BstRunFor(const ExchangeRecord& record, std::string_view style) {
  BstRunFiles files;
  // \bibdata names the database without its ending, so the .bib text has to be saved under
  // kBstRunName for bibtex to find it.
  files.aux = "\\relax\n\\citation{*}\n\\bibstyle{" + std::string(style) + "}\n\\bibdata{" +
              std::string(kBstRunName) + "}\n";
  const std::string key = UsableKey(record.key) ? record.key : std::string("preview");
  files.bib = "@" + (record.type.empty() ? std::string("misc") : record.type) + "{" + key;
  std::string tex;
  for (const Field& field : record.fields) {
    // A month written as its macro is one BibTeX's styles define.
    const bool raw = !field.value.empty() && field.value.front() == '#';
    // "#mar" is written as a bare mar; in braces bibtex would take it for text and not look up the
    // macro.
    if (raw) {
      files.bib += ",\n  " + field.name + " = " + field.value.substr(1);
      continue;
    }
    // bibtex reads bytes: a letter beyond ASCII is one letter to it only
    // as a TeX form, which it abbreviates and changes in case whole.
    ToTeX(field.value, tex);
    files.bib += ",\n  " + field.name + " = {" + tex + "}";
  }
  files.bib += "\n}\n";
  return files;
}

std::vector<TextRun> BblRuns(std::string_view bbl) {
  std::vector<TextRun> runs;
  const std::size_t begin = bbl.find("\\begin{thebibliography}");
  if (begin == std::string_view::npos) return runs;
  std::size_t end = bbl.find("\\end{thebibliography}", begin);
  // A .bbl that breaks off is read to its end.
  if (end == std::string_view::npos) end = bbl.size();
  const std::string_view body = bbl.substr(begin, end - begin);
  constexpr std::string_view kItem = "\\bibitem";
  int number = 0;
  for (std::size_t at = body.find(kItem); at != std::string_view::npos;) {
    std::size_t next = at + kItem.size();
    std::string label;
    while (next < body.size() && IsBlank(body[next])) ++next;
    // The position goes in by value and the end comes back through the same variable, so next
    // moves past the bracket.
    if (next < body.size() && body[next] == '[') label = std::string(Argument(body, next, next));
    while (next < body.size() && IsBlank(body[next])) ++next;
    if (next < body.size() && body[next] == '{') Argument(body, next, next);  // the key
    const std::size_t following = body.find(kItem, next);
    std::string item(body.substr(
        next, following == std::string_view::npos ? std::string_view::npos : following - next));
    item = WithoutCommand(item, "\\newblock", " ");
    // Unlike \newblock, which separates blocks and leaves a blank, this one goes together with the
    // blanks after it: "12\penalty0 (3)" becomes "12(3)".
    item = WithoutCommand(item, "\\penalty0", "");
    item = WithoutCommand(item, "\\relax", "");
    item = Replaced(Replaced(item, "``", "\xE2\x80\x9C"), "''", "\xE2\x80\x9D");
    // The break goes before each item but the first, so the text does not end with one.
    if (!runs.empty()) runs.push_back({"\n", false});
    // Numbered styles leave the label to LaTeX, which counts the items.
    ++number;
    // The count includes items that have a label, so an unlabelled third item is [3] whatever came
    // before it.
    runs.push_back(
        {"[" + (label.empty() ? std::to_string(number) : ReadableText(label)) + "] ", false});
    for (TextRun& run : ReadableRuns(Collapsed(item))) runs.push_back(std::move(run));
    at = following;
  }
  return runs;
}

std::string BibtexComplaints(std::string_view output) {
  std::string complaints;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    start = end + 1;
    // Output with Windows line ends leaves a carriage return once the text is split at "\n".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Most messages are known by how they begin; "---line" is searched for anywhere, since bibtex
    // puts it after the message, before the line number.
    const bool complaint = line.starts_with("I couldn't open") || line.starts_with("I found no") ||
                           line.starts_with("Warning--") ||
                           line.find("---line") != std::string_view::npos ||
                           line.starts_with("Illegal") || line.starts_with("Sorry");
    if (!complaint) continue;
    if (!complaints.empty()) complaints += '\n';
    complaints += line;
  }
  return complaints;
}

}  // namespace exchange
