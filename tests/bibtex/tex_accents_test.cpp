#include "bibtex/tex_accents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "model/text.h"

namespace {

// Reads exactly kTexTableSize entries in table order, so both tables must hold at least that many.
std::u32string Characters(const TexForm* table) {
  std::u32string out;
  for (int i = 0; i < kTexTableSize; ++i) out.push_back(table[i].character);
  return out;
}

// FromTeX, checked against FromTeXView, which takes a shortcut where nothing
// changes.
std::string From(std::string_view source, bool translate = true) {
  std::string out;
  FromTeX(source, translate, out);
  // The view may refer to scratch or to source, so both must stay alive until the comparison is
  // done.
  std::string scratch;
  const std::string_view view = FromTeXView(source, translate, scratch);
  // EXPECT and not ASSERT: gtest's fatal assertions return without a value and do not compile in a
  // function that returns a string.
  EXPECT_EQ(view, out) << source;
  return out;
}

std::string To(std::string_view source) {
  std::string out;
  ToTeX(source, out);
  return out;
}

// Splits at the fold mark, a line feed and two tabs, and drops the mark. "a\n\t\tb" gives "a",
// then goes on at 1 + 3 = 4 and gives "b". There is at least one line, even for an empty text.
std::vector<std::string> Lines(const std::string& folded) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = folded.find("\n\t\t", start);
    // Without a further mark, end is npos and the length is far too large; substr cuts it down to
    // the rest of the text.
    lines.push_back(folded.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 3;
  }
}

// Whole strings are compared, so a missing, extra or swapped entry fails. The primary table has no
// Ç and the alternate one no §, which is why a lookup has to go through both. Otherwise they list
// the same characters, 58 in each.
TEST(TexTables, CharactersAreInTheirFixedOrder) {
  EXPECT_EQ(Characters(TexPrimary),
            U"ÄÀÁÂÃÅÆÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝßàáâãäåæçéèêëìïíîñòóôõöøùúûüý§ÿ");
  EXPECT_EQ(Characters(TexAlternate),
            U"ÄÀÁÂÃÅÆÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝßàáâãäåæçéèêëìïíîñòóôõöøùúûüýÿ");
}

