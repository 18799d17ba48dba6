/*
 * Checks two questions asked of BibTeX text: whether it can stand as a field's value just as
 * typed, and whether its braces pair up.
 */
#include "bibtex/value_syntax.h"

#include <gtest/gtest.h>

namespace {

// A value is one or more parts with a single # between them: a quoted string, a braced text, a
// number or a macro name. A quote inside braces does not end the string.
TEST(ValueSyntax, TellsWhatBibTeXReadsAsAValue) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {
      {"1968", true},
      {"jan", true},
      {"j-TEXLINE", true},
      {"\"a\" # b", true},
      {"{a} # b", true},
      {" \"a{\"}b\" #\n\t\t{c {d}} # 12 # m ", true},
      {"\"\"", true},
      {"{}", true},
      {"\\noop", true},  // a backslash may be part of a macro name
      {"", false},
      {"   ", false},
      {"\"Universal Algebra\". publisher = \"D.~Van Nostrand\"", false},
      {"12--15", false},
      {"1999a", false},
      {"a b", false},
      {"\"a\" \"b\"", false},
      {"a #", false},
      {"# a", false},
      {"a ## b", false},
      {"\"a", false},
      {"{a", false},
      {"a}", false},
      {"\"a}\"", false},
      {"x = y", false},
      {"(a)", false},
      {"a,b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBibTeXValue(c.text), c.value) << c.text;
}

// Equal numbers are not enough: in "}{" a brace closes before one is open.
TEST(ValueSyntax, BracesBalance) {
  EXPECT_TRUE(BracesBalance(""));
  EXPECT_TRUE(BracesBalance("a {b {c}} d"));
  EXPECT_FALSE(BracesBalance("a {b"));
  EXPECT_FALSE(BracesBalance("a} {b"));
  EXPECT_FALSE(BracesBalance("}{"));
}

}  // namespace
