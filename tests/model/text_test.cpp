#include "model/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(TextDecode, ValidUtf8StaysUtf8) {
  const std::string bytes = "Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  const text::Decoded d = text::DecodeFileBytes(bytes);
  EXPECT_EQ(d.encoding, text::Encoding::Utf8);
  EXPECT_EQ(d.text, bytes);
}

TEST(TextDecode, AnythingElseIsWindows1252) {
  const text::Decoded d = text::DecodeFileBytes("Jos\xE9 \x80 \x9F");
  EXPECT_EQ(d.encoding, text::Encoding::Windows1252);
  EXPECT_EQ(d.text, "Jos\xC3\xA9 \xE2\x82\xAC \xC5\xB8");  // José € Ÿ
}

TEST(TextDecode, InvalidUtf8Forms) {
  // Overlong form, lone continuation byte, surrogate, truncated sequence.
  for (const char* bytes : {"\xC0\xAF", "a\x80", "\xED\xA0\x80", "\xE2\x82"}) {
    EXPECT_FALSE(text::IsValidUtf8(bytes)) << bytes;
    EXPECT_EQ(text::DecodeFileBytes(bytes).encoding, text::Encoding::Windows1252);
  }
}

TEST(TextDecode, EveryWindows1252ByteIsOneCharacterAndEncodesBack) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += '\xFF';  // keeps the text invalid as UTF-8 whatever the order
  const text::Decoded d = text::DecodeFileBytes(bytes);
  ASSERT_EQ(d.encoding, text::Encoding::Windows1252);
  EXPECT_EQ(text::CharCount(d.text), bytes.size());
  const auto back = text::Encode(d.text, text::Encoding::Windows1252);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, bytes);
}

TEST(TextEncode, CharacterOutsideWindows1252HasNoEncoding) {
  EXPECT_FALSE(text::Encode("Gr\xC3\xB6\xC3\x9F" "e \xE2\x88\x80", text::Encoding::Windows1252));
  EXPECT_EQ(text::Encode("\xE2\x88\x80", text::Encoding::Utf8), "\xE2\x88\x80");
}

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
