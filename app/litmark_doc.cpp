#include "app/litmark_doc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/file_bytes.h"
#include "app/link_check.h"
#include "app/recovery_files.h"
#include "app/recovery_text.h"
#include "app/safe_save.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "app/desktop_interfaces.h"
#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "model/encoding.h"
#include "model/messages.h"
#include "model/text.h"

namespace {

constexpr std::string_view kBibFilter = "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||";
constexpr std::string_view kBibSuffix = ".bib";

using text::FillIn;

constexpr std::string_view kCannotOpen = "Could not open file";
constexpr std::string_view kCannotWrite = "%1 cannot be written: %2. Choose another name or folder.";
constexpr std::string_view kSavedInUtf8 =
    "%1 holds characters that %2 cannot store, so it was saved as UTF-8.";
constexpr std::string_view kNotCreatedYet = "%1 does not exist yet; it will be created when you save.";
constexpr std::string_view kRecoveryKept =
    "The changes that were not saved stay in %1 until this document is saved or autosaved.";
constexpr std::string_view kUntitledRecoveryKept =
    "Changes to an untitled document that were not saved are kept in %1; start Litmark "
    "without a file to recover them.";

/// A failure's message with the path and, when the system gave one, its
/// reason on a second line.
std::string WithPathAndReason(std::string_view message, const std::string& path,
                              const std::error_code& reason) {
  std::string text(message);
  text += '\n';
  text += path;
  if (reason) text += ": " + reason.message();
  return text;
}

constexpr std::string_view kNotARegularFile = "%1 is not a regular file.";

/// Why path could not be read, as the user is told it.
std::string CannotReadText(const std::string& path, const std::error_code& reason) {
  if (reason == NotARegularFile()) return FillIn(kNotARegularFile, {path});
  return WithPathAndReason(kCannotOpen, path, reason);
}

constexpr std::string_view kNotBibTeXQuestion = "%1 does not look like a BibTeX file. Open it anyway?";
constexpr std::string_view kNotBibTeXImportQuestion =
    "%1 does not look like a BibTeX file. Import it anyway?";
constexpr std::string_view kChangedOverwriteQuestion =
    "The file %1 has been changed by another program. Overwrite it?";
constexpr std::string_view kNowALinkQuestion =
    "%1 is now a link to %2. Save to %2, or save as a new file %1 in place of the link?";
constexpr std::string_view kChangedReloadQuestion =
    "The file %1 has been changed by another program. Reload it?";
constexpr std::string_view kChangedWhileRead =
    "The file %1 was changed by another program while it was read.";
constexpr std::string_view kRecoverQuestion =
    "Litmark found changes to %1 that were not saved (%2). Recover them?";

/// How much of a file is looked at for the zero bytes of a binary file.
constexpr std::size_t kBinaryProbeSize = 64 * 1024;

bool LooksBinary(std::string_view bytes) {
  // UTF-16 holds a zero byte in every Latin letter.
  return bytes.substr(0, kBinaryProbeSize).find('\0') != std::string_view::npos &&
         !text::IsMarkedUtf16(bytes);
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

/// Marks the document busy for as long as it lives: an operation that may
/// ask the user something, and so run the event loop, is under way.
class BusyScope {
 public:
  explicit BusyScope(int& busy) : m_busy(busy) { ++m_busy; }
  ~BusyScope() { --m_busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& m_busy;
};

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// Why a save to path cannot work, as the system says it: the file is
/// write protected, or its folder does not let a new file in.
std::error_code WriteProblem(const std::string& path) {
  const std::string real = ResolveSymlinks(AbsolutePath(path));
  if (Exists(real) && ::access(real.c_str(), W_OK) != 0) return {errno, std::generic_category()};
  if (::access(FolderOf(real).c_str(), W_OK | X_OK) != 0) return {errno, std::generic_category()};
  return {};
}

/// The failures that another name or folder mends.
bool IsPermissionProblem(const std::error_code& reason) {
  return reason == std::errc::permission_denied || reason == std::errc::operation_not_permitted ||
         reason == std::errc::read_only_file_system;
}

}  // namespace

CLitmarkDoc::CLitmarkDoc(CSettingsFile& settings, Messages& messages, FileChooser& chooser,
                         WaitCursor& waitCursor, std::string definitionsPath)
    : m_definitions(&messages),
      m_records(&messages),
      m_settings(settings),
      m_messages(messages),
      m_chooser(chooser),
      m_waitCursor(waitCursor),
      m_strDefinitionsPath(std::move(definitionsPath)) {
  m_records.m_bTranslate = settings::IsSet(m_settings, settings::kTranslate);
  m_records.m_bKeepTogether = settings::IsSet(m_settings, settings::kKeepTogether);
}

CLitmarkDoc::~CLitmarkDoc() = default;

std::string CLitmarkDoc::DefinitionsPath() const {
  std::string chosen = settings::Get(m_settings, settings::kFieldDefinitions);
  return chosen.empty() ? m_strDefinitionsPath : chosen;
}

int CLitmarkDoc::BufferSizeSetting() const {
  const int size = settings::Get(m_settings, settings::kBufferSize);
  return size > 0 ? size : CBibDatabase::kDefaultBufferSize;
}

void CLitmarkDoc::DeleteContents() {
  m_definitions.Clear();
  m_records.Clear();
}

bool CLitmarkDoc::OnNewDocument() {
  // The definitions are read before anything is emptied, so that a missing
  // file leaves the document as it was rather than without any record.
  std::optional<std::string> definitions = m_builtInDefinitions;
  const std::string path = definitions ? std::string() : DefinitionsPath();
  std::error_code reason;
  if (!definitions) definitions = ReadFileBytes(path, &reason);
  if (!definitions) {
    std::string text = "Could not open field definition file: " + path + ", check litmark.ini";
    if (reason == NotARegularFile()) text += "\n" + FillIn(kNotARegularFile, {path});
    m_messages.Warning(text);
    return false;
  }

  DeleteContents();
  SetPathName({});
  SetModifiedFlag(false);
  ForgetFile();
  m_bFileToCreate = false;

  m_records.m_pTypes = nullptr;
  try {
    ReadFile(m_definitions, *definitions);
  } catch (const std::exception&) {
    // The reader has told the user what stopped it.
    m_definitions.Clear();
    m_records.m_pTypes = &m_definitions;
    m_records.DeleteRecord();
    return false;
  }
  m_records.m_astrMacroNames = m_definitions.m_astrMacroNames;
  m_records.m_astrMacroValues = m_definitions.m_astrMacroValues;
  m_records.m_pTypes = &m_definitions;
  m_definitions.GoFirst(false);
  m_records.DeleteRecord();
  m_records.LoadRecord(true);
  m_bNewDocument = true;
  return true;
}

bool CLitmarkDoc::OnOpenDocument(const std::string& path,
                                 const std::optional<text::Encoding>& encoding) {
  m_records.m_bAppend = true;
  m_records.m_bTranslate = settings::IsSet(m_settings, settings::kTranslate);
  m_records.m_bKeepTogether = settings::IsSet(m_settings, settings::kKeepTogether);
  m_records.m_nBufferSize = BufferSizeSetting();

  const BusyScope busy(m_nBusy);
  m_bDeclinedOpen = false;
  std::optional<FileBytes> bytes;
  std::error_code reason;
  {
    WaitCursorScope wait(m_waitCursor);
    try {
      bytes = FileBytes::Open(path, &reason);
    } catch (const std::bad_alloc&) {
      bytes.reset();  // reported below like any file that cannot be read
      reason = std::make_error_code(std::errc::not_enough_memory);
    }
  }
  if (!bytes) {
    m_messages.Warning(CannotReadText(path, reason));
    StartAfterFailedOpen();
    // The file is gone (a recent file, a file moved away), but changes to
    // it that were never saved are not: taken, they become the file again.
    if (m_pRecovery && reason == std::errc::no_such_file_or_directory &&
        m_pRecovery->Find(AbsolutePath(path))) {
      if (StartNewFile(path) && IsModified()) return true;
      StartAfterFailedOpen();
    }
    return false;
  }
  if (m_fileHook) m_fileHook(path, FileMoment::Opened);
  // Reading a program or an image as BibTeX would turn it into text that a
  // save writes back in place of it. (The zeros of a file shortened under
  // us are no reason to ask.)
  const bool binary = LooksBinary(bytes->View());
  if (bytes->Shrunk()) return FailChangedWhileRead(path);
  m_bDeclinedOpen = binary && !m_messages.AskYesNoDefaultNo(FillIn(kNotBibTeXQuestion, {path}));
  if (m_bDeclinedOpen) return false;
  // Hashed before the read, which gives the bytes back as it passes them.
  const std::uint64_t hash = m_bStampsFiles ? HashFileBytes(*bytes) : 0;
  if (bytes->Shrunk()) return FailChangedWhileRead(path);
  if (m_fileHook) m_fileHook(path, FileMoment::BeforeRead);
  const bool loaded = LoadBytes(path, bytes->View(), encoding, &*bytes);
  // What was read of a shortened file is partly zeros, not the file.
  if (bytes->Shrunk()) return FailChangedWhileRead(path);
  if (!loaded) return false;

  ForgetFile();
  m_strStampPath = AbsolutePath(path);
  if (m_bStampsFiles) m_stamp = StampOf(path, hash);
  if (m_stamp) m_stamp->target = FileTargetOf(path);
  m_bFileToCreate = false;
  if (m_records.m_nStrayBytes > 0)
    m_messages.Message(FillIn("%1 holds %2 that are not UTF-8; they are kept as they are.",
                              {path, text::Counted(static_cast<long long>(m_records.m_nStrayBytes),
                                                   "byte", "bytes")}));
  // A failed load of the recovered text has emptied the document: it must
  // not go on as the file, which a save would then overwrite.
  if (m_pRecovery && !OfferRecovery(m_strStampPath)) return false;
  return true;
}

bool CLitmarkDoc::LoadBytes(const std::string& path, std::string_view bytes,
                            const std::optional<text::Encoding>& encoding, reader::PassedBytes* passed) {
  WaitCursorScope wait(m_waitCursor);
  try {
    if (!OnNewDocument()) return false;
    m_records.Clear();
    reader::PieceOptions pieces;
    pieces.passed = passed;
    ReadFile(m_records, bytes, encoding, pieces);
    UpdateAllViews(nullptr);
  } catch (const std::exception&) {
    // The reader has told the user what stopped it.
    wait.End();
    m_messages.Warning(WithPathAndReason(kCannotOpen, path, std::error_code()));
    StartAfterFailedOpen();
    return false;
  }
  SetModifiedFlag(false);
  m_records.GoFirst(true);
  m_bNewDocument = false;
  m_bJustOpened = true;
  return true;
}

bool CLitmarkDoc::FailChangedWhileRead(const std::string& path) {
  m_messages.Warning(FillIn(kChangedWhileRead, {path}));
  StartAfterFailedOpen();
  return false;
}

void CLitmarkDoc::StartAfterFailedOpen() {
  DeleteContents();
  if (OnNewDocument()) return;
  // Without definitions New leaves the emptied document as it is; it must
  // not keep the old path, or a Save would overwrite that file with nothing.
  SetPathName({});
  SetModifiedFlag(false);
  m_bNewDocument = true;
  ForgetFile();
  if (m_records.IsEmpty()) {
    m_records.m_pTypes = &m_definitions;
    m_records.DeleteRecord();
  }
}

void CLitmarkDoc::ForgetFile() {
  m_strStampPath.clear();
  m_stamp.reset();
  m_declinedReload.reset();
  m_strBackedUp.clear();
}

void CLitmarkDoc::WriteContents(ByteSink& out) { WriteFile(m_records, out, &m_writtenEncoding); }

bool CLitmarkDoc::StartNewFile(const std::string& path) {
  if (!OnNewDocument()) return false;
  SetPathName(AbsolutePath(path), false);
  m_bFileToCreate = true;
  m_messages.Status(FillIn(kNotCreatedYet, {GetPathName()}));
  if (m_pRecovery && !OfferRecovery(GetPathName())) return false;
  return true;
}

void CLitmarkDoc::MentionUntitledRecovery() {
  if (!m_pRecovery) return;
  if (const std::optional<RecoveryFiles::Found> found = m_pRecovery->LeftByUntitled())
    m_messages.Status(FillIn(kUntitledRecoveryKept, {found->path}));
}

bool CLitmarkDoc::OnSaveDocument(const std::string& path, AtLink atLink) {
  const BusyScope busy(m_nBusy);
  m_records.StoreRecord();
  m_records.m_nBufferSize = BufferSizeSetting();
  const bool existed = Exists(path);
  const text::Encoding encoding = m_records.m_encoding;
  m_writtenEncoding = encoding;
  bool saved = false;
  std::uint64_t hash = 0;
  std::error_code reason;
  {
    WaitCursorScope wait(m_waitCursor);
    saved = SaveFileSafely(
        path,
        [this, &hash](ByteSink& out) {
          if (!m_bStampsFiles) return WriteContents(out);
          HashingSink hashing(out);
          WriteContents(hashing);
          hash = hashing.Hash();
        },
        &reason, atLink);
  }
  if (!saved) {
    m_lastSaveError = reason;
    if (m_bOfferOtherName && IsPermissionProblem(reason)) {
      m_messages.Warning(FillIn(kCannotWrite, {AbsolutePath(path), reason.message()}));
      return false;
    }
    // What the system said, and nothing it did not: the safe save leaves
    // the file as it was.
    std::string text = path + " could not be saved";
    if (reason) text += ": " + reason.message();
    text += existed ? ". The file is unchanged." : ". No file was written.";
    m_messages.Warning(text);
    return false;
  }
  m_lastSaveError.clear();
  m_strStampPath = AbsolutePath(path);
  if (m_bStampsFiles) m_stamp = StampOf(ResolveSymlinks(path), hash);
  if (m_stamp) m_stamp->target = FileTargetOf(path);
  m_declinedReload.reset();
  m_bFileToCreate = false;
  SetModifiedFlag(false);
  if (m_writtenEncoding != encoding) {
    // The status bar's code page is the one the next save writes in.
    m_records.m_encoding = m_writtenEncoding;
    m_messages.Status(FillIn(kSavedInUtf8, {FileNameOfPath(path), encoding.DisplayName()}));
    return true;
  }
  m_messages.Status(FillIn("Saved %1 (%2).", {FileNameOfPath(path),
                                              text::Counted(RecordCount(), "record", "records")}));
  return true;
}

std::optional<std::string> CLitmarkDoc::NewLinkTarget(const std::string& path) const {
  if (!m_stamp || AbsolutePath(path) != m_strStampPath) return std::nullopt;
  return ::NewLinkTarget(path, *m_stamp);
}

bool CLitmarkDoc::ChangedByAnotherProgram(const std::string& path, bool beforeSave) {
  if (!m_stamp || AbsolutePath(path) != m_strStampPath) return false;
  const std::string real = ResolveSymlinks(path);
  return beforeSave ? ContentChangedOnDisk(real, *m_stamp) : ChangedOnDisk(real, *m_stamp);
}

bool CLitmarkDoc::KeepBackup(const std::string& path, bool evenWithoutBackups) {
  const std::string absolute = AbsolutePath(path);
  if (!evenWithoutBackups && !settings::IsSet(m_settings, settings::kBackup)) return true;
  if (absolute == m_strBackedUp) return true;
  const std::string real = ResolveSymlinks(path);
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;  // nothing to keep

  const std::string backup = path + ".bak";
  // A link planted under the backup's name must not lead the old bytes (and
  // the file's permissions) into the file it names: the backup replaces it.
  const std::optional<std::string> replacedLink =
      IsSymbolicLink(backup) ? std::optional(ResolveSymlinks(backup)) : std::nullopt;
  bool kept = false;
  bool shrunk = false;
  std::error_code error;
  {
    WaitCursorScope wait(m_waitCursor);
    std::optional<FileBytes> old = FileBytes::Open(real, &error);
    if (old && m_fileHook) m_fileHook(real, FileMoment::Opened);
    // Copied in steps that give each step's bytes back, so that a large
    // file is not in memory whole beside the records about to be saved.
    if (old)
      kept = SaveCopySafely(
          backup, real,
          [&old, &shrunk](ByteSink& out) {
            old->WriteTo(out);
            // A copy with zeros in place of the file's end is no backup.
            shrunk = old->Shrunk();
            if (shrunk) throw std::runtime_error("shrunk");
          },
          &error, AtLink::Replace);
    // A system call given bytes past the new end fails (EFAULT) rather
    // than faulting; the shrink is the reason to give.
    if (!kept && old && old->Shrunk()) shrunk = true;
  }
  if (!kept) {
    m_messages.Warning(FillIn("Could not keep the old %1 as %2: %3. The file was not saved.",
                              {path, backup,
                               shrunk  ? std::string("another program changed it while it was copied")
                               : error ? error.message()
                                       : std::string("it could not be copied")}));
    return false;
  }
  m_strBackedUp = absolute;
  if (replacedLink)
    m_messages.Status(FillIn("%1 was a link to %2. The backup took the link's place; %2 was not changed.",
                             {backup, *replacedLink}));
  return true;
}

bool CLitmarkDoc::DoSave(bool askForName) {
  std::string target = GetPathName();
  for (;;) {
    if (askForName || target.empty()) {
      std::string initial = target;
      if (initial.empty()) {
        initial = GetTitle();
        if (initial.find('.') == std::string::npos) initial += kBibSuffix;
      }
      std::optional<std::string> chosen = m_chooser.ChooseFileToSave(
          {std::string(), std::string(kBibFilter), std::string(kBibSuffix), initial});
      if (!chosen || chosen->empty()) return false;
      target = *chosen;
    }
    // A file or folder that cannot be written is said so first, before a
    // backup beside it fails or the chooser opens without a word.
    const std::error_code problem = WriteProblem(target);
    if (problem) {
      m_messages.Warning(FillIn(kCannotWrite, {AbsolutePath(target), problem.message()}));
      askForName = true;
      continue;
    }
    switch (SaveTo(target)) {
      case SaveResult::Saved:
        return true;
      case SaveResult::Failed:
        return false;
      case SaveResult::NotWritable:
        askForName = true;
        continue;
    }
  }
}

CLitmarkDoc::SaveResult CLitmarkDoc::SaveTo(const std::string& target) {
  AtLink atLink = AtLink::Follow;
  bool overwritesAnotherProgram = false;
  if (const std::optional<std::string> linked = NewLinkTarget(target)) {
    // Saving through the link would write into another file without a word.
    switch (m_messages.AskChoice(FillIn(kNowALinkQuestion, {AbsolutePath(target), *linked}),
                                 "Save to &Target", "Save as &New File")) {
      case Messages::Answer::Cancel:
        return SaveResult::Failed;
      case Messages::Answer::Yes:
        overwritesAnotherProgram = true;
        break;
      case Messages::Answer::No:
        atLink = AtLink::Replace;  // the file the link leads to stays as it is
        break;
    }
  } else {
    overwritesAnotherProgram = ChangedByAnotherProgram(target, true);
    if (overwritesAnotherProgram &&
        !m_messages.AskYesNo(FillIn(kChangedOverwriteQuestion, {AbsolutePath(target)})))
      return SaveResult::Failed;
  }
  // The version another program wrote is the one a backup keeps now,
  // whatever the setting: it exists nowhere else.
  if (overwritesAnotherProgram) m_strBackedUp.clear();
  if (atLink == AtLink::Follow && !KeepBackup(target, overwritesAnotherProgram))
    return SaveResult::Failed;
  const std::string before = GetPathName();
  m_bOfferOtherName = true;
  const bool saved = OnSaveDocument(target, atLink);
  m_bOfferOtherName = false;
  if (!saved) return IsPermissionProblem(m_lastSaveError) ? SaveResult::NotWritable : SaveResult::Failed;
  // A file this document wrote is no one's earlier version.
  m_strBackedUp = AbsolutePath(target);
  SetPathName(target);
  if (m_pRecovery) {
    m_pRecovery->Remove(before);
    m_pRecovery->Remove(GetPathName());
  }
  return SaveResult::Saved;
}

bool CLitmarkDoc::SaveDocument() {
  m_records.StoreRecord();
  const std::string& path = GetPathName();
  // A file that is gone is saved under a name the user confirms, unless it
  // is the one this document is to create.
  return DoSave(path.empty() || (!Exists(path) && !m_bFileToCreate));
}

bool CLitmarkDoc::SaveDocumentAs() {
  m_records.StoreRecord();
  return DoSave(true);
}

bool CLitmarkDoc::SaveModified() {
  if (m_collectEdits) m_collectEdits();
  if (!IsModified()) return true;
  switch (m_messages.AskYesNoCancel(FillIn("Save changes to %1?", {GetTitle()}))) {
    case Messages::Answer::Cancel:
      return false;
    case Messages::Answer::No:
      if (m_pRecovery) m_pRecovery->Remove(GetPathName());
      return true;
    case Messages::Answer::Yes:
      break;
  }
  return SaveDocument();
}

void CLitmarkDoc::SetRecoveryFolder(std::string folder) {
  m_pRecovery = std::make_unique<RecoveryFiles>(std::move(folder));
}

void CLitmarkDoc::OnAutosaveTimer(std::chrono::steady_clock::time_point now) {
  // Never in the middle of another operation (its questions run the event
  // loop that gives the ticks).
  if (m_nBusy > 0) return;
  const int seconds = settings::Get(m_settings, settings::kAutosaveSeconds);
  if (!m_pRecovery || seconds <= 0 || !IsModified()) {
    m_autosaveFrom.reset();
    return;
  }
  if (!m_autosaveFrom) {
    m_autosaveFrom = now;
    return;
  }
  if (now - *m_autosaveFrom < std::chrono::seconds(seconds)) return;
  // A failed write is tried again at the next tick; the user's file is not
  // at stake, so nothing is said.
  if (WriteRecoveryFile()) m_autosaveFrom = now;
}

bool CLitmarkDoc::WriteRecoveryFile() {
  if (!m_pRecovery) return false;
  const BusyScope busy(m_nBusy);
  // The copy must hold the working record's edits, yet leave the record
  // list and the working record as they were: what is stored is the user's
  // to decide (Restore brings the stored record back).
  const auto produce = [this](ByteSink& out) {
    const recovery::SetAsideUnmatched unmatched(m_records);
    out.Write(unmatched.Head());
    WriteContents(out);
  };
  CBibRecord* const current = m_records.GetCurrent();
  if (!current) return m_pRecovery->Write(GetPathName(), produce);
  const CBibRecord stored = *current;
  const CBibRecord work = m_records.m_work;
  m_records.StoreRecord();
  const bool written = m_pRecovery->Write(GetPathName(), produce);
  m_records.PutBackStored(stored);
  m_records.m_work = work;
  m_records.SyncTypes();
  return written;
}

bool CLitmarkDoc::OfferRecovery(const std::string& path) {
  const std::optional<RecoveryFiles::Found> found = m_pRecovery->Find(path);
  if (!found) return true;
  if (!m_messages.AskYesNo(FillIn(kRecoverQuestion,
                                  {path, RecoveryFiles::TimeText(found->modifiedNs)}))) {
    m_messages.Status(FillIn(kRecoveryKept, {found->path}));
    return true;
  }
  // An unreadable recovery file leaves the file's text in place; a failed
  // read of a readable one has emptied the document.
  return LoadRecovered(*found) || !m_bNewDocument;
}

bool CLitmarkDoc::RecoverUntitled() {
  if (!m_pRecovery) return false;
  const std::optional<RecoveryFiles::Found> found = m_pRecovery->LeftByUntitled();
  if (!found) return false;
  // Either way the file becomes this program's: Yes edits its text, No keeps
  // it until the next autosave replaces it.
  m_pRecovery->Adopt(*found);
  const RecoveryFiles::Found own{m_pRecovery->PathFor(std::string()), found->modifiedNs};
  if (!m_messages.AskYesNo(
          FillIn(kRecoverQuestion, {GetTitle(), RecoveryFiles::TimeText(found->modifiedNs)})))
    return false;
  return LoadRecovered(own);
}

bool CLitmarkDoc::LoadRecovered(const RecoveryFiles::Found& found) {
  std::optional<FileBytes> bytes = FileBytes::Open(found.path);
  if (!bytes) {
    m_messages.Warning(FillIn("Could not read the recovered changes in %1.", {found.path}));
    return false;
  }
  if (m_fileHook) m_fileHook(found.path, FileMoment::Opened);
  // The document stays the one of its file: the same path, the stamp of
  // the file on disk, and modified, since the recovered text is not saved.
  const std::string path = m_strStampPath;
  const std::optional<FileStamp> stamp = m_stamp;
  const std::string backedUp = m_strBackedUp;
  const bool toCreate = m_bFileToCreate;
  const std::string docPath = GetPathName();
  if (m_fileHook) m_fileHook(found.path, FileMoment::BeforeRead);
  const recovery::RecoveredText recovered = recovery::Split(bytes->View());
  // The bytes a head precedes are no longer the file's from its start.
  const bool headless = recovered.bibtex.size() == bytes->View().size();
  const bool loaded = LoadBytes(found.path, recovered.bibtex, std::nullopt, headless ? &*bytes : nullptr);
  if (bytes->Shrunk()) return FailChangedWhileRead(found.path);
  if (!loaded) return false;
  recovery::PutBackUnmatched(m_records, recovered);
  m_records.LoadRecord(true);
  m_strStampPath = path;
  m_stamp = stamp;
  m_strBackedUp = backedUp;
  if (toCreate) {
    SetPathName(docPath, false);
    m_bFileToCreate = true;
  }
  SetModifiedFlag(true);
  return true;
}

bool CLitmarkDoc::CheckFileOnDisk() {
  if (m_nBusy > 0) return false;  // asked again at the next activation
  const std::string& path = GetPathName();
  if (path.empty() || !ChangedByAnotherProgram(path, false)) return false;
  if (m_collectEdits) m_collectEdits();
  if (IsModified()) return false;
  const std::optional<FileStamp> now = StampOf(ResolveSymlinks(path), 0);
  if (now && m_declinedReload && now->size == m_declinedReload->size &&
      now->modifiedNs == m_declinedReload->modifiedNs)
    return false;
  if (!m_messages.AskYesNo(FillIn(kChangedReloadQuestion, {path}))) {
    m_declinedReload = now;
    return false;
  }
  const std::string reopened = path;
  if (!OnOpenDocument(reopened)) {
    // No to a file that no longer looks like BibTeX keeps the document as
    // No to the reload does; any other failure has emptied it.
    if (!m_bDeclinedOpen) return true;
    m_declinedReload = now;
    return false;
  }
  SetPathName(reopened, false);
  return true;
}

namespace {

// What an import changes of a document besides the records it inserts, as
// it was before: enough to take the import back whole.
class ImportUndo {
 public:
  ImportUndo(CBibDatabase& records, CBibDatabase& definitions)
      : m_records(records),
        m_definitions(definitions),
        m_work(records.m_work),
        m_macroNames(records.m_astrMacroNames),
        m_macroValues(records.m_astrMacroValues),
        m_preamble(records.m_strPreamble),
        m_strayBytes(records.m_nStrayBytes),
        m_crLf(records.m_bCrLf),
        m_cursor(CursorOf(records)),
        m_typesWork(definitions.m_work),
        m_typesCursor(CursorOf(definitions)) {
    // The read adds the field names it meets to the entry types.
    for (int i = 0; i < definitions.GetCount(); ++i) m_types.push_back(*definitions.RecordAt(i));
  }

  /// Removes the count records inserted from index first on and puts back
  /// the rest.
  void TakeBack(int first, int count) {
    // Deleted through the database, which keeps its index of keys.
    for (int k = 0; k < count; ++k) {
      m_records.MoveTo(first);
      m_records.DeleteRecord();
    }
    for (int i = 0; i < m_definitions.GetCount() && i < static_cast<int>(m_types.size()); ++i)
      *m_definitions.RecordAt(i) = m_types[static_cast<std::size_t>(i)];
    m_definitions.m_work = m_typesWork;
    m_typesCursor.Restore(m_definitions);
    m_records.m_work = m_work;
    m_records.m_astrMacroNames = m_macroNames;
    m_records.m_astrMacroValues = m_macroValues;
    m_records.m_strPreamble = m_preamble;
    m_records.m_nStrayBytes = m_strayBytes;
    m_records.m_bCrLf = m_crLf;
    m_records.m_strError.clear();
    m_cursor.Restore(m_records);
  }

 private:
  struct Cursor {
    int position;
    int number;
    bool bof;
    bool eof;
    void Restore(CRecordList& list) const {
      list.m_posCurrent = position;
      list.m_nRecord = number;
      list.m_bBOF = bof;
      list.m_bEOF = eof;
    }
  };
  static Cursor CursorOf(const CRecordList& list) {
    return {list.m_posCurrent, list.m_nRecord, list.m_bBOF, list.m_bEOF};
  }

  CBibDatabase& m_records;
  CBibDatabase& m_definitions;
  const CBibRecord m_work;
  const std::vector<std::string> m_macroNames;
  const std::vector<std::string> m_macroValues;
  const std::string m_preamble;
  const std::size_t m_strayBytes;
  const bool m_crLf;
  const Cursor m_cursor;
  std::vector<CBibRecord> m_types;
  const CBibRecord m_typesWork;
  const Cursor m_typesCursor;
};

}  // namespace

void CLitmarkDoc::ImportFile() {
  const BusyScope busy(m_nBusy);
  std::optional<std::string> path = m_chooser.ChooseFileToOpen(
      {"Import BibTeX File", std::string(kBibFilter), std::string(kBibSuffix), std::string()});
  if (!path) return;
  std::error_code reason;
  std::optional<FileBytes> bytes = FileBytes::Open(*path, &reason);
  if (!bytes) {
    m_messages.Warning(CannotReadText(*path, reason));
    return;
  }
  if (m_fileHook) m_fileHook(*path, FileMoment::Opened);
  // (The zeros of a file shortened under us are no reason to ask.)
  const bool binary = LooksBinary(bytes->View());
  if (bytes->Shrunk()) {
    m_messages.Warning(FillIn(kChangedWhileRead, {*path}));
    return;
  }
  if (binary && !m_messages.AskYesNoDefaultNo(FillIn(kNotBibTeXImportQuestion, {*path}))) return;

  // The imported file's encoding and unread rest are not the document's:
  // the document is still saved in its own encoding, and the rest of a file
  // that is not written back must not be.
  CBibRecord* const current = m_records.GetCurrent();
  // The records come in before the current one, so they take the indexes
  // from its index on.
  const int firstNew = std::max(m_records.m_posCurrent, 0);
  const int countBefore = m_records.GetCount();
  const text::Encoding encoding = m_records.m_encoding;
  std::string unread = m_records.m_strUnreadText;
  ImportUndo undo(m_records, m_definitions);
  if (m_fileHook) m_fileHook(*path, FileMoment::BeforeRead);

  m_records.m_bAppend = false;
  bool completed = true;
  bool shrunk = false;
  {
    WaitCursorScope wait(m_waitCursor);
    try {
      reader::PieceOptions pieces;
      pieces.passed = &*bytes;
      ReadFile(m_records, bytes->View(), std::nullopt, pieces);
    } catch (const std::exception&) {
      completed = false;  // the reader has told the user
    }
    m_records.m_encoding = encoding;
    m_records.m_strUnreadText = std::move(unread);

    // Of a file another program shortened during the read nothing is kept:
    // what was read of it is partly zeros.
    shrunk = bytes->Shrunk();
    if (shrunk) {
      undo.TakeBack(firstNew, m_records.GetCount() - countBefore);
    } else {
      // The record that was current stays current, now behind the new ones.
      for (int i = 0; current && i < m_records.GetCount(); ++i) {
        if (m_records.RecordAt(i) == current) {
          m_records.MoveTo(i);
          m_records.LoadRecord(true);
          break;
        }
      }
    }
    UpdateAllViews(nullptr);
    m_records.m_bAppend = true;
  }
  if (shrunk) {
    m_messages.Warning(FillIn(kChangedWhileRead, {*path}));
    return;
  }
  m_records.ReportFirstSharedKey(firstNew, firstNew + m_records.GetCount() - countBefore);
  if (completed) SetModifiedFlag(true);
}

namespace {

constexpr std::string_view kNothingToPaste = "The clipboard holds no BibTeX record to paste.";
constexpr std::string_view kPasteAbandoned =
    "Nothing was pasted: a key or name in the text on the clipboard is longer than the longest "
    "one a record can hold. The document is unchanged.";

/// Reads into a database in insert mode for as long as it lives.
class InsertModeScope {
 public:
  explicit InsertModeScope(CBibDatabase& db) : m_db(db) { m_db.m_bAppend = false; }
  ~InsertModeScope() { m_db.m_bAppend = true; }
  InsertModeScope(const InsertModeScope&) = delete;
  InsertModeScope& operator=(const InsertModeScope&) = delete;

 private:
  CBibDatabase& m_db;
};

}  // namespace

int CLitmarkDoc::PasteText(std::string_view text) {
  // The reader may ask whether to go on, and its question runs the event
  // loop, whose autosave must not write a database half read.
  const BusyScope busy(m_nBusy);
  CBibRecord* const current = m_records.GetCurrent();
  const int firstNew = std::max(m_records.m_posCurrent, 0);
  const int countBefore = m_records.GetCount();
  ImportUndo undo(m_records, m_definitions);
  bool abandoned = false;
  {
    const InsertModeScope insert(m_records);
    try {
      static_cast<void>(ParseRecords(m_records, text));  // a stop keeps what was read, as Import does
    } catch (const ReadAbandoned&) {
      abandoned = true;
    } catch (...) {
      undo.TakeBack(firstNew, m_records.GetCount() - countBefore);
      throw;
    }
  }
  const int pasted = m_records.GetCount() - countBefore;
  if (abandoned || pasted == 0) {
    // Macros and text between entries count for nothing without a record.
    undo.TakeBack(firstNew, pasted);
    m_messages.Warning(std::string(abandoned ? kPasteAbandoned : kNothingToPaste));
    return 0;
  }
  for (int i = firstNew + pasted; current && i < m_records.GetCount(); ++i) {
    if (m_records.RecordAt(i) == current) {
      m_records.MoveTo(i);
      m_records.LoadRecord(true);
      break;
    }
  }
  m_messages.Status(pasted == 1 ? std::string("Pasted 1 record.")
                                : FillIn("Pasted %1 records.", {std::to_string(pasted)}));
  m_records.ReportFirstSharedKey(firstNew, firstNew + pasted);
  SetModifiedFlag(true);
  return pasted;
}

int CLitmarkDoc::RecordCount() {
  const int count = m_records.GetCount();
  return count == 1 && IsEmptyRecord(m_records) ? 0 : count;
}

std::string CLitmarkDoc::LoadedCountText() {
  const int records = RecordCount();
  const auto macros = static_cast<long long>(m_records.m_astrMacroNames.size());
  std::string text = records == 0 ? std::string("No records")
                                  : text::Counted(records, "Record", "Records");
  if (macros != 0) text += " and " + text::Counted(macros, "String macro", "String macros");
  text += " loaded.";
  // The status bar counts the one empty record a document always holds.
  if (records == 0) text += " The empty record shown is for a new one.";
  return text;
}

void CLitmarkDoc::GoToText(const std::string& text) {
  const std::string pattern = text.substr(0, text.find('"'));
  int field = -2;
  int position = -1;
  if (m_records.Find(field, position, pattern, true, false, true, false, false)) return;
  m_records.GoFirst(true);
  m_messages.Warning("String :" + text + ":");
  m_messages.Warning(FillIn("Could not find the name: %1", {text}));
}

std::string CLitmarkDoc::GetBibliographyName() const {
  const std::string name = FileNameOfPath(GetPathName());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  return text::ToLower(name.substr(0, dot));
}
