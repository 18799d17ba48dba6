/*
 * Exercises TextPattern, which is built from a text to find, a replacement and options, and then
 * searches or replaces in UTF-8 text. Construction does not report a bad pattern by itself:
 * Error() holds the problem, so the tests ask it before they rely on results. Tables of cases
 * cover replacing and error messages; two further tests cover stepping through matches one at a
 * time and an expression that would run too long. Positions and lengths are counted in characters,
 * not bytes.
 */
#include "model/text_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The flags are, in order: regular expression, match case, whole word. With all of them off, the
// search is for plain text in any case.
constexpr PatternOptions kPlain{};
constexpr PatternOptions kCase{false, true, false};
constexpr PatternOptions kWord{false, false, true};
constexpr PatternOptions kRegex{true, false, false};
constexpr PatternOptions kRegexCase{true, true, false};
constexpr PatternOptions kRegexWord{true, false, true};

struct ReplaceCase {
  const char* label;
  const char* find;
  const char* replacement;
  const char* text;
  const char* expected;
  // Checked apart from the text, since a replacement equal to what it replaces would leave no
  // trace there.
  int matches;
  PatternOptions options;
};

// Some rows turn on a fine rule. With one group, "$10" is group 1 followed by a literal 0, so "a"
// becomes "a0". For whole words a letter beyond ASCII still counts as a letter: "caf" is not found
// in "café". In "b.net" the b before the stop rules out ".net" as a word.
TEST(TextPatternTest, ReplacesEveryMatch) {
  const ReplaceCase cases[] = {
      {"plain, any case", "smith", "Smyth", "Smith and SMITH", "Smyth and Smyth", 2, kPlain},
      {"plain, match case", "Smith", "Smyth", "Smith and SMITH", "Smyth and SMITH", 1, kCase},
      {"plain text is not an expression", "a.b", "x", "a.b axb", "x axb", 1, kPlain},
      {"plain replacement is taken as it is", "x", "$1\\", "x", "$1\\", 1, kPlain},
      {"plain with brackets", "(ed.)", "", "Knuth (ed.)", "Knuth ", 1, kPlain},
      {"whole word", "graph", "G", "graph graphs subgraph graph.", "G graphs subgraph G.", 2,
       kWord},
      {"whole word beginning with a stop", ".net", "X", "a .net b.net", "a X b.net", 1, kWord},
      {"whole word, letters beyond ASCII", "caf", "X", "caf café", "X café", 1, kWord},
      {"case beyond ASCII", "müller", "Mueller", "MÜLLER, Müller", "Mueller, Mueller", 2, kPlain},
      {"groups", "(\\w+), (\\w+)", "$2 $1", "Knuth, Donald", "Donald Knuth", 1, kRegex},
      {"whole match", "\\d+", "[$0]", "pp 12-14", "pp [12]-[14]", 2, kRegex},
      {"escaped dollar", "USD", "\\$", "10 USD", "10 $", 1, kRegex},
      {"group number as far as groups go", "(a)", "$10", "a", "a0", 1, kRegex},
      {"empty match at the start", "^", "Dr. ", "Who", "Dr. Who", 1, kRegex},
      {"expression in any case", "^the ", "", "The Art", "Art", 1, kRegex},
      {"expression, match case", "^the ", "", "The Art", "The Art", 0, kRegexCase},
      {"whole-word expression", "gr\\w+", "G", "graphs subgraphs", "G subgraphs", 1, kRegexWord},
      {"no match", "zzz", "y", "abc", "abc", 0, kPlain},
      {"bytes that are not UTF-8 are left alone", "caf", "X", "caf\xE9", "caf\xE9", 0, kPlain},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.label);
    const TextPattern pattern(c.find, c.replacement, c.options);
    // The streamed message is evaluated only when the assertion fails, that is when Error() holds
    // something to dereference.
    ASSERT_FALSE(pattern.Error()) << pattern.Error()->message;
    const ReplacedText replaced = pattern.ReplaceAll(c.text);
    EXPECT_EQ(replaced.text, c.expected);
    EXPECT_EQ(replaced.matches, c.matches);
  }
}

struct ErrorCase {
  const char* label;
  const char* find;
  const char* replacement;
  PatternOptions options;
  // The full sentence from DescribePatternError, including its place, which counts from 1 and says
  // whether it lies in the text to find or in the replacement.
  const char* said;
};