TEST(TexTables, NoFormBeginsAnotherForm) {
  // The reader takes the first form that matches; this property is what
  // makes the order of the search irrelevant.
  std::vector<const TexForm*> all;
  for (const TexForm* table : {TexPrimary, TexAlternate})
    for (int i = 0; i < kTexTableSize; ++i) all.push_back(&table[i]);
  for (const TexForm* a : all) {
    for (const TexForm* b : all) {
      // A form begins itself, and two forms of one character lead to the same letter, so only
      // pairs with different characters are tested.
      if (a == b || a->character == b->character) continue;
      EXPECT_FALSE(std::string_view(b->form).starts_with(a->form))
          << "\"" << a->form << "\" begins \"" << b->form << "\"";
    }
  }
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits.
struct FromCase {
  const char* name;
  const char* input;
  bool translate;
  const char* expected;
};

// gtest finds this by argument-dependent lookup and prints the case's name; without it, it would
// print the bytes of the struct.
void PrintTo(const FromCase& c, std::ostream* os) { *os << c.name; }

class FromTeXTest : public ::testing::TestWithParam<FromCase> {};

TEST_P(FromTeXTest, Translates) {
  const FromCase& c = GetParam();
  EXPECT_EQ(From(c.input, c.translate), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromTeXTest,
    ::testing::Values(
        FromCase{"BracedSequence", "{\\'e}", true, "é"},
        FromCase{"BareSequence", "\\'e", true, "é"},
        FromCase{"BracedThenText", "{\\'e}x", true, "éx"},
        FromCase{"AlternateForm", "{\\'{e}}", true, "é"},
        FromCase{"AlternateFormBare", "\\\"{u}ber", true, "über"},
        FromCase{"TrailingSpaceFormInBraces", "{\\AA }", true, "Å"},
        // A control word is its letters, whether the table writes a blank
        // after them or not, and TeX skips the blanks that follow it.
        FromCase{"ControlWordWithoutTheTableBlank", "{\\AA}", true, "Å"},
        FromCase{"SlashedOWithoutABlank", "{\\o}rsted \\O.", true, "ørsted Ø."},
        FromCase{"BlankAfterControlWordBelongsToIt", "Zivilproze\\ss ordnung", true, "Zivilprozeßordnung"},
        FromCase{"BlankAfterTwoLetterWord", "The Encyclop\\ae dia", true, "The Encyclopædia"},
        FromCase{"BlanksAndALineEndAfterControlWord", "Gro\\ss \n\t e", true, "Große"},
        FromCase{"ControlSpaceAfterControlWordIsABlank", "Einflu\\ss\\ der", true, "Einfluß der"},
        FromCase{"BlanksThenControlSpace", "Einflu\\ss \\  der", true, "Einfluß der"},
        FromCase{"ControlSpaceElsewhereStays", "e.g.\\ this", true, "e.g.\\ this"},
        FromCase{"BracedControlWordWithItsBlank", "{\\ss }x", true, "ßx"},
        FromCase{"BracedControlWordWithControlSpace", "{\\ss\\ }x", true, "{ß }x"},
        FromCase{"BlankAfterAnAccentedLetterStays", "\\'e x", true, "é x"},
        FromCase{"BlanksBetweenCedillaAndItsLetter", "Gar{\\c {c}}on {\\c\t{C}}a", true, "Garçon Ça"},
        FromCase{"CedillaBeforeAnotherLetter", "{\\c {x}}", true, "{\\c {x}}"},
        FromCase{"ControlWordBlankWithTranslateOff", "Zivilproze\\ss ordnung", false,
                 "Zivilproze\\ss ordnung"},
        // A form made of letters is a TeX control word: it is that word only
        // where no letter follows, as TeX reads it (\ssf is a font switch).
        FromCase{"ControlWordInALongerWord", "\\ssection", true, "\\ssection"},
        FromCase{"FontSwitchIsNotSharpS", "{\\ssf dc-fonts}", true, "{\\ssf dc-fonts}"},
        FromCase{"LongerWordsOfEachLetterForm", "\\aaa \\aex \\AEsop", true, "\\aaa \\aex \\AEsop"},
        FromCase{"ControlWordBeforeABrace", "\\ss{}", true, "ß{}"},
        FromCase{"ControlWordBeforeADigit", "\\aa1", true, "å1"},
        FromCase{"ControlWordBeforeALetterOutsideAscii", "\\ssé", true, "ßé"},
        FromCase{"ControlWordAtTheEnd", "Cl\\AE", true, "ClÆ"},
        FromCase{"AccentBeforeALetterIsNoControlWord", "\\\"Ab \\'ex", true, "Äb éx"},
        FromCase{"BracesStayWhenNotDirectlyAround", "{\\'u\\ss}", true, "{úß}"},
        FromCase{"CedillaOnlyInAlternate", "{\\c{C}}a", true, "Ça"},
        FromCase{"SlashedO", "{\\o }rsted", true, "ørsted"},
        FromCase{"SlashedOAlternate", "{\\{O} }", true, "Ø"},
        FromCase{"Section", "\\S 3", true, "§3"},
        FromCase{"InName", "Jos{\\'e}", true, "José"},
        FromCase{"TranslateOff", "Jos{\\'e}", false, "Jos{\\'e}"},
        FromCase{"TranslateOffFoldsWhiteSpace", "a \t\r\n b", false, "a b"},
        FromCase{"WhiteSpaceRunsFold", " a\t\tb\r\nc ", true, " a b c "},
        FromCase{"FoldWrittenByToTeX", "one\n\t\ttwo", true, "one two"},
        FromCase{"BackslashAtEnd", "abc\\", true, "abc\\"},
        FromCase{"UnknownSequence", "{\\TeX} \\'", true, "{\\TeX} \\'"},
        FromCase{"CaseSensitive", "\\SS", true, "\\SS"},
        FromCase{"SequenceAfterSpaceKeepsBraceAfter", "{ \\'e}", true, "{ é}"},
        FromCase{"DoubledBackslash", "\\\\'e", true, "\\é"},
        FromCase{"NonAsciiPassesThrough", "Łódź ¿", true, "Łódź ¿"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FromTeX, EveryControlWordOfTheTablesTakesTheBlanksAfterIt) {
  int words = 0;
  for (const TexForm* table : {TexPrimary, TexAlternate}) {
    for (int i = 0; i < kTexTableSize; ++i) {
      std::string letters = table[i].form;
      while (!letters.empty() && letters.back() == ' ') letters.pop_back();
      const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
      if (!std::all_of(letters.begin(), letters.end(), isLetter)) continue;
      ++words;
      // Every listed character lies below U+0800: two bytes of UTF-8.
      const char32_t c = table[i].character;
      const std::string character{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      EXPECT_EQ(From("x\\" + letters + "  y"), "x" + character + "y") << letters;
      EXPECT_EQ(From("x\\" + letters + "\\ y"), "x" + character + " y") << letters;
      EXPECT_EQ(From("x\\" + letters + "y"), "x\\" + letters + "y") << letters;
    }
  }
  // ss, AE, ae, aa, AA, o, O and S, in one table or both.
  EXPECT_GE(words, 8);
}

// The source is a view of the very string that receives the result, so clearing the target before
// the source has been read would lose the text.
TEST(FromTeX, TargetMayBeTheSource) {
  std::string s = "Jos{\\'e}  M\\\"uller";
  FromTeX(s, true, s);
  EXPECT_EQ(s, "José Müller");
}

TEST(TranslateAccents, TranslatesAsFromTeXAndKeepsWhiteSpaceExactly) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {" Symposium on the  Theory\n\tof Computing ", " Symposium on the  Theory\n\tof Computing "},
      {"{\\'e}  M\\\"uller", "é  Müller"},
      {"  {\\AA }", "  Å"},
      {"a  Zivilproze\\ss\t ordnung  b", "a  Zivilprozeßordnung  b"},
      {"{\\ssf dc}  \\ss{}", "{\\ssf dc}  ß{}"},
      {"\\TeX\\", "\\TeX\\"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string out = "old";
    TranslateAccents(c.input, out);
    EXPECT_EQ(out, c.expected) << c.input;
  }
  std::string same = "Jos{\\'e}  x";
  TranslateAccents(same, same);
  EXPECT_EQ(same, "José  x");
}

// Ç is missing from the primary table, so its form comes from the alternate one. Characters in
// neither table, such as Ł and ź, pass unchanged, and braces and backslashes already in the text
// are not escaped.
TEST(ToTeX, WritesTheFirstFormOfEachListedCharacter) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"José", "Jos{\\'e}"},      {"Å", "{\\AA }"},           {"ç", "{\\c{c}}"},
      {"Ç", "{\\c{C}}"},          {"ø", "{\\o }"},            {"Ø", "{\\O }"},
      {"§", "{\\S }"},            {"ÿ", "{\\\"y}"},           {"ß", "{\\ss}"},
      {"¿×ÐÞðþ", "¿×ÐÞðþ"},       {"Łódź", "Ł{\\'o}dź"},      {"plain {x} \\", "plain {x} \\"},
  };
  for (const auto& c : cases) EXPECT_EQ(To(c.input), c.expected) << c.input;
}

TEST(ToTeX, EveryListedCharacterReadsBack) {
  // Every listed character lies below U+0800: two bytes of UTF-8.
  std::string all;
  for (const TexForm* table : {TexPrimary, TexAlternate}) {
    for (int i = 0; i < kTexTableSize; ++i) {
      const char32_t c = table[i].character;
      // Writes the character as two bytes of UTF-8. For é, U+00E9, the upper bits give 0xC0 | 3 =
      // 0xC3 and the lower six 0x80 | 0x29 = 0xA9.
      all.push_back(static_cast<char>(0xC0 | (c >> 6)));
      all.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  const std::string written = To(all);
  // The forms are plain ASCII, so a byte of 0x80 or above can only come from a character that was
  // copied as it was.
  EXPECT_TRUE(std::all_of(written.begin(), written.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      << "a listed character was left unconverted: " << written;
  EXPECT_EQ(From(written), all);
}

// A fold replaces a blank of the text, so a word without one stays on a single line however long
// it is.
TEST(ToTeX, LongWordIsNotFolded) {
  const std::string word(200, 'a');
  EXPECT_EQ(To(word), word);
}

TEST(ToTeX, FoldsAtTheFirstSpaceAfter71Characters) {
  std::string words;
  for (int i = 0; i < 100; ++i) words += "word ";
  words.pop_back();
  const std::string written = To(words);
  const std::vector<std::string> lines = Lines(written);
  // The text has 499 characters: six lines of 74, each with the blank that became its fold, make
  // 450 and leave 49 for a last, shorter line.
  ASSERT_GE(lines.size(), 6u);
  // Spaces sit at 4, 9, 14, ...: the first one past position 70 is 74, and
  // each fold starts a count of 71 again.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 74u) << i;
  EXPECT_EQ(written.find('\r'), std::string::npos) << "a fold is a bare line feed";
  EXPECT_EQ(From(written), words);
}

// The blank after a stands at count 71 and folds. The 70 letters of b then count 1 to 70, which
// puts the next blank at 71 and folds again; with 69 letters it stands at 70 and stays.
TEST(ToTeX, FoldedSpaceCountsAsTheFirstCharacterOfTheNextLine) {
  const std::string a(71, 'a');
  const std::string b(70, 'b');
  EXPECT_EQ(To(a + " " + b + " c"), a + "\n\t\t" + b + "\n\t\tc");
  EXPECT_EQ(To(a + " " + b.substr(1) + " c"), a + "\n\t\t" + b.substr(1) + " c");
}

TEST(ToTeX, FoldCounterCountsCharactersNotBytes) {
  // 40 accented letters are 80 bytes in UTF-8 but 40 characters: no fold.
  const std::string unlisted40 = [] {
    // This letter is in neither table. A listed one would count as its longer TeX form and reach
    // the limit.
    std::string s;
    for (int i = 0; i < 40; ++i) s += "ł";
    return s;
  }();
  EXPECT_EQ(To(unlisted40 + " x"), unlisted40 + " x");
}

// A listed character counts as its TeX form is written, "{\'e}" as five:
// read back without translation that form is what the next save counts, and
// the folds of the second save must fall where the first put them.
TEST(ToTeX, FoldCounterCountsTheTeXFormsAsWritten) {
  std::string listed15;
  // Fifteen forms of five characters put the blank at count 75, past 70, so it folds; the fourteen
  // further down put it at exactly 70, where it stays.
  for (int i = 0; i < 15; ++i) listed15 += "é";
  const std::string written = To(listed15 + " x");
  EXPECT_NE(written.find("}\n\t\tx"), std::string::npos) << written;
  // Reading without translation keeps the forms and turns the fold back into one blank, so the
  // second save counts the same characters as the first.
  EXPECT_EQ(To(From(written, false)), written);
  std::string listed14;
  for (int i = 0; i < 14; ++i) listed14 += "é";
  EXPECT_EQ(To(listed14 + " x").find('\n'), std::string::npos);
  // The only listed character before the eleventh blank is an ö. Counted as one character it would
  // leave that blank at 70, unfolded; counted as its TeX form it pushes the blank past 70, and the
  // fold falls there in both saves.
  const std::string mixed = "Tobias Verbeke and Hinrich Göhlmann and An De Bondt and Willem Talloen "
                            "and Luc Bijnens and Gößler";
  EXPECT_EQ(To(From(To(mixed), false)), To(mixed));
}

// TeX takes the blank after a control word as part of it, and a character
// written as a form such as "{\o }" is never folded inside: read back
// without translation, the form must not get a fold there at the next save.
TEST(ToTeX, NoFoldAtTheBlankThatEndsAControlWord) {
  const std::string a70(70, 'a');
  const std::string a68(68, 'a');
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {a70 + "Federic\\o Marini x", a70 + "Federic\\o Marini\n\t\tx"},
      {a68 + "øy x", a68 + "{\\o }y\n\t\tx"},
      {a68 + "Ø x", a68 + "{\\O }\n\t\tx"},
      // An escaped backslash before the letters: no control word.
      {a70 + "\\\\o x", a70 + "\\\\o\n\t\tx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string written = To(c.text);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(To(From(written, false)), written);
  }
}

// The last argument is the count already reached on the line. Starting from 1, the 70 letters
// bring the blank to 71 and it folds; starting from 0 it would stand at 70 and stay. The text
// already in out is kept.
TEST(ToTeX, AppendContinuesTheCountOfAValueWrittenInPieces) {
  std::string out = "x";
  AppendToTeX(std::string(70, 'a') + " b", out, 1);
  EXPECT_EQ(out, "x" + std::string(70, 'a') + "\n\t\tb");
}


// The translations take shortcuts over runs of plain text; these literal,
// character-by-character versions check them on many mixed texts.
namespace literal {

// Just these four characters fold. std::isspace would also take the vertical tab and the form
// feed, which must pass unchanged.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII only, so the first byte of é does not count as a letter and "\\ssé" still gives "ßé".
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The letters of a form that is a control word ("AA " is AA); empty for
// any other form.
std::string_view ControlWord(std::string_view form) {
  std::size_t letters = 0;
  while (letters < form.size() && IsLetter(form[letters])) ++letters;
  for (std::size_t k = letters; k < form.size(); ++k)
    if (form[k] != ' ') return {};
  return form.substr(0, letters);
}

// Searches the primary table first, so its form wins where both tables list the character. Null
// means the character is copied as it is.
const TexForm* Entry(char32_t c) {
  for (const TexForm* table : {TexPrimary, TexAlternate})
    for (int k = 0; k < kTexTableSize; ++k)
      if (table[k].character == c) return &table[k];
  return nullptr;
}

// Holds only for U+0080 to U+07FF, where UTF-8 takes two bytes.
void AppendUtf8(char32_t c, std::string& out) {
  out.push_back(static_cast<char>(0xC0 | (c >> 6)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

std::string FromTeX(std::string_view s, bool translate) {
  std::string out;
  bool afterBrace = false;
  for (std::size_t i = 0; i < s.size();) {
    if (IsSpace(s[i])) {
      while (i < s.size() && IsSpace(s[i])) ++i;
      out += ' ';
      afterBrace = false;
      continue;
    }
    if (s[i] == '\\' && translate) {
      const TexForm* match = nullptr;
      std::size_t end = 0;
      bool controlSpace = false;
      for (const TexForm* table : {TexPrimary, TexAlternate}) {
        for (int k = 0; k < kTexTableSize && !match; ++k) {
          const std::string_view word = ControlWord(table[k].form);
          if (word.empty()) {
            // A control word and its argument ("c{c}") may have blanks
            // between them.
            const std::string_view form = table[k].form;
            std::size_t command = 0;
            while (command < form.size() && IsLetter(form[command])) ++command;
            std::size_t at = i + 1;
            if (!s.substr(at).starts_with(form.substr(0, command))) continue;
            at += command;
            if (command > 0)
              while (at < s.size() && IsSpace(s[at])) ++at;
            if (!s.substr(at).starts_with(form.substr(command))) continue;
            match = &table[k];
            end = at + form.size() - command;
            continue;
          }
          end = i + 1 + word.size();
          if (!s.substr(i + 1).starts_with(word) || (end < s.size() && IsLetter(s[end]))) continue;
          match = &table[k];
          while (end < s.size() && IsSpace(s[end])) ++end;
          if (end + 1 < s.size() && s[end] == '\\' && IsSpace(s[end + 1])) {
            controlSpace = true;
            end += 2;
            while (end < s.size() && IsSpace(s[end])) ++end;
          }
        }
      }
      if (match) {
        const bool dropBraces = !controlSpace && afterBrace && end < s.size() && s[end] == '}';
        if (dropBraces) out.pop_back();
        i = dropBraces ? end + 1 : end;
        AppendUtf8(match->character, out);
        if (controlSpace) out += ' ';
        afterBrace = false;
        continue;
      }
    }
    afterBrace = s[i] == '{';
    out += s[i++];
  }
  return out;
}

// Whether text ends with a control word: letters after an odd number of
// backslashes.
bool EndsControlWord(const std::string& text) {
  std::size_t letters = text.size();
  while (letters > 0 && std::isalpha(static_cast<unsigned char>(text[letters - 1]))) --letters;
  if (letters == text.size()) return false;
  std::size_t backslashes = 0;
  while (backslashes < letters && text[letters - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

std::string ToTeX(std::string_view s) {
  std::string out;
  std::size_t counter = 0;
  for (std::size_t i = 0; i < s.size(); ++counter) {
    const std::size_t length = text::SequenceLength(static_cast<unsigned char>(s[i]));
    const std::string_view one = s.substr(i, length);
    i += length;
    if (one == " " && counter > 70 && !EndsControlWord(out)) {
      out += "\n\t\t";
      counter = 0;
      continue;
    }
    const char32_t c = one.size() == 2 ? (char32_t(one[0] & 0x1F) << 6) | (one[1] & 0x3F) : 0;
    if (const TexForm* entry = c ? Entry(c) : nullptr) {
      const std::string form = std::string("{\\") + entry->form + "}";
      out += form;
      counter += form.size() - 1;
    } else {
      out += one;
    }
  }
  return out;
}

}  // namespace literal

TEST(Translation, AgreesWithCharacterByCharacterTranslationOnMixedTexts) {
  const char* pieces[] = {" ", "  ", "\t", "\r\n", "a", "word", "{", "}", "\\", "'", "\"", "`",
                          "~", "^", "e", "u", "AA", "c", "{c}", "o", "S", "ss", "{O}", "é", "\\ ",
                          "Ç", "ł", "€", "§", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
    ASSERT_EQ(From(text, true), literal::FromTeX(text, true)) << text;
    ASSERT_EQ(From(text, false), literal::FromTeX(text, false)) << text;
    ASSERT_EQ(To(text), literal::ToTeX(text)) << text;
  }
}

}  // namespace

namespace {

TEST(Translation, FindsWhatNeedsTranslatingAtEveryPlaceOfAText) {
  // Runs of plain text are passed over 16 or 8 bytes at a time: each kind of
  // place that needs a look, at every offset of texts short and long, also
  // among the last bytes of a text. Control characters other than white
  // space stay as they are.
  const char* places[] = {"\t", "  ", "\r\n", " \t ", "\\\"a", "{\\'e}", "\\q", "\x0B", "\x01'e", "\x0C \x0C"};
  for (const char* place : places)
    for (std::size_t length = 0; length <= 40; ++length)
      for (std::size_t at = 0; at <= length; ++at) {
        // Different letters before and after the place make a shifted or lost byte visible. When
        // at equals length, the place touches the blank before z, so white space there joins it in
        // one run.
        const std::string text = std::string(at, 'x') + place + std::string(length - at, 'y') + " z";
        ASSERT_EQ(From(text, true), literal::FromTeX(text, true)) << text;
        ASSERT_EQ(From(text, false), literal::FromTeX(text, false)) << text;
      }
}

}  // namespace
