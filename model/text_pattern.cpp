/*
 * Finds and replaces text with ICU regular expressions, for plain searches as well as typed
 * expressions. The constructor compiles the text to find into a pattern and the replacement into
 * pieces, and leaves either that compiled form or an error with its position. FindIn, ReplaceAll
 * and ReplaceAt then convert their text to UTF-16 and run a new matcher with a step limit over it.
 * Callers count in characters while ICU counts in UTF-16 code units, so positions pass through
 * Chars and Units on the way in and out.
 */
#include "model/text_pattern.h"

#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "model/text.h"

namespace {

// How long one text may take an expression, in ICU's steps of matching
// (about a millisecond each): an expression that backtracks without end
// must not freeze the program on a long abstract.
constexpr int32_t kStepLimit = 2000;

// Ill-formed bytes become U+FFFD here, so the result can differ from the input without any error;
// ReadsBack is what detects that.
icu::UnicodeString Utf16(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string Utf8(const icu::UnicodeString& utf16) {
  std::string utf8;
  utf16.toUTF8String(utf8);
  return utf8;
}

// A text that does not read back as it was holds bytes that are not UTF-8;
// rewriting it would lose them.
bool ReadsBack(const icu::UnicodeString& utf16, std::string_view utf8) {
  return Utf8(utf16) == utf8;
}

// A character outside the Basic Multilingual Plane takes two units but counts once: in "😀ab", unit
// 3 is character 2.
std::size_t Chars(const icu::UnicodeString& utf16, int32_t units) {
  return static_cast<std::size_t>(utf16.countChar32(0, units));
}

// An index past the end comes back as the text's length, so callers that must refuse such an index
// compare it with Chars themselves. The cap keeps a huge index from turning negative in the cast.
int32_t Units(const icu::UnicodeString& utf16, std::size_t chars) {
  return utf16.moveIndex32(0, static_cast<int32_t>(std::min<std::size_t>(chars, INT32_MAX)));
}

std::string Describe(UErrorCode status) {
  switch (status) {
    case U_REGEX_MISMATCHED_PAREN:
      return "a parenthesis is not closed, or closes none";
    case U_REGEX_MISSING_CLOSE_BRACKET:
      return "a [ set is not closed";
    case U_REGEX_RULE_SYNTAX:
      return "this is not how a regular expression is written";
    case U_REGEX_BAD_ESCAPE_SEQUENCE:
      return "the backslash starts no known escape";
    case U_REGEX_PROPERTY_SYNTAX:
      return "a \\p{…} property is not written as one";
    case U_REGEX_BAD_INTERVAL:
      return "a {n,m} count is not written as one";
    case U_REGEX_MAX_LT_MIN:
      return "in {n,m}, m is less than n";
    case U_REGEX_INVALID_BACK_REF:
      return "the back reference names a group the expression does not have";
    case U_REGEX_INVALID_RANGE:
      return "a range in [ ] goes backwards";
    case U_REGEX_LOOK_BEHIND_LIMIT:
      return "a look-behind must have a bounded length";
    case U_REGEX_INVALID_FLAG:
      return "an unknown flag in (?…)";
    case U_REGEX_NUMBER_TOO_BIG:
    case U_REGEX_OCTAL_TOO_BIG:
      return "the number is too large";
    case U_REGEX_INVALID_CAPTURE_GROUP_NAME:
      return "the group's name is not written as one";
    default:
      return std::string("the expression cannot be read (") + u_errorName(status) + ")";
  }
}

// The parenthesis or bracket left open at the end of an expression: the
// innermost one, skipping escaped characters (and, for parentheses, sets).
// -1 when there is none.
int32_t UnclosedOpening(const icu::UnicodeString& pattern, char16_t open, char16_t close) {
  // Works as a stack of openings: each closing sign takes off the latest one, and a closing sign
  // with nothing open is ignored. For "(a[(]" the second parenthesis is inside a set and is
  // skipped, so the answer is 0.
  std::vector<int32_t> opened;
  int32_t sets = 0;  // depth of [ ] sets, in which parentheses are letters
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\\') {
      ++i;
      continue;
    }
    if (open == u'(' && c == u'[') ++sets;
    if (open == u'(' && c == u']' && sets > 0) --sets;
    if (open == u'(' && sets > 0) continue;
    if (c == open) opened.push_back(i);
    if (c == close && !opened.empty()) opened.pop_back();
  }
  return opened.empty() ? -1 : opened.back();
}

