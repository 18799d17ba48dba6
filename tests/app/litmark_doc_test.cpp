#include "app/litmark_doc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/file_bytes.h"
#include "app/settings_file.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "model/text.h"
#include "doc_test_support.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

using Kind = RecordingMessages::Kind;
using Entry = RecordingMessages::Entry;

/// What a failed save says: the path, the system's reason when it gave one,
/// and that the file on disk was not touched.
std::string SaveFailed(const std::string& path, const std::string& reason, bool existed = true) {
  return path + " could not be saved" + (reason.empty() ? "" : ": " + reason) +
         (existed ? ". The file is unchanged." : ". No file was written.");
}

// Serves both as input and as the expected bytes of a file that must stay untouched, so a change
// here reaches many tests. Keys a to e are records 1 to 5, and the search tests rely on Cole being
// in record 3 and Smith, with a capital S, in record 4.
const std::string kFiveRecords =
    "@article{a, author={Ann Alder}, title={One}, journal={J}, year=2001}\n"
    "@article{b, author={Bob Baker}, title={Two}, journal={J}, year=2002}\n"
    "@article{c, author={Cy Cole}, title={Three}, journal={J}, year=2003}\n"
    "@article{d, author={Dee Smith}, title={Four}, journal={J}, year=2004}\n"
    "@article{e, author={Eve Evans}, title={Five}, journal={J}, year=2005}\n";

/// A document in a temporary program folder whose definitions file is the
/// default text with one @STRING macro in front.
class DocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GuardMappedFiles());  // as the programs' main does
    WriteBytes(m_definitionsPath, "@STRING{jan = \"January\"}\n" + std::string(kDefaultDefinitions));
    m_doc = MakeDocument();
  }

  // The recent-file hook captures the fixture and the view is the fixture's own, so a document
  // made here must not outlive the test. Documents made in one test share the same view, messages
  // and settings.
  std::unique_ptr<CLitmarkDoc> MakeDocument() {
    auto doc = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait,
                                             m_definitionsPath);
    doc->SetRecentFileHook([this](const std::string& path) { m_recent.push_back(path); });
    doc->AddView(&m_view);
    return doc;
  }

  // No litmark.ini exists until a test calls this. It may be called after the document was made,
  // because New and Open are expected to follow the settings as they stand at that moment.
  void WriteSettings(const std::string& ini) { WriteBytes(m_folder / "litmark.ini", ini); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = m_folder / name;
    WriteBytes(path, bytes);
    return path;
  }

  // RecordAt counts from 0, while m_nRecord and GoToNumber count from 1: key c is RecordAt(2) but
  // record number 3.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < m_doc->m_records.GetCount(); ++i)
      keys.push_back(m_doc->m_records.RecordAt(i)->m_strKey);
    return keys;
  }

  // The state a failed Open must leave when the definitions can be read. The macro list must be
  // exactly jan, so macros left over from an earlier or half-read file make it fail, and the one
  // record must have the first type of the definitions.
  void ExpectNewAndEmpty() {
    EXPECT_EQ(m_doc->m_records.GetCount(), 1);
    EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "");
    EXPECT_EQ(m_doc->m_records.TypeName(), "article");
    EXPECT_EQ(m_doc->m_records.m_pTypes, &m_doc->m_definitions);
    EXPECT_EQ(m_doc->m_records.m_astrMacroNames, std::vector<std::string>{"jan"});
    EXPECT_EQ(m_doc->GetPathName(), "");
    EXPECT_EQ(m_doc->GetTitle(), "untitled");
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_TRUE(m_doc->m_bNewDocument);
  }

  TempFolder m_folder;
  std::string m_definitionsPath = m_folder / "Litmark.bib";
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  CountingView m_view;
  SystemFileOpener m_systemFiles;  // what a test puts back after its own opener
  std::vector<std::string> m_recent;
  // Declared last so that it is destroyed first, while the settings, messages, chooser, cursor and
  // view handed to it still exist.
  std::unique_ptr<CLitmarkDoc> m_doc;
};

TEST_F(DocumentTest, NewLoadsDefinitionsAndLeavesOneEmptyRecordOfTheFirstType) {
  ASSERT_TRUE(m_doc->OnNewDocument());
  ExpectNewAndEmpty();
  EXPECT_EQ(m_doc->m_records.m_astrMacroValues, std::vector<std::string>{"January"});
  EXPECT_EQ(m_doc->m_records.FieldName(0), "author");
  EXPECT_TRUE(m_messages.m_entries.empty());
}

TEST_F(DocumentTest, NewReadsTheDefinitionsFileNamedInTheSettings) {
  // Title stands before author here, so field 0 tells this file from the default definitions,
  // whose article starts with author.
  const std::string other = Write("mine.bib", "@book{Book,title=R,author=O}");
  // The blanks around the equals sign are deliberate: they must not become part of the path, or
  // the file would not be found.
  WriteSettings("[Files]\nField Definitions = " + other + "\n");
  ASSERT_TRUE(m_doc->OnNewDocument());
  EXPECT_EQ(m_doc->m_records.TypeName(), "book");
  EXPECT_EQ(m_doc->m_records.FieldName(0), "title");

  // An empty value means the program folder's file.
  WriteSettings("[Files]\nField Definitions=\n");
  ASSERT_TRUE(m_doc->OnNewDocument());
  EXPECT_EQ(m_doc->m_records.TypeName(), "article");
}

// New must know that the definitions can be read before it drops the old records. Here five
// records are open when the definitions file goes missing, and all five must still be there after
// New has returned false.
TEST_F(DocumentTest, NewWithoutDefinitionsWarnsAndLeavesTheDocumentAsItWas) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  const std::string gone = m_folder / "gone.bib";
  WriteSettings("[Files]\nField Definitions=" + gone + "\n");
  m_messages.Clear();

  EXPECT_FALSE(m_doc->OnNewDocument());
  EXPECT_EQ(m_messages.m_entries,
            (std::vector<Entry>{{Kind::Warning, "Could not open field definition file: " + gone +
                                                    ", check litmark.ini"}}));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(DocumentTest, OpenOfMissingFileLeavesAnEmptyNewDocument) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  // Gives the document a path, a title and a set modified flag, so that the checks for an empty
  // path, "untitled" and an unmodified state prove that the failed Open cleared them.
  m_doc->SetPathName(refs, false);
  m_doc->SetModifiedFlag(true);
  m_messages.Clear();

  const std::string missing = m_folder / "missing.bib";
  EXPECT_FALSE(m_doc->OnOpenDocument(missing));
  EXPECT_EQ(m_messages.m_entries,
            (std::vector<Entry>{
                {Kind::Warning, "Could not open file\n" + missing + ": No such file or directory"}}));
  ExpectNewAndEmpty();
  // Every begun wait must also be ended when the operation fails, or the wait cursor would stay
  // on.
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
}

