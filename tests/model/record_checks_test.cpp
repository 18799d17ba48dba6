/*
 * Pins down the checks on record text: the first wrong quote or comma in a field, the balance of
 * braces, the characters a key may not hold and the message for unmatched braces. Error places are
 * character indices in an optional, which stays empty when the text is accepted.
 */
#include "model/record_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct QuoteCase {
  const char* name;
  std::string text;
  std::optional<std::size_t> error;
};

class QuoteErrors : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteErrors, FirstWrongPlace) {
  EXPECT_EQ(FindQuoteError(GetParam().text), GetParam().error);
}

// The three quotes in a"b"c"d stand at 1, 3 and 5, and the last of them is reported. In the UTF-8
// case the quote is at byte 4 but is character 2.
INSTANTIATE_TEST_SUITE_P(
    RecordChecks, QuoteErrors,
    testing::Values(
        QuoteCase{"plain", "Smith, John", std::nullopt},
        QuoteCase{"quoted_with_comma", "\"Smith, John\"", std::nullopt},
        QuoteCase{"second_quoted_part", "\"Smith, John\", \"B\"", 13},
        QuoteCase{"concatenation_comma", "#jan, feb", 4},
        QuoteCase{"one_quote", "Smi\"th", 3},
        QuoteCase{"last_counted_quote", "a\"b\"c\"d", 5},
        QuoteCase{"escaped_quote_not_counted", "Smi\\\"th", std::nullopt},
        QuoteCase{"quoted_unclosed", "\"Smith", 0},
        QuoteCase{"characters_not_bytes", "\xC3\xA9\xC3\xA9\"", 2},
        QuoteCase{"empty", "", std::nullopt}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

// A backslash does not exempt a brace from the count, unlike a quote in FindQuoteError.
TEST(RecordChecks, BraceBalanceStopsWhenNegative) {
  EXPECT_EQ(BraceBalance("{Smith}"), 0);
  EXPECT_EQ(BraceBalance("{Smith"), 1);
  EXPECT_EQ(BraceBalance("Smith}"), -1);
  EXPECT_EQ(BraceBalance("a}{b"), -1);  // a later "{" does not make up for it
  EXPECT_EQ(BraceBalance("\\{Smith"), 1);
  EXPECT_FALSE(IsBalancedFieldText("a}{b"));
  EXPECT_TRUE(IsBalancedFieldText("{{A} and {B}}"));
}

TEST(RecordChecks, KeyCharacters) {
  EXPECT_EQ(FindKeyError("Smith 2000"), std::optional<std::size_t>(5));
  // Two two-byte letters put the = at byte 5, yet the expected index is 3.
  EXPECT_EQ(FindKeyError("\xC3\xA9t\xC3\xA9=1"), std::optional<std::size_t>(3));
  for (const char c : std::string(" {}\",#%@\\="))
    EXPECT_TRUE(FindKeyError(std::string("ab") + c)) << c;
  EXPECT_FALSE(FindKeyError(""));
  EXPECT_FALSE(FindKeyError("knuth:1984(a)'s"));
}

TEST(RecordChecks, BraceMessage) {
  EXPECT_EQ(BraceMessage("author", "{Smith"),
            "The author field does not have matching braces: {Smith");
}

}  // namespace
