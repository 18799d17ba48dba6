// What the document does so that the user's files survive: backups, files
// changed by other programs, recovery files and files that are not BibTeX.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/file_bytes.h"
#include "app/file_stamp.h"
#include "app/litmark_doc.h"
#include "app/recovery_files.h"
#include "app/settings_file.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "model/encoding.h"
#include "doc_test_support.h"
#include "ended_process.h"
#include "recording_messages.h"
#include "temp_folder.h"

namespace {

using Answer = Messages::Answer;
using Kind = RecordingMessages::Kind;
using Entry = RecordingMessages::Entry;
using Clock = std::chrono::steady_clock;

// The keys tell the texts apart: a document read from this one has "a" as its first key, one read
// from kOtherProgramsText has "c". Tests also compare whole files with these strings, byte for
// byte, to see which program's text is on disk.
const std::string kTwoRecords =
    "@article{a, author={Ann Alder}, title={One}, journal={J}, year=2001}\n"
    "@article{b, author={Bob Baker}, title={Two}, journal={J}, year=2002}\n";
const std::string kOtherProgramsText = "@book{c, author={Cy Cole}, title={Three}, year=2003}\n";

/// Moves a file's modification time into the past, so that a file written
/// in the same instant afterwards counts as newer.
void MakeOlder(const std::string& path, int seconds) {
  struct stat st {};
  // A fatal assertion in a helper returns from the helper alone: the test goes on with the failure
  // recorded, and the file then keeps its time.
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The access time is passed back as it was, and the modification time loses whole seconds:
  // 1000.5 less 10 becomes 990.5. Leaving the nanoseconds alone keeps them within the range
  // utimensat accepts.
  const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - seconds, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class FileSafetyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GuardMappedFiles());  // as the programs' main does
    WriteBytes(m_folder / "Litmark.bib", std::string(kDefaultDefinitions));
    m_doc = MakeDocument();
  }

  std::unique_ptr<CLitmarkDoc> MakeDocument() {
    // Documents made here share the settings, the messages and the recovery folder. A second one
    // can therefore stand for another run of the program: it finds the recovery file that the
    // first one left.
    auto doc = std::make_unique<CLitmarkDoc>(m_settings, m_messages, m_chooser, m_wait,
                                             m_folder / "Litmark.bib");
    doc->SetRecoveryFolder(m_recoveryFolder);
    return doc;
  }

  /// Opens path as the application does: the document takes its path.
  void Open(CLitmarkDoc& doc, const std::string& path) {
    // If the open fails, the assertion leaves this helper before the path is set. Tests that
    // expect a failed open call OnOpenDocument themselves.
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.SetPathName(path, false);
  }

  /// A change made in the editor: the first record gets a new key.
  void Edit(CLitmarkDoc& doc, const std::string& key) {
    // The new key goes into m_work, the working copy, and reaches the list through StoreRecord.
    // The flag matters as much as the key: without it autosave writes no recovery file, and
    // CheckFileOnDisk would offer to reload over the edit.
    doc.m_records.GoFirst(true);
    doc.m_records.m_work.m_strKey = key;
    doc.m_records.StoreRecord();
    doc.SetModifiedFlag(true);
  }

  // Reads the list and not m_work, so a key that was typed but not yet stored does not show here.
  std::string FirstKey(CLitmarkDoc& doc) { return doc.m_records.RecordAt(0)->m_strKey; }

  /// Another program writes path: other bytes, a later time.
  void ChangeOnDisk(const std::string& path, const std::string& bytes) {
    // With the bytes the file already has, this is a mere touch: a new time over the same content.
    // Two tests use it that way.
    WriteBytes(path, bytes);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The write alone might get the same time as the write before it on a coarse clock. Five
    // seconds more make the time differ without any waiting.
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 5, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  std::vector<std::string> RecoveryEntries() const {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code the iterator of a missing folder is simply at its end instead of
    // throwing. An empty result thus means either that the folder was not made yet or that it
    // holds nothing.
    for (const auto& e : std::filesystem::directory_iterator(m_recoveryFolder, error))
      names.push_back(e.path().filename().string());
    return names;
  }

  // Has to stay the first member: the paths below are built from it, and members are initialised
  // in the order of their declaration.
  TempFolder m_folder;
  std::string m_refs = m_folder / "refs.bib";
  std::string m_recoveryFolder = m_folder / "recovery";
  CSettingsFile m_settings{m_folder / "litmark.ini"};
  RecordingMessages m_messages;
  FakeFileChooser m_chooser;
  CountingWaitCursor m_wait;
  // Declared last so that it is destroyed first, while the settings, messages and chooser it was
  // made with still exist.
  std::unique_ptr<CLitmarkDoc> m_doc;
};

// --- Backups -------------------------------------------------------------