TEST_F(DocumentTest, FailedOpenWithoutDefinitionsForgetsThePathSoSaveCannotEmptyTheOldFile) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  m_doc->SetPathName(refs, false);
  m_doc->SetModifiedFlag(true);
  // With the definitions gone as well, the failed Open cannot fall back on a complete new
  // document. The path must be forgotten all the same: the records are already lost, and a Save to
  // the old path would overwrite the file with nothing.
  WriteSettings("[Files]\nField Definitions=" + (m_folder / "gone.bib") + "\n");
  m_messages.Clear();

  EXPECT_FALSE(m_doc->OnOpenDocument(m_folder / "missing.bib"));
  EXPECT_EQ(m_doc->GetPathName(), "");
  EXPECT_EQ(m_doc->GetTitle(), "untitled");
  EXPECT_FALSE(m_doc->IsModified());
  // Checked by hand instead of with ExpectNewAndEmpty, since the type and the macros that helper
  // looks for come from the definitions file that cannot be read here.
  EXPECT_EQ(m_doc->m_records.GetCount(), 1);

  // Save now has no file of its own to write to: it asks for a name, and the
  // old file keeps its records.
  m_chooser.m_saveAnswer.reset();
  // An empty answer from the chooser stands for Cancel, and SaveDocument reports that as false.
  EXPECT_FALSE(m_doc->SaveDocument());
  EXPECT_EQ(m_chooser.m_saveRequests.size(), 1u);
  EXPECT_EQ(ReadBytes(refs), kFiveRecords);
}

/// A file whose second entry has a key longer than the reader's name limit,
/// so that the reader gives up on it.
std::string FileTheReaderAbandons() {
  // The first entry is well formed, so the reader gives up only after it has taken a record. That
  // lets the callers see what becomes of records read before the failure.
  return "@article{good, author={G}}\n@article{" + std::string(10050, 'k') + ", author={B}}\n";
}

TEST_F(DocumentTest, OpenThatTheReaderAbandonsLeavesAnEmptyNewDocument) {
  const std::string bad = Write("bad.bib", FileTheReaderAbandons());
  EXPECT_FALSE(m_doc->OnOpenDocument(bad));
  // An assertion that ends the test, because back() on an empty vector would be undefined. Only
  // the last message is compared, which leaves the reader free in its own wording.
  ASSERT_GE(m_messages.m_entries.size(), 2u) << "the reader's own message, then the document's";
  // The reader has said why; the system has no reason to add.
  EXPECT_EQ(m_messages.m_entries.back(), (Entry{Kind::Warning, "Could not open file\n" + bad}));
  ExpectNewAndEmpty();
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
}

// What the user needs to put right a file that would not open: which file,
// and what the system said about it.
TEST_F(DocumentTest, FailedOpenNamesThePathAndTheSystemsReason) {
  std::filesystem::create_directory(m_folder / "folder.bib");
  const std::string locked = Write("locked.bib", kFiveRecords);
  ::chmod(locked.c_str(), 0);
  struct Case {
    std::string path;
    std::string said;  // %1: the path
  };
  std::vector<Case> cases = {{m_folder / "missing.bib", "Could not open file\n%1: No such file or directory"},
                             {m_folder / "folder.bib", "%1 is not a regular file."},
                             {m_folder / "no/such/folder/refs.bib",
                              "Could not open file\n%1: No such file or directory"}};
  if (::geteuid() != 0) cases.push_back({locked, "Could not open file\n%1: Permission denied"});  // root reads anything
  for (const Case& c : cases) {
    m_messages.Clear();
    EXPECT_FALSE(m_doc->OnOpenDocument(c.path)) << c.path;
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{text::FillIn(c.said, {c.path})});
    ExpectNewAndEmpty();
  }
}

TEST_F(DocumentTest, OpenReplacesTheMacrosOfNewByTheFilesOwn) {
  ASSERT_TRUE(m_doc->OnNewDocument());
  const std::string refs = Write(
      "refs.bib", "@string{ieee = \"IEEE\"}\n" + kFiveRecords);
  // Set so that the check further down shows Open itself clearing the flag. The view counter is
  // zeroed after New for a similar reason: exactly one update must come from Open.
  m_doc->SetModifiedFlag(true);
  m_view.m_updates = 0;

  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  EXPECT_EQ(m_doc->m_records.m_astrMacroNames, std::vector<std::string>{"ieee"});
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(m_doc->m_records.m_nRecord, 1);
  EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "a");
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_FALSE(m_doc->m_bNewDocument);
  EXPECT_TRUE(m_doc->m_bJustOpened);
  EXPECT_EQ(m_view.m_updates, 1);
  // Only the balance of begins and ends is fixed, not their number, so the document may show the
  // wait cursor in several nested or successive steps.
  EXPECT_GT(m_wait.m_begins, 0);
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// Macros are not records, yet a file without entries still opens successfully. The document then
// holds one blank record as the current one, just as a new document does, while the file's two
// macros are kept.
TEST_F(DocumentTest, OpenOfFileWithOnlyMacrosGivesOneEmptyRecord) {
  const std::string refs = Write("macros.bib", "@string{a = \"A\"}\n@string{b = \"B\"}\n");
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  EXPECT_EQ(m_doc->m_records.GetCount(), 1);
  EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "");
  EXPECT_EQ(m_doc->m_records.m_astrMacroNames, (std::vector<std::string>{"a", "b"}));
}

