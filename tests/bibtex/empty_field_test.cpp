// A field that a file has with an empty value stays a field of its record
// through everything done to the record, and is written back as name={}.
// A field whose text the user takes away is dropped.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"

namespace {

class EmptyFieldTest : public ::testing::Test {
 protected:
  EmptyFieldTest() {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
  }

  void Open(std::string_view bytes) {
    records.Clear();
    ReadFile(records, bytes);
    records.GoFirst(true);
  }

  int Position(std::string_view name) const {
    int i = 0;
    while (!records.FieldName(i).empty() && records.FieldName(i) != name) ++i;
    return i;
  }

  // What a form does when the user leaves the record: every row's text goes
  // back into the working record, then the record is stored.
  void StoreFormRows() {
    for (int i = 0; !records.FieldName(i).empty(); ++i) {
      const std::string shown(records.FieldValue(i));
      records.m_work.SetField(i, shown);
    }
    records.StoreRecord();
  }

  CBibDatabase definitions;
  CBibDatabase records;
};

constexpr std::string_view kCrossref =
    "@article{c, title = {T}, key = \"\", crossref = {j}}\n@article{j, key = {GAJ}}\n";
constexpr std::string_view kCrossrefWritten =
    "@article{c,\n\ttitle={T},\n\tkey={},\n\tcrossref={j}\n}\n\n@article{j,\n\tkey={GAJ}\n}\n\n";

TEST_F(EmptyFieldTest, SurvivesMovingAwayAndBackAndTheFormStoringItsRows) {
  Open(kCrossref);
  EXPECT_TRUE(records.m_work.IsPresentEmpty(Position("key")));
  records.GoNext(true);
  EXPECT_FALSE(records.m_work.IsPresentEmpty(Position("key"))) << "the next record's own field";
  StoreFormRows();
  records.GoFirst(true);
  StoreFormRows();
  EXPECT_EQ(WriteFileToString(records), kCrossrefWritten);
}

TEST_F(EmptyFieldTest, AFieldTheUserEmptiesIsDropped) {
  Open(kCrossref);
  records.m_work.SetField(Position("title"), "");
  records.StoreRecord();
  EXPECT_EQ(RecordText(records), "@article{c,\n\tkey={},\n\tcrossref={j}\n}\n\n");
}

TEST_F(EmptyFieldTest, TextTypedIntoItIsAValueAndTakingTheTextAwayDropsTheField) {
  Open(kCrossref);
  const int key = Position("key");
  records.m_work.SetField(key, "K");
  EXPECT_FALSE(records.m_work.IsPresentEmpty(key));
  records.StoreRecord();
  EXPECT_EQ(RecordText(records), "@article{c,\n\ttitle={T},\n\tkey={K},\n\tcrossref={j}\n}\n\n");
  records.m_work.SetField(key, "");
  records.StoreRecord();
  records.GoNext(true);
  records.GoFirst(true);
  EXPECT_EQ(RecordText(records), "@article{c,\n\ttitle={T},\n\tcrossref={j}\n}\n\n");
}

TEST_F(EmptyFieldTest, CopyAndPasteKeepIt) {
  Open(kCrossref);
  const std::string copied = RecordText(records);
  CBibDatabase other;
  other.m_pTypes = &definitions;
  ReadFile(other, "@misc{m}\n");
  ASSERT_TRUE(ParseRecords(other, copied));
  other.GoToNumber(2, true);
  EXPECT_EQ(RecordText(other), copied);
}

TEST_F(EmptyFieldTest, TypeChangeCarriesItAndAddsANameTheNewTypeLacks) {
  Open("@article{c, title = {T}, key = \"\", doi = {}}\n");
  records.ChangeType(records.TypeIndex("book"));
  records.StoreRecord();
  EXPECT_EQ(RecordText(records), "@book{c,\n\ttitle={T},\n\tkey={},\n\tdoi={}\n}\n\n");
  records.ChangeType(records.TypeIndex("article"));
  records.StoreRecord();
  EXPECT_EQ(RecordText(records), "@article{c,\n\ttitle={T},\n\tkey={},\n\tdoi={}\n}\n\n");
}

TEST_F(EmptyFieldTest, SwappingFieldsMovesTheMarkWithTheValue) {
  Open("@article{c, title = {T}, key = \"\"}\n");
  records.m_bKeepTogether = false;
  records.SwapFields(Position("key"), Position("note"));
  EXPECT_EQ(RecordText(records), "@article{c,\n\ttitle={T},\n\tnote={}\n}\n\n");
}

TEST_F(EmptyFieldTest, ARecordWhoseOnlyFieldIsEmptyIsNotAnEmptyRecord) {
  Open("@misc{, note = {}}\n@misc{}\n");
  EXPECT_FALSE(IsEmptyRecord(records));
  records.GoNext(true);
  EXPECT_TRUE(IsEmptyRecord(records));
  // The empty entry is no record to write, but its text stays.
  EXPECT_EQ(WriteFileToString(records), "@misc{,\n\tnote={}\n}\n\n@misc{}\n\n");
}

}  // namespace
