// Export: each format by the chosen file's extension, the selection or
// every record, and a database left exactly as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/record_export.h"
#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "model/bib_database.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

// An article, a book that takes its publisher from a macro and a misc without an author. The name
// with a particle, the "Jr." and the TeX accent give the formats something to convert: "van der
// Berg, Anna" in RIS, a UTF-8 é in HTML and Markdown.
const std::string kRecords =
    "@string{tug = {TeX Users Group}}\n"
    "@article{berg19, author={Anna van der Berg and John Smith, Jr.}, title={Caf{\\'e} culture},"
    " journal={Urban Studies}, volume={12}, number={3}, pages={45--67}, year={2019}}\n"
    "@book{knuth84, author={Donald E. Knuth}, title={The {\\TeX}book}, publisher=tug, year=1984}\n"
    "@misc{note1, title={A Note}, year={2001}}\n";

// Keeps the entry types in one database and the records in another that points to it, then takes
// the records' written form as a snapshot. Tests export through Export and finish with
// ExpectUnchanged. m_definitions is declared before m_records, so it outlives the pointer to it.
class RecordExportTest : public testing::Test {
 protected:
  void SetUp() override {
    ReadFile(m_definitions, kDefaultDefinitions);
    // The pointer is set before the records are read, so that their types are known to the reader.
    m_records.m_pTypes = &m_definitions;
    ReadFile(m_records, kRecords);
    // Standing on the middle record makes a lost position visible: an export that walked the
    // records and stayed on the first or last one would fail ExpectUnchanged.
    m_records.GoToNumber(2, true);
    m_before = WriteFileToString(m_records);
  }

  // Answers the file chooser with a path in the test folder and returns the bytes written there,
  // or "(not written)" when ExportRecords reports false. An empty index list means every record.
  // The messages are cleared first, so they belong to this call alone.
  std::string Export(const std::string& name, const std::vector<int>& indexes) {
    const std::string path = m_folder / name;
    m_chooser.m_saveAnswer = path;
    m_messages.Clear();
    if (!ExportRecords(m_records, indexes, m_chooser, m_messages)) return "(not written)";
    return ReadBytes(path);
  }

  // The written text alone would not show a moved position or a changed working copy, so those are
  // compared as well. The definitions have a working copy of their own, which must still stand on
  // the type of knuth84.
  void ExpectUnchanged() {
    EXPECT_EQ(WriteFileToString(m_records), m_before);
    EXPECT_EQ(m_records.m_nRecord, 2);
    EXPECT_EQ(m_records.m_work.m_strKey, "knuth84");
    EXPECT_EQ(m_definitions.m_work.m_strTypeName, "book") << "the form's entry type";
  }

  TempFolder m_folder;
  CBibDatabase m_definitions;
  CBibDatabase m_records;
  FakeFileChooser m_chooser;
  RecordingMessages m_messages;
  std::string m_before;
};

TEST_F(RecordExportTest, TheExtensionChoosesTheFormat) {
  // Each format is recognised by fragments it must hold and by some it must not, such as BibTeX's
  // "@" in RIS or raw TeX in HTML. OUT.TXT shows that the case of the extension does not matter.
  const struct {
    const char* file;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"out.ris",
       {"TY  - JOUR\r\n", "AU  - van der Berg, Anna\r\n", "TY  - BOOK\r\n", "ER  - "},
       {"@"}},
      {"out.json",
       {"\"id\": \"berg19\"", "\"type\": \"article-journal\"", "\"id\": \"note1\""},
       {"@"}},
      {"out.html",
       {"<!DOCTYPE html>", "<ol>", "Caf\xc3\xa9 culture", "<i>Urban Studies</i>"},
       {"{\\'e}"}},
      {"out.md", {"1. ", "Caf\xc3\xa9 culture", "*Urban Studies*"}, {"<ol>"}},
      {"OUT.TXT", {"[1] ", "[3] ", "The TeXbook"}, {"*", "<"}},
      {"out.bib",
       {"@article{berg19,", "@book{knuth84,", "@misc{note1,", "tug = \"TeX Users Group\""},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Export(c.file, {});
    for (const std::string& part : c.present)
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    for (const std::string& part : c.absent)
      EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(
        m_messages.m_statuses,
        std::vector<std::string>{"Exported 3 records to " + std::string(m_folder / c.file) + "."});
    ExpectUnchanged();
  }
  ASSERT_FALSE(m_chooser.m_saveRequests.empty());
  EXPECT_EQ(m_chooser.m_saveRequests.back().title, "Export Records");
}

TEST_F(RecordExportTest, BibTeXOfASelectionIsThoseRecordsAsSaveWritesThem) {
  // The indexes count from zero, so these are berg19 and note1. The macro tug is still expected in
  // the output although only the book left out uses it.
  const std::string text = Export("part.bib", {0, 2});
  CBibDatabase expected;
  expected.m_pTypes = &m_definitions;
  ReadFile(
      expected,
      "@string{tug = {TeX Users Group}}\n"
      "@article{berg19, author={Anna van der Berg and John Smith, Jr.}, title={Caf{\\'e} culture},"
      " journal={Urban Studies}, volume={12}, number={3}, pages={45--67}, year={2019}}\n"
      "@misc{note1, title={A Note}, year={2001}}\n");
  EXPECT_EQ(text, WriteFileToString(expected));
  ExpectUnchanged();

  const std::string ris = Export("part.ris", {1});
  EXPECT_NE(ris.find("TY  - BOOK"), std::string::npos);
  EXPECT_EQ(ris.find("TY  - JOUR"), std::string::npos);
  EXPECT_EQ(m_messages.m_statuses,
            std::vector<std::string>{"Exported 1 records to " + std::string(m_folder / "part.ris") +
                                     "."});
}

TEST_F(RecordExportTest, AnUnknownTypeOrAnUnwritableFileWritesNothing) {
  EXPECT_EQ(Export("out.docx", {}), "(not written)");
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{
                std::string(m_folder / "out.docx") +
                " was not written: Export writes .ris, .json, .bib, .html, .md and .txt files."});
  // The folder is missing, so opening the file fails. Searching with rfind from position 0 tests
  // for a prefix; the reason that follows it is left uncompared.
  EXPECT_EQ(Export("no-such-folder/out.ris", {}), "(not written)");
  ASSERT_EQ(m_messages.Texts().size(), 1u);
  EXPECT_EQ(m_messages.Texts()[0].rfind(
                std::string(m_folder / "no-such-folder/out.ris") + " cannot be written: ", 0),
            0u);
  EXPECT_TRUE(m_messages.m_statuses.empty());
  ExpectUnchanged();

  // An empty answer is a cancelled chooser. ExportRecords is called directly because Export would
  // set an answer again. Cancelling returns false like a failure, but without a message.
  m_chooser.m_saveAnswer.reset();
  m_messages.Clear();
  EXPECT_FALSE(ExportRecords(m_records, {}, m_chooser, m_messages));
  EXPECT_TRUE(m_messages.Texts().empty());
}

}  // namespace