TEST_F(DocumentTest, ReaderSettingsComeFromTheSettingsFile) {
  // Section and key names match in any case, but a switch is on only for the exact value TRUE:
  // "true" and "yes" count as off. A buffer size that is zero, negative, not a number or absent
  // gives 1000000.
  const struct {
    const char* ini;
    bool translate;
    bool keepTogether;
    int bufferSize;
  } cases[] = {
      {"[Settings]\nTranslate=TRUE\nKeep Together=TRUE\nBuffer Size=5000\n", true, true, 5000},
      {"[Settings]\nTranslate=true\nKeep Together=yes\n", false, false, 1000000},
      {"[settings]\ntranslate=TRUE\n", true, false, 1000000},
      {"[Settings]\nBuffer Size=0\n", false, false, 1000000},
      {"[Settings]\nBuffer Size=-20\n", false, false, 1000000},
      {"[Settings]\nBuffer Size=lots\n", false, false, 1000000},
      {"", false, false, 1000000},
  };
  const std::string refs = Write("refs.bib", kFiveRecords);
  // The same m_doc goes through all the cases, so values must also fall back: the first case sets
  // both switches and a size of 5000, and the second must return to off and 1000000 although it
  // names no size.
  for (const auto& c : cases) {
    WriteSettings(c.ini);
    // Taken as soon as the document exists, and again by every Open.
    std::unique_ptr<CLitmarkDoc> fresh = MakeDocument();
    EXPECT_EQ(fresh->m_records.m_bTranslate, c.translate) << c.ini;
    EXPECT_EQ(fresh->m_records.m_bKeepTogether, c.keepTogether) << c.ini;
    ASSERT_TRUE(m_doc->OnOpenDocument(refs));
    EXPECT_EQ(m_doc->m_records.m_bTranslate, c.translate) << c.ini;
    EXPECT_EQ(m_doc->m_records.m_bKeepTogether, c.keepTogether) << c.ini;
    EXPECT_EQ(m_doc->m_records.m_nBufferSize, c.bufferSize) << c.ini;
  }
}

// "Write Accents As" and "Verbatim Fields" decide how a save writes the
// values of a file opened, or a document begun, after they were set.
TEST_F(DocumentTest, ValueSettingsComeFromTheSettingsFileAtOpenAndNew) {
  const std::string file =
      "@misc{k,\n\ttitle={M{\\\"u}nchen München},\n\tnote={M{\\\"u}nchen},\n"
      "\turl={https://de.wikipedia.org/wiki/München}\n}\n\n";
  const struct {
    const char* ini;
    const char* titleWritten;
    const char* noteWritten;
    const char* urlWritten;
  } cases[] = {
      {"[Settings]\nTranslate=TRUE\n", "title={M{\\\"u}nchen M{\\\"u}nchen}",
       "note={M{\\\"u}nchen}", "url={https://de.wikipedia.org/wiki/München}"},
      {"[Files]\nWrite Accents As=UTF-8\n[Settings]\nTranslate=TRUE\n",
       "title={M{\\\"u}nchen München}", "note={M{\\\"u}nchen}",
       "url={https://de.wikipedia.org/wiki/München}"},
      {"[Files]\nVerbatim Fields=note\n[Settings]\nTranslate=TRUE\n",
       "title={M{\\\"u}nchen M{\\\"u}nchen}", "note={M{\\\"u}nchen}",
       "url={https://de.wikipedia.org/wiki/M{\\\"u}nchen}"},
  };
  const std::string refs = Write("refs.bib", file);
  const std::string out = m_folder / "out.bib";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteSettings(c.ini);
    ASSERT_TRUE(m_doc->OnOpenDocument(refs));
    ASSERT_TRUE(m_doc->OnSaveDocument(out));
    const std::string written = ReadBytes(out);
    for (const char* line : {c.titleWritten, c.noteWritten, c.urlWritten})
      EXPECT_NE(written.find(std::string("\t") + line), std::string::npos) << line << " in\n"
                                                                           << written;
  }

  // A new document takes them too: a letter typed is saved as it is.
  WriteSettings("[Files]\nWrite Accents As=UTF-8\n");
  ASSERT_TRUE(m_doc->OnNewDocument());
  EXPECT_FALSE(m_doc->m_records.m_bAccentsAsTeX);
  WriteSettings("");
  ASSERT_TRUE(m_doc->OnNewDocument());
  EXPECT_TRUE(m_doc->m_records.m_bAccentsAsTeX);
  EXPECT_TRUE(m_doc->m_records.m_verbatimFields.Contains("url"));
}

TEST_F(DocumentTest, SaveWritesTheWritersBytesAndClearsTheModifiedFlag) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  // Changes only the working copy of the current record. Save has to store it before writing, or
  // the file would still say a.
  m_doc->m_records.m_work.m_strKey = "a2";  // an edit not yet stored
  m_doc->SetModifiedFlag(true);
  const std::string out = m_folder / "out.bib";

  ASSERT_TRUE(m_doc->OnSaveDocument(out));
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(ReadBytes(out), WriteFileToString(m_doc->m_records));
  // Needed beside the comparison above, which would also hold if the file and the records had both
  // lost the edit.
  EXPECT_NE(ReadBytes(out).find("@article{a2,"), std::string::npos);
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
  EXPECT_TRUE(m_messages.m_entries.empty());
}

TEST_F(DocumentTest, SaveOntoUnwritablePathWarnsAndKeepsEverything) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  std::filesystem::create_directory(m_folder / "folder.bib");
  const struct {
    std::string target, reason;
    bool existed;
  } targets[] = {{m_folder / "folder.bib", "Is a directory", true},
                 {m_folder / "missing/refs.bib", "No such file or directory", false}};
  for (const auto& [target, reason, existed] : targets) {
    m_messages.Clear();
    m_doc->SetModifiedFlag(true);
    EXPECT_FALSE(m_doc->OnSaveDocument(target)) << target;
    EXPECT_EQ(m_messages.m_entries,
              (std::vector<Entry>{{Kind::Warning, SaveFailed(target, reason, existed)}}));
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  }
  EXPECT_EQ(ReadBytes(refs), kFiveRecords);
  EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"Litmark.bib", "folder.bib", "refs.bib"}));
}