TEST_F(FileSafetyTest, BackupKeepsTheOpenedBytesOnceForEachOpening) {
  WriteBytes(m_refs, kTwoRecords);
  // A .bak from earlier times must give way at the first save after the opening; if it stayed, the
  // bytes just opened would be kept nowhere.
  WriteBytes(m_refs + ".bak", "an older backup");
  Open(*m_doc, m_refs);
  Edit(*m_doc, "first");
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_EQ(ReadBytes(m_refs + ".bak"), kTwoRecords);
  const std::string firstSave = ReadBytes(m_refs);

  Edit(*m_doc, "second");
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_EQ(ReadBytes(m_refs + ".bak"), kTwoRecords) << "a later save must not replace the backup";

  // Opening again starts a new round. The file now holds the second save, so the third save must
  // put the text with the key "second" into the backup, neither the first save nor the text of the
  // first opening.
  Open(*m_doc, m_refs);
  Edit(*m_doc, "third");
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_NE(ReadBytes(m_refs + ".bak"), firstSave);
  EXPECT_NE(ReadBytes(m_refs + ".bak").find("@article{second,"), std::string::npos);
  EXPECT_TRUE(m_messages.m_entries.empty());
  // Equal counts show that a wait cursor which was begun was also ended. Tests of failing saves
  // check the same, because an early return is where an end is easily lost.
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
}

// A private file's backup must not be readable by others, whatever the
// umask and an older backup allow.
TEST_F(FileSafetyTest, BackupHasThePermissionsOfTheFile) {
  for (const bool olderBackup : {false, true}) {
    WriteBytes(m_refs, kTwoRecords);
    ASSERT_EQ(::chmod(m_refs.c_str(), 0600), 0);
    // The first pass leaves a backup with mode 0600. Without this line the second pass would still
    // be sound, but running the cases in the other order would not test a missing backup.
    std::filesystem::remove(m_refs + ".bak");
    if (olderBackup) {
      WriteBytes(m_refs + ".bak", "an older backup");
      // An older backup open to all is the harder case: writing new bytes into an existing file
      // leaves its mode alone, so 0644 would remain unless the save sets or replaces it.
      ASSERT_EQ(::chmod((m_refs + ".bak").c_str(), 0644), 0);
    }
    Open(*m_doc, m_refs);
    Edit(*m_doc, "private");
    ASSERT_TRUE(m_doc->SaveDocument());
    struct stat backup {};
    ASSERT_EQ(::stat((m_refs + ".bak").c_str(), &backup), 0);
    // st_mode also holds the file type; the mask 07777 leaves the permission bits and the set-id
    // and sticky bits, so that 0600 can be compared exactly.
    EXPECT_EQ(backup.st_mode & 07777, 0600u) << "older backup: " << olderBackup;
    EXPECT_EQ(ReadBytes(m_refs + ".bak"), kTwoRecords);
  }
}

TEST_F(FileSafetyTest, NoBackupForANewFileOrWhenTheSettingIsOff) {
  Edit(*m_doc, "new");
  m_chooser.m_saveAnswer = m_refs;
  ASSERT_TRUE(m_doc->SaveDocument());
  Edit(*m_doc, "again");
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"Litmark.bib", "refs.bib"}));

  ASSERT_TRUE(m_settings.WriteProfileString("Files", "Backup", "FALSE"));
  Open(*m_doc, m_refs);
  Edit(*m_doc, "off");
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_FALSE(std::filesystem::exists(m_refs + ".bak"));
}

TEST_F(FileSafetyTest, FailedBackupStopsTheSaveAndSaysWhy) {
  WriteBytes(m_refs, kTwoRecords);
  // A folder under the backup's name makes the write fail for any user. Taking away permissions
  // would not do, as root may write regardless of them.
  std::filesystem::create_directory(m_refs + ".bak");
  Open(*m_doc, m_refs);
  Edit(*m_doc, "changed");
  EXPECT_FALSE(m_doc->SaveDocument());
  // The backup comes before the file is written, so its failure leaves the old bytes whole. The
  // document stays modified, and the user can save again once the obstacle is gone.
  EXPECT_EQ(ReadBytes(m_refs), kTwoRecords);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_messages.m_entries,
            (std::vector<Entry>{{Kind::Warning, "Could not keep the old " + m_refs + " as " + m_refs +
                                                    ".bak: Is a directory. The file was not saved."}}));
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
}

// Another program shortens the file while its old bytes are being copied
// to the backup: the copy, zeros in place of the lost end, is no backup, so
// the save stops as for any failed backup, and no .bak is left.
TEST_F(FileSafetyTest, BackupOfAFileShortenedDuringTheCopyStopsTheSave) {
  WriteBytes(m_refs, kTwoRecords + std::string(100000, ' '));
  Open(*m_doc, m_refs);
  Edit(*m_doc, "changed");
  ChangingOpener opener(ChangingOpener::Moment::Opened, ShortenTo(10));
  m_doc->SetFileOpener(opener);
  EXPECT_FALSE(m_doc->SaveDocument());
  EXPECT_EQ(opener.m_opened, std::vector<std::string>{m_refs});
  EXPECT_EQ(opener.m_failures, std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(m_refs), kTwoRecords.substr(0, 10));
  EXPECT_FALSE(std::filesystem::exists(m_refs + ".bak"));
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Could not keep the old " + m_refs + " as " + m_refs +
                                                          ".bak: another program changed it while it was copied. "
                                                          "The file was not saved."});
  EXPECT_EQ(m_messages.m_entries.at(0).kind, Kind::Warning);
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
}

