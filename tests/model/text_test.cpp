#include "model/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(TextCount, CountsAndCutsByCharacters) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(text::CharCount(s), 5u);
  EXPECT_EQ(text::CutChars(s, 2), "a\xC3\xA9");
  EXPECT_EQ(text::CutChars(s, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(text::CutChars(s, 99), s);
  EXPECT_EQ(text::CharIndexOfByte(s, 6), 3u);
  EXPECT_EQ(text::ByteOffsetOfChar(s, 3), 6u);
}

TEST(TextLower, UnicodeCaseMapping) {
  EXPECT_EQ(text::ToLower("ARTICLE"), "article");
  EXPECT_EQ(text::ToLower("\xC3\x84rger \xC3\x89T\xC3\x89"), "\xC3\xA4rger \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(text::ToLower("\xCE\xA3\xCE\x9F\xCE\xA6"), "\xCF\x83\xCE\xBF\xCF\x86");  // ΣΟΦ
}

TEST(TextCompare, LocaleOrderNotByteOrder) {
  std::vector<std::string> keys = {"b", "B", "a", "A", "\xC3\xA9t\xC3\xA9", "f", "e", "Zeta"};
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::string& x, const std::string& y) { return text::CompareKeys(x, y) < 0; });
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "A", "b", "B", "e", "\xC3\xA9t\xC3\xA9", "f", "Zeta"}));
  EXPECT_EQ(text::CompareKeys("same", "same"), 0);
  EXPECT_LT(text::CompareKeys("a", "B"), 0);  // byte order would put B first
}

TEST(TextCompare, CollationKeysOrderLikeCompareKeys) {
  const std::vector<std::string> keys = {"a", "A", "b", "B", "\xC3\xA9", "e", "", "smith99", "Smith99"};
  for (const auto& x : keys)
    for (const auto& y : keys) {
      const int byKey = text::CollationKey(x).compare(text::CollationKey(y));
      const int direct = text::CompareKeys(x, y);
      EXPECT_EQ(byKey < 0, direct < 0) << x << " " << y;
      EXPECT_EQ(byKey == 0, direct == 0) << x << " " << y;
    }
}

}  // namespace