TEST_F(DocumentTest, SaveSaysWhereItSavedHowManyRecords) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  m_messages.Clear();
  ASSERT_TRUE(m_doc->OnSaveDocument(m_folder / "out.bib"));
  // Success is reported as a status text with the bare file name, not the full path, and does not
  // count among the messages in m_entries.
  EXPECT_EQ(m_messages.m_statuses, std::vector<std::string>{"Saved out.bib (5 records)."});
  EXPECT_TRUE(m_messages.m_entries.empty());

  // A new document's one empty record is not a record of the file.
  ASSERT_TRUE(m_doc->OnNewDocument());
  m_messages.Clear();
  ASSERT_TRUE(m_doc->OnSaveDocument(m_folder / "new.bib"));
  EXPECT_EQ(m_messages.m_statuses, std::vector<std::string>{"Saved new.bib (0 records)."});
}

TEST_F(DocumentTest, FailedSaveNamesThePathAndTheSystemsReason) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  const std::string fullDisk = "/dev/full";  // every write: no space left
  if (!std::filesystem::exists(fullDisk)) GTEST_SKIP() << "no " << fullDisk;
  // Only what the system said: nothing of write protection or other
  // programs where the disk is full.
  const struct {
    std::string target, reason;
    bool existed;
  } cases[] = {{fullDisk, "No space left on device", true},
               {m_folder / "gone/refs.bib", "No such file or directory", false}};
  for (const auto& [target, reason, existed] : cases) {
    m_messages.Clear();
    m_doc->SetModifiedFlag(true);
    EXPECT_FALSE(m_doc->OnSaveDocument(target));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{SaveFailed(target, reason, existed)});
    EXPECT_TRUE(m_messages.m_statuses.empty()) << "nothing was saved";
    EXPECT_TRUE(m_doc->IsModified());
  }
}

/// Writes through the real writer into a sink that fails once some bytes
/// have passed, as a full disk or a killed program would.
class FailingSaveDocument final : public CLitmarkDoc {
 public:
  using CLitmarkDoc::CLitmarkDoc;
  // The number of bytes let through before the failure. At the default of 0 the first write that
  // is not empty fails.
  std::size_t m_failAfter = 0;
  /// What the failing write says; none: a failure that is not the system's.
  std::error_code m_failure;

 protected:
  // The real writer runs unchanged and only its sink is wrapped. The wrapper refers to the sink it
  // is given and lives just for this call.
  void WriteContents(ByteSink& out) override {
    struct FailAfter final : ByteSink {
      ByteSink& inner;
      std::size_t left;
      std::error_code failure;
      FailAfter(ByteSink& i, std::size_t n, std::error_code f) : inner(i), left(n), failure(f) {}
      void Write(std::string_view bytes) override {
        // Exactly m_failAfter bytes get through. With 100 allowed, a write of 60 passes and leaves
        // 40; a following write of 50 passes on its first 40 bytes and then throws. A total equal
        // to the limit does not fail, as the test is for greater.
        if (bytes.size() > left) {
          inner.Write(bytes.substr(0, left));
          // A default error_code holds zero and counts as false, which selects the plain exception
          // below. std::system_error derives from std::runtime_error, so a handler for the base
          // class placed first would catch both and lose the reason.
          if (failure) throw std::system_error(failure, "write");
          throw std::runtime_error("the program was stopped");
        }
        left -= bytes.size();
        inner.Write(bytes);
      }
    } failing(out, m_failAfter, m_failure);
    CLitmarkDoc::WriteContents(failing);
  }
};

// Guards against the old file being truncated before the new text is
// complete: a save that dies half-way must leave the old file as it was.
TEST_F(DocumentTest, SaveKilledHalfWayLeavesTheOldFileIntact) {
  std::string big;
  for (int i = 0; i < 3000; ++i)
    big += "@article{key" + std::to_string(i) + ", author={Author " + std::to_string(i) +
           "}, title={A title long enough to fill the file}, journal={J}, year=1999}\n";
  const std::string refs = Write("refs.bib", big);
  FailingSaveDocument doc(m_settings, m_messages, m_chooser, m_wait, m_definitionsPath);
  ASSERT_TRUE(doc.OnOpenDocument(refs));
  doc.SetPathName(refs, false);
  doc.SetModifiedFlag(true);
  const std::size_t full = WriteFileToString(doc.m_records).size();
  ASSERT_GT(full, 200000u);
  doc.m_failAfter = full / 2;

  EXPECT_FALSE(doc.SaveDocument());
  EXPECT_EQ(ReadBytes(refs), big);
  // The backup of the first save is the only other file beside it.
  EXPECT_EQ(m_folder.Entries(),
            (std::vector<std::string>{"Litmark.bib", "refs.bib", "refs.bib.bak"}));
  // The sink's failure is not the system's: only the path is added.
  EXPECT_EQ(m_messages.m_entries,
            (std::vector<Entry>{{Kind::Warning, SaveFailed(refs, "")}}));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);

  doc.m_failAfter = full;  // the same save, finished
  EXPECT_TRUE(doc.SaveDocument());
  EXPECT_EQ(ReadBytes(refs).size(), full);
}

TEST_F(DocumentTest, DiskFullHalfWayGivesTheSystemsReasonAndKeepsTheOldFile) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  FailingSaveDocument doc(m_settings, m_messages, m_chooser, m_wait, m_definitionsPath);
  ASSERT_TRUE(doc.OnOpenDocument(refs));
  doc.m_failAfter = 100;
  doc.m_failure = std::make_error_code(std::errc::no_space_on_device);
  m_messages.Clear();
  EXPECT_FALSE(doc.OnSaveDocument(refs));
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{SaveFailed(refs, "No space left on device")});
  EXPECT_EQ(ReadBytes(refs), kFiveRecords);
  EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"Litmark.bib", "refs.bib"}));
}

