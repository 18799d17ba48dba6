/*
 * Runs tables of BibTeX name texts through ParseName, SplitNames and ParseNames. A row of the
 * first table holds one person's name with its four expected parts, and a row of the second holds
 * a whole field with the names it is cut into. Each row runs as a test of its own, named by its
 * label, so a failure points at one rule. The closing tests cover what ParseNames adds to the
 * other two: the flag for "and others" and the dropping of empty names.
 */
#include "bibtex/bibtex_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The label becomes part of the test's name, so it must be unique in its table and made of letters
// and digits without blanks.
struct NameCase {
  const char* label;
  const char* text;
  PersonName expected;  // first, von, last, jr
};

// GoogleTest finds this overload through the argument's namespace and prints the label instead of
// the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class ParseNameTest : public ::testing::TestWithParam<NameCase> {};

// The parts are compared one by one, so a failure shows which part took the wrong words.
TEST_P(ParseNameTest, GivesBibTeXsParts) {
  const PersonName name = ParseName(GetParam().text);
  const PersonName& expected = GetParam().expected;
  EXPECT_EQ(name.first, expected.first) << GetParam().text;
  EXPECT_EQ(name.von, expected.von) << GetParam().text;
  EXPECT_EQ(name.last, expected.last) << GetParam().text;
  EXPECT_EQ(name.jr, expected.jr) << GetParam().text;
}

// Without a comma, von runs from the first lower-case word to the last one before the final word,
// which is why "van der Waals de" keeps its capital word. One comma puts the first name after it,
// two put jr between them, and further commas stay in first. A plain braced word has no case, so
// {van} goes to first, while a group that opens with a backslash takes the case of its letter. A
// tie separates words but is kept inside a part, as in "de~la".
INSTANTIATE_TEST_SUITE_P(
    Names, ParseNameTest,
    ::testing::Values(
        NameCase{"FirstLast", "Donald E. Knuth", {"Donald E.", "", "Knuth", ""}},
        NameCase{"LastOnly", "Aristotle", {"", "", "Aristotle", ""}},
        NameCase{"LastCommaFirst", "Knuth, Donald E.", {"Donald E.", "", "Knuth", ""}},
        NameCase{"VonInFirstVonLast", "Ludwig van Beethoven", {"Ludwig", "van", "Beethoven", ""}},
        NameCase{"VonInCommaForm", "van Beethoven, Ludwig", {"Ludwig", "van", "Beethoven", ""}},
        NameCase{"TwoVonWords", "Jean de la Fontaine", {"Jean", "de la", "Fontaine", ""}},
        NameCase{"VonBetweenCapitalWords", "Charles Louis de la Vall{\\'e}e Poussin",
                 {"Charles Louis", "de la", "Vall{\\'e}e Poussin", ""}},
        NameCase{"CapitalWordInsideVon", "Dirk van der Waals de Vries", {"Dirk", "van der Waals de", "Vries", ""}},
        NameCase{"JrForm", "Ford, Jr., Henry", {"Henry", "", "Ford", "Jr."}},
        NameCase{"VonAndJr", "von Neumann, Jr, John", {"John", "von", "Neumann", "Jr"}},
        NameCase{"MoreCommasGoToFirst", "Smith, III, John, Paul", {"John, Paul", "", "Smith", "III"}},
        NameCase{"TrailingComma", "Smith,", {"", "", "Smith", ""}},
        NameCase{"CorporateInBraces", "{IEEE Computer Society}", {"", "", "{IEEE Computer Society}", ""}},
        NameCase{"BracedWordHasNoCase", "Ludwig {van} Beethoven", {"Ludwig {van}", "", "Beethoven", ""}},
        NameCase{"HyphenJoinsLastWords", "John Smith-Jones", {"John", "", "Smith-Jones", ""}},
        NameCase{"HyphenInFirst", "Jean-Paul Sartre", {"Jean-Paul", "", "Sartre", ""}},
        NameCase{"TiesSeparateWords", "Jean~de~la~Fontaine", {"Jean", "de~la", "Fontaine", ""}},
        NameCase{"SpecialCharacterLowerIsVon", "Jean {\\'e}tienne Dupont", {"Jean", "{\\'e}tienne", "Dupont", ""}},
        NameCase{"SpecialCharacterUpperIsNot", "{\\'E}mile Zola", {"{\\'E}mile", "", "Zola", ""}},
        NameCase{"LetterCommandCase", "{\\o}ystein {\\O}re", {"", "{\\o}ystein", "{\\O}re", ""}},
        NameCase{"AccentOutsideBraces", "Jean \\'{e}tienne Dupont", {"Jean", "\\'{e}tienne", "Dupont", ""}},
        NameCase{"Utf8LowerIsVon", "José ñandú Pérez", {"José", "ñandú", "Pérez", ""}},
        NameCase{"Utf8UpperIsNot", "Émile Zola", {"Émile", "", "Zola", ""}},
        NameCase{"WhiteSpaceAround", "  Knuth ,\n Donald  ", {"Donald", "", "Knuth", ""}}),
    [](const auto& info) { return std::string(info.param.label); });

