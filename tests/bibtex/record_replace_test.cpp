/*
 * Checks find and replace over the fields of chosen records. FindNextMatch searches forward from a
 * position; ReplaceMatch works out the change for one hit, and PlanReplaceAll those for a whole
 * set of records. The changes reach the database through ApplyFieldChanges, which skips a field
 * whose value is no longer the one the change was made from. Describe spells the expected records,
 * with a leading # marking a raw value such as a macro or a bare number.
 */
#include "model/record_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/text_pattern.h"
#include "reader_fixture.h"

namespace {

// The key of the first record holds the text too; the third record's
// month is a macro (a raw value) and its note a text that a replace could
// make begin with "#".
constexpr char kFixture[] = R"(
@article{graph99, author = {Ann Graph}, title = {Graph colouring}, journal = {Graphs}, year = 1999}
@book{knuth, author = {Donald Knuth}, title = {{TeX} and graph theory}, year = 1984}
@misc{notes, title = {Notes}, note = {x1 graph}, month = jan}
)";

class RecordReplaceTest : public ReaderTest {
 protected:
  // The base SetUp must run first: it links m_records to the entry types, without which the
  // fixture would be read as type definitions.
  void SetUp() override {
    ReaderTest::SetUp();
    Read(kFixture);
  }
  std::vector<int> All() const {
    std::vector<int> all;
    for (int i = 0; i < m_records.GetCount(); ++i) all.push_back(i);
    return all;
  }
};

