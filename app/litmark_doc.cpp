#include "app/litmark_doc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <system_error>

#include "app/file_bytes.h"
#include "app/link_check.h"
#include "app/litmark_doc_parts.h"
#include "app/recovery_files.h"
#include "app/safe_save.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "app/desktop_interfaces.h"
#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/layout_writer.h"
#include "model/encoding.h"
#include "model/messages.h"
#include "model/text.h"

using namespace litmark_doc;

namespace {

using text::FillIn;

constexpr std::string_view kCannotWrite = "%1 cannot be written: %2. Choose another name or folder.";
constexpr std::string_view kSavedInUtf8 =
    "%1 holds characters that %2 cannot store, so it was saved as UTF-8.";
constexpr std::string_view kNotCreatedYet = "%1 does not exist yet; it will be created when you save.";

constexpr std::string_view kNotBibTeXQuestion = "%1 does not look like a BibTeX file. Open it anyway?";
constexpr std::string_view kChangedOverwriteQuestion =
    "The file %1 has been changed by another program. Overwrite it?";
constexpr std::string_view kNowALinkQuestion =
    "%1 is now a link to %2. Save to %2, or save as a new file %1 in place of the link?";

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

/// The settings of how values are read and written, which a new document
/// and every open take from the settings of the moment.
void ReadValueSettings(const CSettingsFile& file, ReaderSettings& settings) {
  settings.m_bAccentsAsTeX =
      settings::Get(file, settings::kWriteAccentsAs) != settings::kAccentsAsUtf8;
  settings.m_verbatimFields = VerbatimFields(settings::Get(file, settings::kVerbatimFields));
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
  ReadValueSettings(m_settings, m_records.Settings());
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

ReaderSettings CLitmarkDoc::OpenSettings() const {
  ReaderSettings open;
  open.m_bTranslate = settings::IsSet(m_settings, settings::kTranslate);
  open.m_bKeepTogether = settings::IsSet(m_settings, settings::kKeepTogether);
  open.m_nBufferSize = BufferSizeSetting();
  ReadValueSettings(m_settings, open);
  open.m_bKeepLayout = settings::IsSet(m_settings, settings::kKeepLayout);
  return open;
}

void CLitmarkDoc::DeleteContents() {
  m_history.Clear();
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
  ReadValueSettings(m_settings, m_records.Settings());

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
  m_mode = DatabaseMode::kBibTeX;
  m_strModeReason.clear();
  return true;
}

bool CLitmarkDoc::OnOpenDocument(const std::string& path,
                                 const std::optional<text::Encoding>& encoding) {
  m_records.Settings() = OpenSettings();

  const BusyScope busy(m_nBusy);
  m_bDeclinedOpen = false;
  std::optional<FileBytes> bytes;
  std::error_code reason;
  {
    WaitCursorScope wait(m_waitCursor);
    try {
      bytes = m_pFiles->Open(path, &reason);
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
  // Reading a program or an image as BibTeX would turn it into text that a
  // save writes back in place of it. (The zeros of a file shortened under
  // us are no reason to ask.)
  const bool binary = LooksBinary(bytes->View());
  if (const std::error_code trouble = bytes->Trouble()) return FailTroubledRead(path, trouble);
  m_bDeclinedOpen = binary && !m_messages.AskYesNoDefaultNo(FillIn(kNotBibTeXQuestion, {path}));
  if (m_bDeclinedOpen) return false;
  // Hashed before the read, which gives the bytes back as it passes them.
  const std::uint64_t hash = m_bStampsFiles ? HashFileBytes(*bytes) : 0;
  if (const std::error_code trouble = bytes->Trouble()) return FailTroubledRead(path, trouble);
  m_pFiles->ReadingNext(path);
  const bool loaded = LoadBytes(path, bytes->View(), encoding, &*bytes);
  // What was read of a shortened file is partly zeros, not the file; that
  // of a file rewritten in place partly the old bytes, partly the new.
  if (const std::error_code trouble = bytes->Trouble()) return FailTroubledRead(path, trouble);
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
    AdoptModeOfRecords(bytes, encoding);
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

bool CLitmarkDoc::FailTroubledRead(const std::string& path, const std::error_code& trouble) {
  m_messages.Warning(ReadTroubleText(path, trouble));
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

void CLitmarkDoc::WriteContents(ByteSink& out) {
  if (settings::IsSet(m_settings, settings::kKeepLayout))
    WriteFileKeepingLayout(m_records, out, &m_writtenEncoding);
  else
    WriteFile(m_records, out, &m_writtenEncoding);
}

bool CLitmarkDoc::StartNewFile(const std::string& path) {
  if (!OnNewDocument()) return false;
  SetPathName(AbsolutePath(path), false);
  m_bFileToCreate = true;
  m_messages.Status(FillIn(kNotCreatedYet, {GetPathName()}));
  if (m_pRecovery && !OfferRecovery(GetPathName())) return false;
  return true;
}


bool CLitmarkDoc::OnSaveDocument(const std::string& path, AtLink atLink) {
  const BusyScope busy(m_nBusy);
  m_history.TakePendingEdits();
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
  m_history.MarkSaved();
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

namespace {
constexpr std::string_view kOpenInAnotherWindow =
    "%1 is open in another window. Save it there, or choose another name.";
}  // namespace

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
      // Two windows of one file would each save over the other's changes.
      if (m_isOpenElsewhere && m_isOpenElsewhere(AbsolutePath(target))) {
        m_messages.Warning(FillIn(kOpenInAnotherWindow, {AbsolutePath(target)}));
        continue;
      }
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
  m_history.TakePendingEdits();
  m_records.StoreRecord();
  const std::string& path = GetPathName();
  // A file that is gone is saved under a name the user confirms, unless it
  // is the one this document is to create.
  return DoSave(path.empty() || (!Exists(path) && !m_bFileToCreate));
}

bool CLitmarkDoc::SaveDocumentAs() {
  m_history.TakePendingEdits();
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
  if (!m_strModeReason.empty() && m_mode == DatabaseMode::kBiblatex)
    text += " " + FillIn("%1 opened in biblatex mode (%2).",
                         {FileNameOfPath(GetPathName()), m_strModeReason});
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
