// Import and Paste Records of texts in RIS, EndNote, MEDLINE and CSL-JSON:
// where the records go, what is said, and that a malformed text takes
// nothing unless the user agrees to take what could be read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "app/settings_file.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

using Kind = RecordingMessages::Kind;
using Keys = std::vector<std::string>;

// SetUp makes b, the second of these, the current record, so the tests can tell an insertion
// before it from one at either end.
const std::string kThree =
    "@article{a, author={Ann}, title={One}, journal={J}, year=2001}\n"
    "@article{b, author={Bob}, title={Two}, journal={J}, year=2002}\n"
    "@article{c, author={Cy}, title={Three}, journal={J}, year=2003}\n";

// The M3 line is the one tag that the import's status reports as kept, under ris-m3. The bytes C3
// A9 are a UTF-8 é, which the saved file must show as a TeX accent.
const std::string kRis =
    "TY  - JOUR\nID  - berg19\nAU  - van der Berg, Anna\nTI  - Caf\xc3\xa9 culture\n"
    "T2  - Urban Studies\nPY  - 2019\nM3  - Original Research\nER  - \n\n"
    "TY  - BOOK\nID  - knuth84\nAU  - Knuth, Donald E.\nTI  - The TeXbook\nPB  - Addison-Wesley\n"
    "PY  - 1984\nER  - \n";

const std::string kCslJson =
    "[{\"id\": \"doe20\", \"type\": \"article-journal\", \"title\": \"On Things\","
    " \"author\": [{\"family\": \"Doe\", \"given\": \"Jane\"}], \"issued\": {\"date-parts\": "
    "[[2020]]}}]\n";

// No line here gives a key, so the import has to make one: Knuth and 1986 become Knuth1986.
const std::string kEndNote =
    "%0 Book\n%A Knuth, Donald E.\n%T The METAFONTbook\n%D 1986\n%I Addison-Wesley\n";

// AU and FAU name the same author. PMID and DP are the two fields reported as kept, and the key
// Smith2018 is made of the family name and the year in DP.
const std::string kMedline =
    "PMID- 12345\nTI  - A trial of things.\nAU  - Smith J\nFAU - Smith, John\nJT  - The Journal\n"
    "DP  - 2018 Mar\n";

// Two good records, then a TY before the open record ends: line 7.
const std::string kBrokenRis =
    "TY  - JOUR\nID  - one\nTI  - One\nER  - \nTY  - BOOK\nID  - two\nTY  - BOOK\nTI  - Three\nER  "
    "- \n";

// Opens a three-record file in a temporary folder with record b current. Some tests call SetUp
// again inside a loop, so it has to rebuild everything a test may have changed.
class ForeignImportTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(m_folder / "Litmark.bib", std::string(kDefaultDefinitions));
    WriteBytes(m_folder / "litmark.ini", "[Settings]\nAutosave Seconds=60\n");
    m_doc = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait,
                                          m_folder / "Litmark.bib");
    m_doc->SetRecoveryFolder(m_folder / "recovery");
    const std::string path = m_folder / "refs.bib";
    WriteBytes(path, kThree);
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    m_doc->SetPathName(path, false);
    // Numbers count from 1 here, whereas RecordAt in KeysNow counts from 0: 2 is b.
    m_doc->m_records.GoToNumber(2, true);
    m_messages.Clear();
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = m_folder / name;
    WriteBytes(path, bytes);
    return path;
  }

  Keys KeysNow() const {
    Keys keys;
    for (int i = 0; i < m_doc->m_records.GetCount(); ++i)
      keys.push_back(m_doc->m_records.RecordAt(i)->m_strKey);
    return keys;
  }

  // The order of the members matters: the settings path is built from the folder, and the
  // document, declared last, is destroyed first, while the objects handed to its constructor still
  // exist.
  TempFolder m_folder;
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  std::unique_ptr<CLitmarkDoc> m_doc;
};

TEST_F(ForeignImportTest, ImportReadsEachFormatByExtensionOrContentBeforeTheCurrentRecord) {
  const struct {
    const char* file;
    const std::string& bytes;
    Keys inserted;
    const char* kept;  // the end of the status, after the file's name
  } cases[] = {
      {"more.ris", kRis, {"berg19", "knuth84"}, " (1 fields kept as ris-m3)."},
      {"more.enw", kEndNote, {"Knuth1986"}, "."},
      {"more.nbib", kMedline, {"Smith2018"}, " (2 fields kept as pubmed-pmid, pubmed-dp)."},
      {"more.json", kCslJson, {"doe20"}, "."},
      // The extension says nothing: the text tells the format.
      {"ris-export.txt", kRis, {"berg19", "knuth84"}, " (1 fields kept as ris-m3)."},
      {"csl", kCslJson, {"doe20"}, "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A fresh document for each case; without it the second case would find berg19 and knuth84
    // still between a and b.
    SetUp();
    const std::string path = Write(c.file, c.bytes);
    m_chooser.m_openAnswer = path;
    m_doc->ImportFile();
    Keys expected{"a"};
    expected.insert(expected.end(), c.inserted.begin(), c.inserted.end());
    expected.insert(expected.end(), {"b", "c"});
    EXPECT_EQ(KeysNow(), expected);
    EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "b") << "the current record stays current";
    EXPECT_TRUE(m_doc->m_records.m_bAppend);
    EXPECT_TRUE(m_doc->IsModified());
    // The streamed text is evaluated just on failure, when there is at least one entry, so front()
    // is not called on an empty list.
    EXPECT_TRUE(m_messages.m_entries.empty()) << m_messages.Texts().front();
    const std::string count = std::to_string(c.inserted.size());
    EXPECT_EQ(m_messages.m_statuses,
              std::vector<std::string>{"Imported " + count + " records from " + path + c.kept});
    EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
  }
  ASSERT_FALSE(m_chooser.m_openRequests.empty());
  EXPECT_EQ(m_chooser.m_openRequests.back().title, "Import Records");
  EXPECT_NE(m_chooser.m_openRequests.back().filter.find("RIS Files (*.ris)|*.ris|"),
            std::string::npos);
}

