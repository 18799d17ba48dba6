/*
 * Checks the merging of duplicate records into one. MergeFieldsOf lists the fields of a group with
 * one value per record, the test picks one value per field, and MergeRecords takes the list and
 * the choices in the same order, fills the kept record, removes the other and redirects crossrefs
 * that named it. BothTexts, which joins the texts of one field, is also checked by itself.
 */
#include "bibtex/record_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/field_values.h"
#include "reader_fixture.h"

namespace {

// 0 and 1 are one work; 2 and 3 name them by crossref, in other letter
// cases.
constexpr char kFixture[] = R"(
@article{smith01, author = {Smith, John}, title = {Graphs}, journal = {J. Graph}, year = 2001, note = {Read twice}}
@inproceedings{Smith:2001, author = {J. Smith}, title = {graphs}, booktitle = {Proc. Graphs}, year = 2001, note = {Cited in ch. 2}}
@inproceedings{part, title = {Part}, crossref = {SMITH01}}
@inproceedings{coll, title = {Collected}, crossref = {smith:2001}}
)";

class RecordMergeTest : public ReaderTest {
 protected:
  // The index counts from 0 in the current order, so it shifts when a merge removes an earlier
  // record.
  std::string Value(int index, std::string_view field) const {
    return std::string(FieldSlots(m_records, field).ValueOf(*m_records.RecordAt(index)));
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (int i = 0; i < m_records.GetCount(); ++i) keys.push_back(m_records.RecordAt(i)->m_strKey);
    return keys;
  }
};

TEST_F(RecordMergeTest, FieldsOfTheGroupWithEachRecordsValue) {
  Read(kFixture);
  const std::vector<MergeField> fields = MergeFieldsOf(m_records, {0, 1});
  std::vector<std::string> names;
  for (const MergeField& field : fields) names.push_back(field.name);
  // The first record's fields in its type's order, then the one only the
  // second holds.
  EXPECT_EQ(names,
            (std::vector<std::string>{"author", "title", "journal", "year", "note", "booktitle"}));
  // The values run parallel to the group {0, 1}; an empty string stands for a record without the
  // field.
  EXPECT_EQ(fields[0].values, (std::vector<std::string>{"Smith, John", "J. Smith"}));
  EXPECT_EQ(fields[2].values, (std::vector<std::string>{"J. Graph", ""}));
  EXPECT_EQ(fields[5].values, (std::vector<std::string>{"", "Proc. Graphs"}));
  EXPECT_TRUE(fields[4].notes);
  EXPECT_FALSE(fields[1].notes);
}

TEST_F(RecordMergeTest, KeptRecordTakesTheChosenValuesAndCrossrefsFollowIt) {
  struct Case {
    std::size_t kept;
    std::string keptKey;
    std::vector<std::string> keys;
    std::string crossrefOfPart;
    std::string crossrefOfColl;
  };
  const Case cases[] = {
      {0, "smith01", {"smith01", "part", "coll"}, "SMITH01", "smith01"},
      {1, "Smith:2001", {"Smith:2001", "part", "coll"}, "Smith:2001", "smith:2001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keptKey);
    m_records.Clear();
    Read(kFixture);
    const std::vector<MergeField> fields = MergeFieldsOf(m_records, {0, 1});
    // author of the second, title of the first, the journal left out,
    // both notes, and the booktitle only the second has.
    const std::vector<std::string> chosen = {
        "J. Smith", "Graphs", "", "2001", BothTexts(fields[4].values, "\n"), "Proc. Graphs"};
    const MergedRecords merged = MergeRecords(m_records, {0, 1}, c.kept, fields, chosen);
    // The result is at 0 in both cases: when record 1 is kept, removing record 0 moves it down.
    EXPECT_EQ(merged.kept, 0);
    EXPECT_EQ(merged.removed, 1);
    // One crossref changes per case. With smith01 kept, SMITH01 in part already matches it
    // ignoring case and keeps its letters, while smith:2001 in coll named the removed record and
    // becomes smith01. With Smith:2001 kept, the roles swap.
    EXPECT_EQ(merged.crossrefs, 1);
    EXPECT_EQ(Keys(), c.keys);
    EXPECT_EQ(m_records.m_posCurrent, 0);
    EXPECT_EQ(Value(0, "author"), "J. Smith");
    EXPECT_EQ(Value(0, "title"), "Graphs");
    EXPECT_EQ(Value(0, "journal"), "");
    EXPECT_EQ(Value(0, "note"), "Read twice\nCited in ch. 2");
    EXPECT_EQ(Value(0, "booktitle"), "Proc. Graphs");
    EXPECT_EQ(Value(1, "crossref"), c.crossrefOfPart);
    EXPECT_EQ(Value(2, "crossref"), c.crossrefOfColl);
  }
}

TEST_F(RecordMergeTest, CrossrefKeepsAKeyThatARecordOutsideTheGroupHolds) {
  Read(std::string(kFixture) + "@misc{SMITH:2001, title = {Another work, one key}}\n");
  const std::vector<MergeField> fields = MergeFieldsOf(m_records, {0, 1});
  std::vector<std::string> chosen;
  for (const MergeField& field : fields) chosen.push_back(field.values[0]);
  const MergedRecords merged = MergeRecords(m_records, {0, 1}, 0, fields, chosen);
  // Record 1 goes, but the added SMITH:2001 still matches the crossref of coll ignoring case, so
  // the crossref has a target and is left alone.
  EXPECT_EQ(merged.crossrefs, 0);
  EXPECT_EQ(Value(2, "crossref"), "smith:2001");
}

TEST(BothTexts, EachDistinctTextOnceOnItsOwnLine) {
  struct Case {
    std::vector<std::string> values;
    std::string both;
  };
  // Blanks at the ends are trimmed before comparing, so " One " and "One" count as one text. A
  // macro expression empties the whole result, not just its own part.
  const Case cases[] = {
      {{"One", "Two"}, "One\r\nTwo"},
      {{" One ", "", "One", "Two"}, "One\r\nTwo"},
      {{"", ""}, ""},
      {{"One", "#macro"}, ""},  // a macro expression is no text to join
  };
  for (const Case& c : cases) EXPECT_EQ(BothTexts(c.values, "\r\n"), c.both);
}

}  // namespace