// A link planted where the backup goes (to another file, to a name where
// none is, to a folder) is replaced by the backup: the file it names is
// neither written nor made, nor given the database's permissions.
TEST_F(FileSafetyTest, APlantedLinkAtTheBackupsNameIsReplacedNotWrittenThrough) {
  TempFolder elsewhere;
  const std::string victim = elsewhere / "victim.txt";
  const std::string backup = m_refs + ".bak";
  const struct {
    const char* what;
    bool file;
    bool folder;
  } cases[] = {{"a file", true, false}, {"a missing file", false, false}, {"a folder", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(victim);
    if (c.file) {
      WriteBytes(victim, "someone's text");
      ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
    }
    if (c.folder) std::filesystem::create_directory(victim);
    WriteBytes(m_refs, kTwoRecords);
    ASSERT_EQ(::chmod(m_refs.c_str(), 0600), 0);
    std::filesystem::remove(backup);
    std::filesystem::create_symlink(victim, backup);
    m_messages.Clear();
    Open(*m_doc, m_refs);
    Edit(*m_doc, "mine");
    ASSERT_TRUE(m_doc->SaveDocument());

    EXPECT_FALSE(std::filesystem::is_symlink(backup));
    EXPECT_EQ(ReadBytes(backup), kTwoRecords);
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(std::filesystem::exists(victim), c.file || c.folder);
    if (c.file) {
      EXPECT_EQ(ReadBytes(victim), "someone's text");
      ASSERT_EQ(::stat(victim.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_empty(victim));
    }
    EXPECT_TRUE(m_messages.m_entries.empty());
    ASSERT_FALSE(m_messages.m_statuses.empty());
    EXPECT_EQ(m_messages.m_statuses.front(),
              backup + " was a link to " + victim + ". The backup took the link's place; " + victim +
                  " was not changed.");
  }
}

// --- Files changed by other programs -------------------------------------

TEST_F(FileSafetyTest, SaveOverAFileAnotherProgramChangedAsksFirst) {
  const std::string question =
      "The file " + m_refs + " has been changed by another program. Overwrite it?";
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  Edit(*m_doc, "mine");
  ChangeOnDisk(m_refs, kOtherProgramsText);

  // No leaves three things as they were: the other program's bytes, the modified flag and the
  // knowledge that the file differs. That is why the next save puts the same question again.
  m_messages.QueueAnswers({Answer::No});
  EXPECT_FALSE(m_doc->SaveDocument());
  EXPECT_EQ(ReadBytes(m_refs), kOtherProgramsText);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});

  m_messages.Clear();
  m_messages.QueueAnswers({Answer::Yes});
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_NE(ReadBytes(m_refs).find("@article{mine,"), std::string::npos);
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});
  // The version the other program wrote is the one kept.
  EXPECT_EQ(ReadBytes(m_refs + ".bak"), kOtherProgramsText);

  // What this document wrote itself is no change by another program.
  m_messages.Clear();
  Edit(*m_doc, "mine again");
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// Another program writes bytes of the same size and puts the old time back
// (a copy that keeps times, a sync tool): Save still notices and asks, at
// every save, and each Yes keeps that program's version as the backup,
// with backups on or off.
TEST_F(FileSafetyTest, SaveNoticesAChangeThatKeptTheSizeAndTheTime) {
  const std::string question =
      "The file " + m_refs + " has been changed by another program. Overwrite it?";
  auto changeKeepingSizeAndTime = [this](const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(m_refs.c_str(), &before), 0);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(before.st_size));
    WriteBytes(m_refs, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_refs.c_str(), times, 0), 0);
  };
  for (const bool backups : {true, false}) {
    SCOPED_TRACE(backups ? "backups on" : "backups off");
    ASSERT_TRUE(m_settings.WriteProfileString("Files", "Backup", backups ? "TRUE" : "FALSE"));
    std::filesystem::remove(m_refs + ".bak");
    WriteBytes(m_refs, kTwoRecords);
    Open(*m_doc, m_refs);
    for (const std::string key : {"first", "second"}) {
      SCOPED_TRACE(key);
      Edit(*m_doc, key);
      std::string other = ReadBytes(m_refs);
      std::replace(other.begin(), other.end(), 'J', 'K');
      changeKeepingSizeAndTime(other);

      m_messages.Clear();
      m_messages.QueueAnswers({Answer::No});
      EXPECT_FALSE(m_doc->SaveDocument());
      EXPECT_EQ(ReadBytes(m_refs), other);
      EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});

      m_messages.Clear();
      m_messages.QueueAnswers({Answer::Yes});
      ASSERT_TRUE(m_doc->SaveDocument());
      EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});
      EXPECT_NE(ReadBytes(m_refs).find("@article{" + key + ","), std::string::npos);
      EXPECT_EQ(ReadBytes(m_refs + ".bak"), other);
    }
  }
}