// Guards what is easily lost when a save puts a new file in place of the old one: renaming onto
// the link would turn it into a plain file, and a freshly created file would have its own
// permissions.
TEST_F(DocumentTest, SaveKeepsPermissionsAndReplacesTheTargetOfALink) {
  const std::string real = Write("real.bib", kFiveRecords);
  ::chmod(real.c_str(), 0640);
  const std::string link = m_folder / "refs.bib";
  // The target is relative, so it is resolved from the folder of the link and not from the working
  // directory of the test.
  std::filesystem::create_symlink("real.bib", link);
  ASSERT_TRUE(m_doc->OnOpenDocument(link));
  ASSERT_TRUE(m_doc->OnSaveDocument(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), WriteFileToString(m_doc->m_records));
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, so only the permission and
  // special bits are compared.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DocumentTest, SaveWithoutUsablePathAsksForANameAsSaveAsDoes) {
  ASSERT_TRUE(m_doc->OnNewDocument());
  m_doc->m_records.m_work.m_strKey = "k";
  m_doc->SetModifiedFlag(true);

  // The chooser has no answer yet, which counts as cancelling. That is no error: nothing is
  // reported, the edit stays and the document remains modified.
  EXPECT_FALSE(m_doc->SaveDocument()) << "the chooser was cancelled";
  ASSERT_EQ(m_chooser.m_saveRequests.size(), 1u);
  EXPECT_EQ(m_chooser.m_saveRequests[0].filter, "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||");
  EXPECT_EQ(m_chooser.m_saveRequests[0].defaultSuffix, ".bib");
  // Without a path the suggestion is made from the title and the default suffix. Once the document
  // has had a path, that full path is suggested instead, even if the file is gone, as the end of
  // this test shows.
  EXPECT_EQ(m_chooser.m_saveRequests[0].initialPath, "untitled.bib");
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_TRUE(m_messages.m_entries.empty());

  const std::string chosen = m_folder / "Chosen.bib";
  m_chooser.m_saveAnswer = chosen;
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_EQ(m_doc->GetPathName(), chosen);
  EXPECT_EQ(m_doc->GetTitle(), "Chosen.bib");
  // Only the save that took a name reports to the recent-file hook; the cancelled one before it
  // left no entry.
  EXPECT_EQ(m_recent, std::vector<std::string>{chosen});
  EXPECT_FALSE(m_doc->IsModified());

  // With a path that still exists Save asks nothing; once the file is gone
  // it is a Save As again.
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_EQ(m_chooser.m_saveRequests.size(), 2u);
  std::filesystem::remove(chosen);
  m_chooser.m_saveAnswer.reset();
  EXPECT_FALSE(m_doc->SaveDocument());
  EXPECT_EQ(m_chooser.m_saveRequests.size(), 3u);
  EXPECT_EQ(m_chooser.m_saveRequests[2].initialPath, chosen);
}

TEST_F(DocumentTest, SaveAsAlwaysAsksAndTakesTheNewName) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  m_doc->SetPathName(refs, false);
  const std::string copy = m_folder / "copy.bib";
  m_chooser.m_saveAnswer = copy;
  ASSERT_TRUE(m_doc->SaveDocumentAs());
  // Uses at() so that a missing request throws and fails the test instead of reading past the end
  // of the vector.
  EXPECT_EQ(m_chooser.m_saveRequests.at(0).initialPath, refs);
  EXPECT_EQ(m_doc->GetPathName(), copy);
  EXPECT_EQ(ReadBytes(refs), kFiveRecords);
}

TEST_F(DocumentTest, SaveModifiedAsksAndFollowsTheAnswer) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  m_doc->SetPathName(refs, false);

  EXPECT_TRUE(m_doc->SaveModified()) << "nothing to ask";
  EXPECT_TRUE(m_messages.m_entries.empty());

  const Entry question{Kind::Question, "Save changes to refs.bib?"};
  m_doc->SetModifiedFlag(true);
  // Answers are used up in this order. Cancel gives false, so the caller must stop; No gives true
  // without writing; Yes writes and gives true. The third question can only be asked because No
  // leaves the modified flag set.
  m_messages.QueueAnswers({Messages::Answer::Cancel, Messages::Answer::No, Messages::Answer::Yes});
  EXPECT_FALSE(m_doc->SaveModified());
  EXPECT_TRUE(m_doc->SaveModified());
  EXPECT_EQ(ReadBytes(refs), kFiveRecords) << "No saves nothing";
  EXPECT_TRUE(m_doc->SaveModified());
  EXPECT_EQ(ReadBytes(refs), WriteFileToString(m_doc->m_records));
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_messages.m_entries, (std::vector<Entry>{question, question, question}));
}

TEST_F(DocumentTest, ImportPutsRecordsBeforeTheCurrentOneWhichStaysCurrent) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  m_doc->SetPathName(refs, false);
  m_doc->m_records.GoToNumber(3, true);
  m_chooser.m_openAnswer = Write("more.bib", "@book{x, title={X}}\n@misc{y, note={Y}}\n");
  m_view.m_updates = 0;

  m_doc->ImportFile();
  ASSERT_EQ(m_chooser.m_openRequests.size(), 1u);
  const FileChooser::Request& request = m_chooser.m_openRequests[0];
  EXPECT_EQ(request.title, "Import Records");
  EXPECT_EQ(request.filter,
            "Reference Files (*.bib *.ris *.enw *.nbib *.medline "
            "*.json)|*.bib;*.ris;*.enw;*.nbib;*.medline;*.json|"
            "BibTeX Files (*.bib)|*.bib|RIS Files (*.ris)|*.ris|EndNote Files (*.enw)|*.enw|"
            "MEDLINE Files (*.nbib *.medline)|*.nbib;*.medline|CSL-JSON Files (*.json)|*.json|"
            "All Files (*.*)|*.*||");
  EXPECT_EQ(request.defaultSuffix, ".bib");
  EXPECT_EQ(request.initialPath, "");

  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "x", "y", "c", "d", "e"}));
  EXPECT_EQ(m_doc->m_records.m_nRecord, 5);
  EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "c");
  EXPECT_TRUE(m_doc->m_records.m_bAppend);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_doc->GetPathName(), refs);
  EXPECT_EQ(m_doc->GetTitle(), "refs.bib");
  EXPECT_EQ(m_view.m_updates, 1);
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
}

