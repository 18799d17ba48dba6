// The writer breaks lines as the file it read does: CR LF when the file's
// first line feed follows a carriage return, LF otherwise and for a new
// document. A file that changed its line breaks at every save would show
// every line as changed in version control.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "read_and_write.h"

namespace {

// Every kind of line break the writer makes: after the preamble's free text
// and its entries, after macros, between fields, after records, after the
// text that follows a record (an undefined entry, a field named twice, the
// rest after an invalid field name), in the fold of a long value, and after
// the unread rest of a file whose last entry is never closed.
const std::string kLongTitle =
    "A title long enough to be folded by the writer at the first blank after seventy-one "
    "characters";

std::string FileWithEveryKindOfLine(std::string_view lineBreak) {
  const std::string lines[] = {
      "% head",
      "@preamble{\"x\"}",
      "@string{m = {v}}",
      "@article{a, title = {" + kLongTitle + "}, year = 1999}",
      "% between",
      "@comment{c}",
      "@book{b, title = m, title = {T2}, bad,name = {x}}",
      "@article{open, title = {never closed}",
  };
  std::string s;
  for (const std::string& line : lines) {
    s += line;
    s += lineBreak;
  }
  return s;
}

std::string WrittenWithEveryKindOfLine(std::string_view n) {
  const std::string nl(n);
  return "% head" + nl + "@STRING{ m = \"v\"}" + nl + "@preamble{\"x\"}" + nl + nl + nl +
         "@article{a," + nl + "\ttitle={" + kLongTitle.substr(0, 71) + nl + "\t\t" +
         kLongTitle.substr(72) + "}," + nl + "\tyear= 1999" + nl + "}" + nl + nl + "% between" +
         nl + "@comment{c}" + nl + nl + "@book{b," + nl + "\ttitle= m," + nl + "title = {T2}," +
         nl + "bad,name = {x}" + nl + "}" + nl + nl + "@article{open, title = {never closed}" + nl;
}

TEST(LineBreaks, AnLfFileIsWrittenWithLfOnly) {
  const Written first = ReadAndWrite(FileWithEveryKindOfLine("\n"));
  EXPECT_EQ(first.bytes, WrittenWithEveryKindOfLine("\n"));
  EXPECT_EQ(first.bytes.find('\r'), std::string::npos);
  EXPECT_EQ(ReadAndWrite(first.bytes).bytes, first.bytes);
}

// A bare line feed in a CR LF file, even in a fold, is a line that some
// editors and every diff show as changed, and a file of mixed line breaks.
TEST(LineBreaks, ACrLfFileIsWrittenWithCrLfOnlyFoldsIncluded) {
  const Written first = ReadAndWrite(FileWithEveryKindOfLine("\r\n"));
  EXPECT_EQ(first.bytes, WrittenWithEveryKindOfLine("\r\n"));
  for (std::size_t at = first.bytes.find('\n'); at != std::string::npos;
       at = first.bytes.find('\n', at + 1))
    EXPECT_EQ(first.bytes[at - 1], '\r') << "bare line feed at byte " << at;
  EXPECT_EQ(ReadAndWrite(first.bytes).bytes, first.bytes);
}

TEST(LineBreaks, TheFilesFirstLineFeedDecides) {
  const struct {
    const char* name;
    std::string_view bytes;
    bool crlf;
  } cases[] = {
      {"LF first", "% a\n% b\r\n@article{k}", false},
      {"CR LF first", "% a\r\n% b\n@article{k}", true},
      {"no line feed", "@article{k}", false},
      {"carriage returns only", "% a\r% b\r@article{k}", false},
      {"CR LF at the very start", "\r\n@article{k}", true},
      {"LF at the very start", "\n@article{k}", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    CBibDatabase definitions;
    ReadFile(definitions, kDefaultDefinitions);
    CBibDatabase records;
    records.m_pTypes = &definitions;
    ReadFile(records, c.bytes);
    EXPECT_EQ(records.m_bCrLf, c.crlf) << c.name;
    EXPECT_EQ(records.LineBreak(), c.crlf ? "\r\n" : "\n") << c.name;
  }
}

TEST(LineBreaks, KeptTextKeepsItsOwnLineBreaks) {
  // Only the line breaks the writer makes follow the file's first one; the
  // text it keeps is written as the file had it.
  const std::string first =
      ReadAndWrite("% one\r\n% two\n% three\n@article{k}\n% four\r\n% five\n").bytes;
  EXPECT_EQ(first,
            "% one\r\n% two\n% three\r\n\r\n@article{k\r\n}\r\n\r\n% four\r\n% five\r\n\r\n");
  EXPECT_EQ(ReadAndWrite(first).bytes, first);
}

class LineBreakDatabase : public ::testing::Test {
 protected:
  LineBreakDatabase() {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
  }
  void Open(std::string_view bytes) {
    records.Clear();
    ReadFile(records, bytes);
    records.GoFirst(true);
  }
  CBibDatabase definitions;
  CBibDatabase records;
};

TEST_F(LineBreakDatabase, ANewDocumentBreaksLinesWithLf) {
  EXPECT_EQ(records.LineBreak(), "\n");
  Open("@article{k, title = {T}}\r\n");
  EXPECT_EQ(records.LineBreak(), "\r\n");
  records.Clear();
  EXPECT_EQ(records.LineBreak(), "\n") << "emptying the database starts a new document";
}

TEST_F(LineBreakDatabase, AnImportKeepsTheDocumentsLineBreak) {
  Open("@article{a, title = {T}}\n");
  ReadFile(records, "@article{b, title = {U}}\r\n% after b\r\n");
  EXPECT_EQ(records.LineBreak(), "\n");
  Open("@article{a, title = {T}}\r\n");
  ReadFile(records, "@article{b, title = {U}}\n");
  EXPECT_EQ(records.LineBreak(), "\r\n");
}

TEST_F(LineBreakDatabase, RecordTextForTheClipboardUsesTheDocumentsLineBreak) {
  Open("@article{k, title = {T}, year = 1999}\n");
  EXPECT_EQ(RecordText(records), "@article{k,\n\ttitle={T},\n\tyear= 1999\n}\n\n");
  Open("@article{k, title = {T}, year = 1999}\r\n");
  EXPECT_EQ(RecordText(records), "@article{k,\r\n\ttitle={T},\r\n\tyear= 1999\r\n}\r\n\r\n");
}

TEST_F(LineBreakDatabase, PastedEntriesJoinKeptTextWithTheDocumentsLineBreak) {
  Open("@article{a}\r\n");
  ASSERT_TRUE(ParseRecords(records, "@article{p}\n@comment{c}\n% note\n@misc{q}"));
  EXPECT_EQ(records.RecordAt(2)->m_strLeading, "@comment{c}\r\n% note");
  ASSERT_TRUE(ParseRecords(
      records, "@article{r, title = {1}, title = {2}, year = 3, bad,name}\n@comment{d}"));
  EXPECT_EQ(records.RecordAt(3)->m_strInside, "title = {2},\r\nbad,name");
  EXPECT_EQ(records.RecordAt(3)->m_strExtra, "@comment{d}");
}

TEST_F(LineBreakDatabase, TypedLineBreaksTakeTheDocumentsLineBreak) {
  const struct {
    std::string_view typed;
    std::string_view lf;
    std::string_view crlf;
  } cases[] = {
      {"one\ntwo", "one\ntwo", "one\r\ntwo"},
      {"one\r\ntwo", "one\ntwo", "one\r\ntwo"},
      {"one\rtwo", "one\ntwo", "one\r\ntwo"},
      {"one\n\ntwo\r\n\r\n", "one\n\ntwo\n\n", "one\r\n\r\ntwo\r\n\r\n"},
      {"\r\r\n\n", "\n\n\n", "\r\n\r\n\r\n"},
      {"no break", "no break", "no break"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    records.m_bCrLf = false;
    EXPECT_EQ(records.WithLineBreaks(c.typed), c.lf) << c.typed;
    records.m_bCrLf = true;
    EXPECT_EQ(records.WithLineBreaks(c.typed), c.crlf) << c.typed;
  }
}

}  // namespace