TEST_F(RecordReplaceTest, FindsMatchesFieldByFieldInTheChosenRecordsNeverInKeys) {
  const TextPattern pattern("graph", "", PatternOptions{});
  struct Case {
    const char* label;
    std::vector<int> records;
    std::vector<TextHit> hits;
  };
  // A hit is record, slot, start and length, counted from 0. In {1, 1, 10, 5} the title "{TeX} and
  // graph theory" has "graph" at offset 10, inner braces counted.
  const Case cases[] = {
      {"all records",
       All(),
       {{0, 0, 4, 5}, {0, 1, 0, 5}, {0, 2, 0, 5}, {1, 1, 10, 5}, {2, 2, 3, 5}}},
      {"only the chosen", {1, 2}, {{1, 1, 10, 5}, {2, 2, 3, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<TextHit> found;
    TextHit from{c.records.front(), 0, 0, 0};
    while (const std::optional<TextHit> hit = FindNextMatch(m_records, pattern, c.records, from)) {
      found.push_back(*hit);
      // The search resumes at the end of the last hit; from its start it would return the same hit
      // forever.
      from = {hit->record, hit->slot, hit->start + hit->length, 0};
    }
    EXPECT_EQ(found, c.hits);
  }
  // A raw value is searched after its marker, and the position counts it.
  const TextPattern month("jan", "", PatternOptions{});
  // The bare jan is stored as "#jan", so the match starts at 1, not 0.
  EXPECT_EQ(FindNextMatch(m_records, month, All(), {0, 0, 0, 0}), (TextHit{2, 4, 1, 3}));
}

TEST_F(RecordReplaceTest, ReplaceAllChangesOnlyTextsThatStaySound) {
  struct Case {
    const char* label;
    const char* find;
    const char* replacement;
    PatternOptions options;
    std::vector<std::string> records;  // Describe(1..3) afterwards
    const char* said;
  };
  // The first flag of PatternOptions makes the pattern a regular expression and the third asks for
  // whole words, so "Graphs" stays in the second case: 4 matches, not 5. Putting # for x in "x1
  // graph" would turn the text into a raw value, so it is wrapped as #{#1 graph}. A title cut to
  // "{TeX and graph theory" would have an unmatched brace, so that change is refused and reported.
  const Case cases[] = {
      {"plain, any case, keys stay",
       "graph",
       "network",
       PatternOptions{},
       {"article|graph99|author=Ann network|title=network colouring|journal=networks|year=#1999",
        "book|knuth|author=Donald Knuth|title={TeX} and network theory|year=#1984",
        "misc|notes|title=Notes|note=x1 network|month=#jan"},
       "Replaced 5 matches in 5 texts of 3 records."},
      {"whole word",
       "graph",
       "G",
       PatternOptions{false, false, true},
       {"article|graph99|author=Ann G|title=G colouring|journal=Graphs|year=#1999",
        "book|knuth|author=Donald Knuth|title={TeX} and G theory|year=#1984",
        "misc|notes|title=Notes|note=x1 G|month=#jan"},
       "Replaced 4 matches in 4 texts of 3 records."},
      {"a macro keeps its marker",
       "jan",
       "feb",
       PatternOptions{},
       {"article|graph99|author=Ann Graph|title=Graph colouring|journal=Graphs|year=#1999",
        "book|knuth|author=Donald Knuth|title={TeX} and graph theory|year=#1984",
        "misc|notes|title=Notes|note=x1 graph|month=#feb"},
       "Replaced 1 match in 1 text of 1 record."},
      {"a text beginning with # stays a text",
       "^x",
       "#",
       PatternOptions{true, false, false},
       {"article|graph99|author=Ann Graph|title=Graph colouring|journal=Graphs|year=#1999",
        "book|knuth|author=Donald Knuth|title={TeX} and graph theory|year=#1984",
        "misc|notes|title=Notes|note=#{#1 graph}|month=#jan"},
       "Replaced 1 match in 1 text of 1 record."},
      {"braces that would no longer match",
       "{TeX}",
       "{TeX",
       PatternOptions{},
       {"article|graph99|author=Ann Graph|title=Graph colouring|journal=Graphs|year=#1999",
        "book|knuth|author=Donald Knuth|title={TeX} and graph theory|year=#1984",
        "misc|notes|title=Notes|note=x1 graph|month=#jan"},
       "No text was changed. 1 text was left as it was: the braces or quotes would no longer "
       "match."},
      {"a field that becomes empty goes",
       "^Notes$",
       "",
       PatternOptions{true, true, false},
       {"article|graph99|author=Ann Graph|title=Graph colouring|journal=Graphs|year=#1999",
        "book|knuth|author=Donald Knuth|title={TeX} and graph theory|year=#1984",
        "misc|notes|note=x1 graph|month=#jan"},
       "Replaced 1 match in 1 text of 1 record."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    m_records.Clear();
    Read(kFixture);
    const TextPattern pattern(c.find, c.replacement, c.options);
    ASSERT_FALSE(pattern.Error());
    const ReplacePlan plan = PlanReplaceAll(m_records, pattern, All());
    EXPECT_EQ(DescribeReplaceAll(plan), c.said);
    // Nothing touched the records since the plan was made, so every change in it must be applied.
    EXPECT_EQ(ApplyFieldChanges(m_records, plan.changes), static_cast<int>(plan.changes.size()));
    EXPECT_EQ((std::vector<std::string>{Describe(1), Describe(2), Describe(3)}), c.records);
  }
}

TEST_F(RecordReplaceTest, ReplacingOneMatchAtATimeGoesOnAfterTheReplacement) {
  const TextPattern pattern("graph", "graph graph", PatternOptions{});
  const std::vector<int> records{1, 2};
  std::optional<TextHit> hit = FindNextMatch(m_records, pattern, records, {1, 0, 0, 0});
  int replaced = 0;
  while (hit) {
    const HitReplacement replacement = ReplaceMatch(m_records, pattern, *hit);
    ASSERT_TRUE(replacement.change);
    ApplyFieldChanges(m_records, {*replacement.change});
    ++replaced;
    // Going on from replacement.next skips the inserted text. In "x1 graph" the match covers
    // offsets 3 to 7 and the result is "x1 graph graph"; going on from 8, the old end, would find
    // the inserted word at 9, and the loop would never end.
    hit = FindNextMatch(m_records, pattern, records, replacement.next);
  }
  // Each match once: the replacement's own texts are not matched again.
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(Describe(2),
            "book|knuth|author=Donald Knuth|title={TeX} and graph graph theory|year=#1984");
  EXPECT_EQ(Describe(3), "misc|notes|title=Notes|note=x1 graph graph|month=#jan");
}

TEST_F(RecordReplaceTest, AChangeIsNotMadeToAFieldThatChangedSinceItWasWorkedOut) {
  const TextPattern pattern("Notes", "Jottings", PatternOptions{});
  const ReplacePlan plan = PlanReplaceAll(m_records, pattern, All());
  ASSERT_EQ(plan.changes.size(), 1u);
  // The plan was made from "Notes". With "Diary" there now, applying it would overwrite the newer
  // value, so no change is made and the count is 0.
  m_records.RecordAt(2)->SetField(plan.changes[0].slot, "Diary");
  EXPECT_EQ(ApplyFieldChanges(m_records, plan.changes), 0);
  EXPECT_EQ(Describe(3), "misc|notes|title=Diary|note=x1 graph|month=#jan");
}

}  // namespace

namespace {

// Enough records for several threads: the plan is the same, in the same
// order, as worked out on one.
TEST_F(RecordReplaceTest, APlanWorkedOutOnEveryCoreIsTheOneOfOneCore) {
  std::string file;
  // All 9000 titles match, and i % 3 puts "a graph" in 6000 of the notes, which makes 15000
  // matches, one per text. i % 7 is a single digit, so \d takes the whole number.
  for (int i = 0; i < 9000; ++i)
    file += "@misc{m" + std::to_string(i) + ", title = {Graph " + std::to_string(i % 7) +
            "}, note = {" + (i % 3 ? "a graph" : "trees") + "}}\n";
  m_records.Clear();
  Read(file);
  // The group is optional: "Graph 3" becomes "G 3", while in "a graph" $1 is empty and the result
  // is "a G".
  const TextPattern pattern("graph( \\d)?", "G$1", PatternOptions{true, false, false});
  // Planning leaves the records as they are, so both runs see the same input. The list holds
  // record number, field and new text, so comparing it catches a wrong order too.
  const auto plan = [&](unsigned threads) {
    m_records.m_nThreads = threads;
    const ReplacePlan replace = PlanReplaceAll(m_records, pattern, All());
    std::vector<std::string> changes;
    for (const FieldChange& change : replace.changes)
      changes.push_back(std::to_string(change.record) + change.field + change.after);
    return std::pair{changes, DescribeReplaceAll(replace)};
  };
  const auto one = plan(1);
  EXPECT_EQ(plan(4), one);
  EXPECT_EQ(one.second, "Replaced 15000 matches in 15000 texts of 9000 records.");
}

}  // namespace