// The document's file is replaced by a link to another database: Save says
// what changed and offers both ways. Save to the target writes through the
// link and keeps the target's old bytes as the backup; Save as a new file
// puts a file in place of the link and leaves the target alone; Cancel
// writes nothing.
TEST_F(FileSafetyTest, SaveOverAFileThatBecameALinkAsksWhereToSave) {
  const std::string other = m_folder / "other.bib";
  const std::string backup = m_refs + ".bak";
  const struct {
    const char* name;
    Answer answer;
    bool saved;
    bool throughTheLink;
  } cases[] = {{"save to the target", Answer::Yes, true, true},
               {"save as a new file", Answer::No, true, false},
               {"cancel", Answer::Cancel, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(m_refs);
    std::filesystem::remove(backup);
    WriteBytes(m_refs, kTwoRecords);
    Open(*m_doc, m_refs);
    Edit(*m_doc, "mine");
    WriteBytes(other, kOtherProgramsText);
    std::filesystem::remove(m_refs);
    std::filesystem::create_symlink("other.bib", m_refs);

    m_messages.Clear();
    m_messages.QueueAnswers({c.answer});
    EXPECT_EQ(m_doc->SaveDocument(), c.saved);
    const std::string target = std::filesystem::canonical(other).string();
    EXPECT_EQ(m_messages.m_entries,
              (std::vector<Entry>{{Kind::Question, m_refs + " is now a link to " + target + ". Save to " +
                                                       target + ", or save as a new file " + m_refs +
                                                       " in place of the link?"}}));
    EXPECT_EQ(m_doc->IsModified(), !c.saved);
    EXPECT_EQ(std::filesystem::is_symlink(m_refs), !c.saved || c.throughTheLink);
    const std::string mine = c.throughTheLink ? other : m_refs;
    if (c.saved) {
      EXPECT_NE(ReadBytes(mine).find("@article{mine,"), std::string::npos);
    }
    if (!c.throughTheLink) {
      EXPECT_EQ(ReadBytes(other), kOtherProgramsText);
    }
    if (c.throughTheLink) {
      EXPECT_EQ(ReadBytes(backup), kOtherProgramsText);
    } else {
      EXPECT_FALSE(std::filesystem::exists(backup));
    }

    // What was saved is the document's file now: the next save asks nothing.
    if (c.saved) {
      m_messages.Clear();
      Edit(*m_doc, "again");
      ASSERT_TRUE(m_doc->SaveDocument());
      EXPECT_TRUE(m_messages.m_entries.empty());
      EXPECT_NE(ReadBytes(mine).find("@article{again,"), std::string::npos);
    }
  }

  // A file opened through a link that still leads to the same file is
  // saved through it without a question.
  WriteBytes(other, kTwoRecords);
  std::filesystem::remove(m_refs);
  std::filesystem::create_symlink("other.bib", m_refs);
  Open(*m_doc, m_refs);
  Edit(*m_doc, "linked");
  m_messages.Clear();
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_TRUE(m_messages.m_entries.empty());
  EXPECT_TRUE(std::filesystem::is_symlink(m_refs));
  EXPECT_NE(ReadBytes(other).find("@article{linked,"), std::string::npos);
}

TEST_F(FileSafetyTest, AFileThatWasOnlyTouchedCountsAsUnchanged) {
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  // The same bytes under a later time. The content decides, not the time, so neither the
  // activation nor the save below has anything to ask.
  ChangeOnDisk(m_refs, kTwoRecords);
  EXPECT_FALSE(m_doc->CheckFileOnDisk());
  Edit(*m_doc, "mine");
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// Each activation looks at the file; a touched file is read once, not at
// every look, because its stamp takes the new time.
TEST_F(FileSafetyTest, ATouchedFilesStampTakesItsNewTime) {
  WriteBytes(m_refs, kTwoRecords);
  // The stamp joins what the file system tells about the file with a hash of the bytes as read.
  // The hash is what lets a touched file be told from a changed one.
  std::optional<FileStamp> stamp = StampOf(m_refs, HashBytes(kTwoRecords));
  ASSERT_TRUE(stamp);
  ChangeOnDisk(m_refs, kTwoRecords);
  // The stamp is passed to be updated: when the content proves equal, the call stores the new time
  // in it. Called on a copy, it would leave the next look to read the file again.
  EXPECT_FALSE(ChangedOnDisk(m_refs, *stamp));
  // Just the time is compared here, so the hash given to this second stamp does not matter and can
  // be 0.
  EXPECT_EQ(stamp->modifiedNs, StampOf(m_refs, 0)->modifiedNs);
  ChangeOnDisk(m_refs, kOtherProgramsText);
  EXPECT_TRUE(ChangedOnDisk(m_refs, *stamp));
}

TEST_F(FileSafetyTest, ActivationOffersToReloadAnUnmodifiedDocument) {
  const std::string question =
      "The file " + m_refs + " has been changed by another program. Reload it?";
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  // The result tells whether the document was read anew. It is false when nothing changed and when
  // the user refuses, and true after the Yes further down.
  EXPECT_FALSE(m_doc->CheckFileOnDisk());
  ChangeOnDisk(m_refs, kOtherProgramsText);

  m_messages.QueueAnswers({Answer::No});
  EXPECT_FALSE(m_doc->CheckFileOnDisk());
  EXPECT_EQ(FirstKey(*m_doc), "a");
  // No answer is queued for this call. Should it ask all the same, the list of texts checked next
  // would hold the question twice.
  EXPECT_FALSE(m_doc->CheckFileOnDisk()) << "a refused reload is not offered again";
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});

  // The same change is still one that Save asks about.
  m_messages.Clear();
  // Refusing the reload silences the activation but must not count as knowing the new content;
  // otherwise this save would overwrite the other program's work without a word.
  m_messages.QueueAnswers({Answer::No});
  EXPECT_FALSE(m_doc->SaveDocument());
  EXPECT_EQ(m_messages.m_entries.size(), 1u);

  // A further change is offered again; Yes reads it.
  m_messages.Clear();
  // The joined text has the records c, a and b in that order, hence the first key "c" and the
  // count of 3 below. It also differs from the version refused before, which is what makes it a
  // new offer.
  ChangeOnDisk(m_refs, kOtherProgramsText + kTwoRecords);
  m_messages.QueueAnswers({Answer::Yes});
  EXPECT_TRUE(m_doc->CheckFileOnDisk());
  EXPECT_EQ(FirstKey(*m_doc), "c");
  EXPECT_EQ(m_doc->m_records.GetCount(), 3);
  EXPECT_EQ(m_doc->GetPathName(), m_refs);
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});
  // The reload took a new stamp along with the text, so the version just read is no longer a
  // change.
  EXPECT_FALSE(m_doc->CheckFileOnDisk());
}

