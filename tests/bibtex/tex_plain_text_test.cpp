/*
 * Checks that PlainText turns TeX source into the characters a reader sees. The cases are table
 * rows: the instantiation at the end hands each PlainCase to the one parameterised test, which
 * compares the whole result, so blanks left at either end would fail too.
 */
#include "bibtex/tex_plain_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct PlainCase {
  // Becomes the last part of the generated test's name, so it must be unique and hold only letters
  // and digits.
  const char* label;
  const char* tex;
  const char* plain;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.label; }

class PlainTextTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainTextTest, ReadsTeXAsItsText) { EXPECT_EQ(PlainText(GetParam().tex), GetParam().plain); }

// A blank after a command name belongs to the command, so "\ss e" gives "ße". Font commands vanish
// and keep their argument, while an unknown one such as \TeX leaves its name. Unfinished input
// still gives text: "\'{e" is "é".
INSTANTIATE_TEST_SUITE_P(
    Texts, PlainTextTest,
    ::testing::Values(PlainCase{"Unchanged", "Plain words", "Plain words"},
                      PlainCase{"Utf8Kept", "Müller", "Müller"},
                      PlainCase{"BracedAccent", "M{\\\"u}ller", "Müller"},
                      PlainCase{"AccentWithBracedLetter", "M\\\"{u}ller", "Müller"},
                      PlainCase{"LetterNamedAccent", "{\\v{C}}apek \\v Capek", "Čapek Čapek"},
                      PlainCase{"AccentOnDotlessI", "Ji{\\v{r}}{\\'\\i}", "Jiří"},
                      PlainCase{"HungarianUmlaut", "Erd{\\H{o}}s", "Erdős"},
                      PlainCase{"LetterCommands", "{\\L}ukasiewicz Stra{\\ss}e {\\AE}sir", "Łukasiewicz Straße Æsir"},
                      PlainCase{"BlankAfterCommandName", "\\ss e", "ße"},
                      PlainCase{"BlankBeforeAccentedLetter", "M{\\\" a}chler", "Mächler"},
                      PlainCase{"EscapedCharacters", "R\\&D 50\\% a\\_b", "R&D 50% a_b"},
                      PlainCase{"FontCommandKeepsArgument", "On the \\emph{Fast} {\\em Fourier} \\textbf{Transform}",
                                "On the Fast Fourier Transform"},
                      PlainCase{"OtherCommandKeepsName", "The {\\TeX} Book", "The TeX Book"},
                      PlainCase{"BracesAndMath", "{{Bayesian}} $O(n)$", "Bayesian O(n)"},
                      PlainCase{"WhiteSpaceFolded", "  a\n\t b~c  ", "a b c"},
                      PlainCase{"UnclosedGroup", "\\'{e", "é"},
                      PlainCase{"LoneBackslash", "a\\", "a"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
