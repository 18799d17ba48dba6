/*
 * Drives the record list through its cursor moves, deletion, insertion, sorting, marks and status
 * text, and checks where the cursor stands after the steps that move it. Some tests use a bare
 * CRecordList; the others use the fixture's database, whose working record m_work is checked along
 * with the cursor. Record numbers count from 1 while RecordAt counts from 0, so record 2 is
 * RecordAt(1). Within a test the steps build on each other until MakeRecords fills the list
 * afresh.
 */
#include "model/record_list.h"

#include <gtest/gtest.h>

#include "model/bib_database.h"
#include "model_fixture.h"

namespace {

// The number alone does not tell where the cursor is: past the end of three records it is still 3,
// and only the flags differ.
struct CursorState {
  int number;
  bool onRecord;
  bool bof;
  bool eof;
};

// The values must follow the field order of CursorState; two swapped flags would still compile.
CursorState StateOf(const CRecordList& list) {
  return {list.m_nRecord, list.IsOnRecord(), list.m_bBOF, list.m_bEOF};
}

// A failure is reported at these lines and not at the caller's, so the text is what identifies the
// failing step.
void ExpectState(const CRecordList& list, CursorState want, const char* what) {
  const CursorState got = StateOf(list);
  EXPECT_EQ(got.number, want.number) << what;
  EXPECT_EQ(got.onRecord, want.onRecord) << what;
  EXPECT_EQ(got.bof, want.bof) << what;
  EXPECT_EQ(got.eof, want.eof) << what;
}

class RecordListTest : public ::testing::Test, public ModelFixture {};

TEST_F(RecordListTest, CursorRules) {
  MakeRecords({"r1", "r2", "r3"});
  CBibDatabase& db = records;

  db.GoLast(true);
  db.GoNext(true);
  ExpectState(db, {3, true, false, false}, "GoNext(true) on the last record stays there");
  EXPECT_EQ(db.m_work.m_strKey, "r3");

  db.GoFirst(true);
  db.GoPrev(true);
  ExpectState(db, {1, true, false, false}, "GoPrev(true) on the first record stays there");

  db.GoLast(true);
  // The argument matters only at the edge: false steps off the record. The number stays 3, so the
  // later MovePrev returns to record 3, not 2.
  db.GoNext(false);
  ExpectState(db, {3, false, false, true}, "GoNext(false) on the last record goes past the end");
  db.MoveNext();
  ExpectState(db, {3, false, false, true}, "MoveNext past the end stays");
  db.MovePrev();
  ExpectState(db, {3, true, false, false}, "MovePrev from past the end lands on the last");

  db.GoFirst(true);
  db.GoPrev(false);
  ExpectState(db, {1, false, true, false}, "GoPrev(false) on the first goes before the start");
  db.MovePrev();
  ExpectState(db, {1, false, true, false}, "MovePrev before the start stays");
  db.MoveNext();
  ExpectState(db, {1, true, false, false}, "MoveNext from before the start lands on the first");

  for (int n : {0, -3, 4, 99}) {
    // Starting from record 2 proves that the bad number really moves the cursor to 1. Even 99 goes
    // to the first record, not the nearest one.
    db.GoToNumber(2, true);
    db.GoToNumber(n, true);
    ExpectState(db, {1, true, false, false}, "an out-of-range number lands on record 1");
  }
  db.GoToNumber(3, true);
  EXPECT_EQ(db.m_work.m_strKey, "r3");
}

TEST_F(RecordListTest, EmptyListMovesSetBothFlags) {
  CRecordList list;
  EXPECT_EQ(list.MoveFirst(), nullptr);
  ExpectState(list, {0, false, true, true}, "MoveFirst on an empty list");
  EXPECT_EQ(list.MoveNext(), nullptr);
  EXPECT_EQ(list.MoveLast(), nullptr);
  EXPECT_EQ(list.MoveTo(0), nullptr);
  ExpectState(list, {0, false, true, true}, "every move on an empty list");
}

TEST_F(RecordListTest, DeleteRecord) {
  MakeRecords({"only"});
  // Deleting the only record returns 0 and leaves one blank record of type 0, so the database
  // still has a current record.
  EXPECT_EQ(records.DeleteRecord(), 0);
  // Stops the test here on failure, because GetCurrent is dereferenced below.
  ASSERT_EQ(records.GetCount(), 1);
  EXPECT_EQ(records.m_nRecord, 1);
  EXPECT_EQ(records.GetCurrent()->m_nType, 0);
  EXPECT_EQ(records.m_work.m_strKey, "");

  MakeRecords({"a", "b", "c", "d"});
  records.GoToNumber(2, true);
  EXPECT_EQ(records.DeleteRecord(), 1);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(records.m_nRecord, 2) << "the following record takes the deleted one's number";
  EXPECT_EQ(records.m_work.m_strKey, "c");

  records.GoLast(true);
  EXPECT_EQ(records.DeleteRecord(), 1);
  ExpectState(records, {2, true, false, false}, "deleting the last lands on the new last");
  EXPECT_EQ(records.m_work.m_strKey, "c");
}

TEST_F(RecordListTest, InsertAndAddNumbering) {
  MakeRecords({"a", "b", "c", "d", "e"});
  records.GoToNumber(3, true);
  // The blank record takes number 3 and pushes "c" to 4, which the GoNext below confirms.
  records.InsertRecord(true);
  EXPECT_EQ(records.m_nRecord, 3);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "", "c", "d", "e"}));
  records.GoNext(true);
  EXPECT_EQ(records.m_nRecord, 4);
  EXPECT_EQ(records.m_work.m_strKey, "c");

  // Only the working record's type is changed. Six records exist by now, so the added one gets
  // number 7.
  records.m_work.m_nType = 1;
  records.AddRecord(true, false);
  EXPECT_EQ(records.m_nRecord, 7);
  EXPECT_EQ(records.GetCurrent()->m_nType, 1) << "Add uses the working record's type";
  EXPECT_EQ(records.TypeName(), "book");
  records.AddRecord(true, true);
  EXPECT_EQ(records.GetCurrent()->m_nType, 0);
}