TEST_F(DocumentTest, ImportOfAKeyTheDocumentHasSaysSoAndKeepsBothRecords) {
  ASSERT_TRUE(m_doc->OnOpenDocument(Write("refs.bib", kFiveRecords)));
  m_doc->m_records.GoToNumber(2, true);
  m_chooser.m_openAnswer = Write("more.bib", "@book{x, title={X}}\n@misc{d, note={D too}}\n");
  m_messages.Clear();
  m_doc->ImportFile();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "x", "d", "b", "c", "d", "e"}));
  // The number counts after the insertion. The document's own d was record 4, and the two records
  // put in before b move it to 6.
  EXPECT_EQ(m_messages.m_statuses, std::vector<std::string>{"Key d is also used by record 6."});

  // Keys new to the document pass without a word.
  m_chooser.m_openAnswer = Write("new.bib", "@book{p, title={P}}\n@book{q, title={Q}}\n");
  m_messages.Clear();
  m_doc->ImportFile();
  // The document still holds d twice, yet nothing is said: only the keys that come in with the
  // import are compared with the others.
  EXPECT_TRUE(m_messages.m_statuses.empty());
}

TEST_F(DocumentTest, ImportCancelledUnreadableOrDeclinedChangesNothing) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  // No answer has been set, so this first import is a cancelled chooser and must pass without a
  // message.
  m_doc->ImportFile();
  EXPECT_TRUE(m_messages.m_entries.empty());

  const std::string missing = m_folder / "missing.bib";
  m_chooser.m_openAnswer = missing;
  m_doc->ImportFile();
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{"Could not open file\n" + missing + ": No such file or directory"});

  // The literal is split after \x7f because a hex escape takes in all the hex digits that follow,
  // and E is one. The zero bytes are added as a counted string, since a literal converted to
  // std::string ends at the first of them. A valid entry follows, so answering No is what keeps x
  // out.
  const std::string program = Write("program", std::string("\x7f" "ELF") + std::string(3, '\0') +
                                                   "@book{x, title={X}}\n");
  m_chooser.m_openAnswer = program;
  m_messages.Clear();
  m_messages.QueueAnswers({Messages::Answer::No});
  m_doc->ImportFile();
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{program + " does not look like a BibTeX file. Import it anyway?"});
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(DocumentTest, ImportThatTheReaderAbandonsKeepsWhatWasInsertedAsOneStep) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  m_doc->m_records.GoToNumber(2, true);
  m_chooser.m_openAnswer = Write("bad.bib", FileTheReaderAbandons());
  m_doc->ImportFile();
  // The record the reader had begun for the abandoned entry may stay empty;
  // an empty record is never written.
  std::vector<std::string> keys = Keys();
  std::erase(keys, "");
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "good", "b", "c", "d", "e"}));
  // What came in is a change a close must ask about, and one step.
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_TRUE(m_doc->m_records.m_bAppend) << "later reads append again";
  ASSERT_TRUE(UndoDocumentStep(*m_doc));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
}

// A file of some pages: enough for a read to fault on pages that another
// program has cut off. Entry i is before + i + after.
std::string FileOfSomePages(const std::string& before, const std::string& after) {
  std::string bytes;
  // The size is tested before each addition, so the text ends with a whole entry and is at least
  // 200000 bytes long, about 49 pages of 4 KiB.
  for (int i = 0; bytes.size() < 200000; ++i) bytes += before + std::to_string(i) + after + "\n";
  return bytes;
}

constexpr const char* kChangedWhileRead = " was changed by another program while it was read.";

using Moment = ChangingOpener::Moment;

// Another program shortens the file while Open has it, or rewrites it in
// place at the same size: after opening it, before the checks, or after
// them, just before the records are read. Open fails as a failed read does
// and says why. Nothing of the zeros in place of the lost bytes (or of the
// mix of old and new bytes) is kept, nor asked about as a file that does
// not look like BibTeX.
TEST_F(DocumentTest, OpenOfAFileShortenedDuringTheReadFailsAndSaysSo) {
  const std::string large = FileOfSomePages("@article{k", ", note={N}}");
  const auto atAnEntry = static_cast<off_t>(large.find("@article", large.size() / 2));
  const struct {
    const char* name;
    Moment moment;
    ChangingOpener::Change change;
  } cases[] = {{"to nothing once open", Moment::Opened, ShortenTo(0)},
               {"to some bytes once open", Moment::Opened, ShortenTo(100)},
               {"to half once open", Moment::Opened, ShortenTo(atAnEntry)},
               {"to nothing before the read", Moment::BeforeRead, ShortenTo(0)},
               {"to half before the read", Moment::BeforeRead, ShortenTo(atAnEntry)},
               {"rewritten in place once open", Moment::Opened, RewriteInPlace()},
               {"rewritten in place before the read", Moment::BeforeRead, RewriteInPlace()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string refs = Write("refs.bib", kFiveRecords);
    ASSERT_TRUE(m_doc->OnOpenDocument(refs));
    m_doc->SetPathName(refs, false);
    const std::string path = Write("large.bib", large);
    ChangingOpener opener(c.moment, c.change);
    m_doc->SetFileOpener(opener);
    m_messages.Clear();

    EXPECT_FALSE(m_doc->OnOpenDocument(path));
    m_doc->SetFileOpener(m_systemFiles);
    EXPECT_EQ(opener.m_opened, std::vector<std::string>{path});
    EXPECT_EQ(opener.m_failures, std::vector<std::string>{});
    EXPECT_FALSE(m_doc->DeclinedLastOpen());
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"The file " + path + kChangedWhileRead});
    EXPECT_EQ(m_messages.m_entries.at(0).kind, Kind::Warning);
    ExpectNewAndEmpty();
  }
}

// Opens files as the system does, then has a page of each fail as a page the
// system cannot read does (a failing disk, a network file system gone): the
// look at it faults while the file keeps its size and time. (For the fault
// the file is shortened, and then its size and time are put back.)
class UnreadablePageOpener final : public FileOpener {
 public:
  std::optional<FileBytes> Open(const std::string& path, std::error_code* error) override {
    std::optional<FileBytes> bytes = FileBytes::Open(path, error);
    if (bytes && !bytes->View().empty() && !FaultTheLastPage(path, *bytes)) m_failures.push_back(path);
    return bytes;
  }

