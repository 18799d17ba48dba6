// What a save and a recovery file do with what the user has typed: texts
// with unmatched braces, characters the file's code page cannot hold,
// folders that cannot be written, and who may read the copies.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/litmark_doc.h"
#include "app/recovery_files.h"
#include "app/settings_file.h"
#include "bibtex/default_definitions.h"
#include "doc_test_support.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

using Answer = Messages::Answer;
using Kind = RecordingMessages::Kind;

const std::string kTwoRecords =
    "@article{a, author={Ann Alder}, title={One}, journal={J}, year=2001}\n"
    "@article{b, author={Bob Baker}, title={Two}, journal={J}, year=2002}\n";

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SavingAndRecoveryTest : public testing::Test {
 protected:
  void SetUp() override { WriteBytes(m_folder / "Litmark.bib", std::string(kDefaultDefinitions)); }

  std::unique_ptr<CLitmarkDoc> MakeDocument() {
    auto doc = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait,
                                             m_folder / "Litmark.bib");
    doc->SetRecoveryFolder(m_recoveryFolder);
    return doc;
  }
  void Open(CLitmarkDoc& doc, const std::string& path) {
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.SetPathName(path, false);
  }
  /// The slot of a field of record index's entry type.
  static int Slot(CLitmarkDoc& doc, int index, const std::string& name) {
    CBibDatabase& db = doc.m_records;
    db.MoveTo(index);
    db.LoadRecord(true);
    for (int i = 0; !db.FieldName(i).empty(); ++i)
      if (db.FieldName(i) == name) return i;
    return -1;
  }

  TempFolder m_folder;
  std::string m_refs = m_folder / "refs.bib";
  std::string m_recoveryFolder = m_folder / "recovery";
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
};

// A field whose braces or quotes do not match is autosaved as typed and
// comes back whole, in the record being edited and in a stored one; the
// records and fields after it stay where they were.
TEST_F(SavingAndRecoveryTest, RecoveredTextsWithUnmatchedBracesComeBackWhole) {
  const std::string texts[] = {"a{b", "a}b", "{open", "closed}", "}{", "x \"y", "\"a{b\" # c"};
  for (const std::string& typed : texts) {
    std::filesystem::remove_all(m_recoveryFolder);
    WriteBytes(m_refs, kTwoRecords);
    {
      std::unique_ptr<CLitmarkDoc> crashed = MakeDocument();
      Open(*crashed, m_refs);
      CBibDatabase& db = crashed->m_records;
      const int title = Slot(*crashed, 1, "title");
      db.m_work.SetField(title, "c{d");
      db.StoreRecord();
      Slot(*crashed, 0, "title");
      db.m_work.SetField(title, typed);  // in the form, not stored
      crashed->SetModifiedFlag(true);
      ASSERT_TRUE(crashed->WriteRecoveryFile());
      EXPECT_EQ(db.m_work.FieldRef(title), typed) << "the edit stays the user's";
      EXPECT_EQ(db.RecordAt(1)->FieldRef(title), "c{d");
    }
    m_messages.QueueAnswers({Answer::Yes});
    std::unique_ptr<CLitmarkDoc> doc = MakeDocument();
    Open(*doc, m_refs);
    ASSERT_EQ(doc->m_records.GetCount(), 2) << typed;
    const int title = Slot(*doc, 0, "title");
    EXPECT_EQ(doc->m_records.m_work.FieldRef(title), typed);
    EXPECT_EQ(doc->m_records.RecordAt(0)->m_strKey, "a");
    EXPECT_EQ(doc->m_records.m_work.FieldRef(Slot(*doc, 0, "journal")), "J") << typed;
    EXPECT_EQ(doc->m_records.RecordAt(1)->m_strKey, "b");
    EXPECT_EQ(doc->m_records.m_work.FieldRef(Slot(*doc, 1, "title")), "c{d");
    EXPECT_EQ(doc->m_records.m_work.FieldRef(Slot(*doc, 1, "year")), "#2002");
    EXPECT_TRUE(doc->IsModified());
  }
}