TEST_F(RecordListTest, RemoveCurrentAtEndDecreasesNumber) {
  CRecordList list;
  list.AppendNew(0);
  list.AppendNew(0);
  // Unlike DeleteRecord, this leaves the cursor past the end: the number drops from 2 to 1 and no
  // record is current.
  list.RemoveCurrent();
  ExpectState(list, {1, false, false, true}, "removing the last record");
  list.RemoveCurrent();  // no current position: nothing
  EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(RecordListTest, StableSortInLocaleOrder) {
  // The two "b" keys start at indices 0 and 4 and must end at 2 and 3 in that order. By bytes, the
  // accented key would sort after "f".
  MakeRecords({"b", "a", "B", "A", "b", "\xC3\xA9", "e", "f"});
  // Tell the two records keyed "b" apart.
  records.RecordAt(0)->m_strExtra = "first b";
  records.RecordAt(4)->m_strExtra = "second b";
  records.Sort(CompareKeys);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "A", "b", "b", "B", "e", "\xC3\xA9", "f"}));
  EXPECT_EQ(records.RecordAt(2)->m_strExtra, "first b");
  EXPECT_EQ(records.RecordAt(3)->m_strExtra, "second b");

  // Filled again in the unsorted order, since a sort that did nothing would pass on the sorted
  // list.
  MakeRecords({"b", "a", "B", "A", "b", "\xC3\xA9", "e", "f"});
  records.RecordAt(0)->m_strExtra = "first b";
  records.RecordAt(4)->m_strExtra = "second b";
  records.SortByKey();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "A", "b", "b", "B", "e", "\xC3\xA9", "f"}));
  EXPECT_EQ(records.RecordAt(2)->m_strExtra, "first b");
}

// Sorting by a column of the list: the text of a field, either way round.
TEST_F(RecordListTest, SortByTextInLocaleOrderEitherWayRoundKeepingTies) {
  // The keys name the starting positions, so Keys() shows how each sort moved the records.
  MakeRecords({"r1", "r2", "r3", "r4", "r5", "r6"});
  const char* const authors[] = {"Zoe", "bert", "\xC3\xA9mile", "adam", "Bert", "bert"};
  for (int i = 0; i < 6; ++i) records.RecordAt(i)->SetField(0, authors[i]);
  const auto author = [](const CBibRecord& r) { return r.FieldRef(0); };

  // Byte order would give Bert Zoe adam bert bert émile.
  records.SortByText(author, false);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"r4", "r2", "r6", "r5", "r3", "r1"}));
  // Reversed, records of one text keep their order among themselves.
  records.SortByText(author, true);
  // Simply turning the previous result round would put r6 before r2; both hold "bert", so r2 must
  // stay first.
  EXPECT_EQ(Keys(), (std::vector<std::string>{"r1", "r3", "r5", "r2", "r6", "r4"}));
  records.SortByText(author, false);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"r4", "r2", "r6", "r5", "r3", "r1"}));

  // Records without the text come first, and last when reversed.
  MakeRecords({"a", "b", "c"});
  records.RecordAt(1)->SetField(0, "x");
  records.SortByText(author, true);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(RecordListTest, MarksRememberTheirPreviousValue) {
  MakeRecords({"a", "b", "c"});
  records.GoToNumber(2, true);
  // Each call saves the old mark before setting the new one: the first leaves selected false and
  // was-selected true, the second leaves both false.
  records.MarkCurrent(false);
  EXPECT_FALSE(records.GetCurrent()->m_bSelected);
  EXPECT_TRUE(records.GetCurrent()->m_bWasSelected);
  records.MarkCurrent(false);
  EXPECT_FALSE(records.GetCurrent()->m_bWasSelected);
  // Record "a" was never unmarked and stays selected, while "b" has both values cleared and stays
  // unselected.
  records.SetAllMarks(false);
  EXPECT_TRUE(records.RecordAt(0)->m_bSelected) << "false or was-selected (1)";
  EXPECT_FALSE(records.RecordAt(1)->m_bSelected);
  records.SetAllMarks(true);
  EXPECT_TRUE(records.RecordAt(1)->m_bSelected);
  EXPECT_EQ(records.m_nRecord, 2);
}

TEST_F(RecordListTest, StatusText) {
  MakeRecords({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  records.GoToNumber(3, true);
  EXPECT_EQ(records.StatusText(), "Record: 3 of 10.");
}

}  // namespace
