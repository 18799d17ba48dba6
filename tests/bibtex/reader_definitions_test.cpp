// Reading a definitions file: a database without m_pTypes, whose records
// become entry types.

#include <gtest/gtest.h>

#include <string>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "recording_messages.h"

namespace {

// Joins the field names in slot order. The comma goes before each name but the first, so a type
// without fields gives an empty string.
std::string Fields(const CBibRecord& type) {
  std::string s;
  for (int i = 0; i < type.FieldCount(); ++i) (s += i ? "," : "") += type.FieldRef(i);
  return s;
}

TEST(ReadDefinitionsTest, DefaultTextGivesTheFourteenTypes) {
  CBibDatabase defs;
  RecordingMessages recorder;
  defs.SetMessages(&recorder);
  ReadFile(defs, kDefaultDefinitions);
  EXPECT_TRUE(recorder.m_entries.empty());
  ASSERT_EQ(defs.GetCount(), 14);

  const CBibRecord& article = *defs.RecordAt(0);
  EXPECT_EQ(article.m_strTypeName, "article");
  EXPECT_EQ(article.m_strKey, "Article");
  EXPECT_EQ(Fields(article),
            "author,title,journal,year,month,volume,number,pages,note,abstract,key,crossref,annote");
  // One kind letter per field, in the order of the names above: 13 names, 13 letters, so pages,
  // the eighth, is R and crossref, the twelfth, is F.
  EXPECT_EQ(article.m_strExtra, "RRRROOOROIFFI");

  const CBibRecord& techreport = *defs.RecordAt(12);
  EXPECT_EQ(techreport.m_strTypeName, "techreport");
  EXPECT_EQ(techreport.m_strKey, "TechnicalReport");
  // The working record has the slots of the largest type.
  EXPECT_EQ(defs.SlotCount(), 15);
  EXPECT_TRUE(defs.m_strPreamble.empty());
}

TEST(ReadDefinitionsTest, KindLetterIsTheFirstCharacterOfEachValueForm) {
  CBibDatabase defs;
  ReadFile(defs, "@Thesis{Label, Author = R, title = {Optional}, note = \"r\", year = #O}");
  ASSERT_EQ(defs.GetCount(), 1);
  const CBibRecord& type = *defs.RecordAt(0);
  EXPECT_EQ(type.m_strTypeName, "thesis");
  EXPECT_EQ(type.m_strKey, "Label");
  EXPECT_EQ(Fields(type), "author,title,note,year");
  // Bare R, braced Optional and quoted r each give their first character with its case kept; in
  // year = #O that character is the # itself, not the O after it.
  EXPECT_EQ(type.m_strExtra, "ROr#");
}

TEST(ReadDefinitionsTest, FieldWithoutKindLetterKeepsTheLettersInStep) {
  // Without a placeholder the letters of the later fields would move onto
  // the earlier ones.
  CBibDatabase defs;
  ReadFile(defs, "@misc{Misc, author = {}, title = O, note = {\xC3\x84}, year = R}");
  // A blank stands in for author, whose value is empty, and for note, whose value begins with a
  // non-ASCII character (Ä in UTF-8). So title and year keep O and R at positions 1 and 3.
  EXPECT_EQ(defs.RecordAt(0)->m_strExtra, " O R");
}

TEST(ReadDefinitionsTest, TextBetweenEntriesLeavesKindLettersAlone) {
  CBibDatabase defs;
  ReadFile(defs, "% definitions\n@article{Article, author = R}\n% between\n@book{Book, title = O}\n% end\n");
  ASSERT_EQ(defs.GetCount(), 2);
  // In a records database m_strExtra holds the text after a record. Here it holds the letters, so
  // "% between" and "% end" must not be added to it.
  EXPECT_EQ(defs.RecordAt(0)->m_strExtra, "R");
  EXPECT_EQ(defs.RecordAt(1)->m_strExtra, "O");
  EXPECT_EQ(defs.m_work.m_strExtra, "O");
  EXPECT_EQ(defs.m_strPreamble, "% definitions\n");
}

TEST(ReadDefinitionsTest, StringEntriesDefineMacrosAndNoType) {
  CBibDatabase defs;
  ReadFile(defs, "@string{pub = {Publisher}}@article{Article, author = R}");
  EXPECT_EQ(defs.GetCount(), 1);
  EXPECT_EQ(defs.m_astrMacroNames, std::vector<std::string>{"pub"});
  EXPECT_EQ(defs.m_astrMacroValues, std::vector<std::string>{"Publisher"});
}

TEST(ReadDefinitionsTest, CharactersAfterValueNameTheTypeBeingRead) {
  CBibDatabase defs;
  RecordingMessages recorder;
  defs.SetMessages(&recorder);
  ReadFile(defs, "@article{Article, author = {R} x = O}");
  ASSERT_FALSE(recorder.m_entries.empty());
  // Without m_pTypes there is no type to look up, so the message takes the type name from the
  // entry being read.
  EXPECT_EQ(recorder.m_entries[0].text,
            "Possible error in record 1, Article\nCharacters remained after \" or } \nin record: "
            "article\nfield:author\n\nDo you want to continue?\n\n");
}

}  // namespace
