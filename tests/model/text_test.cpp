#include "model/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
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

// The order the records got when each key's collation key was computed and
// the indices were sorted stably by those keys, one after the other.
std::vector<std::size_t> OrderOneByOne(const std::vector<std::string>& texts) {
  std::vector<std::string> keys;
  for (const std::string& t : texts) keys.push_back(text::CollationKey(t));
  std::vector<std::size_t> order(texts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

TEST(TextCompare, CollationOrderIsTheStableOrderOfTheKeys) {
  // Enough texts for several ranges and merges, made of pieces that collate
  // alike (letter case, a composed and a decomposed accent, a stray byte that
  // is not UTF-8), with many exact and near duplicates.
  const std::vector<std::string> pieces = {"a", "A", "b", "B", "e", "\xC3\xA9", "e\xCC\x81", "ss", "\xC3\x9F",
                                           "1", "9", " ", "-", "\xFF", "\xE2\x82\xAC", "Z", "z"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 4);
  std::vector<std::string> texts;
  for (int n = 0; n < 30000; ++n) {
    std::string t;
    for (int k = length(rng); k > 0; --k) t += pieces[piece(rng)];
    texts.push_back(t);
  }
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  EXPECT_EQ(text::CollationOrder(views), OrderOneByOne(texts));

  for (std::size_t size : {0u, 1u, 2u, 4097u}) {
    const std::vector<std::string> few(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(text::CollationOrder(std::vector<std::string_view>(few.begin(), few.end())), OrderOneByOne(few))
        << size << " texts";
  }
}

}  // namespace