  std::vector<std::string> m_failures;  // the paths whose page could not be made to fault

 private:
  static bool FaultTheLastPage(const std::string& path, const FileBytes& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat before {};
    bool done = fd >= 0 && ::fstat(fd, &before) == 0 && ::ftruncate(fd, 0) == 0;
    if (done) {
      const volatile char* view = bytes.View().data();
      static_cast<void>(view[bytes.View().size() - 1]);
      const struct timespec times[2] = {before.st_atim, before.st_mtim};
      done = ::ftruncate(fd, before.st_size) == 0 && ::futimens(fd, times) == 0;
    }
    if (fd >= 0) ::close(fd);
    return done;
  }
};

// A page of the file that the system cannot read is a read error, and said
// as one, not as a change by another program: Open fails as a failed read
// does, Import takes nothing.
TEST_F(DocumentTest, APageOfTheFileThatCannotBeReadIsSaidToBeAReadError) {
  for (const bool import : {false, true}) {
    SCOPED_TRACE(import ? "Import" : "Open");
    const std::string refs = Write("refs.bib", kFiveRecords);
    ASSERT_TRUE(m_doc->OnOpenDocument(refs));
    m_doc->SetPathName(refs, false);
    const std::string path = Write("unreadable.bib", FileOfSomePages("@article{k", ", note={N}}"));
    UnreadablePageOpener opener;
    m_doc->SetFileOpener(opener);
    m_messages.Clear();

    if (import) {
      m_chooser.m_openAnswer = path;
      m_doc->ImportFile();
    } else {
      EXPECT_FALSE(m_doc->OnOpenDocument(path));
    }
    m_doc->SetFileOpener(m_systemFiles);
    EXPECT_EQ(opener.m_failures, std::vector<std::string>{});
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Could not read " + path + ": " + std::strerror(EIO)});
    EXPECT_EQ(m_messages.m_entries.at(0).kind, Kind::Warning);
    if (import) {
      EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
      EXPECT_FALSE(m_doc->IsModified());
    } else {
      ExpectNewAndEmpty();
    }
  }
}

// The same during an Import: the document keeps nothing of the file, not
// the records read before the zeros, their macros, the field names they
// gave the entry types, nor their keys in the index of shared keys; it stays
// as it was, unmodified, its current record current.
TEST_F(DocumentTest, ImportOfAFileShortenedDuringTheReadTakesNothingAndSaysSo) {
  const std::string imported = "@string{zz = {Z}}\n" + FileOfSomePages("@article{a, zzznew={Z}, title=zz # {-", "}}");
  const auto atAnEntry = static_cast<off_t>(imported.find("@article", imported.size() / 3));
  const struct {
    const char* name;
    Moment moment;
    ChangingOpener::Change change;
  } cases[] = {{"to nothing once open", Moment::Opened, ShortenTo(0)},
               {"to nothing before the read", Moment::BeforeRead, ShortenTo(0)},
               {"after some entries before the read", Moment::BeforeRead, ShortenTo(atAnEntry)},
               {"rewritten in place before the read", Moment::BeforeRead, RewriteInPlace()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string refs = Write("refs.bib", kFiveRecords);
    ASSERT_TRUE(m_doc->OnOpenDocument(refs));
    m_doc->SetPathName(refs, false);
    m_doc->m_records.GoToNumber(3, true);
    ASSERT_FALSE(m_doc->m_records.OtherRecordWithKey(0));  // builds the index
    const std::string recordsBefore = WriteFileToString(m_doc->m_records);
    const std::string typesBefore = WriteFileToString(m_doc->m_definitions);
    const std::vector<std::string> macrosBefore = m_doc->m_records.m_astrMacroNames;
    m_chooser.m_openAnswer = Write("more.bib", imported);
    ChangingOpener opener(c.moment, c.change);
    m_doc->SetFileOpener(opener);
    m_messages.Clear();
    m_view.m_updates = 0;

    m_doc->ImportFile();
    m_doc->SetFileOpener(m_systemFiles);
    EXPECT_EQ(opener.m_opened, std::vector<std::string>{*m_chooser.m_openAnswer});
    EXPECT_EQ(opener.m_failures, std::vector<std::string>{});
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"The file " + *m_chooser.m_openAnswer + kChangedWhileRead});
    EXPECT_EQ(m_messages.m_entries.at(0).kind, Kind::Warning);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(m_doc->m_records.m_nRecord, 3);
    EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "c");
    EXPECT_EQ(m_doc->m_records.TypeName(), "article");
    EXPECT_EQ(m_doc->m_records.m_astrMacroNames, macrosBefore);
    EXPECT_EQ(WriteFileToString(m_doc->m_records), recordsBefore);
    EXPECT_EQ(WriteFileToString(m_doc->m_definitions), typesBefore);
    EXPECT_FALSE(m_doc->m_records.OtherRecordWithKey(0));
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_TRUE(m_doc->m_records.m_bAppend);
    // Views are told of a read, taken back or not.
    EXPECT_EQ(m_view.m_updates, c.moment == Moment::BeforeRead ? 1 : 0);
    EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
  }
}

TEST_F(DocumentTest, ImportKeepsTheDocumentsOwnEncoding) {
  const std::string refs = Write("refs.bib", "@article{m, author={M\xC3\xBCller}}\n");
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  // Makes sure the document starts as UTF-8, since otherwise the last check would say nothing
  // about the import.
  ASSERT_EQ(m_doc->m_records.m_encoding, text::Encoding::Utf8());
  // The single byte 0xFC is not valid UTF-8. Opened on its own such a file is taken as
  // Windows-1252, as the next test asserts, but imported it must not change how the document is
  // saved.
  m_chooser.m_openAnswer = Write("old.bib", "@article{w, author={W\xFCrth}}\n");
  m_doc->ImportFile();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"w", "m"}));
  EXPECT_EQ(m_doc->m_records.m_encoding, text::Encoding::Utf8());
}

