/*
 * Checks how a record's slots grow, hold text and carry marks, and how a record list passes them
 * between its working copy and the stored records. Edits go into m_work, StoreRecord writes them
 * to the current record, and LoadRecord or a move to another record fills m_work again, so a test
 * has to store before it moves. The field names of each type come from definitions, itself a list
 * of records, where a type's index is its record's position.
 */
#include "model/bib_database.h"

#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

class BibDatabaseTest : public ::testing::Test, public ModelFixture {};

TEST(BibRecordTest, SlotsAppendOnlyAtTheEnd) {
  CBibRecord r(0);
  for (int i = 0; i < 3; ++i) r.SetField(i, "v" + std::to_string(i));
  // With three slots only index 3 can append; 5 would leave slots 3 and 4 undefined, so the call
  // changes nothing.
  r.SetField(5, "gap");
  EXPECT_EQ(r.FieldCount(), 3);
  r.SetField(3, "fourth");
  EXPECT_EQ(r.FieldCount(), 4);
  EXPECT_EQ(r.GetField(3), "fourth");
  EXPECT_EQ(r.GetField(-1), "");
  EXPECT_EQ(r.GetField(4), "");
  r.m_strKey = "k";
  r.Reset();
  EXPECT_EQ(r.FieldCount(), 0);
  EXPECT_EQ(r.m_strKey, "k") << "Reset keeps the key";
}

TEST(BibRecordTest, PresentEmptyMarkLastsUntilTheSlotGetsText) {
  CBibRecord r(0);
  r.SetField(0, "a");
  r.MarkPresentEmpty(1, true);  // appended
  ASSERT_EQ(r.FieldCount(), 2);
  EXPECT_TRUE(r.IsPresentEmpty(1));
  r.SetField(1, "");
  EXPECT_TRUE(r.IsPresentEmpty(1)) << "writing the same empty text back keeps the field";
  r.SetField(1, std::string("b"));
  EXPECT_FALSE(r.IsPresentEmpty(1));
  r.MarkPresentEmpty(0, true);
  EXPECT_EQ(r.GetField(0), "") << "the mark stands for an empty value";
  r.MarkPresentEmpty(0, false);
  EXPECT_FALSE(r.IsPresentEmpty(0));
  r.MarkPresentEmpty(5, true);
  EXPECT_EQ(r.FieldCount(), 2) << "no gaps";
  EXPECT_FALSE(r.IsPresentEmpty(-1));
  EXPECT_FALSE(r.IsPresentEmpty(7));
}

TEST_F(BibDatabaseTest, StoreAndLoadCarryThePresentEmptyMark) {
  MakeRecords({"a", "b"}, 1);
  // A mark past the end is ignored, so this relies on MakeRecords leaving at least 14 slots in
  // m_work.
  records.m_work.MarkPresentEmpty(14, true);  // the last field of a book
  records.StoreRecord();
  EXPECT_TRUE(records.GetCurrent()->IsPresentEmpty(14));
  records.GoNext(true);
  // The same m_work held the mark a moment ago, so this shows that loading replaces marks as well
  // as texts.
  EXPECT_FALSE(records.m_work.IsPresentEmpty(14));
  records.GoFirst(true);
  EXPECT_TRUE(records.m_work.IsPresentEmpty(14));
  records.m_work.MarkPresentEmpty(14, false);
  records.StoreRecord();
  EXPECT_FALSE(records.GetCurrent()->IsPresentEmpty(14));
}

TEST_F(BibDatabaseTest, SlotCountIsTheLargestTypeAndShorterTypesEndEarly) {
  // Book has 15 fields, article 13 and misc 4, so the largest decides.
  EXPECT_EQ(records.SlotCount(), 15);
  MakeRecords({"k"}, 0);  // article: 13 fields
  EXPECT_EQ(records.FieldName(12), "annote");
  EXPECT_EQ(records.FieldName(13), "");
  EXPECT_EQ(records.FieldValue(13), "");
  EXPECT_EQ(records.FieldValue(14), "");
  EXPECT_EQ(records.TypeName(), "article");
}

