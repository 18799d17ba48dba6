// Free text between records (comments, entries of types the definitions
// lack) belongs to the record after it: it explains what follows, so it
// moves with that record when the records are sorted. Text after the last
// record stays at the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bibtex/bib_writer.h"
#include "reader_fixture.h"

namespace {

class FreeTextTest : public ReaderTest {
 protected:
  std::string Leading(int n) const { return m_records.RecordAt(n - 1)->m_strLeading; }
  std::string Written() { return WriteFileToString(m_records); }
  std::vector<std::string> KeysNow() const {
    std::vector<std::string> keys;
    for (int i = 0; i < m_records.GetCount(); ++i) keys.push_back(m_records.RecordAt(i)->m_strKey);
    return keys;
  }
};

constexpr char kCommented[] =
    "% My references\n"
    "\n"
    "@article{zeta, title = {Z}}\n"
    "\n"
    "% Alpha is the one the reviewer asked for.\n"
    "@comment{checked 2024}\n"
    "\n"
    "@article{alpha, title = {A}}\n"
    "\n"
    "% mid: about mid\n"
    "@article{mid, title = {M}, junk}\n"
    "\n"
    "% End of file.\n";

TEST_F(FreeTextTest, TextBetweenRecordsIsTheNextRecordsAndTheLastStaysAtTheEnd) {
  Read(kCommented);
  ASSERT_EQ(KeysNow(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(m_records.m_strPreamble, "% My references\n");
  EXPECT_EQ(Leading(1), "");
  EXPECT_EQ(Leading(2), "% Alpha is the one the reviewer asked for.\n@comment{checked 2024}");
  EXPECT_EQ(Leading(3), "% mid: about mid");
  // What stood inside a record stays that record's.
  EXPECT_EQ(m_records.RecordAt(2)->m_strInside, "junk");
  EXPECT_EQ(m_records.RecordAt(0)->m_strExtra, "");
  EXPECT_EQ(m_records.m_strTrailingText, "% End of file.");
}

// Regression: after Sort a comment that stood before a record stood before
// another one.
TEST_F(FreeTextTest, SortMovesTheTextWithItsRecord) {
  Read(kCommented);
  const std::string before = Written();
  m_records.SortByKey();
  const std::string sorted = Written();
  EXPECT_EQ(sorted.size(), before.size()) << "nothing lost, nothing doubled";

  const auto at = [&](const std::string& piece) {
    const std::size_t pos = sorted.find(piece);
    EXPECT_NE(pos, std::string::npos) << piece;
    return pos;
  };
  // Each comment directly before its record, in the new order; the end
  // text last.
  EXPECT_LT(at("% Alpha is"), at("@comment{checked 2024}"));
  EXPECT_LT(at("@comment{checked 2024}"), at("@article{alpha"));
  EXPECT_LT(at("@article{alpha"), at("% mid: about mid"));
  EXPECT_LT(at("% mid: about mid"), at("@article{mid"));
  EXPECT_LT(at("@article{mid"), at("junk"));
  EXPECT_LT(at("junk"), at("@article{zeta"));
  EXPECT_LT(at("@article{zeta"), at("% End of file."));
  const std::string end = "% End of file.\n\n";
  EXPECT_EQ(sorted.substr(sorted.size() - end.size()), end);

  // Read back, the texts belong to the same records again; the first
  // record's is now text before every record, which stays at the top.
  CBibDatabase again(&m_recorder);
  again.m_pTypes = &m_definitions;
  ReadFile(again, sorted);
  ASSERT_EQ(again.GetCount(), 3);
  EXPECT_EQ(again.RecordAt(1)->m_strKey, "mid");
  EXPECT_EQ(again.RecordAt(1)->m_strLeading.str(), Leading(2));
  EXPECT_EQ(again.m_strTrailingText, "% End of file.");
}

TEST_F(FreeTextTest, FileWithoutSortIsWrittenAsBefore) {
  // The text between two records is written where it stood.
  Read("@article{a, title = {A}}\n\n% about b\n\n@article{b, title = {B}}\n\n% end\n");
  EXPECT_EQ(Written(),
            "@article{a,\n\ttitle={A}\n}\n\n% about b\n\n@article{b,\n\ttitle={B}\n}\n\n% end\n\n");
}

// A pasted or imported text: its free text goes with its records too; what
// follows its last record stays after that record, and the document's own
// end text stays at the end.
TEST_F(FreeTextTest, InsertedRecordsTakeTheirTextAndTheEndTextStays) {
  Read("@article{a, title = {A}}\n@article{b, title = {B}}\n% end\n");
  m_records.GoToNumber(2, true);
  m_records.m_bAppend = false;
  ASSERT_TRUE(ParseRecords(m_records, "% about p\n@misc{p, note = {P}}\n% about q\n@misc{q, note = {Q}}\n% after q"));
  m_records.m_bAppend = true;
  ASSERT_EQ(KeysNow(), (std::vector<std::string>{"a", "p", "q", "b"}));
  EXPECT_EQ(Leading(2), "% about p");
  EXPECT_EQ(Leading(3), "% about q");
  EXPECT_EQ(m_records.RecordAt(2)->m_strExtra, "% after q");
  EXPECT_EQ(Leading(4), "");
  EXPECT_EQ(m_records.m_strTrailingText, "% end");
}

}  // namespace