TEST_F(FileSafetyTest, ActivationSaysNothingForAModifiedOrUntitledDocument) {
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  Edit(*m_doc, "mine");
  ChangeOnDisk(m_refs, kOtherProgramsText);
  // Reloading would throw away the edit, so a modified document is left alone here and the
  // conflict waits for the save, which asks before overwriting.
  EXPECT_FALSE(m_doc->CheckFileOnDisk());
  EXPECT_EQ(FirstKey(*m_doc), "mine");

  // The new document has no path, so the change still present in refs.bib no longer concerns it.
  ASSERT_TRUE(m_doc->OnNewDocument());
  EXPECT_FALSE(m_doc->CheckFileOnDisk());
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// --- Recovery files ------------------------------------------------------

TEST_F(FileSafetyTest, AutosaveWritesTheModifiedDocumentEveryIntervalAndSaveRemovesIt) {
  ASSERT_TRUE(m_settings.WriteProfileInt("Settings", "Autosave Seconds", 30));
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  const std::string recovery = RecoveryFiles(m_recoveryFolder).PathFor(m_refs);
  const Clock::time_point start = Clock::now();

  m_doc->OnAutosaveTimer(start);
  m_doc->OnAutosaveTimer(start + std::chrono::seconds(40));
  EXPECT_TRUE(RecoveryEntries().empty()) << "an unmodified document has nothing to recover";

  Edit(*m_doc, "unsaved");
  m_doc->OnAutosaveTimer(start + std::chrono::seconds(41));
  m_doc->OnAutosaveTimer(start + std::chrono::seconds(70));
  EXPECT_TRUE(RecoveryEntries().empty());
  m_doc->OnAutosaveTimer(start + std::chrono::seconds(71));
  ASSERT_TRUE(std::filesystem::exists(recovery));
  EXPECT_EQ(ReadBytes(recovery), WriteFileToString(m_doc->m_records));

  Edit(*m_doc, "later");
  m_doc->OnAutosaveTimer(start + std::chrono::seconds(100));
  EXPECT_EQ(ReadBytes(recovery).find("@article{later,"), std::string::npos);
  m_doc->OnAutosaveTimer(start + std::chrono::seconds(101));
  EXPECT_NE(ReadBytes(recovery).find("@article{later,"), std::string::npos);

  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_TRUE(RecoveryEntries().empty());
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// The form edits the working record; an autosave must copy that edit
// without storing it into the list, which Restore would bring back.
TEST_F(FileSafetyTest, RecoveryFileHoldsTheWorkingRecordWhichStaysUnstored) {
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  CBibDatabase& records = m_doc->m_records;
  records.RecordAt(1)->m_strKey = "a";  // the two records share a key
  // The argument counts from 0 but the answer from 1: asked about the second record (1), it names
  // the first (1). At the end of the test, asked about the first (0), it names the second (2).
  ASSERT_EQ(records.OtherRecordWithKey(1), 1);  // and the key index is built
  records.GoFirst(true);
  // StoreRecord is left out on purpose. The list still has "a" while the working record has the
  // new key, as when the user is typing in the form.
  records.m_work.m_strKey = "being-edited";
  m_doc->SetModifiedFlag(true);
  ASSERT_TRUE(m_doc->WriteRecoveryFile());
  EXPECT_NE(ReadBytes(RecoveryFiles(m_recoveryFolder).PathFor(m_refs)).find("@article{being-edited,"),
            std::string::npos);
  // Both sides are checked after the write: the list must have its old key back, and the working
  // record must not lose what was typed.
  EXPECT_EQ(FirstKey(*m_doc), "a");
  EXPECT_EQ(records.m_work.m_strKey, "being-edited");
  // The index of keys follows the record back too.
  EXPECT_EQ(records.OtherRecordWithKey(1), 1);
  EXPECT_EQ(records.OtherRecordWithKey(0), 2);
}

TEST_F(FileSafetyTest, AutosaveIsOffAtZeroSeconds) {
  ASSERT_TRUE(m_settings.WriteProfileInt("Settings", "Autosave Seconds", 0));
  Edit(*m_doc, "unsaved");
  const Clock::time_point start = Clock::now();
  for (int s = 0; s < 1000; s += 100) m_doc->OnAutosaveTimer(start + std::chrono::seconds(s));
  EXPECT_TRUE(RecoveryEntries().empty());
}

TEST_F(FileSafetyTest, RecoveryFilesOfDifferentDocumentsNeverShareAName) {
  const RecoveryFiles files(m_recoveryFolder);
  // The first two paths differ in the folder alone, so a name built from the file name would
  // clash. The last one is there because the empty path, added below, stands for the untitled
  // document.
  const std::vector<std::string> paths = {"/a/refs.bib", "/b/refs.bib", "/a/other.bib",
                                          "/a/untitled.bib"};
  std::vector<std::string> names = {files.PathFor(std::string())};
  for (const std::string& path : paths) names.push_back(files.PathFor(path));
  // std::unique drops equal neighbours and no others, so without sorting a double further apart
  // would go unnoticed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  // rfind from position 0 can match at the very beginning or not at all, which makes this a test
  // for the prefix: the names must lie in the recovery folder.
  for (const std::string& name : names) EXPECT_EQ(name.rfind(m_recoveryFolder + "/", 0), 0u);
}

TEST_F(FileSafetyTest, OpenOffersChangesThatACrashedProgramDidNotSave) {
  WriteBytes(m_refs, kTwoRecords);
  // The recovery file is offered when it is newer than the file. Both are written within an
  // instant here, so the file is moved 10 seconds back to make the order certain.
  MakeOlder(m_refs, 10);
  {
    // The program that crashed: it wrote its recovery file and never saved.
    std::unique_ptr<CLitmarkDoc> crashed = MakeDocument();
    Open(*crashed, m_refs);
    Edit(*crashed, "unsaved");
    // The document then goes out of scope without a save. Its destruction must leave the recovery
    // file in place, or there would be nothing to offer after a crash.
    ASSERT_TRUE(crashed->WriteRecoveryFile());
  }
  const std::string recovery = RecoveryFiles(m_recoveryFolder).PathFor(m_refs);
  struct stat st {};
  ASSERT_EQ(::stat(recovery.c_str(), &st), 0);
  // The question shows the time of the recovery file itself. Seconds are turned into nanoseconds
  // in 64 bits: 2 s and 5 ns give 2000000005.
  const std::string question =
      "Litmark found changes to " + m_refs + " that were not saved (" +
      RecoveryFiles::TimeText(std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec) +
      "). Recover them?";

  // No: the file as it is on disk; the recovery file stays.
  m_messages.QueueAnswers({Answer::No});
  Open(*m_doc, m_refs);
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});
  EXPECT_EQ(FirstKey(*m_doc), "a");
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_TRUE(std::filesystem::exists(recovery));

  // Yes: the recovered text, modified, under the file's own path.
  m_messages.Clear();
  m_messages.QueueAnswers({Answer::Yes});
  Open(*m_doc, m_refs);
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});
  EXPECT_EQ(FirstKey(*m_doc), "unsaved");
  EXPECT_EQ(m_doc->m_records.GetCount(), 2);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_doc->GetPathName(), m_refs);

  // Saving it is no overwrite of another program's change, and ends the
  // recovery file.
  m_messages.Clear();
  ASSERT_TRUE(m_doc->SaveDocument());
  EXPECT_TRUE(m_messages.m_entries.empty());
  EXPECT_NE(ReadBytes(m_refs).find("@article{unsaved,"), std::string::npos);
  // The backup comes from the file on disk, not from the recovered text the document was filled
  // with, so the state before the crash is kept as well.
  EXPECT_EQ(ReadBytes(m_refs + ".bak"), kTwoRecords);
  EXPECT_TRUE(RecoveryEntries().empty());
}