// The database went away after the crash (moved, deleted): its unsaved
// changes are still offered when it is opened, and become it again.
TEST_F(SavingAndRecoveryTest, ChangesToAFileThatIsGoneAreOfferedAndMakeItAgain) {
  WriteBytes(m_refs, kTwoRecords);
  {
    std::unique_ptr<CLitmarkDoc> crashed = MakeDocument();
    Open(*crashed, m_refs);
    crashed->m_records.GoFirst(true);
    crashed->m_records.m_work.m_strKey = "unsaved";
    crashed->SetModifiedFlag(true);
    ASSERT_TRUE(crashed->WriteRecoveryFile());
  }
  std::filesystem::remove(m_refs);

  for (const Answer answer : {Answer::No, Answer::Yes}) {
    m_messages.Clear();
    m_messages.QueueAnswers({answer});
    std::unique_ptr<CLitmarkDoc> doc = MakeDocument();
    const bool opened = doc->OnOpenDocument(m_refs);
    const std::vector<std::string> texts = m_messages.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Could not open file\n" + m_refs + ": No such file or directory");
    EXPECT_EQ(texts[1].rfind("Litmark found changes to " + m_refs, 0), 0u);
    EXPECT_EQ(opened, answer == Answer::Yes);
    if (answer == Answer::No) {
      EXPECT_EQ(doc->GetPathName(), "");
      EXPECT_FALSE(doc->IsModified());
      continue;
    }
    EXPECT_EQ(doc->GetPathName(), m_refs);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_records.RecordAt(0)->m_strKey, "unsaved");
    ASSERT_TRUE(doc->SaveDocument());
    EXPECT_TRUE(m_chooser.m_saveRequests.empty());
    EXPECT_NE(ReadBytes(m_refs).find("@article{unsaved,"), std::string::npos);
  }
}

TEST_F(SavingAndRecoveryTest, RecoveryFilesTakeTheDatabasesModeInAFolderOfTheUsersAlone) {
  std::filesystem::create_directory(m_recoveryFolder);
  ASSERT_EQ(::chmod(m_recoveryFolder.c_str(), 0755), 0);  // as an older program left it
  WriteBytes(m_refs, kTwoRecords);
  std::unique_ptr<CLitmarkDoc> doc = MakeDocument();
  Open(*doc, m_refs);
  doc->SetModifiedFlag(true);
  const std::string recovery = RecoveryFiles(m_recoveryFolder).PathFor(m_refs);
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
    ASSERT_EQ(::chmod(m_refs.c_str(), mode), 0);
    ASSERT_TRUE(doc->WriteRecoveryFile());
    EXPECT_EQ(ModeOf(recovery), mode) << std::oct << mode;
    EXPECT_EQ(ModeOf(m_recoveryFolder), 0700u);
  }
}

// A link planted in place of the folder is not written through.
TEST_F(SavingAndRecoveryTest, RecoveryFolderThatIsALinkIsNotWrittenInto) {
  const std::string elsewhere = m_folder / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0755), 0);
  std::filesystem::create_directory_symlink(elsewhere, m_recoveryFolder);
  WriteBytes(m_refs, kTwoRecords);
  std::unique_ptr<CLitmarkDoc> doc = MakeDocument();
  Open(*doc, m_refs);
  doc->SetModifiedFlag(true);
  EXPECT_FALSE(doc->WriteRecoveryFile());
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  EXPECT_EQ(ModeOf(elsewhere), 0755u);
}

// A code page that cannot hold what was typed: the save writes UTF-8, the
// document then is UTF-8 (what the status bar's pane shows), and the user
// is told.
TEST_F(SavingAndRecoveryTest, TextTheCodePageCannotHoldIsSavedAsUtf8AndSaidSo) {
  const std::string privet = "\xcf\xf0\xe8\xe2\xe5\xf2";  // in Windows-1251
  WriteBytes(m_refs, "@article{k, title={" + privet + "}}\n");
  const std::optional<text::Encoding> cp1251 = text::Encoding::Named("windows-1251");
  ASSERT_TRUE(cp1251);
  std::unique_ptr<CLitmarkDoc> doc = MakeDocument();
  ASSERT_TRUE(doc->OnOpenDocument(m_refs, cp1251));
  doc->SetPathName(m_refs, false);

  // What the code page holds keeps it.
  doc->SetModifiedFlag(true);
  ASSERT_TRUE(doc->SaveDocument());
  EXPECT_NE(ReadBytes(m_refs).find(privet), std::string::npos);
  EXPECT_EQ(doc->m_records.m_encoding, *cp1251);

  CBibDatabase& db = doc->m_records;
  db.GoFirst(true);
  db.m_work.SetField(Slot(*doc, 0, "title"), "\xe4\xb8\xad");  // 中
  db.StoreRecord();
  m_messages.Clear();
  ASSERT_TRUE(doc->SaveDocument());
  EXPECT_NE(ReadBytes(m_refs).find("\xe4\xb8\xad"), std::string::npos);
  EXPECT_TRUE(db.m_encoding.IsUtf8());
  EXPECT_EQ(m_messages.m_statuses,
            std::vector<std::string>{
                "refs.bib holds characters that Windows-1251 cannot store, so it was saved as UTF-8."});
  EXPECT_TRUE(m_messages.m_entries.empty());
}

