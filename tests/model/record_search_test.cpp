/*
 * Tests searching the records for text, first on five small articles and then on 9000 random
 * records. The small tests fix where a search starts, what it reports, what it marks and where it
 * leaves the cursor. The large test runs Find beside FindStepByStep, a plain walk over the
 * records, on two identical databases and requires the same result and the same state afterwards,
 * including cursor, working record, definitions and marks.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

  // Find takes its flags in the order fromBeginning, backward, matchCase, selectionOnly, markAll.
  // This helper fixes backward, selectionOnly and markAll to false.
  bool FindForward(std::string_view text, bool fromBeginning = false, bool matchCase = true) {
    return records.Find(field, position, text, fromBeginning, false, matchCase, false, false);
  }

  // Both are written by the searches. A field of -1 means the key matched and -2 that nothing did;
  // position counts characters and is -1 without a match.
  int field = 0;
  int position = 0;
};

TEST_F(RecordSearchTest, MatchCurrentReportsKeyBeforeFields) {
  records.GoToNumber(5, true);
  // The title is set without storing the record: MatchCurrent looks at the working record. Key and
  // title both match at 0, and the key wins.
  records.m_work.SetField(1, "smith99 again");
  ASSERT_TRUE(records.MatchCurrent(field, position, "smith99", true));
  EXPECT_EQ(field, -1);
  EXPECT_EQ(position, 0);
}

TEST_F(RecordSearchTest, MatchCaseAndLowerCasing) {
  records.GoToNumber(2, true);
  // The searches ignoring case in these tests all pass a pattern that is already in lower case.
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
  // The two-byte É puts the M at byte 10, but it is character 9.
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
  // In the last case the lower-cased text has "smith" at character 6, because each U+0130 became
  // two characters. In the value it follows three letters and a space, so 4 is expected.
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

  // A search that does not start from the beginning leaves out the current record and does not
  // wrap round, so the match on record 5 itself is not found again.
  EXPECT_FALSE(FindForward("Miller")) << "nothing after the last record";
  EXPECT_EQ(records.m_nRecord, 5);
  EXPECT_EQ(records.m_work.m_strKey, "smith99");
}

TEST_F(RecordSearchTest, BackwardFromSecondAndFromFirst) {
  records.GoToNumber(2, true);
  ASSERT_TRUE(records.Find(field, position, "Jones", false, true, true, false, false));
  EXPECT_EQ(records.m_nRecord, 1);
  // The same rule holds backwards: nothing precedes record 1, and the current record is not
  // searched.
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
  // The text exists only in the working record here. A search over the stored records would miss
  // it unless Find stored the working record first. Starting from the beginning is needed because
  // the match is on the current record.
  records.m_work.SetField(1, "unsaved needle");
  ASSERT_TRUE(FindForward("needle", true));
  EXPECT_EQ(records.m_nRecord, 3);
}

TEST_F(RecordSearchTest, SearchesEachRecordThroughItsOwnType) {
  // Record 4 becomes a book with text in field 14, a position articles lack.
  records.GoToNumber(4, true);
  records.m_work.m_nType = 1;
  // The definitions must follow the changed type before the field is set. Articles have fields 0
  // to 12 and books 0 to 14, so a search using the current article's field count would stop before
  // the match.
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
  // Record 5 loses its mark too: its key "smith99" matched only while case was ignored.
  marks.clear();
  for (int i = 0; i < records.GetCount(); ++i) marks.push_back(records.RecordAt(i)->m_bSelected);
  EXPECT_EQ(marks, (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(RecordSearchTest, MarkAllWithoutMatchMarksEveryRecord) {
  records.GoToNumber(2, true);
  // This search leaves records 1 and 3 unmarked, so finding all marked afterwards shows the effect
  // of the failed search.
  records.Find(field, position, "smith", true, false, false, false, true);
  EXPECT_FALSE(records.Find(field, position, "nobody", true, false, false, false, true));
  for (int i = 0; i < records.GetCount(); ++i) EXPECT_TRUE(records.RecordAt(i)->m_bSelected) << i;
  EXPECT_EQ(records.m_nRecord, 2);
}

// Find as the record-by-record steps describe it: every record loaded into
// the working record with the Go operations, the definitions moved to its
// type, and searched there.
bool FindStepByStep(CBibDatabase& db, int& field, int& position, std::string_view pattern, bool fromBeginning,
                    bool backward, bool matchCase, bool selectionOnly, bool markAll) {
  field = -2;
  position = -1;
  // The order matters: edits are stored before the cursor moves, and the saved cursor is the one
  // to return to when nothing matches.
  db.StoreRecord();
  db.SaveCursor();
  bool searching = true;
  // From the beginning means from the last record when searching backward. Otherwise the walk
  // starts one record beyond the current one: && skips the move when there is no such record, and
  // the comma expression turns a move made into true.
  if (fromBeginning)
    backward ? db.GoLast(true) : db.GoFirst(true);
  else if (!backward)
    searching = !db.IsLast() && (db.GoNext(true), true);
  else
    searching = !db.IsFirst() && (db.GoPrev(true), true);
  bool matched = false;
  while (searching && db.IsOnRecord()) {
    if (!selectionOnly || db.GetCurrent()->m_bSelected) {
      // MatchCurrent works with the definitions' current type, so they have to be moved to this
      // record's type first.
      db.SyncTypes();
      int f = -2;
      int p = -1;
      if (db.MatchCurrent(f, p, pattern, matchCase)) {
        matched = true;
        if (!markAll) {
          field = f;
          position = p;
          db.LoadRecord(true);
          return true;
        }
        db.MarkCurrent(true);
      } else if (markAll) {
        db.MarkCurrent(false);
      }
    }
    // With false the cursor can leave the list, which ends the loop. With true it would stay on
    // the last record for ever.
    backward ? db.GoPrev(false) : db.GoNext(false);
  }
  // Marking all gives the cursor back even after matches and leaves field at -2 and position at
  // -1. If nothing matched, the marks just cleared are all set.
  if (markAll) {
    db.RestoreCursor();
    db.LoadRecord(false);
    if (!matched) db.SetAllMarks(true);
  }
  if (!matched) db.RestoreCursor();
  db.LoadRecord(true);
  return matched;
}

// Records of every type, one with a type the definitions lack, their
// fields of mixed case and script, about half of them marked.
void FillAtRandom(ModelFixture& m, unsigned seed) {
  const char* const words[] = {"needle", "NEEDLE", "Needle", "hay", "\xC4\xB0nal", "M\xC3\xBCller", "stack", ""};
  std::mt19937 rng(seed);
  // The generator is seeded by the caller, so equal seeds fill two fixtures alike.
  m.records.Clear();
  for (int n = 0; n < 9000; ++n) {
    m.records.AddRecord(false, true);
    // The definitions hold types 0 to 2, so type 7 has no entry. That one record shows how a
    // search treats an unknown type.
    m.records.m_work.m_nType = n == 4321 ? 7 : static_cast<int>(rng() % 3);
    m.records.SyncTypes();
    m.records.m_work.m_strKey = "key" + std::to_string(n) + (rng() % 50 == 0 ? "needle" : "");
    for (int i = 0; !m.records.FieldName(i).empty(); ++i)
      if (rng() % 40 == 0) m.records.m_work.SetField(i, std::string(words[rng() % 8]) + " " + words[rng() % 8]);
    if (n == 4321) m.records.m_work.SetField(9, "a needle in the first type's note");
    m.records.StoreRecord();
    // The mark is written straight into the stored record, not through MarkCurrent, which would
    // also change the remembered mark.
    m.records.GetCurrent()->m_bSelected = rng() % 2 == 0;
  }
  // A cursor in the middle leaves records to search in both directions.
  m.records.GoToNumber(4500, true);
}

// Puts everything a search may change into one text, so that a single comparison also catches side
// effects such as definitions left at another type or a remembered mark that differs.
std::string StateOf(const ModelFixture& m) {
  const CBibDatabase& db = m.records;
  std::string state = std::to_string(db.m_nRecord) + " " + std::to_string(db.m_posCurrent) + " " +
                      std::to_string(db.m_bBOF) + std::to_string(db.m_bEOF) + " " + db.m_work.m_strKey + " " +
                      std::to_string(db.m_work.m_nType) + " types at " + std::to_string(m.definitions.m_nRecord) +
                      " " + m.definitions.m_work.m_strTypeName.str() + "\n";
  for (int i = 0; i < db.m_work.FieldCount(); ++i) (state += db.m_work.FieldRef(i)) += "|";
  state += "\n";
  for (int i = 0; i < db.GetCount(); ++i)
    state += std::to_string(db.RecordAt(i)->m_bSelected) + std::to_string(db.RecordAt(i)->m_bWasSelected);
  return state;
}

TEST(RecordSearchAtScale, GivesWhatSearchingRecordByRecordGives) {
  const struct {
    const char* pattern;
    bool fromBeginning, backward, matchCase, selectionOnly, markAll;
  } cases[] = {
      {"needle", true, false, false, false, true},   {"needle", true, false, true, false, true},
      {"needle", true, false, false, true, true},    {"i\xCC\x87nal", true, false, false, false, true},
      {"nothing", true, false, false, false, true},  {"needle", false, false, false, false, true},
      {"needle", false, true, false, true, true},    {"needle", true, false, false, false, false},
      {"needle", false, false, true, false, false},  {"m\xC3\xBCller", false, true, false, false, false},
      {"nothing", false, false, false, false, false}, {"stack", false, true, false, true, false},
  };
  for (const auto& c : cases) {
    ModelFixture expected;
    ModelFixture actual;
    FillAtRandom(expected, 5);
    FillAtRandom(actual, 5);
    // The same search three times over, so that each starts where the last
    // one left the cursor and the marks.
    for (int round = 0; round < 3; ++round) {
      int expectedField = 0, expectedPosition = 0, field = 0, position = 0;
      const bool wanted = FindStepByStep(expected.records, expectedField, expectedPosition, c.pattern,
                                         c.fromBeginning, c.backward, c.matchCase, c.selectionOnly, c.markAll);
      const bool found = actual.records.Find(field, position, c.pattern, c.fromBeginning, c.backward, c.matchCase,
                                             c.selectionOnly, c.markAll);
      // A differing result or state ends the test at once, since the next round starts from what
      // this one left and would only repeat the difference.
      ASSERT_EQ(found, wanted) << c.pattern << " round " << round;
      EXPECT_EQ(field, expectedField) << c.pattern << " round " << round;
      EXPECT_EQ(position, expectedPosition) << c.pattern << " round " << round;
      ASSERT_EQ(StateOf(actual), StateOf(expected)) << c.pattern << " round " << round;
    }
  }
}

}  // namespace