// Where a parse error lies, in code units of the whole pattern: the
// character the parser read last, for ICU's offset lies just after it; for
// a group or set left open (which ICU finds at the end), its opening.
int32_t ErrorUnit(const icu::UnicodeString& pattern, const UParseError& error, UErrorCode status) {
  // ICU gives a line number from 1 and an offset within that line, so the start of the line is
  // found first by stepping over the line feeds before it.
  int32_t at = 0;
  for (int32_t line = 1; line < error.line && at < pattern.length(); ++line) {
    const int32_t feed = pattern.indexOf(u'\n', at);
    if (feed < 0) break;
    at = feed + 1;
  }
  const int32_t after = std::min(pattern.length(), at + std::max<int32_t>(error.offset, 0));
  if (after == pattern.length()) {
    int32_t opening = -1;
    if (status == U_REGEX_MISMATCHED_PAREN) opening = UnclosedOpening(pattern, u'(', u')');
    if (status == U_REGEX_MISSING_CLOSE_BRACKET) opening = UnclosedOpening(pattern, u'[', u']');
    if (opening >= 0) return opening;
  }
  // Steps back a whole character, not a unit, so that the position never falls between the halves
  // of a surrogate pair.
  return after > 0 ? pattern.moveIndex32(after, -1) : 0;
}

// A plain text as an expression that matches exactly it: every ASCII
// character other than a letter or digit written as its code.
icu::UnicodeString Literal(const icu::UnicodeString& plain) {
  // "a.b" becomes "a\x{2E}b". Units from 0x80 up have no meaning in the expression syntax and go
  // through unchanged, which also keeps surrogate pairs together.
  icu::UnicodeString escaped;
  for (int32_t i = 0; i < plain.length(); ++i) {
    const char16_t c = plain.charAt(i);
    const bool alnum =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (c >= 0x80 || alnum) {
      escaped.append(c);
      continue;
    }
    char code[16];
    std::snprintf(code, sizeof code, "\\x{%X}", static_cast<unsigned>(c));
    escaped.append(icu::UnicodeString(code, -1, US_INV));
  }
  return escaped;
}

}  // namespace

// A piece of the replacement is a text as it is, or the text a group
// matched.
struct TextPattern::Compiled {
  struct Piece {
    std::u16string literal;
    // -1 marks a literal piece; 0 is the whole match and higher numbers are the capture groups.
    int group = -1;
  };

  std::unique_ptr<icu::RegexPattern> pattern;
  std::vector<Piece> replacement;

  // The matcher must be standing on a successful match. A group that took no part in it adds
  // nothing.
  void AppendReplacement(const icu::RegexMatcher& matcher, icu::UnicodeString& out) const {
    for (const Piece& piece : replacement) {
      if (piece.group < 0) {
        out.append(piece.literal.data(), 0, static_cast<int32_t>(piece.literal.size()));
        continue;
      }
      UErrorCode status = U_ZERO_ERROR;
      out.append(matcher.group(piece.group, status));
    }
  }
};

std::string DescribePatternError(const PatternError& error) {
  const std::string_view part =
      error.part == PatternError::Part::kFind ? "the text to find" : "the replacement";
  // Positions are stored from 0 and shown from 1. FillIn works in one pass, so a "%1" inside the
  // message stays as it is.
  return text::FillIn("At character %1 of %2: %3",
                      {std::to_string(error.position + 1), part, error.message});
}