TEST_F(BibDatabaseTest, LoadRecordClearsSlotsOfThePreviousRecord) {
  MakeRecords({"book1", "article1"}, 1);
  records.GoFirst(true);
  records.m_work.SetField(13, "crossref of a book");
  records.m_work.SetField(7, "series");
  records.StoreRecord();
  records.GoNext(true);
  records.m_work.m_nType = 0;
  records.SyncTypes();
  records.StoreRecord();
  records.GoToNumber(2, true);
  EXPECT_EQ(records.FieldValue(13), "") << "slot 13 of the book must not survive the load";
  // Slot 7 is within an article's 13 fields and is cleared by its empty stored value, whereas slot
  // 13 lies beyond the type's end.
  EXPECT_EQ(records.FieldValue(7), "");
  records.GoFirst(true);
  EXPECT_EQ(records.FieldValue(13), "crossref of a book");
}

TEST_F(BibDatabaseTest, StoreRecordCopiesOnlyTheTypesFields) {
  MakeRecords({"m"}, 2);  // misc: 4 fields
  records.m_work.SetField(3, "1999");
  records.m_work.SetField(4, "beyond the type");
  records.StoreRecord();
  const CBibRecord& stored = *records.GetCurrent();
  EXPECT_EQ(stored.FieldCount(), 4);
  EXPECT_EQ(stored.GetField(3), "1999");

  // Emptying the last field must clear the stored slot, not leave the old text.
  records.m_work.SetField(3, "");
  records.StoreRecord();
  // Without this unsaved edit m_work would already be empty here, and the check after the load
  // would prove nothing about the stored slot.
  records.m_work.SetField(3, "not stored");
  records.LoadRecord(true);
  EXPECT_EQ(records.FieldValue(3), "");
}

TEST_F(BibDatabaseTest, StoreRecordWithoutCurrentAppends) {
  MakeRecords({"a"});
  records.GoNext(false);  // past the end
  records.m_work.m_strKey = "new";
  records.StoreRecord();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "new"}));
}

TEST_F(BibDatabaseTest, SetFieldNameAppendsToTheType) {
  MakeRecords({"a"}, 2);
  // Misc uses indexes 0 to 3, so 4 is the next free one.
  records.SetFieldName(4, "isbn");
  EXPECT_EQ(records.FieldName(4), "isbn");
  EXPECT_EQ(definitions.RecordAt(2)->GetField(4), "isbn") << "stored in the type at once";
}

TEST_F(BibDatabaseTest, TypeIndexAndLists) {
  EXPECT_EQ(records.TypeIndex("article"), 0);
  EXPECT_EQ(records.TypeIndex("BoOk"), 1);
  // The name list ends with an empty entry at index 3, yet looking up an empty name must not find
  // it.
  EXPECT_EQ(records.TypeIndex(""), -1);
  EXPECT_EQ(records.TypeIndex("inproceedings"), -1);
  EXPECT_EQ(records.TypeNames(), (std::vector<std::string>{"article", "book", "misc", ""}));
  EXPECT_EQ(records.TypeLabels(), (std::vector<std::string>{"Article", "Book", "Miscalaneous", ""}));
}

TEST_F(BibDatabaseTest, TypeCachesAreRebuiltWhenTheDefinitionsAreCleared) {
  // This lookup has to come before Clear: it fills the caches, so that an outdated one would show
  // in the lookups below.
  ASSERT_EQ(records.TypeIndex("misc"), 2);
  definitions.Clear();
  AddType("thesis", "Thesis", {"author"});
  EXPECT_EQ(records.TypeIndex("thesis"), 0);
  EXPECT_EQ(records.TypeIndex("misc"), -1);
}

TEST_F(BibDatabaseTest, ClearEmptiesEverythingButKeepsTheLink) {
  records.m_astrMacroNames = {"jan"};
  records.m_astrMacroValues = {"January"};
  records.m_strPreamble = "text";
  records.m_strUnreadText = "rest";
  records.Clear();
  EXPECT_TRUE(records.IsEmpty());
  EXPECT_TRUE(records.m_astrMacroNames.empty());
  EXPECT_TRUE(records.m_astrMacroValues.empty());
  EXPECT_TRUE(records.m_strPreamble.empty());
  EXPECT_TRUE(records.m_strUnreadText.empty());
  EXPECT_EQ(records.m_nRecord, 0);
  EXPECT_EQ(records.m_pTypes, &definitions);
}

}  // namespace
