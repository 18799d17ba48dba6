#include "model/encoding.h"
#include "model/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text::Encoding;

// A bibliography in Czech and Polish, and one in Russian, as UTF-8: in
// their national code pages they are what detection has to recognise.
constexpr char kCentralEuropean[] =
    "@book{novak2001,\n"
    "  author = {Jan Nov\xC3\xA1k and Petr Dvo\xC5\x99\xC3\xA1k},\n"
    "  title = {D\xC4\x9Bjiny \xC4\x8D" "esk\xC3\xBD" "ch zem\xC3\xAD ve st\xC5\x99" "edov\xC4\x9Bku},\n"
    "  publisher = {Nakladatelstv\xC3\xAD Lidov\xC3\xA9 noviny},\n"
    "  address = {Praha},\n"
    "  year = 2001,\n"
    "  note = {Kniha popisuje v\xC3\xBDvoj spole\xC4\x8Dnosti, hospod\xC3\xA1\xC5\x99stv\xC3\xAD a "
    "kultury v obdob\xC3\xAD od p\xC5\x99\xC3\xAD" "chodu Slovan\xC5\xAF a\xC5\xBE po konec "
    "vl\xC3\xA1" "dy Lucemburk\xC5\xAF.}\n"
    "}\n"
    "@article{kowalski99,\n"
    "  author = {Wojciech Kowalski and Ma\xC5\x82gorzata Wi\xC5\x9Bniewska},\n"
    "  title = {Rozw\xC3\xB3j j\xC4\x99zyka polskiego w \xC5\x9Bredniowieczu},\n"
    "  journal = {Przegl\xC4\x85" "d Historyczny},\n"
    "  year = 1999\n"
    "}\n";

constexpr char kCyrillic[] =
    "@book{tolstoy1869,\n"
    "  author = {\xD0\x9B\xD0\xB5\xD0\xB2 \xD0\x9D\xD0\xB8\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xB0\xD0\xB5"
    "\xD0\xB2\xD0\xB8\xD1\x87 \xD0\xA2\xD0\xBE\xD0\xBB\xD1\x81\xD1\x82\xD0\xBE\xD0\xB9},\n"
    "  title = {\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xBC\xD0\xB8\xD1\x80},\n"
    "  publisher = {\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 \xD0\xB2\xD0\xB5"
    "\xD1\x81\xD1\x82\xD0\xBD\xD0\xB8\xD0\xBA},\n"
    "  address = {\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0},\n"
    "  year = 1869\n"
    "}\n";

Encoding Named(const char* name) {
  const std::optional<Encoding> e = Encoding::Named(name);
  EXPECT_TRUE(e.has_value()) << name;
  return e.value_or(Encoding::Utf8());
}

std::string InCodePage(const std::string& utf8, const char* name) {
  const std::optional<std::string> bytes = text::Encode(utf8, Named(name));
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes.value_or(std::string());
}

TEST(Encoding, NamesAreThoseIcuKnowsUnderTheirStandardName) {
  const struct {
    const char* asked;
    const char* name;
    const char* shown;
  } cases[] = {
      {"cp1251", "windows-1251", "Windows-1251"},   {"windows-1250", "windows-1250", "Windows-1250"},
      {"latin2", "ISO-8859-2", "ISO-8859-2"},       {"ISO-8859-15", "ISO-8859-15", "ISO-8859-15"},
      {"koi8-r", "KOI8-R", "KOI8-R"},               {"utf8", "", "UTF-8"},
  };
  for (const auto& c : cases) {
    const Encoding e = Named(c.asked);
    EXPECT_EQ(e.CodePageName(), c.name) << c.asked;
    EXPECT_EQ(e.DisplayName(), c.shown) << c.asked;
  }
  EXPECT_FALSE(Encoding::Named("no-such-code-page"));
  EXPECT_EQ(Encoding::Windows1252(), Named("windows-1252"));
}

TEST(Encoding, CodePagesEncodeTheirOwnLetters) {
  EXPECT_EQ(InCodePage("\xD0\x96", "windows-1251"), "\xC6");  // Ж
  EXPECT_EQ(InCodePage("\xD0\x96", "KOI8-R"), "\xF6");
  EXPECT_EQ(InCodePage("\xC5\x99", "ISO-8859-2"), "\xF8");    // ř
  EXPECT_EQ(InCodePage("\xE2\x82\xAC", "ISO-8859-15"), "\xA4");  // €
  // A character the code page lacks has no encoding at all.
  EXPECT_FALSE(text::Encode("a\xC5\x99", Encoding::Windows1252()));
  EXPECT_FALSE(text::CanEncode("a\xC5\x99", Encoding::Windows1252()));
  EXPECT_TRUE(text::CanEncode("a\xC5\x99", Encoding::Utf8()));
}

TEST(DecodeFileBytes, ValidUtf8StaysUtf8) {
  const std::string bytes = "Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  const text::Decoded d = text::DecodeFileBytes(bytes);
  EXPECT_EQ(d.encoding, text::Encoding::Utf8());
  EXPECT_EQ(d.text, bytes);
}

