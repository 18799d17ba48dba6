/*
 * Checks the scanning functions directly on short texts, with no database or message recorder
 * involved. Tables of cases drive the tests for values and for entry starts, and each row runs as
 * a test of its own under the row's name. A value is judged by its text, its mark, the place where
 * the cursor stops and its error, and its brace flag is compared with a separate count made here.
 * The searches through running text and the length check have plain tests at the end.
 */
#include "bibtex/reader_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ValueCase {
  // Becomes part of the test's name, so it must be unique within its table and hold only
  // characters that GoogleTest accepts there.
  const char* name;
  std::string input;  // the text from just after "=" to the end of the entry
  // The "#" in front is put there by the test when the value is marked; it is not part of the
  // scanned text.
  std::string stored;  // the stored text, "#" for a marked value included
  std::string rest;    // the text at the cursor after the value
  // Empty when no error is expected; the test turns a null error into an empty string before
  // comparing.
  std::string error;
};

class ScanValueTest : public ::testing::TestWithParam<ValueCase> {};

// Whether every brace of a text pairs up, counted without the scanner.
bool BracesPairUp(std::string_view text) {
  int depth = 0;
  for (const char c : text) {
    if (c == '{') ++depth;
    // The depth drops only at a closing brace, because && skips the decrement for other
    // characters. Returning as soon as it goes below zero rejects "}{", whose total would be zero.
    // A backslash before a brace changes nothing, which matches the BraceAfterBackslashCounts
    // case.
    if (c == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

TEST_P(ScanValueTest, StoresTextAndLeavesCursor) {
  const ValueCase& c = GetParam();
  const reader::ScannedValue v = reader::ScanValue(c.input, 0);
  EXPECT_EQ((v.marked ? "#" : "") + std::string(v.text), c.stored);
  // The cursor may equal the length of the input, which gives an empty rest; beyond that substr
  // throws and the test fails.
  EXPECT_EQ(c.input.substr(v.next), c.rest);
  EXPECT_EQ(v.error ? std::string(v.error) : std::string(), c.error);
  // The reader trusts this flag instead of counting the braces again; after
  // an error it may say no whatever the text.
  if (v.balanced || !v.error) {
    // Without an error the flag must be right both ways: "a}b" from a quoted value has no error
    // but must be reported as unbalanced. After an error only a flag that says yes is checked.
    EXPECT_EQ(v.balanced, BracesPairUp(v.text));
  }
}

// A single braced or quoted value loses its delimiters, while a concatenation keeps them, since
// they separate its parts. The mark depends on how the value starts: {a} # {b} and jan are marked,
// but "abc" # jan is not, as its opening quote already shows in the text. A comma or closing brace
// ends a value only outside braces and quotes, and stays at the cursor for the caller. When a
// delimiter is never closed, scanning runs to the end and the last character is left out of the
// text: {ab{c} gives ab{c with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Values, ScanValueTest,
    ::testing::Values(
        ValueCase{"Braced", " {A (B) C}}", "A (B) C", "}", ""},
        ValueCase{"BracedKeepsTrailingSpace", "{ Spaced  }}", "Spaced  ", "}", ""},
        ValueCase{"BracedInnerBraces", "{The {TeX}book},", "The {TeX}book", ",", ""},
        ValueCase{"NumberBeforeComma", "1999, month = jan}", "#1999", ", month = jan}", ""},
        ValueCase{"MacroBeforeBrace", "jan}", "#jan", "}", ""},
        ValueCase{"RawWithoutTrailingSpace", "jan  \n}", "#jan", "}", ""},
        ValueCase{"Quoted", "\"A title\"}", "A title", "}", ""},
        ValueCase{"QuotedLeadingSpaceRemoved", "\"  lead \" ,", "lead ", ",", ""},
        ValueCase{"QuotedThenConcatenation", "\"abc\" # jan, x=1}", "\"abc\" # jan", ", x=1}", ""},
        ValueCase{"EscapedQuotesStayInside", "\"a \\\"q\\\" b\"}", "a \\\"q\\\" b", "}", ""},
        ValueCase{"EscapedBackslashThenQuote", "\"a\\\\\"b,", "\"a\\\\\"b", ",", ""},
        ValueCase{"QuoteInsideBracesOfQuoted", "\"zeitgem{\"a}{\\ss}\"}", "zeitgem{\"a}{\\ss}", "}", ""},
        ValueCase{"StrayBraceInsideQuotes", "\"a}b\",", "a}b", ",", ""},
        ValueCase{"StrayBraceInsideQuotedPart", "x # \"a}b\"}", "#x # \"a}b\"", "}", ""},
        ValueCase{"CommaInsideBracesOfQuoted", "\"a {b, c} d\",", "a {b, c} d", ",", ""},
        ValueCase{"MacroConcatenatedWithBraces", "dtv # { and Walter de Gruyter},",
                  "#dtv # { and Walter de Gruyter}", ",", ""},
        ValueCase{"BracedConcatenation", "{a} # {b}}", "#{a} # {b}", "}", ""},
        ValueCase{"BracedThenCharacters", "{abc} xyz, year = 1999}", "abc", " xyz, year = 1999}", ""},
        ValueCase{"BraceAfterBackslashCounts", "{C:\\}}", "C:\\", "}", ""},
        ValueCase{"QuoteInsideBracesOfRaw", "{x\"y} # z,", "#{x\"y} # z", ",", ""},
        ValueCase{"EmptyAtComma", "  , x = 1}", "", ", x = 1}", ""},
        ValueCase{"EmptyAtBrace", "}", "", "}", ""},
        ValueCase{"EmptyAtEnd", "  ", "", "", ""},
        ValueCase{"EmptyBraces", "{},", "", ",", ""},
        ValueCase{"EmptyQuotes", "\"\"}", "", "}", ""},
        ValueCase{"UnmatchedBraceGivesBackLastCharacter", "{ab{c}", "ab{c", "",
                  "Unmatched braces in record."},
        ValueCase{"UnmatchedQuoteGivesBackLastCharacter", "\"abc}", "abc", "",
                  "Unmatched quotes in record."},
        ValueCase{"UnmatchedBraceInsideRaw", "x # {a{b}", "#x # {a{b", "", "Unmatched braces in record."},
        ValueCase{"UnmatchedQuoteOnlyCharacter", "\"", "", "", "Unmatched quotes in record."},
        ValueCase{"LongValueIsNotCut", "{" + std::string(25000, 'x') + "}}", std::string(25000, 'x'),
                  "}", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct EntryStartCase {
  const char* name;
  const char* text;
  std::size_t bracket;  // reader::kNone when the "@" at 0 begins no entry
};

class EntryBracketTest : public ::testing::TestWithParam<EntryStartCase> {};

TEST_P(EntryBracketTest, FindsBracketOfEntryStart) {
  EXPECT_EQ(reader::EntryBracketAt(GetParam().text, 0), GetParam().bracket);
}

// The expected number is an index into the whole text: in "@article{k," the name fills 1 to 7 and
// the bracket is at 8. White space may stand on either side of the name, which moves the bracket
// to 11 in the third row. A missing name or bracket, or an equals sign, quote or second @ before
// the bracket, means that no entry starts.
INSTANTIATE_TEST_SUITE_P(
    EntryStarts, EntryBracketTest,
    ::testing::Values(EntryStartCase{"Brace", "@article{k,", 8},
                      EntryStartCase{"Parenthesis", "@article(k,", 8},
                      EntryStartCase{"WhiteSpaceAround", "@ article \n{k,", 11},
                      EntryStartCase{"MailAddress", "@example.com wrote", reader::kNone},
                      EntryStartCase{"NoName", "@{x}", reader::kNone},
                      EntryStartCase{"NoBracket", "@article", reader::kNone},
                      EntryStartCase{"NameWithEquals", "@art=icle{", reader::kNone},
                      EntryStartCase{"DoubleAt", "@@article{", reader::kNone},
                      EntryStartCase{"NameWithQuote", "@a\"b{", reader::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// The first @ is followed by a brace only after other text, and "home" runs into the next @
// instead of a bracket, so the search must go on to @book. When no @ qualifies, the result is
// kNone.
TEST(FindEntryStartTest, PassesOverAtSignsThatBeginNoEntry) {
  const std::string text = "write to me@example.com, {or} @ home\n@book{x}";
  EXPECT_EQ(reader::FindEntryStart(text, 0), text.find("@book"));
  EXPECT_EQ(reader::FindEntryStart("no entry @ all", 0), reader::kNone);
}

// The text takes six bytes, so a byte count would wrongly exceed the limit of 3. A length equal to
// the limit is not longer.
TEST(LongerThanTest, CountsCharactersNotBytes) {
  const std::string threeChars = "\xC3\xA9\xC3\xA9\xC3\xA9";  // three times é
  EXPECT_FALSE(reader::LongerThan(threeChars, 3));
  EXPECT_TRUE(reader::LongerThan(threeChars, 2));
}

}  // namespace
