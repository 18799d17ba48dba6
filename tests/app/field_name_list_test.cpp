/*
 * Checks how a typed list of field names is split into single names.
 */
#include "app/field_name_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(FieldNameList, CommasAndBlanksSeparate) {
  EXPECT_EQ(SplitFieldNameList("isbn, url doi"), (Names{"isbn", "url", "doi"}));
  EXPECT_EQ(SplitFieldNameList("Crossref"), (Names{"Crossref"}));
  // Separators in a row or at the end add no empty names.
  EXPECT_EQ(SplitFieldNameList("a,,  b , "), (Names{"a", "b"}));
  EXPECT_EQ(SplitFieldNameList(""), Names{});
}

TEST(FieldNameList, LeadingSeparatorGivesAnEmptyName) {
  EXPECT_EQ(SplitFieldNameList(", isbn"), (Names{"", "isbn"}));
}

}  // namespace