TEST(DecodeFileBytes, AnythingElseIsWindows1252) {
  const text::Decoded d = text::DecodeFileBytes("Jos\xE9 \x80 \x9F");
  EXPECT_EQ(d.encoding, text::Encoding::Windows1252());
  EXPECT_EQ(d.text, "Jos\xC3\xA9 \xE2\x82\xAC \xC5\xB8");  // José € Ÿ
}

TEST(DecodeFileBytes, InvalidUtf8Forms) {
  // Overlong form, lone continuation byte, surrogate, truncated sequence.
  for (const char* bytes : {"\xC0\xAF", "a\x80", "\xED\xA0\x80", "\xE2\x82"}) {
    EXPECT_FALSE(text::IsValidUtf8(bytes)) << bytes;
    EXPECT_EQ(text::DecodeFileBytes(bytes).encoding, text::Encoding::Windows1252());
  }
}

TEST(DecodeFileBytes, EveryWindows1252ByteIsOneCharacterAndEncodesBack) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += '\xFF';  // keeps the text invalid as UTF-8 whatever the order
  const text::Decoded d = text::DecodeFileBytes(bytes);
  ASSERT_EQ(d.encoding, text::Encoding::Windows1252());
  EXPECT_EQ(text::CharCount(d.text), bytes.size());
  const auto back = text::Encode(d.text, text::Encoding::Windows1252());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, bytes);
}

TEST(Encode, CharacterOutsideWindows1252HasNoEncoding) {
  EXPECT_FALSE(text::Encode("Gr\xC3\xB6\xC3\x9F" "e \xE2\x88\x80", text::Encoding::Windows1252()));
  EXPECT_EQ(text::Encode("\xE2\x88\x80", text::Encoding::Utf8()), "\xE2\x88\x80");
}

TEST(DecodeFileBytes, DetectsTheNationalCodePageOfAFile) {
  const struct {
    const char* utf8;
    const char* codePage;
  } cases[] = {
      {kCyrillic, "windows-1251"},
      {kCyrillic, "KOI8-R"},
      {kCentralEuropean, "ISO-8859-2"},
      {kCentralEuropean, "windows-1250"},
  };
  for (const auto& c : cases) {
    const std::string bytes = InCodePage(c.utf8, c.codePage);
    const text::Decoded d = text::DecodeFileBytes(bytes);
    EXPECT_EQ(d.encoding.CodePageName(), c.codePage);
    EXPECT_EQ(d.text, c.utf8) << c.codePage;
    EXPECT_EQ(text::Encode(d.text, d.encoding), bytes) << c.codePage;
  }
}

TEST(DecodeFileBytes, FewAccentedLettersStayWindows1252) {
  // Detection has too little to go on here, and would name any Latin code
  // page; such a file reads as Windows-1252.
  for (const char* bytes : {"@article{k, title = {Jos\xE9 a\xFF" "b}}", "M\xFCller and G\xF6" "del",
                            "\x93quoted\x94 \x80 5"}) {
    const text::Decoded d = text::DecodeFileBytes(bytes);
    EXPECT_EQ(d.encoding, Encoding::Windows1252()) << bytes;
    EXPECT_EQ(text::Encode(d.text, d.encoding), bytes);
  }
}