TEST_F(DocumentTest, NewDocumentIsSavedAsUtf8EvenAfterAWindows1252File) {
  // A new document must not inherit the encoding of the file open before.
  const std::string old = Write("old.bib", "@article{w, author={W\xFCrth}}\n");
  ASSERT_TRUE(m_doc->OnOpenDocument(old));
  ASSERT_EQ(m_doc->m_records.m_encoding, text::Encoding::Windows1252());

  ASSERT_TRUE(m_doc->OnNewDocument());
  m_doc->m_records.m_work.m_strKey = "k\xC3\xA9";  // ké, which Windows-1252 could hold
  const std::string fresh = m_folder / "fresh.bib";
  ASSERT_TRUE(m_doc->OnSaveDocument(fresh));
  // In UTF-8 the letter is the two bytes C3 A9. Had the old encoding been kept, the file would
  // hold the single byte E9 and this search would find nothing.
  EXPECT_NE(ReadBytes(fresh).find("k\xC3\xA9"), std::string::npos) << ReadBytes(fresh);
}

TEST_F(DocumentTest, OpenOfAUtf8FileWithStrayBytesSaysSoOnceAndSavesThemBack) {
  // En dashes in UTF-8 and two bytes that are not UTF-8 at all.
  const std::string bytes =
      "@article{a, title={Pages 1\xE2\x80\x93" "2, 5\xE2\x80\x93" "6 \xBF}, note={\xBF}}\n";
  // The byte 0xBF can only continue a UTF-8 sequence, and both times it stands without a
  // beginning, hence the count of 2. The valid dashes are not counted, and the stray bytes must
  // not make the whole file pass for another encoding.
  const std::string path = Write("stray.bib", bytes);
  ASSERT_TRUE(m_doc->OnOpenDocument(path));
  EXPECT_TRUE(m_doc->m_records.m_encoding.IsUtf8());
  EXPECT_EQ(m_messages.Texts(),
            (std::vector<std::string>{path + " holds 2 bytes that are not UTF-8; they are kept as they are."}));
  ASSERT_TRUE(m_doc->OnSaveDocument(path));
  // Both stray bytes must come back raw, neither dropped nor replaced, with the dashes beside them
  // unchanged.
  const std::string saved = ReadBytes(path);
  EXPECT_NE(saved.find("Pages 1\xE2\x80\x93" "2, 5\xE2\x80\x93" "6 \xBF}"), std::string::npos) << saved;
  EXPECT_NE(saved.find("note={\xBF}"), std::string::npos) << saved;
}

TEST_F(DocumentTest, OpenInAGivenCodePageReadsEveryByteInIt) {
  // Windows-1250 and ISO-8859-2 differ in 0x8A: "\u0160" against a control.
  const std::string path = Write("czech.bib", "@article{a, author={\x8Akoda}}\n");
  const text::Encoding cp1250 = *text::Encoding::Named("windows-1250");
  ASSERT_TRUE(m_doc->OnOpenDocument(path, cp1250));
  EXPECT_EQ(m_doc->m_records.m_encoding, cp1250);
  // Field values are held as UTF-8 whatever the file's encoding: the byte 8A becomes C5 A0 in
  // memory and must turn into 8A again when saved.
  EXPECT_EQ(m_doc->m_records.FieldValue(0), "\xC5\xA0koda");
  ASSERT_TRUE(m_doc->OnSaveDocument(path));
  EXPECT_NE(ReadBytes(path).find("author={\x8Akoda}"), std::string::npos) << ReadBytes(path);
}

TEST_F(DocumentTest, GoToTextMakesTheFirstRecordHoldingTheTextCurrent) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));

  m_doc->GoToText("Smith");
  EXPECT_EQ(m_doc->m_records.m_nRecord, 4);
  EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "d");

  // Only the part before a double quote is looked for.
  m_doc->m_records.GoFirst(true);
  m_doc->GoToText("Cole\" and more");
  EXPECT_EQ(m_doc->m_records.m_nRecord, 3);
  EXPECT_TRUE(m_messages.m_entries.empty());
}

TEST_F(DocumentTest, GoToTextThatMatchesNothingWarnsTwiceWithTheWholeText) {
  const std::string refs = Write("refs.bib", kFiveRecords);
  ASSERT_TRUE(m_doc->OnOpenDocument(refs));
  // Three ways to miss: the case differs from Smith, the part before the quote occurs nowhere, and
  // the text has percent signs, which must appear in the message as typed. The messages quote the
  // whole text, even though the search stops at the quote.
  for (const std::string text : {"smith", "Nobody\"x", "100%s %d"}) {
    m_messages.Clear();
    // Starts away from the first record, so ending at number 1 shows that a failed search moves
    // there and does not stay put.
    m_doc->m_records.GoToNumber(4, true);
    m_doc->GoToText(text);
    EXPECT_EQ(m_doc->m_records.m_nRecord, 1) << text;
    EXPECT_EQ(m_doc->m_records.m_work.m_strKey, "a");
    EXPECT_EQ(m_messages.m_entries,
              (std::vector<Entry>{{Kind::Warning, "String :" + text + ":"},
                                  {Kind::Warning, "Could not find the name: " + text}}));
  }
}

TEST_F(DocumentTest, BibliographyNameIsTheLowerCasedFileNameWithoutExtension) {
  // Only the last dot of the file name starts an extension, so my.refs.bib gives my.refs. A name
  // without one gives an empty result, and a dot in a folder name does not count. Backslashes
  // separate folders too, and lower-casing reaches beyond ASCII: C3 9C becomes C3 BC.
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"/papers/Refs.BIB", "refs"},
               {"/papers/my.refs.bib", "my.refs"},
               {"/papers/refs", ""},
               {"/papers.old/refs", ""},
               {"C:\\Papers\\Thesis.bib", "thesis"},
               {"/papers/M\xC3\x9CLLER.bib", "m\xC3\xBCller"},
               {"", ""}};
  for (const auto& c : cases) {
    // None of these paths needs to exist, as the name is derived from the text of the path alone.
    m_doc->SetPathName(c.path, false);
    EXPECT_EQ(m_doc->GetBibliographyName(), c.name) << c.path;
  }
}

}  // namespace
