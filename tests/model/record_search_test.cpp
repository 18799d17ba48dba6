#include <gtest/gtest.h>

#include "model/bib_database.h"
#include "model/text.h"
#include "model_fixture.h"

namespace {

class RecordSearchTest : public ::testing::Test, public ModelFixture {
 protected:
  // Five articles: author in field 0, title in field 1.
  void SetUp() override {
    MakeRecords({"alpha", "beta", "gamma", "delta", "smith99"});
    const char* authors[] = {"Jones, A.", "SMITH, J.", "Brown, C.", "Smith, K.", "Miller, D."};
    for (int n = 1; n <= 5; ++n) {
      records.GoToNumber(n, true);
      records.m_work.SetField(0, authors[n - 1]);
      records.StoreRecord();
    }
    records.GoFirst(true);
  }

  bool FindForward(std::string_view text, bool fromBeginning = false, bool matchCase = true) {
    return records.Find(field, position, text, fromBeginning, false, matchCase, false, false);
  }

  int field = 0;
  int position = 0;
};

TEST_F(RecordSearchTest, MatchCurrentReportsKeyBeforeFields) {
  records.GoToNumber(5, true);
  records.m_work.SetField(1, "smith99 again");
  ASSERT_TRUE(records.MatchCurrent(field, position, "smith99", true));
  EXPECT_EQ(field, -1);
  EXPECT_EQ(position, 0);
}

TEST_F(RecordSearchTest, MatchCaseAndLowerCasing) {
  records.GoToNumber(2, true);
  EXPECT_TRUE(records.MatchCurrent(field, position, "smith", false));
  EXPECT_EQ(field, 0);
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(records.MatchCurrent(field, position, "smith", true));
  EXPECT_EQ(field, -2);
  EXPECT_EQ(position, -1);
}

TEST_F(RecordSearchTest, PositionsCountCharacters) {
  records.GoToNumber(3, true);
  records.m_work.SetField(1, "\xC3\x89tude de M\xC3\xBCller");  // Étude de Müller
  ASSERT_TRUE(records.MatchCurrent(field, position, "m\xC3\xBCller", false));
  EXPECT_EQ(field, 1);
  EXPECT_EQ(position, 9);
}

TEST_F(RecordSearchTest, PositionIgnoringCaseCountsCharactersOfTheValueNotOfItsLowerCase) {
  // U+0130 lower-cases to two characters; the position must still point at
  // the match in the value as it stands.
  const struct {
    const char* value;
    const char* pattern;
    int position;
  } cases[] = {
      {"\xC4\xB0stanbul smith", "smith", 9},             // İstanbul smith
      {"\xC4\xB0\xC4\xB0 \xC4\xB0nal", "i\xCC\x87nal", 3},  // İİ İnal, found at the İ
      {"\xC3\x89tude SMITH", "smith", 6},                // same length when lower-cased
      // Two U+0130 grow by two bytes and the Kelvin sign shrinks by two: the
      // lower-cased text has the value's length but two characters more.
      {"\xC4\xB0\xC4\xB0\xE2\x84\xAA smith", "smith", 4},
  };
  records.GoToNumber(3, true);
  for (const auto& c : cases) {
    records.m_work.SetField(1, c.value);
    ASSERT_TRUE(records.MatchCurrent(field, position, c.pattern, false)) << c.value;
    EXPECT_EQ(field, 1) << c.value;
    EXPECT_EQ(position, c.position) << c.value;
  }
}

TEST_F(RecordSearchTest, ForwardFromNextToLastAndFromLast) {
  records.GoToNumber(4, true);
  ASSERT_TRUE(FindForward("Miller"));
  EXPECT_EQ(records.m_nRecord, 5);
  EXPECT_EQ(field, 0);

  EXPECT_FALSE(FindForward("Miller")) << "nothing after the last record";
  EXPECT_EQ(records.m_nRecord, 5);
  EXPECT_EQ(records.m_work.m_strKey, "smith99");
}

TEST_F(RecordSearchTest, BackwardFromSecondAndFromFirst) {
  records.GoToNumber(2, true);
  ASSERT_TRUE(records.Find(field, position, "Jones", false, true, true, false, false));
  EXPECT_EQ(records.m_nRecord, 1);
  EXPECT_FALSE(records.Find(field, position, "Jones", false, true, true, false, false));
  EXPECT_EQ(records.m_nRecord, 1);
}

TEST_F(RecordSearchTest, NotFoundKeepsTheCursor) {
  records.GoToNumber(3, true);
  EXPECT_FALSE(FindForward("nobody", true));
  EXPECT_EQ(records.m_nRecord, 3);
  EXPECT_EQ(records.m_work.m_strKey, "gamma");
}

TEST_F(RecordSearchTest, FindStoresTheWorkingRecordFirst) {
  records.GoToNumber(3, true);
  records.m_work.SetField(1, "unsaved needle");
  ASSERT_TRUE(FindForward("needle", true));
  EXPECT_EQ(records.m_nRecord, 3);
}

TEST_F(RecordSearchTest, SearchesEachRecordThroughItsOwnType) {
  // Record 4 becomes a book with text in field 14, a position articles lack.
  records.GoToNumber(4, true);
  records.m_work.m_nType = 1;
  records.SyncTypes();
  records.m_work.SetField(14, "annotated needle");
  records.StoreRecord();
  records.GoFirst(true);  // an article is current when the search starts
  ASSERT_TRUE(FindForward("needle", true));
  EXPECT_EQ(records.m_nRecord, 4);
  EXPECT_EQ(field, 14);
  EXPECT_EQ(records.TypeName(), "book");
}

TEST_F(RecordSearchTest, MarkAllMarksMatchesAndKeepsCursor) {
  records.GoToNumber(3, true);
  ASSERT_TRUE(records.Find(field, position, "smith", true, false, false, false, true));
  std::vector<bool> marks;
  for (int i = 0; i < records.GetCount(); ++i) marks.push_back(records.RecordAt(i)->m_bSelected);
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false, true, true}));
  EXPECT_EQ(records.m_nRecord, 3);

  // Only within the marked records: record 2 (SMITH) is not matched case-sensitively.
  ASSERT_TRUE(records.Find(field, position, "Smith", true, false, true, true, true));
  marks.clear();
  for (int i = 0; i < records.GetCount(); ++i) marks.push_back(records.RecordAt(i)->m_bSelected);
  EXPECT_EQ(marks, (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(RecordSearchTest, MarkAllWithoutMatchMarksEveryRecord) {
  records.GoToNumber(2, true);
  records.Find(field, position, "smith", true, false, false, false, true);
  EXPECT_FALSE(records.Find(field, position, "nobody", true, false, false, false, true));
  for (int i = 0; i < records.GetCount(); ++i) EXPECT_TRUE(records.RecordAt(i)->m_bSelected) << i;
  EXPECT_EQ(records.m_nRecord, 2);
}

}  // namespace