TEST(DecodeFileBytes, FewCyrillicWordsAmongLatinTextAreWindows1251) {
  // Too few eight-bit bytes for ICU's detection. Read as Windows-1252 the
  // names would be runs of accents ("\xC8\xE2\xE0\xED\xEE\xE2" is "Èâàíîâ");
  // read as Windows-1251 they are words.
  const std::string names =
      "% Papers read in 2001\n"
      "@book{nar, author = {Lastouski, V.}, title = {\xD0\x9D\xD0\xB0\xD1\x80\xD1\x8B\xD1\x81\xD1\x8B}, "
      "year = {1910}}\n"
      "@article{iv, author = {\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2, I. and Smith, John},\n"
      "  title = {On Lattices}, journal = {Journal of Algebra}, year = 1999}\n"
      "@article{pe, author = {\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2, P.}, year = 2001}\n";
  const std::string western =
      "@book{gr, author = {M\xC3\xBCller, Hans}, title = {Die Gr\xC3\xB6\xC3\x9F" "e der "
      "St\xC3\xA4" "dte}, publisher = {Springer}, year = {1988}}\n";
  const std::string cyrillicNames = InCodePage(names, "windows-1251");
  const std::string westernWords = InCodePage(western, "windows-1252");
  const struct {
    const char* label;
    std::string bytes;
    const char* readAs;
  } cases[] = {
      {"three Cyrillic names", cyrillicNames, "windows-1251"},
      {"three accented words", westernWords, "windows-1252"},
      // In Windows-1251 the KOI8-R names have upper case inside words: no
      // reason to leave the usual guess.
      {"Cyrillic names in KOI8-R", InCodePage(names, "KOI8-R"), "windows-1252"},
      {"one accented letter alone", InCodePage("@misc{a, note = {\xC3\xA0 Paris}}", "windows-1252"),
       "windows-1252"},
      {"more accented words than Cyrillic ones", cyrillicNames + westernWords + westernWords, "windows-1252"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const text::Decoded d = text::DecodeFileBytes(c.bytes);
    EXPECT_EQ(d.encoding.CodePageName(), c.readAs);
    EXPECT_EQ(text::Encode(d.text, d.encoding), c.bytes);
  }
  EXPECT_EQ(text::DecodeFileBytes(cyrillicNames).text, names);
  EXPECT_EQ(text::DecodeFileBytes(westernWords).text, western);
}

TEST(DecodeFileBytes, Utf16AfterAByteOrderMarkIsUtf16) {
  // "@misc{k, title={Café Ж 😀}}": a letter, a Cyrillic one and one that
  // takes two code units.
  const std::string utf8 = "@misc{k, title={Caf\xC3\xA9 \xD0\x96 \xF0\x9F\x98\x80}}\r\n";
  for (const char* name : {"UTF-16LE", "UTF-16BE"}) {
    SCOPED_TRACE(name);
    const Encoding utf16 = Named(name);
    const std::string mark(utf16.ByteOrderMark());
    ASSERT_EQ(mark, std::string_view(name) == "UTF-16LE" ? "\xFF\xFE" : "\xFE\xFF");
    const std::string bytes = mark + InCodePage(utf8, name);
    EXPECT_TRUE(text::IsMarkedUtf16(bytes));
    const text::Decoded d = text::DecodeFileBytes(bytes);
    EXPECT_EQ(d.encoding, utf16);
    EXPECT_EQ(d.text, utf8) << "without the mark";
    EXPECT_EQ(mark + text::Encode(d.text, d.encoding).value(), bytes);
    EXPECT_EQ(text::DecodeFileBytes(bytes, utf16).text, utf8) << "asked for";
  }
  EXPECT_TRUE(Encoding::Utf8().ByteOrderMark().empty());
  EXPECT_TRUE(Encoding::Windows1252().ByteOrderMark().empty());
}

TEST(DecodeFileBytes, BrokenUtf16IsNotTakenForUtf16) {
  using namespace std::string_literals;
  for (const std::string& bytes : {"\xFF\xFE@\0m\0i"s,                // half a code unit at the end
                                   "\xFF\xFE@\0m\0\x3D\xD8" "a\0"s,  // a high surrogate alone
                                   "\xFE\xFF\xDC\0\0a"s,               // a low surrogate alone
                                   "@\0m\0i\0s\0c\0"s}) {              // no mark
    EXPECT_FALSE(text::IsMarkedUtf16(bytes));
    const text::Decoded d = text::DecodeFileBytes(bytes);
    EXPECT_TRUE(d.encoding.ByteOrderMark().empty()) << d.encoding.DisplayName();
    EXPECT_EQ(text::Encode(d.text, d.encoding), bytes) << "every byte is kept";
  }
}

TEST(DecodeFileBytes, MostlyUtf8KeepsItsStrayBytes) {
  // UTF-8 dashes and accents, and a copyright sign left in Windows-1252.
  const std::string bytes =
      "@misc{a, note = {1994\xE2\x80\x93" "2001, Copyright \xA9 ACM}, author = {M\xC3\xBCller}}";
  const text::Decoded d = text::DecodeFileBytes(bytes);
  EXPECT_TRUE(d.encoding.IsUtf8());
  EXPECT_TRUE(d.encoding.KeepsStrayBytes());
  EXPECT_EQ(d.strayBytes, 1u);
  EXPECT_NE(d.text.find("\xE2\x80\x93"), std::string::npos);
  EXPECT_NE(d.text.find("M\xC3\xBCller"), std::string::npos);
  EXPECT_EQ(text::Encode(d.text, d.encoding), bytes);
  // Plain UTF-8 writes a stray-byte character as the character it is.
  const std::string stray = "\xF4\x8F\xB8\xA9";  // the character kept for byte A9
  EXPECT_EQ(text::Encode(stray, Encoding::Utf8()), stray);
}

TEST(DecodeFileBytes, InTheEncodingAskedFor) {
  const std::string cyrillic = InCodePage(kCyrillic, "windows-1251");
  // Read as KOI8-R the same bytes give other letters, and write back as
  // they were.
  const text::Decoded koi = text::DecodeFileBytes(cyrillic, Named("KOI8-R"));
  EXPECT_EQ(koi.encoding.CodePageName(), "KOI8-R");
  EXPECT_NE(koi.text, kCyrillic);
  EXPECT_EQ(text::Encode(koi.text, koi.encoding), cyrillic);
  // As UTF-8 every byte that is not UTF-8 is a stray byte.
  const text::Decoded utf8 = text::DecodeFileBytes(cyrillic, Encoding::Utf8());
  EXPECT_TRUE(utf8.encoding.KeepsStrayBytes());
  EXPECT_GT(utf8.strayBytes, 40u);
  EXPECT_EQ(text::Encode(utf8.text, utf8.encoding), cyrillic);
  // Valid UTF-8 asked for as UTF-8 has no stray bytes.
  EXPECT_EQ(text::DecodeFileBytes(kCyrillic, Encoding::Utf8()).encoding, Encoding::Utf8());
}

}  // namespace
