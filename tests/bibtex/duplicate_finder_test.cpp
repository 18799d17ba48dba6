/*
 * Checks the duplicate search in two ways. A fixed list of records holds known duplicates next to
 * near misses, and the groups found must match in members, reasons and order. Then 600 generated
 * titles are searched, and the groups are compared with those from a plain comparison of each
 * pair, joined through a parent table. Both read their records as BibTeX text through the fixture,
 * so a record's position in the text is its index in the groups.
 */
#include "bibtex/duplicate_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bibtex/comparable_text.h"
#include "reader_fixture.h"

namespace {

using Reasons = std::vector<DuplicateReason>;
// Short names keep the expected table readable. Reasons are compared as a vector, so their order
// counts: DOI before title before similar title.
constexpr DuplicateReason kKey = DuplicateReason::kSameKey;
constexpr DuplicateReason kDoi = DuplicateReason::kSameDoi;
constexpr DuplicateReason kTitle = DuplicateReason::kSameTitle;
constexpr DuplicateReason kSimilar = DuplicateReason::kSimilarTitle;

// Known duplicates of each kind, each beside records that look alike but are
// other works. The comment before each entry is its index.
constexpr char kFixture[] = R"(
% 0, 1: one key in two letter cases
@article{smith01, author = {Smith, John}, title = {Colouring Planar Graphs}, year = 2001}
@article{Smith01, author = {Jones, Mary}, title = {Sorting Networks}, year = 1998}
% 2, 3, 4: one DOI written three ways; 5 is another DOI that begins alike
@article{a, author = {Lee, K.}, title = {One}, doi = {10.1000/ABC.123}, year = 1990}
@article{b, author = {Kim, S.}, title = {Two}, doi = {https://doi.org/10.1000/abc.123}}
@misc{c, title = {Three}, doi = {doi:10.1000/abc.123}}
@misc{d, title = {Four}, doi = {10.1000/abc.1234}}
% 6, 7: one title, year and first author, written in TeX and in UTF-8
@article{t1, author = {M{\"u}ller, Hans and Wu, D.}, title = {The {B}ayesian Approach: an {\"U}berblick}, year = 2005}
@article{t2, author = {Hans M\"{u}ller}, title = {the bayesian approach -- an \"Uberblick}, year = {2005}}
% 8: the same title and author a year later; 9: the same year, another author
@article{t3, author = {M{\"u}ller, Hans}, title = {The Bayesian approach: an Überblick}, year = 2006}
@article{t4, author = {Meier, Hans}, title = {Die Bayessche Methode}, year = 2005}
% 10, 11: a short title that many works share, one year, two authors
@article{i1, author = {Brown, A.}, title = {Introduction}, year = 2001}
@article{i2, author = {Green, B.}, title = {Introduction}, year = 2001}
% 12, 13: one edit apart, the same year; 14: the same words another year
@article{s1, author = {Lee, A.}, title = {A Survey of Distributed Consensus Protocols}, year = 2010}
@article{s2, author = {Kim, B.}, title = {A survey of distributed concensus protocols}, year = 2010}
@article{s3, author = {Lee, A.}, title = {A Survey of Distributed Consensus Protocols}, year = 2011}
% 15: the same year, a word apart, too far
@article{s4, author = {Lee, A.}, title = {A Survey of Distributed Consensus Algorithms}, year = 2010}
% 16, 17: one edit apart, but numbered as two works
@proceedings{p10, editor = {Ray, C.}, title = {Proceedings of the 10th Workshop on Logic}, year = 2012}
@proceedings{p11, editor = {Ray, C.}, title = {Proceedings of the 11th Workshop on Logic}, year = 2012}
% 18, 19: titles too short to be told apart by a few edits
@article{g1, author = {Ng, A.}, title = {Graph Colouring}, year = 2003}
@article{g2, author = {Ng, B.}, title = {Graph Coloring}, year = 2003}
% 20: nothing to compare
@misc{, note = {empty}}
% 21: with 12 and 13 through its DOI; 22 through its similar title to 21
@article{s5, title = {Other}, doi = {10.5/x}, year = 2010}
@article{s6, author = {Lee, A.}, title = {A Survey of Distributed Consensus Protocols}, doi = {10.5/X}, year = 2010}
)";

class FindDuplicatesTest : public ReaderTest {};

// A group is joined through chains, not only direct matches. Record 21 meets 22 by DOI, 22 meets
// 12 by title, year and first author, and 12 meets 13 by one edit, so all four form one group
// although 21 and 13 share nothing but the year.
TEST_F(FindDuplicatesTest, GroupsEachKindAndLeavesNearMissesAlone) {
  Read(kFixture);
  // The indexes in the expected table hold only if each entry was read as one record, so a wrong
  // count ends the test here.
  ASSERT_EQ(m_records.GetCount(), 23);
  const std::vector<DuplicateGroup> groups = FindDuplicates(m_records);
  std::vector<std::pair<std::vector<int>, Reasons>> found;
  for (const DuplicateGroup& g : groups) found.emplace_back(g.records, g.reasons);
  const std::vector<std::pair<std::vector<int>, Reasons>> expected = {
      {{0, 1}, {kKey}},
      {{2, 3, 4}, {kDoi}},
      {{6, 7}, {kTitle}},
      {{12, 13, 21, 22}, {kDoi, kTitle, kSimilar}},
  };
  EXPECT_EQ(found, expected);
}

TEST(DuplicateReasons, HaveTexts) {
  std::set<std::string_view> texts;
  for (DuplicateReason r : {kKey, kDoi, kTitle, kSimilar}) texts.insert(ReasonText(r));
  EXPECT_EQ(texts.size(), 4u);
  // Four distinct texts could still include an empty one, so that is ruled out separately.
  EXPECT_FALSE(texts.count(""));
}

// The similar-title search finds by pieces what comparing every pair would
// find: random titles, many of them copies of others with a few random
// edits, over a few years.
class SimilarTitlesTest : public ReaderTest {
 protected:
  // The length of the shorter title sets the limit: up to 19 characters none, 20 to 29 one, 30 to
  // 44 two, from 45 three. "Graph Colouring" has 15, so even one edit is too many.
  static std::size_t EditsAllowed(std::size_t shorter) {
    if (shorter < 20) return 0;
    return shorter < 30 ? 1 : shorter < 45 ? 2 : 3;
  }
  // Titles whose digits differ count as different works however close their letters are: "10th"
  // gives 10 and "11th" gives 11.
  static std::string Digits(const std::string& s) {
    std::string d;
    for (const char c : s)
      if (c >= '0' && c <= '9') d += c;
    return d;
  }
};

TEST_F(SimilarTitlesTest, FindsWhatComparingEveryPairFinds) {
  // The fixed seed repeats the same generator sequence on each run, so a failure can be reproduced
  // with the same library.
  std::mt19937 rng(11);
  const std::vector<std::string> words = {"graph", "theory", "on", "the", "of", "a", "learning", "deep", "net",
                                          "fast", "sort", "2", "survey", "model", "x", "data"};
  // Both bounds of the distribution are inclusive, hence the size less one.
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  std::uniform_int_distribution<int> letter('a', 'e');
  std::vector<std::string> titles;
  std::vector<int> years;
  std::string text;
  for (int n = 0; n < 600; ++n) {
    std::string title;
    // The first title has nothing to copy, and the n > 0 test also keeps the remainder below from
    // dividing by zero.
    if (n > 0 && rng() % 2 == 0) {
      title = titles[rng() % titles.size()];
      // Zero to four edits, while at most three are allowed, so copies land on both sides of the
      // limit. The loop stops at an empty title, which has no position to edit.
      for (int e = static_cast<int>(rng() % 5); e > 0 && !title.empty(); --e) {
        const std::size_t at = rng() % title.size();
        switch (rng() % 3) {
          case 0: title.erase(at, 1); break;
          case 1: title.insert(at, 1, static_cast<char>(letter(rng))); break;
          default: title[at] = static_cast<char>(letter(rng)); break;
        }
      }
    } else {
      for (int w = 3 + static_cast<int>(rng() % 8); w > 0; --w) title += words[word(rng)] + " ";
    }
    titles.push_back(title);
    years.push_back(2000 + static_cast<int>(rng() % 3));
    // Keys and authors differ from record to record and there is no DOI, which leaves similar
    // titles as the reason for a group. The titles hold only letters, spaces and the digit 2, so
    // they cannot break the braces around them.
    text += "@article{k" + std::to_string(n) + ", author = {A" + std::to_string(n) + ", B.}, title = {" + title +
            "}, year = " + std::to_string(years.back()) + "}\n";
  }
  Read(text);
  ASSERT_EQ(m_records.GetCount(), 600);

  // Every pair, by the rule.
  std::vector<int> parent(600);
  std::iota(parent.begin(), parent.end(), 0);
  // Follows the parents up to the record that is its own parent. This ends because each link made
  // below points to a smaller index.
  const auto root = [&](int x) {
    while (parent[static_cast<std::size_t>(x)] != x) x = parent[static_cast<std::size_t>(x)];
    return x;
  };
  std::vector<std::u32string> folded;
  for (const std::string& t : titles) {
    const std::string c = ComparableText(t);
    folded.emplace_back(c.begin(), c.end());
  }
  for (int a = 0; a < 600; ++a) {
    for (int b = a + 1; b < 600; ++b) {
      const auto& ta = folded[static_cast<std::size_t>(a)];
      const auto& tb = folded[static_cast<std::size_t>(b)];
      // Limit and distance are both taken on the folded texts, not on the titles as written.
      const std::size_t allowed = EditsAllowed(std::min(ta.size(), tb.size()));
      if (years[static_cast<std::size_t>(a)] != years[static_cast<std::size_t>(b)] || allowed == 0) continue;
      if (Digits(ComparableText(titles[static_cast<std::size_t>(a)])) !=
          Digits(ComparableText(titles[static_cast<std::size_t>(b)])))
        continue;
      // The larger root is hung below the smaller, so a group's root is its first record. If 2
      // joins 9, parent[9] becomes 2; if 5 then joins 9, the roots are 5 and 2 and parent[5]
      // becomes 2.
      if (EditDistanceWithin(ta, tb, allowed) <= allowed) parent[static_cast<std::size_t>(std::max(root(a), root(b)))] = std::min(root(a), root(b));
    }
  }
  // The map is ordered by root, which is the smallest member, and members are added in rising
  // order. That gives the order in which the groups are compared.
  std::map<int, std::vector<int>> expected;
  for (int i = 0; i < 600; ++i) expected[root(i)].push_back(i);
  std::vector<std::vector<int>> expectedGroups;
  for (auto& [r, members] : expected)
    if (members.size() > 1) expectedGroups.push_back(members);

  std::vector<std::vector<int>> groups;
  for (const DuplicateGroup& g : FindDuplicates(m_records)) groups.push_back(g.records);
  // Without enough groups the comparison could pass while testing next to nothing.
  ASSERT_GT(expectedGroups.size(), 20u) << "the titles should give many groups to compare";
  EXPECT_EQ(groups, expectedGroups);
}

}  // namespace