// Each path ends with either m_error or m_compiled set; m_compiled is assigned last, so a failure
// on the way leaves no half-built form behind.
TextPattern::TextPattern(std::string_view find, std::string_view replacement,
                         PatternOptions options) {
  if (find.empty()) {
    m_error = PatternError{PatternError::Part::kFind, 0, "there is nothing to find"};
    return;
  }
  const icu::UnicodeString typed = Utf16(find);
  const uint32_t flags = options.matchCase ? 0 : UREGEX_CASE_INSENSITIVE;
  UParseError parseError{};
  UErrorCode status = U_ZERO_ERROR;
  if (options.regex) {
    // Read alone first, so that an error's position is the user's.
    std::unique_ptr<icu::RegexPattern> alone(
        icu::RegexPattern::compile(typed, flags, parseError, status));
    // This check also refuses an expression such as "a)(b", which the whole-word wrapping below
    // would turn into the valid "(?:a)(b)".
    if (U_FAILURE(status)) {
      m_error = PatternError{PatternError::Part::kFind,
                             Chars(typed, ErrorUnit(typed, parseError, status)), Describe(status)};
      return;
    }
  }
  icu::UnicodeString expression = options.regex ? typed : Literal(typed);
  // The inner group keeps an alternation together, so that in "a|b" both sides need the word
  // limits. None of the added groups captures, so $1 in the replacement still means the user's
  // first group.
  if (options.wholeWord)
    expression = icu::UnicodeString(u"(?<!\\w)(?:") + expression + icu::UnicodeString(u")(?!\\w)");
  auto compiled = std::make_unique<Compiled>();
  status = U_ZERO_ERROR;
  compiled->pattern.reset(icu::RegexPattern::compile(expression, flags, parseError, status));
  if (U_FAILURE(status)) {
    // Offsets in the wrapped or escaped expression are not those of the typed text, so the error
    // points at its start.
    m_error = PatternError{PatternError::Part::kFind, 0, Describe(status)};
    return;
  }

  const icu::UnicodeString with = Utf16(replacement);
  if (!options.regex) {
    compiled->replacement.push_back(
        {std::u16string(with.getBuffer(), static_cast<std::size_t>(with.length())), -1});
    m_compiled = std::move(compiled);
    return;
  }
  status = U_ZERO_ERROR;
  // This matcher serves only to ask how many groups the expression has, the limit for the $
  // numbers below.
  const std::unique_ptr<icu::RegexMatcher> counter(compiled->pattern->matcher(status));
  const int32_t groups = counter ? counter->groupCount() : 0;
  std::vector<Compiled::Piece>& pieces = compiled->replacement;
  Compiled::Piece literal;
  const auto fail = [&](int32_t unit, std::string message) {
    m_error = PatternError{PatternError::Part::kReplacement, Chars(with, unit), std::move(message)};
  };
  const auto isDigit = [&with](int32_t i) {
    return i < with.length() && with.charAt(i) >= u'0' && with.charAt(i) <= u'9';
  };
  for (int32_t i = 0; i < with.length();) {
    const char16_t c = with.charAt(i);
    if (c == u'\\') {
      if (i + 1 >= with.length()) {
        fail(i, "a backslash at the end stands for nothing; write \\\\ for one");
        return;
      }
      // The character after a backslash is taken literally, whichever it is: "\$" gives "$" and
      // "\n" gives the letter n. Moving by a character keeps a surrogate pair whole.
      const int32_t next = with.moveIndex32(i + 1, 1);
      literal.literal.append(with.getBuffer() + i + 1, static_cast<std::size_t>(next - i - 1));
      i = next;
      continue;
    }
    if (c != u'$') {
      literal.literal.push_back(c);
      ++i;
      continue;
    }
    if (!isDigit(i + 1)) {
      fail(i, "a $ needs the number of a group after it; write \\$ for a dollar sign");
      return;
    }
    int group = with.charAt(i + 1) - u'0';
    if (group > groups) {
      fail(i, text::FillIn("the expression has no group %1", {std::to_string(group)}));
      return;
    }
    int32_t j = i + 2;
    // Further digits are taken only while the number still names a group. With 3 groups "$12" is
    // group 1 followed by the text "2"; with 12 groups it is group 12.
    while (isDigit(j) && group * 10 + (with.charAt(j) - u'0') <= groups)
      group = group * 10 + (with.charAt(j++) - u'0');
    // The text gathered so far must go in before the group to keep the order; the exchange leaves
    // an empty literal to gather the next stretch.
    if (!literal.literal.empty()) pieces.push_back(std::exchange(literal, Compiled::Piece{}));
    pieces.push_back({{}, group});
    i = j;
  }
  if (!literal.literal.empty()) pieces.push_back(std::move(literal));
  m_compiled = std::move(compiled);
}

// Compiled is defined in this file, so the members that may destroy one are defaulted here, after
// its definition.
TextPattern::~TextPattern() = default;
TextPattern::TextPattern(TextPattern&&) noexcept = default;
TextPattern& TextPattern::operator=(TextPattern&&) noexcept = default;