struct SplitCase {
  const char* label;
  const char* field;
  std::vector<std::string> names;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

class SplitNamesTest : public ::testing::TestWithParam<SplitCase> {};

// The pieces are copied into strings so that the vector has the same type as the expected one and
// can be compared whole, order and empty names included.
TEST_P(SplitNamesTest, CutsAtAndOutsideBraces) {
  std::vector<std::string> names;
  for (std::string_view n : SplitNames(GetParam().field)) names.emplace_back(n);
  EXPECT_EQ(names, GetParam().names);
}

// The word "and" cuts only outside braces and with white space on both sides. In "A andB and" the
// first lacks the space after it and the second ends the text, so nothing is cut. In "A and and B"
// the blank between the two words serves both, which leaves an empty name in the middle.
INSTANTIATE_TEST_SUITE_P(
    Fields, SplitNamesTest,
    ::testing::Values(SplitCase{"One", "Knuth, Donald", {"Knuth, Donald"}},
                      SplitCase{"Two", "Smith, John and Mary Jones", {"Smith, John", "Mary Jones"}},
                      SplitCase{"AnyCase", "A AND B And C", {"A", "B", "C"}},
                      SplitCase{"LineBreaks", "A\nand\tB", {"A", "B"}},
                      SplitCase{"InsideBracesNot", "{Barnes and Noble} and Smith", {"{Barnes and Noble}", "Smith"}},
                      SplitCase{"InsideWordsNot", "Sandy Anderson and Band", {"Sandy Anderson", "Band"}},
                      SplitCase{"NeedsSpaceBothSides", "A andB and", {"A andB and"}},
                      SplitCase{"EmptyName", "A and and B", {"A", "", "B"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The closing "others" is turned into the flag and not counted as a person, so both texts give two
// names and differ only in the flag.
TEST(ParseNames, AndOthersEndsTheListAsOthers) {
  const NameList list = ParseNames("Smith, John and Mary Jones and others");
  ASSERT_EQ(list.names.size(), 2u);
  EXPECT_EQ(list.names[1].last, "Jones");
  EXPECT_TRUE(list.others);

  const NameList plain = ParseNames("Smith, John and Mary Jones");
  EXPECT_FALSE(plain.others);
  EXPECT_EQ(plain.names.size(), 2u);
}

// SplitNames gives three pieces for this text, the middle one empty. ParseNames drops that one, so
// B moves up to index 1.
TEST(ParseNames, EmptyNamesAreLeftOut) {
  const NameList list = ParseNames("A and and B");
  ASSERT_EQ(list.names.size(), 2u);
  EXPECT_EQ(list.names[1].last, "B");
}

}  // namespace
