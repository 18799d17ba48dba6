/*
 * Recognises DOIs, arXiv ids and ISBNs in typed or pasted text. ReadIdentifiers splits the text
 * into lines, has RecogniseIdentifier judge each one and leaves out blank lines and repeats. A
 * judged line carries either an identifier, stripped of link, label or separators, or a problem to
 * show the user, and in both cases the text as typed. The kinds are tried in a fixed order, DOI,
 * arXiv, ISBN, and the first that fits is taken.
 */
#include "exchange/identifiers.h"

#include <algorithm>
#include <array>

#include "model/field_forms.h"
#include "model/text.h"

namespace exchange {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::string_view(" \t\r\n").find(s.front()) != std::string_view::npos)
    s.remove_prefix(1);
  while (!s.empty() && std::string_view(" \t\r\n").find(s.back()) != std::string_view::npos)
    s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // Only the text is brought to lower case, so prefix has to be given in lower case or it will
  // never match.
  return text.size() >= prefix.size() && text::ToLower(text.substr(0, prefix.size())) == prefix;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

// "v" and digits at the end of an arXiv id, or nothing.
bool IsVersion(std::string_view s) {
  // An empty rest passes because the version is optional; "v2" passes and a "v" without digits
  // does not.
  return s.empty() || (s.size() >= 2 && s[0] == 'v' && AllDigits(s.substr(1)));
}

// New-style "YYMM.NNNN" or "YYMM.NNNNN", old-style "archive/YYMMNNN" or
// "archive.XX/YYMMNNN", each with a version or not.
bool IsArxivId(std::string_view id) {
  // Both styles can have a dot at position 4, so the digits decide. "2101.00001v2" has "2101"
  // before it and is read as new style, with five digits and the version "v2"; "math.GT/0309136"
  // has letters there and goes on to the old-style test.
  if (const std::size_t dot = id.find('.'); dot == 4 && AllDigits(id.substr(0, 4))) {
    std::size_t end = dot + 1;
    while (end < id.size() && IsDigit(id[end])) ++end;
    const std::size_t digits = end - dot - 1;
    return (digits == 4 || digits == 5) && IsVersion(id.substr(end));
  }
  const std::size_t slash = id.find('/');
  if (slash == std::string_view::npos || slash == 0) return false;
  const std::string_view archive = id.substr(0, slash);
  const std::size_t subject = archive.find('.');
  // Without a dot, subject is npos and substr returns the whole archive, so "hep-th" is checked in
  // one piece.
  const std::string_view name = archive.substr(0, subject);
  if (name.empty() ||
      !std::all_of(name.begin(), name.end(), [](char c) { return IsLower(c) || c == '-'; }))
    return false;
  if (subject != std::string_view::npos) {
    const std::string_view code = archive.substr(subject + 1);
    if (code.size() != 2 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return false;
  }
  const std::string_view number = id.substr(slash + 1);
  return number.size() >= 7 && AllDigits(number.substr(0, 7)) && IsVersion(number.substr(7));
}

std::optional<std::string> ArxivIdOf(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kPrefixes = {"arxiv:",
                                                                "https://arxiv.org/abs/",
                                                                "http://arxiv.org/abs/",
                                                                "https://arxiv.org/pdf/",
                                                                "http://arxiv.org/pdf/",
                                                                "https://export.arxiv.org/abs/",
                                                                "http://export.arxiv.org/abs/"};
  bool prefixed = false;
  for (const std::string_view prefix : kPrefixes) {
    if (!StartsWithNoCase(text, prefix)) continue;
    text = Trimmed(text.substr(prefix.size()));
    prefixed = true;
    break;
  }
  if (prefixed && text.size() > 4 && text.substr(text.size() - 4) == ".pdf") text.remove_suffix(4);
  if (IsArxivId(text)) return std::string(text);
  return std::nullopt;
}

// The ISBN's characters without its label and separators, when the text is
// written as an ISBN at all; its check is separate.
std::optional<std::string> IsbnCharactersOf(std::string_view text) {
  if (StartsWithNoCase(text, "isbn")) {
    text.remove_prefix(4);
    // The hyphen is required, so the digits of an unlabelled number are not taken for part of the
    // label. "ISBN-13: 978-0-306-40615-7" loses "isbn", "-13" and the colon, and its 13 digits
    // remain.
    if (text.substr(0, 3) == "-10" || text.substr(0, 3) == "-13") text.remove_prefix(3);
    text = Trimmed(text);
    if (!text.empty() && text.front() == ':') text = Trimmed(text.substr(1));
  }
  std::string compact;
  for (const char c : text) {
    if (c == '-' || c == ' ') continue;
    // "X" is let through at any position, since only the shape is tested here; RecogniseIdentifier
    // leaves the rest to IsbnProblem.
    if (!IsDigit(c) && c != 'X' && c != 'x') return std::nullopt;
    compact += c == 'x' ? 'X' : c;
  }
  if (compact.size() != 10 && compact.size() != 13) return std::nullopt;
  return compact;
}

}  // namespace

std::string_view KindName(IdentifierKind kind) {
  switch (kind) {
    case IdentifierKind::kDoi:
      return "DOI";
    case IdentifierKind::kArxiv:
      return "arXiv id";
    case IdentifierKind::kIsbn:
      return "ISBN";
  }
  return "identifier";
}

IdentifierLine RecogniseIdentifier(std::string_view line) {
  const std::string_view text = Trimmed(line);
  IdentifierLine result;
  result.typed = std::string(text);
  const auto found = [&](IdentifierKind kind, std::string id) {
    result.identifier = Identifier{kind, std::move(id), result.typed};
    return result;
  };
  if (forms::IsDoi(text)) return found(IdentifierKind::kDoi, std::string(text));
  if (std::optional<std::string> doi = forms::DoiOfLink(text))
    return found(IdentifierKind::kDoi, std::move(*doi));
  if (std::optional<std::string> arxiv = ArxivIdOf(text))
    return found(IdentifierKind::kArxiv, std::move(*arxiv));
  if (std::optional<std::string> isbn = IsbnCharactersOf(text)) {
    // Text shaped like an ISBN that fails its check gets that specific problem, and not the
    // general message at the end.
    if (std::optional<std::string> problem = forms::IsbnProblem(*isbn)) {
      result.problem = std::move(*problem);
      return result;
    }
    return found(IdentifierKind::kIsbn, std::move(*isbn));
  }
  result.problem = "this is no DOI, arXiv id or ISBN";
  return result;
}

std::vector<IdentifierLine> ReadIdentifiers(std::string_view text) {
  std::vector<IdentifierLine> lines;
  std::size_t start = 0;
  // The comparison includes the size so that a text ending in a line break has one last empty
  // line, which is skipped. After the last line start becomes size plus one, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    IdentifierLine read = RecogniseIdentifier(line);
    // Repeats are found by kind and id without regard to case, so "10.1000/ABC" and a link to
    // 10.1000/abc give one line, and the first stays. Lines that were not recognised have no id to
    // compare and are all kept, so each shows its problem.
    const bool repeated =
        read.identifier &&
        std::any_of(lines.begin(), lines.end(), [&](const IdentifierLine& earlier) {
          return earlier.identifier && earlier.identifier->kind == read.identifier->kind &&
                 text::ToLower(earlier.identifier->id) == text::ToLower(read.identifier->id);
        });
    if (!repeated) lines.push_back(std::move(read));
  }
  return lines;
}

}  // namespace exchange