// The place is that of the character at fault: in "a(b(c)" the inner group is closed, so the
// parenthesis at 2 is named; "a{3,1}" is reported at its closing brace, 6. In "ééé)" the
// parenthesis is character 4, although it is byte 7.
TEST(TextPatternTest, ErrorsSayWhere) {
  const ErrorCase cases[] = {
      {"nothing to find", "", "", kPlain,
       "At character 1 of the text to find: there is nothing to find"},
      {"unclosed set", "ab[cd", "", kRegex,
       "At character 3 of the text to find: a [ set is not closed"},
      {"unclosed group", "(ab", "", kRegex,
       "At character 1 of the text to find: a parenthesis is not closed, or closes none"},
      {"the innermost group left open", "a(b(c)", "", kRegex,
       "At character 2 of the text to find: a parenthesis is not closed, or closes none"},
      {"escaped and set parentheses are letters", "\\((x[(]", "", kRegex,
       "At character 3 of the text to find: a parenthesis is not closed, or closes none"},
      {"counted in characters, not bytes", "ééé)", "", kRegex,
       "At character 4 of the text to find: a parenthesis is not closed, or closes none"},
      {"count backwards", "a{3,1}", "", kRegex,
       "At character 6 of the text to find: in {n,m}, m is less than n"},
      {"group the expression lacks", "(a)", "x$2", kRegex,
       "At character 2 of the replacement: the expression has no group 2"},
      {"dollar without a number", "a", "US$", kRegex,
       "At character 3 of the replacement: a $ needs the number of a group after it; write \\$ for "
       "a "
       "dollar sign"},
      {"backslash at the end", "a", "b\\", kRegex,
       "At character 2 of the replacement: a backslash at the end stands for nothing; write \\\\ "
       "for "
       "one"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.label);
    const TextPattern pattern(c.find, c.replacement, c.options);
    ASSERT_TRUE(pattern.Error());
    EXPECT_EQ(DescribePatternError(*pattern.Error()), c.said);
    // A pattern with an error matches nothing, even where only the replacement is wrong: the
    // expression "a" with "US$" would otherwise be found here.
    EXPECT_FALSE(pattern.FindIn("anything (ab a"));
    EXPECT_EQ(pattern.ReplaceAll("a").matches, 0);
  }
  // What is an error in an expression is a text like any other in plain text.
  EXPECT_FALSE(TextPattern("ab[cd", "$2\\", kPlain).Error());
}

TEST(TextPatternTest, FindsFromACharacterAndReplacesOneMatch) {
  const TextPattern pattern("é", "e", kPlain);
  const std::string text = "Café, café, CAFÉ";
  std::vector<std::size_t> starts;
  for (std::size_t from = 0;;) {
    const std::optional<TextMatch> match = pattern.FindIn(text, from);
    if (!match) break;
    EXPECT_EQ(match->length, 1u);
    starts.push_back(match->start);
    // Going on one past the start is enough because each match is one character long. After the
    // last match this makes from 16, the length of the text, which must give no match.
    from = match->start + 1;
  }
  // Byte offsets would be 3, 10 and 17, as each é takes two bytes.
  EXPECT_EQ(starts, (std::vector<std::size_t>{3, 9, 15}));

  const auto replaced = pattern.ReplaceAt(text, {9, 1});
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->first, "Café, cafe, CAFÉ");
  // The match at 9 became one character, so 10 is the place just after it.
  EXPECT_EQ(replaced->second, 10u);
  // A match that is no longer where it was found is not replaced.
  EXPECT_FALSE(pattern.ReplaceAt(text, {8, 1}));
  EXPECT_FALSE(pattern.ReplaceAt(text, {40, 1}));
  EXPECT_FALSE(pattern.FindIn(text, 16));
}

TEST(TextPatternTest, AnExpressionThatBacktracksForEverStops) {
  // The nested repeats can divide 40 letters a in 2^39 ways, and the final b makes $ fail for
  // each, so the search has to give up. It then sets stopped and hands the text back unchanged.
  // The expression itself is valid, hence no Error().
  const TextPattern pattern("(a+)+$", "x", kRegex);
  ASSERT_FALSE(pattern.Error());
  const ReplacedText replaced = pattern.ReplaceAll(std::string(40, 'a') + "b");
  EXPECT_TRUE(replaced.stopped);
  EXPECT_EQ(replaced.text, std::string(40, 'a') + "b");
}

}  // namespace
