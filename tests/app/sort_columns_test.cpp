/*
 * Checks how a sort order is read from and written to a comma-separated list of headings, where a
 * leading dash means descending, and how choosing a heading changes that order.
 */
#include "app/sort_columns.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
  const char* name;
  const char* text;
  std::vector<SortColumn> columns;
  const char* formatted;  // how the columns are written back
};

class SortColumnsParse : public testing::TestWithParam<ParseCase> {};

TEST_P(SortColumnsParse, ReadsHeadingsWithTheirDirections) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(ParseSortColumns(c.text), c.columns);
  // Writing back gives one tidy form whatever the spacing was: " - Year ,, ,Author " comes out as
  // "-Year, Author".
  EXPECT_EQ(FormatSortColumns(ParseSortColumns(c.text)), c.formatted);
}

// Items without a heading are dropped, including a dash alone; blanks inside a heading stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortColumnsParse,
    testing::Values(ParseCase{"Empty", "", {}, ""},
                    ParseCase{"One", "Author", {{"Author", false}}, "Author"},
                    ParseCase{"Descending", "-Year", {{"Year", true}}, "-Year"},
                    ParseCase{"Several",
                              "-Year, Author,Key",
                              {{"Year", true}, {"Author", false}, {"Key", false}},
                              "-Year, Author, Key"},
                    ParseCase{"BlanksAndEmptyItems",
                              " - Year ,, ,Author ",
                              {{"Year", true}, {"Author", false}},
                              "-Year, Author"},
                    ParseCase{
                        "HeadingWithBlanks", "Book Title", {{"Book Title", false}}, "Book Title"},
                    ParseCase{"DashAlone", "-, Key", {{"Key", false}}, "Key"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(SortColumns, AClickPutsItsHeadingFirstOnceAndKeepsThree) {
  std::vector<SortColumn> columns;
  columns = WithSortColumn(columns, {"Author", false});
  columns = WithSortColumn(columns, {"Year", false});
  // Matching ignores case, and the new entry replaces the old one with its spelling and direction,
  // so Year becomes -year.
  columns = WithSortColumn(columns, {"year", true});  // the same heading, reversed
  EXPECT_EQ(FormatSortColumns(columns), "-year, Author");
  columns = WithSortColumn(columns, {"Title", false});
  columns = WithSortColumn(columns, {"Key", false});
  // Title made the list Title, -year, Author; Key would be a fourth, so Author drops off the end.
  EXPECT_EQ(FormatSortColumns(columns), "Key, Title, -year");
}

}  // namespace
