/*
 * Tests the text comparison helpers: folding a title to bare letters and digits, reducing a DOI to
 * its plain form, and an edit distance that gives up above a limit. The two folding functions run
 * through tables of labelled cases that share one struct. The edit distance is checked on a few
 * known pairs and then on random texts against a plain full-table version kept here as the
 * reference.
 */
#include "bibtex/comparable_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct TextCase {
  // Becomes the last part of the test's name, so it must be unique within its suite and made of
  // letters, digits or underscores.
  const char* label;
  const char* input;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// TextCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class ComparableTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ComparableTextTest, FoldsToLettersAndDigits) {
  EXPECT_EQ(ComparableText(GetParam().input), GetParam().expected);
}

// The TeX and the UTF-8 spelling of the same words must fold to the same text, here
// ubersichtcapek, or two copies of one title would not match. Letters of other scripts are kept,
// and a value with no letters or digits gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Titles, ComparableTextTest,
    ::testing::Values(TextCase{"CaseAndPunctuation", "Graphs: A Survey (2nd ed.)", "graphsasurvey2nded"},
                      TextCase{"BracesAndTeX", "The {B}ayesian {\\em Approach}", "thebayesianapproach"},
                      TextCase{"TeXAccent", "{\\\"U}bersicht {\\v{C}}apek", "ubersichtcapek"},
                      TextCase{"Utf8Accent", "Übersicht Čapek", "ubersichtcapek"},
                      TextCase{"SharpSFolds", "Straße", "strasse"},
                      TextCase{"OtherScripts", "Обзор 综述", "обзор综述"},
                      TextCase{"Empty", "  {} -- ", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A class of its own, because a parameterized suite is tied to its fixture and the DOI cases must
// not run through ComparableText.
class ComparableDoiTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ComparableDoiTest, GivesTheBareDoi) { EXPECT_EQ(ComparableDoi(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Dois, ComparableDoiTest,
    ::testing::Values(TextCase{"Bare", "10.1000/ABC.123", "10.1000/abc.123"},
                      TextCase{"Https", "https://doi.org/10.1000/abc.123", "10.1000/abc.123"},
                      TextCase{"HttpDx", "HTTP://DX.DOI.ORG/10.1000/abc.123", "10.1000/abc.123"},
                      TextCase{"DoiColon", "doi: 10.1000/abc.123", "10.1000/abc.123"},
                      TextCase{"EscapedUnderscore", "{10.1000/a\\_b}", "10.1000/a_b"},
                      TextCase{"PrefixOnlyAtStart", "10.1000/doi:x", "10.1000/doi:x"}),
    [](const auto& info) { return std::string(info.param.label); });

// The whole table, for checking the banded one.
std::size_t FullEditDistance(const std::u32string& a, const std::u32string& b) {
  // One row stands in for the whole table: before step i, row[j] is the distance from the first
  // i-1 characters of a to the first j of b. For "ab" and "b" it goes from 0 1 to 1 1 to 2 1,
  // giving 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Saves the upper left neighbour, which the next line overwrites.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), up + 1, row[j - 1] + 1});
      diagonal = up;
    }
  }
  return row[b.size()];
}

TEST(EditDistanceWithin, KnownDistances) {
  EXPECT_EQ(EditDistanceWithin(U"kitten", U"sitting", 3), 3u);
  EXPECT_EQ(EditDistanceWithin(U"kitten", U"sitting", 2), 3u) << "above the limit gives limit + 1";
  EXPECT_EQ(EditDistanceWithin(U"", U"abc", 5), 3u);
  EXPECT_EQ(EditDistanceWithin(U"abc", U"abc", 0), 0u);
  EXPECT_EQ(EditDistanceWithin(U"abcdef", U"ab", 3), 4u) << "lengths too far apart";
}

TEST(EditDistanceWithin, AgreesWithTheWholeTableOnRandomTexts) {
  // A fixed seed repeats the same texts on each run with the same library. Three letters and
  // lengths from 0 to 12 make matches frequent and include empty strings.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> letter('a', 'c');
  std::uniform_int_distribution<int> length(0, 12);
  for (int n = 0; n < 3000; ++n) {
    std::u32string a;
    std::u32string b;
    for (int i = length(rng); i > 0; --i) a.push_back(static_cast<char32_t>(letter(rng)));
    for (int i = length(rng); i > 0; --i) b.push_back(static_cast<char32_t>(letter(rng)));
    // Cycles through the limits 0 to 4, so that results both within and above the limit occur;
    // above it, limit + 1 is expected whatever the true distance.
    const std::size_t limit = static_cast<std::size_t>(n % 5);
    const std::size_t full = FullEditDistance(a, b);
    ASSERT_EQ(EditDistanceWithin(a, b, limit), std::min(full, limit + 1))
        << "limit " << limit << ", lengths " << a.size() << " and " << b.size();
  }
}

}  // namespace