TEST_F(ForeignImportTest, ImportedFieldsAndKeptTagsReachTheRecords) {
  m_chooser.m_openAnswer = Write("more.ris", kRis);
  m_doc->ImportFile();
  // Looks at the text a save would write, in fragments, so that the layout between them is free to
  // change.
  const std::string saved = WriteFileToString(m_doc->m_records);
  for (const char* part :
       {"@article{berg19,", "van der Berg, Anna", "Caf{\\'e} culture", "Urban Studies",
        "Original Research", "@book{knuth84,", "Addison-Wesley", "1984"})
    EXPECT_NE(saved.find(part), std::string::npos) << part << "\n" << saved;
}

TEST_F(ForeignImportTest, MalformedImportSaysTheLineAndTakesWhatWasReadOnlyOnYes) {
  const std::string path = Write("broken.ris", kBrokenRis);
  const std::string question =
      path +
      ", line 7: TY begins a record before the record of line 5 ends with ER"
      "\nImport the 2 records that could be read?";
  m_chooser.m_openAnswer = path;
  m_messages.QueueAnswers({Messages::Answer::No});
  m_doc->ImportFile();
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});
  EXPECT_EQ(KeysNow(), (Keys{"a", "b", "c"}));
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_TRUE(m_messages.m_statuses.empty());

  m_messages.Clear();
  m_messages.QueueAnswers({Messages::Answer::Yes});
  // The chooser still answers with broken.ris, and b is still current, so the same import runs
  // again with just the answer changed.
  m_doc->ImportFile();
  // The reader takes up again at the next record; the one it broke off is
  // left out, and the one without an ID gets a key.
  EXPECT_EQ(KeysNow(), (Keys{"a", "one", "anon", "b", "c"}));
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_messages.m_statuses,
            std::vector<std::string>{"Imported 2 records from " + path + "."});

  // Nothing readable: nothing to ask, and nothing comes in.
  const std::string hopeless = Write("hopeless.json", "\"just a string\"");
  // A lone string is valid JSON but holds no records.
  m_chooser.m_openAnswer = hopeless;
  m_messages.Clear();
  m_doc->ImportFile();
  ASSERT_EQ(m_messages.m_entries.size(), 1u);
  EXPECT_EQ(m_messages.m_entries[0].kind, Kind::Warning);
  // rfind from position 0 tests for a prefix; the reason after the line number is left open.
  EXPECT_EQ(m_messages.m_entries[0].text.rfind(hopeless + ", line 1: ", 0), 0u)
      << m_messages.m_entries[0].text;
  EXPECT_NE(m_messages.m_entries[0].text.find("Nothing was imported."), std::string::npos);
  EXPECT_EQ(KeysNow(), (Keys{"a", "one", "anon", "b", "c"}));
}

TEST_F(ForeignImportTest, PasteRecognisesTheSameTexts) {
  const struct {
    const char* name;
    // The BibTeX case binds this to a temporary string made from its literal, which lives as long
    // as the array because the members are initialised with braces.
    const std::string& text;
    int pasted;
    Keys keys;
  } cases[] = {
      {"RIS", kRis, 2, {"a", "berg19", "knuth84", "b", "c"}},
      {"CSL-JSON", kCslJson, 1, {"a", "doe20", "b", "c"}},
      {"EndNote", kEndNote, 1, {"a", "Knuth1986", "b", "c"}},
      {"BibTeX as before", "@misc{m, note={N}}\n", 1, {"a", "m", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_EQ(m_doc->PasteText(c.text), c.pasted);
    EXPECT_EQ(KeysNow(), c.keys);
    EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "b");
    EXPECT_TRUE(m_doc->IsModified());
  }

  // A text from the clipboard has no path, so the message names the clipboard instead. Answering
  // No pastes nothing and returns 0.
  SetUp();
  m_messages.QueueAnswers({Messages::Answer::No});
  EXPECT_EQ(m_doc->PasteText(kBrokenRis), 0);
  EXPECT_EQ(KeysNow(), (Keys{"a", "b", "c"}));
  ASSERT_EQ(m_messages.m_entries.size(), 1u);
  EXPECT_EQ(m_messages.m_entries[0].text.rfind("the clipboard, line 7: ", 0), 0u);
  EXPECT_FALSE(m_doc->IsModified());
}

}  // namespace