namespace {

// The matcher refers to the pattern and the text without copying them, so both must outlive it.
// The callers keep the text in a local declared before the matcher.
std::unique_ptr<icu::RegexMatcher> MatcherFor(const icu::RegexPattern& pattern,
                                              const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
  if (U_FAILURE(status)) return nullptr;
  matcher->setTimeLimit(kStepLimit, status);
  return matcher;
}

}  // namespace

std::optional<TextMatch> TextPattern::FindIn(std::string_view text, std::size_t from) const {
  if (!m_compiled) return std::nullopt;
  const icu::UnicodeString utf16 = Utf16(text);
  const int32_t start = Units(utf16, from);
  // Units has already cut a too large index down to the end, so without this test such a search
  // would run from there. An index equal to the length is allowed, as an empty match can lie at
  // the end.
  if (from > Chars(utf16, utf16.length())) return std::nullopt;
  const std::unique_ptr<icu::RegexMatcher> matcher = MatcherFor(*m_compiled->pattern, utf16);
  UErrorCode status = U_ZERO_ERROR;
  // The matcher sees the whole text, not just the part from start, so a look-behind works across
  // that point: the whole word "cat" is not found in "concat" from character 3. Running into the
  // step limit looks the same as no match.
  if (!matcher || !matcher->find(start, status) || U_FAILURE(status)) return std::nullopt;
  if (!ReadsBack(utf16, text)) return std::nullopt;
  const int32_t begin = matcher->start(status);
  const int32_t end = matcher->end(status);
  const std::size_t first = Chars(utf16, begin);
  return TextMatch{first, Chars(utf16, end) - first};
}

ReplacedText TextPattern::ReplaceAll(std::string_view text) const {
  ReplacedText result{std::string(text)};
  if (!m_compiled) return result;
  const icu::UnicodeString utf16 = Utf16(text);
  const std::unique_ptr<icu::RegexMatcher> matcher = MatcherFor(*m_compiled->pattern, utf16);
  if (!matcher) return result;
  icu::UnicodeString out;
  int32_t done = 0;
  int matches = 0;
  UErrorCode status = U_ZERO_ERROR;
  // Each round copies the text between the last match and this one, then the replacement. With X
  // replaced by "-", "aXbX" grows as "a-" and then "a-b-", with done at 2 and 4.
  while (matcher->find(status) && U_SUCCESS(status)) {
    const int32_t begin = matcher->start(status);
    out.append(utf16, done, begin - done);
    m_compiled->AppendReplacement(*matcher, out);
    done = matcher->end(status);
    ++matches;
  }
  // A search stopped by the step limit throws away what was built, so the caller gets the original
  // text and not one replaced halfway.
  if (U_FAILURE(status)) {
    result.stopped = true;
    return result;
  }
  if (matches == 0 || !ReadsBack(utf16, text)) return result;
  out.append(utf16, done, utf16.length() - done);
  result.text = Utf8(out);
  result.matches = matches;
  return result;
}

std::optional<std::pair<std::string, std::size_t>> TextPattern::ReplaceAt(std::string_view text,
                                                                          TextMatch match) const {
  if (!m_compiled) return std::nullopt;
  const icu::UnicodeString utf16 = Utf16(text);
  if (match.start > Chars(utf16, utf16.length()) || !ReadsBack(utf16, text)) return std::nullopt;
  const int32_t start = Units(utf16, match.start);
  const std::unique_ptr<icu::RegexMatcher> matcher = MatcherFor(*m_compiled->pattern, utf16);
  UErrorCode status = U_ZERO_ERROR;
  if (!matcher || !matcher->find(start, status) || U_FAILURE(status)) return std::nullopt;
  const int32_t begin = matcher->start(status);
  const int32_t end = matcher->end(status);
  // The search is run again, and must give the same start and length as the match passed in; if
  // the text has changed since, or the next match lies further on, nothing is replaced.
  if (begin != start || Chars(utf16, end) - match.start != match.length) return std::nullopt;
  icu::UnicodeString out(utf16, 0, begin);
  m_compiled->AppendReplacement(*matcher, out);
  // Counted before the rest of the text is added, so it is the character just after the
  // replacement: putting "bird" for "cat" in "a cat b" gives 6.
  const std::size_t after = Chars(out, out.length());
  out.append(utf16, end, utf16.length() - end);
  return std::pair{Utf8(out), after};
}
