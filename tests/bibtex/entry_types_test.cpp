/*
 * Checks how a record's values follow its entry type. Field names and their order belong to the
 * type in the definitions database, while each record holds only values by slot, so changing a
 * type or swapping rows must move values to keep them under their names. The first tests use a
 * small set of article, book and misc, add records, change them through the working record and
 * look again after a store or a move. The last two check the built-in definitions, first as text
 * and then as read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "database_builder.h"
#include "model/bib_database.h"

namespace {

// The names in slot order, which the tests rely on: author is slot 0, title slot 1 and annote slot
// 12.
const std::vector<std::string> kArticleFields = {
    "author", "title", "journal", "year", "month", "volume", "number",
    "pages", "note", "abstract", "key", "crossref", "annote"};

class EntryTypesTest : public ::testing::Test {
 protected:
  EntryTypesTest() {
    AddTypes(definitions, ArticleBookMisc());
    records.m_pTypes = &definitions;
  }

  // Positions of the types in the definitions, counted from zero, as ChangeType and RecordAt take
  // them.
  static constexpr int kArticle = 0;
  static constexpr int kBook = 1;
  static constexpr int kMisc = 2;

  // Declared before the records, which keep its address, so that it is destroyed after them.
  CBibDatabase definitions;
  CBibDatabase records;
};

TEST_F(EntryTypesTest, ValuesKeepTheirFieldNamesInTheNewType) {
  AddRecordWith(records, kMisc, "k", {{"author", "A"}, {"title", "T"}, {"note", "N"}});
  EXPECT_EQ(records.ChangeType(kArticle), 1);
  EXPECT_EQ(records.m_work.m_nType, kArticle);
  EXPECT_EQ(records.TypeName(), "article");
  EXPECT_EQ(FieldNames(records), kArticleFields);
  for (int i = 0; i < records.SlotCount(); ++i) {
    const std::string_view name = records.FieldName(i);
    // Slots without a value of their own must be empty, so a text left at its old misc position
    // would show up here.
    const std::string expected = name == "author" ? "A" : name == "title" ? "T" : name == "note" ? "N" : "";
    EXPECT_EQ(records.FieldValue(i), expected) << i << " " << name;
  }
  EXPECT_EQ(records.m_work.m_strKey, "k");
}

// Article has no series, so the name goes behind its thirteen own fields, into slot 13. Names
// belong to the type, so the article added earlier gets the field as well.
TEST_F(EntryTypesTest, FieldTheNewTypeLacksIsAppendedToIt) {
  AddRecordWith(records, kArticle, "other", {{"title", "Other"}});
  AddRecordWith(records, kBook, "k", {{"title", "T"}, {"series", "S"}});
  records.ChangeType(kArticle);
  std::vector<std::string> withSeries = kArticleFields;
  withSeries.push_back("series");
  EXPECT_EQ(FieldNames(records), withSeries);
  EXPECT_EQ(ValueOf(records, "series"), "S");
  EXPECT_EQ(ValueOf(records, "title"), "T");
  // The appended field must also hold after the changed record is stored and another one becomes
  // current.
  records.StoreRecord();

  // Every article now has the field, empty where it has no value.
  records.GoToNumber(1, true);
  EXPECT_EQ(FieldNames(records), withSeries);
  EXPECT_EQ(ValueOf(records, "series"), "");
  EXPECT_EQ(ValueOf(records, "title"), "Other");
}

TEST_F(EntryTypesTest, ChangingToTheOwnTypeKeepsEveryValueInPlace) {
  // The leading "#" is part of the stored text and has to come through the change with the rest.
  AddRecordWith(records, kBook, "k", {{"author", "A"}, {"year", "#1999"}, {"annote", "N"}});
  std::vector<std::string> before;
  // Copies the texts, since the change of type works on the same record.
  for (int i = 0; i < records.SlotCount(); ++i) before.emplace_back(records.FieldValue(i));
  records.ChangeType(kBook);
  std::vector<std::string> after;
  for (int i = 0; i < records.SlotCount(); ++i) after.emplace_back(records.FieldValue(i));
  EXPECT_EQ(after, before);
}

TEST_F(EntryTypesTest, ValueLeftFromAnEarlierTypeDoesNotReappearUnderAnAddedField) {
  // A book's annote (its last slot) moves to an earlier slot of article; the
  // stored record keeps the old slot, which article does not name. Carried
  // back to book it used to append an empty name to the type, and the next
  // field added to book showed the stale value.
  AddRecordWith(records, kBook, "k", {{"author", "A"}, {"annote", "N"}});
  // Annote moves from slot 14 of book to slot 12 of article, which has no name for slot 14.
  records.ChangeType(kArticle);
  records.StoreRecord();
  records.GoToNumber(1, true);
  records.ChangeType(kBook);
  // Fifteen slots, 0 to 14, mean that no empty name was appended, so slot 15 is the next free one
  // for isbn below.
  EXPECT_EQ(records.SlotCount(), 15);
  EXPECT_EQ(ValueOf(records, "annote"), "N");
  records.SetFieldName(15, "isbn");  // what Add Field does
  EXPECT_EQ(ValueOf(records, "isbn"), "");
}

// With the flag off, the names stay where they are and only this record's two texts change places.
TEST_F(EntryTypesTest, SwapWithoutKeepTogetherMovesTheTexts) {
  records.m_bKeepTogether = false;
  AddRecordWith(records, kArticle, "k", {{"author", "typed in author"}, {"title", "typed in title"}});
  records.SwapFields(0, 1);
  EXPECT_EQ(FieldNames(records), kArticleFields);
  EXPECT_EQ(ValueOf(records, "author"), "typed in title");
  EXPECT_EQ(ValueOf(records, "title"), "typed in author");
  records.GoToNumber(1, true);  // stored
  EXPECT_EQ(ValueOf(records, "author"), "typed in title");
}

// With the flag on, the order of names in the type itself changes, so the values of each article
// must move with it. The book between the two articles shows that other types keep theirs.
TEST_F(EntryTypesTest, SwapWithKeepTogetherMovesTheRowsForEveryRecordOfTheType) {
  records.m_bKeepTogether = true;
  AddRecordWith(records, kArticle, "first", {{"author", "A1"}, {"title", "T1"}});
  AddRecordWith(records, kBook, "book", {{"author", "BA"}, {"title", "BT"}});
  AddRecordWith(records, kArticle, "current", {{"author", "A2"}, {"title", "T2"}});
  records.SwapFields(0, 1);

  std::vector<std::string> swapped = kArticleFields;
  std::swap(swapped[0], swapped[1]);
  EXPECT_EQ(FieldNames(records), swapped);
  EXPECT_EQ(ValueOf(records, "author"), "A2");
  EXPECT_EQ(ValueOf(records, "title"), "T2");
  // The swap has reached the shared definitions, not just the view of the current record.
  EXPECT_EQ(definitions.RecordAt(kArticle)->GetField(0), "title");

  // The other article keeps its values with their names, not its positions.
  records.GoToNumber(1, true);
  EXPECT_EQ(FieldNames(records), swapped);
  EXPECT_EQ(ValueOf(records, "author"), "A1");
  EXPECT_EQ(ValueOf(records, "title"), "T1");
  records.GoToNumber(2, true);
  EXPECT_EQ(ValueOf(records, "author"), "BA");
  EXPECT_EQ(ValueOf(records, "title"), "BT");
}

TEST_F(EntryTypesTest, SwapOfAFieldWithItselfOrOutsideTheSlotsChangesNothing) {
  AddRecordWith(records, kArticle, "k", {{"author", "A"}, {"title", "T"}});
  records.SwapFields(1, 1);
  // SlotCount is one past the last slot, and -1 below is one before the first: the nearest
  // positions outside on either side.
  records.SwapFields(0, records.SlotCount());
  records.SwapFields(-1, 0);
  EXPECT_EQ(FieldNames(records), kArticleFields);
  EXPECT_EQ(ValueOf(records, "author"), "A");
  EXPECT_EQ(ValueOf(records, "title"), "T");
}

TEST(DefaultDefinitions, TextIsTheFourteenEntriesWithoutWhiteSpace) {
  // The exact length catches an accidental edit anywhere in the text, also between the beginning
  // and end compared below. A deliberate change of the definitions has to change this number.
  EXPECT_EQ(kDefaultDefinitions.size(), 1915u);
  EXPECT_TRUE(kDefaultDefinitions.starts_with(
      "@article{Article,author=R,title=R,journal=R,year=R,month=O,volume=O,number=O,pages=R,"
      "note=O,abstract=I,key=F,crossref=F,annote=I}@book{Book,"));
  EXPECT_TRUE(kDefaultDefinitions.ends_with(",note=O,abstract=I,key=F,crossref=F,annote=I}"));
  EXPECT_EQ(kDefaultDefinitions.find_first_of(" \t\r\n"), std::string_view::npos);
}

TEST(DefaultDefinitions, ReadAsTheFourteenEntryTypes) {
  CBibDatabase definitions;
  ReadFile(definitions, kDefaultDefinitions);
  // The labels are the first word inside each entry, such as Article in "@article{Article,", and
  // the list ends with an empty one.
  EXPECT_EQ(definitions.TypeLabels(),
            (std::vector<std::string>{"Article", "Book", "Miscellaneous", "Proceedings", "InBook",
                                      "InProceedings", "Conference", "InCollection", "Unpublished",
                                      "Booklet", "MastersThesis", "PhDThesis", "TechnicalReport",
                                      "Manual", ""}));
  // Looked up by type name and not by label, which is TechnicalReport here, and in any letter
  // case.
  EXPECT_EQ(definitions.TypeIndex("techreport"), 12);
  EXPECT_EQ(definitions.TypeIndex("TechReport"), 12);
  EXPECT_EQ(definitions.SlotCount(), 15);

  // One count per type, in the order of the labels above. The largest, 15, is also the slot count.
  const std::vector<int> fieldCounts = {13, 15, 10, 12, 15, 15, 15, 15, 9, 11, 12, 12, 13, 12};
  ASSERT_EQ(definitions.GetCount(), 14);
  for (int t = 0; t < 14; ++t) {
    const CBibRecord& type = *definitions.RecordAt(t);
    int count = 0;
    while (!type.GetField(count).empty()) ++count;
    EXPECT_EQ(count, fieldCounts[static_cast<std::size_t>(t)]) << type.m_strTypeName;
    // One letter is kept for each field, so a letter's position is its field's slot. In article,
    // slot 7 is pages and its letter is R.
    EXPECT_EQ(type.m_strExtra.size(), static_cast<std::size_t>(count)) << type.m_strTypeName;
  }
  EXPECT_EQ(definitions.RecordAt(0)->m_strExtra, "RRRROOOROIFFI");
  EXPECT_EQ(definitions.RecordAt(12)->GetField(2), "institution");
}

}  // namespace