/// A folder no new file can be made in, for this user: the system's own
/// file system for the superuser, whom permissions do not bind.
std::string UnwritableFolder(const TempFolder& folder) {
  if (::geteuid() == 0) {
    const int fd = ::open("/sys/litmark-probe.bib", O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink("/sys/litmark-probe.bib");
      return std::string();
    }
    return errno == EACCES ? "/sys" : std::string();
  }
  const std::string locked = folder / "locked";
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  return locked;
}

// Saving where no file can be written says so with the system's reason,
// then asks for another name; nothing speaks of a backup.
TEST_F(SavingAndRecoveryTest, SaveIntoAFolderThatCannotBeWrittenSaysWhyThenOffersSaveAs) {
  const std::string locked = UnwritableFolder(m_folder);
  if (locked.empty()) GTEST_SKIP() << "no folder this user cannot write";
  const std::string target = locked + "/refs.bib";
  std::unique_ptr<CLitmarkDoc> doc = MakeDocument();
  ASSERT_TRUE(doc->StartNewFile(target));
  doc->m_records.m_work.m_strKey = "typed";
  doc->SetModifiedFlag(true);
  m_messages.Clear();

  const std::string elsewhere = m_folder / "elsewhere.bib";
  m_chooser.m_saveAnswer = elsewhere;
  ASSERT_TRUE(doc->SaveDocument());
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{target + " cannot be written: Permission denied. "
                                              "Choose another name or folder."});
  EXPECT_EQ(m_chooser.m_saveRequests.size(), 1u);
  EXPECT_NE(ReadBytes(elsewhere).find("{typed"), std::string::npos);
  EXPECT_EQ(doc->GetPathName(), elsewhere);
  EXPECT_FALSE(doc->IsModified());
}

// The same over a file that is there: asked before any backup is tried.
TEST_F(SavingAndRecoveryTest, SaveOverAFileInAFolderThatCannotBeWrittenNeverTriesTheBackup) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string folder = m_folder / "shared";
  std::filesystem::create_directory(folder);
  const std::string refs = folder + "/refs.bib";
  WriteBytes(refs, kTwoRecords);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  ASSERT_TRUE(m_settings.WriteProfileString("Files", "Backup", "TRUE"));
  std::unique_ptr<CLitmarkDoc> doc = MakeDocument();
  Open(*doc, refs);
  doc->SetModifiedFlag(true);
  m_messages.Clear();
  EXPECT_FALSE(doc->SaveDocument()) << "the chooser was cancelled";
  EXPECT_EQ(m_messages.Texts(),
            std::vector<std::string>{refs + " cannot be written: Permission denied. "
                                            "Choose another name or folder."});
  EXPECT_EQ(m_chooser.m_saveRequests.size(), 1u);
  EXPECT_EQ(ReadBytes(refs), kTwoRecords);
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(SavingAndRecoveryTest, SavedStatusCountsInTheRightNumber) {
  const struct {
    std::string text;
    std::string status;
  } cases[] = {{"@article{a, title={T}}\n", "Saved out.bib (1 record)."},
               {kTwoRecords, "Saved out.bib (2 records)."},
               {"% nothing\n", "Saved out.bib (0 records)."}};
  for (const auto& c : cases) {
    WriteBytes(m_refs, c.text);
    std::unique_ptr<CLitmarkDoc> doc = MakeDocument();
    Open(*doc, m_refs);
    m_messages.Clear();
    ASSERT_TRUE(doc->OnSaveDocument(m_folder / "out.bib"));
    EXPECT_EQ(m_messages.m_statuses, std::vector<std::string>{c.status});
  }
}

}  // namespace
