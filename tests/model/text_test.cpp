#include "model/text.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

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

// The root locale's whole-text lower case, straight from ICU.
std::string IcuLower(std::string_view utf8) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string Utf8Of(UChar32 c) {
  char bytes[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(bytes, n, c);
  return std::string(bytes, static_cast<std::size_t>(n));
}

TEST(TextLower, EveryCharacterAsIcuLowerCasesIt) {
  std::string all;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string one = Utf8Of(c);
    ASSERT_EQ(text::ToLower(one), IcuLower(one)) << "U+" << std::hex << c;
    ASSERT_EQ(text::ToLower("x" + one + "Y"), IcuLower("x" + one + "Y")) << "U+" << std::hex << c;
    if (c % 61 == 0) all += one;
  }
  EXPECT_EQ(text::ToLower(all), IcuLower(all));
}

TEST(TextLower, TextsWhoseLowerCaseDependsOnTheWholeText) {
  const char* const texts[] = {
      "\xCE\x9F\xCE\xA3",          // ΟΣ: a final sigma
      "\xCE\xA3\xCE\x9F\xCE\xA3 \xCE\xA3",  // ΣΟΣ Σ
      "A\xCE\xA3.B",               // after a Latin letter, before a dot
      "ab\xFF\xC3" "cd\xE2\x82",    // bytes that are not UTF-8
      "\xED\xA0\x80 \xF4\x90\x80\x80 \xC0\xAF",  // a surrogate, past U+10FFFF, overlong
  };
  for (const char* t : texts) EXPECT_EQ(text::ToLower(t), IcuLower(t)) << t;
}

// Where the search ignoring case must find pattern in value: the first
// occurrence in ICU's lower case of the whole value, counted as the
// character of the value whose lower case the occurrence begins in.
std::size_t ExpectedPosition(std::string_view value, std::string_view pattern) {
  const std::size_t at = IcuLower(value).find(pattern);
  if (at == std::string::npos) return std::string::npos;
  // Lower-cased piece by piece as ICU reads the value, each ill-formed
  // sequence one piece; the position counts characters as the rest of the
  // program does, by their lead bytes.
  std::size_t lowered = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(value.size());) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(value.data(), i, static_cast<int32_t>(value.size()), c);
    (void)c;
    lowered += IcuLower(value.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))).size();
    if (lowered > at) return text::CharCount(value.substr(0, static_cast<std::size_t>(start)));
  }
  return text::CharCount(value);
}

TEST(TextSearch, IgnoringCaseFindsWhereTheLowerCaseOfTheWholeValueHasIt) {
  // Values made of pieces that lower-case in every way there is: ASCII,
  // two- and three-byte letters, U+0130 and the Kelvin sign that lower-case
  // to ASCII, a sigma, bytes that are not UTF-8; searched for ASCII and
  // other patterns.
  const std::vector<std::string> pieces = {"a", "B", "i", "I", "k", "K", " ", "\xC4\xB0", "\xE2\x84\xAA",
                                           "\xC3\x9C", "\xC3\xBC", "\xCE\xA3", "\xCE\x9F", "\xFF", "\xC4",
                                           "\xE2\x84", "\xE2\x80\x99", "\xF0\x9F\x98\x80", "smith"};
  const std::vector<std::string> patterns = {"", "a", "i", "k", "ik", "ki", "b k", "smith", "i\xCC\x87",
                                             "\xC3\xBC", "\xCF\x82", "\xCF\x83", "\xEF\xBF\xBD", " "};
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int n = 0; n < 3000; ++n) {
    std::string value;
    for (int k = length(rng); k > 0; --k) value += pieces[piece(rng)];
    for (const std::string& pattern : patterns)
      ASSERT_EQ(text::FindLowerCase(value, pattern), ExpectedPosition(value, pattern))
          << "value \"" << value << "\" pattern \"" << pattern << "\"";
  }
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
    // Now and then a key longer than most, past any short-key shortcut.
    if (n % 500 == 0) t = std::string(70, n % 1000 == 0 ? 'b' : 'B') + t;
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