// Reading the recovered text can fail where the file's could not (here a
// name too long to read); the emptied document must not go on as the file.
TEST_F(FileSafetyTest, RecoveredTextThatCannotBeReadFailsTheOpen) {
  WriteBytes(m_refs, kTwoRecords);
  MakeOlder(m_refs, 10);
  const std::string recovery = RecoveryFiles(m_recoveryFolder).PathFor(m_refs);
  // No document has written a recovery file yet, so the folder has to be made before the file can
  // be put there by hand.
  std::filesystem::create_directories(std::filesystem::path(recovery).parent_path());
  WriteBytes(recovery, "@article{a, " + std::string(20000, 'x') + " = {1}}\n");
  m_messages.QueueAnswers({Answer::Yes});
  // By now the file has been left for the recovered text, so a failure must clear the path too. A
  // document still named refs.bib could otherwise save its emptied list over the records.
  EXPECT_FALSE(m_doc->OnOpenDocument(m_refs));
  EXPECT_EQ(m_doc->GetPathName(), "");
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_EQ(ReadBytes(m_refs), kTwoRecords);
  EXPECT_TRUE(std::filesystem::exists(recovery)) << "the changes stay to be recovered";
}

// The recovered text shortened by another program while it is read: the
// open fails as after a failed read of the recovered text and says why;
// the recovery file stays for the next try.
TEST_F(FileSafetyTest, ARecoveryFileShortenedDuringTheReadFailsTheOpen) {
  WriteBytes(m_refs, kTwoRecords);
  MakeOlder(m_refs, 10);
  {
    std::unique_ptr<CLitmarkDoc> crashed = MakeDocument();
    Open(*crashed, m_refs);
    Edit(*crashed, "unsaved" + std::string(100000, 'k'));
    ASSERT_TRUE(crashed->WriteRecoveryFile());
  }
  const std::string recovery = RecoveryFiles(m_recoveryFolder).PathFor(m_refs);
  ChangingOpener opener(ChangingOpener::Moment::BeforeRead, ShortenTo(30000));
  opener.m_only = recovery;
  m_doc->SetFileOpener(opener);
  m_messages.QueueAnswers({Answer::Yes});
  EXPECT_FALSE(m_doc->OnOpenDocument(m_refs));
  const std::vector<std::string> texts = m_messages.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "The file " + recovery + " was changed by another program while it was read.");
  EXPECT_TRUE(m_doc->m_bNewDocument);
  EXPECT_EQ(m_doc->GetPathName(), "");
  EXPECT_TRUE(std::filesystem::exists(recovery));
}

