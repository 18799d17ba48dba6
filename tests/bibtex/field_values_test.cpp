/*
 * Checks that a stored value expands to the text it stands for, with macros resolved, and that a
 * field is found by name in records of different types. The fixture reads nested and circular
 * macros before the records that use them.
 */
#include "model/field_values.h"

#include <gtest/gtest.h>

#include <string>

#include "reader_fixture.h"

namespace {

class FieldValuesTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    Read("@string{first = \"A\"}\n"
         "@string{Both = first # \" and \" # {B}}\n"
         "@string{loop1 = loop2}\n"
         "@string{loop2 = loop1}\n"
         "@misc{m, note = both # \" \" # 2001 # undefined, howpublished = LOOP1, title = {#1}, year = {plain}}\n"
         "@article{a, journal = {J}}\n");
    ASSERT_EQ(m_records.GetCount(), 2);
  }

  // Records are counted from zero: 0 is the misc and 1 the article.
  std::string Expanded(std::string_view field, int record = 0) {
    const FieldSlots slots(m_records, field);
    return ExpandedValue(m_records, slots.ValueOf(*m_records.RecordAt(record)));
  }
};

TEST_F(FieldValuesTest, RawValuesGiveTheTextTheyStandFor) {
  EXPECT_EQ(Expanded("note"), "A and B 2001") << "macros in any case, nested, an undefined one giving nothing";
  EXPECT_EQ(Expanded("title"), "#1") << "a braced text that begins with \"#\"";
  EXPECT_EQ(Expanded("year"), "plain");
}

// LOOP1 leads to loop2 and that back to loop1, so expansion must stop by itself and give nothing.
TEST_F(FieldValuesTest, MacrosNamingEachOtherInACircleEnd) { EXPECT_EQ(Expanded("howpublished"), ""); }

TEST_F(FieldValuesTest, AFieldTheTypeLacksIsEmpty) {
  const FieldSlots journal(m_records, "journal");
  EXPECT_EQ(journal.ValueOf(*m_records.RecordAt(1)), "J");
  EXPECT_EQ(journal.ValueOf(*m_records.RecordAt(0)), "") << "misc has no journal";
  EXPECT_EQ(FieldSlots(m_records, "nosuchfield").ValueOf(*m_records.RecordAt(0)), "");
}

}  // namespace