// A save by this program removes the recovery file, so one that is there
// holds changes made after it: a file touched after the crash (by a backup
// program, by `touch`) must not hide them. Declined, they are not left
// behind without a word.
TEST_F(FileSafetyTest, ARecoveryFileIsOfferedWhateverTimeTheFileHas) {
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  Edit(*m_doc, "unsaved");
  ASSERT_TRUE(m_doc->WriteRecoveryFile());
  const std::string recovery = RecoveryFiles(m_recoveryFolder).PathFor(m_refs);
  MakeOlder(recovery, 10);  // the database is newer than its recovery file

  for (const Answer answer : {Answer::No, Answer::Yes}) {
    m_messages.Clear();
    m_messages.QueueAnswers({answer});
    std::unique_ptr<CLitmarkDoc> other = MakeDocument();
    Open(*other, m_refs);
    ASSERT_EQ(m_messages.m_entries.size(), 1u);
    EXPECT_EQ(m_messages.m_entries[0].kind, Kind::Question);
    EXPECT_EQ(m_messages.m_entries[0].text.rfind("Litmark found changes to " + m_refs, 0), 0u);
    if (answer == Answer::No) {
      EXPECT_EQ(FirstKey(*other), "a");
      EXPECT_EQ(m_messages.m_statuses,
                std::vector<std::string>{"The changes that were not saved stay in " + recovery +
                                         " until this document is saved or autosaved."});
      EXPECT_TRUE(std::filesystem::exists(recovery));
    } else {
      EXPECT_EQ(FirstKey(*other), "unsaved");
      EXPECT_TRUE(other->IsModified());
    }
  }
}

TEST_F(FileSafetyTest, DiscardingTheChangesOnPurposeRemovesTheRecoveryFile) {
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  Edit(*m_doc, "unsaved");
  ASSERT_TRUE(m_doc->WriteRecoveryFile());

  // The result of SaveModified tells the caller whether to go on. Cancel stops it, so the unsaved
  // changes and their recovery file must both remain; No lets it go on and gives the changes up.
  m_messages.QueueAnswers({Answer::Cancel});
  EXPECT_FALSE(m_doc->SaveModified());
  EXPECT_EQ(RecoveryEntries().size(), 1u);

  m_messages.QueueAnswers({Answer::No});
  EXPECT_TRUE(m_doc->SaveModified());
  EXPECT_TRUE(RecoveryEntries().empty());
  EXPECT_EQ(ReadBytes(m_refs), kTwoRecords);
}

TEST_F(FileSafetyTest, StartUpOffersTheTextOfAnUntitledDocumentLeftByACrash) {
  std::string text;
  {
    std::unique_ptr<CLitmarkDoc> crashed = MakeDocument();
    ASSERT_TRUE(crashed->OnNewDocument());
    Edit(*crashed, "untitled1");
    ASSERT_TRUE(crashed->WriteRecoveryFile());
    text = ReadBytes(RecoveryFiles(m_recoveryFolder).PathFor(std::string()));
  }
  // The file just written bears the name that this running process uses. The folder is emptied so
  // that the same text can be put back under the number of a process that has ended.
  std::filesystem::remove_all(m_recoveryFolder);
  std::filesystem::create_directory(m_recoveryFolder);
  const std::string left = m_recoveryFolder + "/untitled-" + std::to_string(EndedProcess()) + ".bib";
  WriteBytes(left, text);
  // A program that still runs keeps its own.
  const std::string running = m_recoveryFolder + "/untitled-" + std::to_string(::getppid()) + ".bib";
  WriteBytes(running, "@article{theirs, title={T}}");

  ASSERT_TRUE(m_doc->OnNewDocument());
  m_messages.QueueAnswers({Answer::Yes});
  EXPECT_TRUE(m_doc->RecoverUntitled());
  ASSERT_EQ(m_messages.m_entries.size(), 1u);
  EXPECT_EQ(m_messages.m_entries[0].text.rfind("Litmark found changes to untitled that were not saved (", 0),
            0u);
  EXPECT_EQ(FirstKey(*m_doc), "untitled1");
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(m_doc->GetPathName(), "");
  // The file is this program's now: the next autosave replaces it.
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_EQ(ReadBytes(RecoveryFiles(m_recoveryFolder).PathFor(std::string())), text);
  EXPECT_TRUE(std::filesystem::exists(running));

  // Nothing more to offer.
  m_messages.Clear();
  EXPECT_FALSE(m_doc->RecoverUntitled());
  EXPECT_TRUE(m_messages.m_entries.empty());
}

TEST_F(FileSafetyTest, StartUpWithoutAnswerYesKeepsTheRecoveryFile) {
  const std::string left = m_recoveryFolder + "/untitled-" + std::to_string(EndedProcess()) + ".bib";
  std::filesystem::create_directory(m_recoveryFolder);
  WriteBytes(left, "@article{lost, title={T}}\n");
  ASSERT_TRUE(m_doc->OnNewDocument());
  m_messages.QueueAnswers({Answer::No});
  EXPECT_FALSE(m_doc->RecoverUntitled());
  EXPECT_EQ(m_messages.m_entries.size(), 1u);
  EXPECT_EQ(FirstKey(*m_doc), "");
  // A refusal does not delete the text. It is found under this process's own name afterwards,
  // still with the bytes it had.
  EXPECT_EQ(ReadBytes(RecoveryFiles(m_recoveryFolder).PathFor(std::string())),
            "@article{lost, title={T}}\n");
}

// --- Files that are not BibTeX ------------------------------------------

TEST_F(FileSafetyTest, AFileWithAZeroByteIsReadOnlyWhenTheUserAgrees) {
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  const std::string program = m_folder / "program";
  // The literal is split because a hex escape takes all hex digits that follow, and E is one:
  // written together, \x7fE would be read as a single, too large character.
  std::string bytes = "\x7f" "ELF\x02\x01\x01";
  // The zero bytes come from a counted string; inside a plain literal they would end the text at
  // the first of them.
  bytes += std::string(3, '\0') + "@article{x, title={in a binary}}";
  WriteBytes(program, bytes);
  const std::string question = program + " does not look like a BibTeX file. Open it anyway?";

  m_messages.QueueAnswers({Answer::No});
  EXPECT_FALSE(m_doc->OnOpenDocument(program));
  EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{question});
  EXPECT_EQ(FirstKey(*m_doc), "a") << "the document stays as it was";
  EXPECT_EQ(m_doc->GetPathName(), m_refs);

  m_messages.Clear();
  m_messages.QueueAnswers({Answer::Yes});
  EXPECT_TRUE(m_doc->OnOpenDocument(program));
  // Just the first message is compared, because reading the rest of such a file may have more to
  // say.
  EXPECT_EQ(m_messages.Texts().front(), question);
  EXPECT_EQ(FirstKey(*m_doc), "x");
  EXPECT_EQ(m_wait.m_begins, m_wait.m_ends);
}

TEST_F(FileSafetyTest, NoToReloadingAFileThatTurnedBinaryKeepsTheDocumentAndIsNotAskedAgain) {
  WriteBytes(m_refs, kTwoRecords);
  Open(*m_doc, m_refs);
  ChangeOnDisk(m_refs, std::string("\x7f" "ELF") + std::string(3, '\0'));
  // The answers are used in the order of the questions: Yes to the reload, No to the file that
  // does not look like BibTeX.
  m_messages.QueueAnswers({Answer::Yes, Answer::No});
  EXPECT_FALSE(m_doc->CheckFileOnDisk());
  EXPECT_EQ(m_messages.Texts().size(), 2u) << "reload?, then not BibTeX?";
  EXPECT_EQ(FirstKey(*m_doc), "a");
  EXPECT_EQ(m_doc->GetPathName(), m_refs);
  m_messages.Clear();
  // Although the new content was refused, its stamp was taken. Without that, each activation would
  // put both questions again.
  EXPECT_FALSE(m_doc->CheckFileOnDisk());
  EXPECT_TRUE(m_messages.m_entries.empty());
}

// UTF-16 holds zero bytes in every Latin letter; after its byte order mark
// it is text, not a binary file, and a save keeps it UTF-16.
TEST_F(FileSafetyTest, AUtf16FileOpensWithoutAQuestionAndIsSavedInUtf16) {
  for (const char* name : {"UTF-16LE", "UTF-16BE"}) {
    SCOPED_TRACE(name);
    const text::Encoding utf16 = *text::Encoding::Named(name);
    const std::string mark(utf16.ByteOrderMark());
    WriteBytes(m_refs, mark + *text::Encode(kTwoRecords, utf16));
    m_messages.Clear();
    Open(*m_doc, m_refs);
    EXPECT_TRUE(m_messages.m_entries.empty()) << m_messages.Texts().front();
    EXPECT_EQ(FirstKey(*m_doc), "a");
    EXPECT_EQ(m_doc->m_records.m_encoding, utf16);

    Edit(*m_doc, "mine");
    ASSERT_TRUE(m_doc->SaveDocument());
    const std::string saved = ReadBytes(m_refs);
    ASSERT_TRUE(text::IsMarkedUtf16(saved));
    const text::Decoded read = text::DecodeFileBytes(saved);
    EXPECT_EQ(read.encoding, utf16);
    EXPECT_NE(read.text.find("@article{mine,\n\tauthor={Ann Alder}"), std::string::npos) << read.text;
    EXPECT_EQ(read.text.find('\xEF'), std::string::npos) << "the mark is not written twice";
  }
}

TEST_F(FileSafetyTest, AZeroByteAfterTheFirst64KiBAsksNothing) {
  std::string bytes = kTwoRecords;
  bytes += std::string(64 * 1024, ' ');
  // The zero lands at offset 65536 plus the length of the records, past the part that is looked
  // at. It is appended as a character, since an equal string literal would count as empty and add
  // nothing.
  bytes += '\0';
  WriteBytes(m_refs, bytes);
  Open(*m_doc, m_refs);
  // Other messages about the odd byte are allowed; the test rules out just the question about the
  // kind of file.
  for (const std::string& text : m_messages.Texts())
    EXPECT_EQ(text.find("does not look like"), std::string::npos);
}

}  // namespace
