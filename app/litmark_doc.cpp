#include "app/litmark_doc.h"

#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <system_error>

#include "app/file_bytes.h"
#include "app/safe_save.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "app/desktop_interfaces.h"
#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "model/messages.h"
#include "model/text.h"

namespace {

constexpr std::string_view kBibFilter = "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||";
constexpr std::string_view kBibSuffix = ".bib";

using text::FillIn;

constexpr std::string_view kCannotOpen = "Could not open file";
constexpr std::string_view kCannotSave =
    "Could not save file. It could be write protected or open in another program.";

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

bool IsWritableFile(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) == 0;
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
  if (!definitions) definitions = ReadFileBytes(path);
  if (!definitions) {
    m_messages.Warning("Could not open field definition file: " + path + ", check litmark.ini");
    return false;
  }

  DeleteContents();
  SetPathName({});
  SetModifiedFlag(false);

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

  WaitCursorScope wait(m_waitCursor);
  std::error_code reason;
  try {
    std::optional<FileBytes> bytes = FileBytes::Open(path, &reason);
    if (!bytes) throw std::system_error(reason);
    if (!OnNewDocument()) return false;
    m_records.Clear();
    reader::PieceOptions pieces;
    pieces.passed = &*bytes;
    ReadFile(m_records, bytes->View(), encoding, pieces);
    UpdateAllViews(nullptr);
  } catch (const std::exception&) {
    // The reader has told the user what stopped it; only the system's
    // failures have a reason to add.
    m_messages.Warning(WithPathAndReason(kCannotOpen, path, reason));
    DeleteContents();
    if (!OnNewDocument()) {
      // Without definitions New leaves the emptied document as it is; it
      // must not keep the old path, or a Save would overwrite that file
      // with nothing.
      SetPathName({});
      SetModifiedFlag(false);
      m_bNewDocument = true;
      if (m_records.IsEmpty()) {
        m_records.m_pTypes = &m_definitions;
        m_records.DeleteRecord();
      }
    }
    return false;
  }
  wait.End();
  if (m_records.m_nStrayBytes > 0)
    m_messages.Message(FillIn("%1 holds %2 bytes that are not UTF-8; they are kept as they are.",
                              {path, std::to_string(m_records.m_nStrayBytes)}));
  SetModifiedFlag(false);
  m_records.GoFirst(true);
  m_bNewDocument = false;
  m_bJustOpened = true;
  return true;
}

void CLitmarkDoc::WriteContents(ByteSink& out) { WriteFile(m_records, out); }

bool CLitmarkDoc::OnSaveDocument(const std::string& path) {
  m_records.StoreRecord();
  m_records.m_nBufferSize = BufferSizeSetting();
  bool saved = false;
  std::error_code reason;
  {
    WaitCursorScope wait(m_waitCursor);
    saved = SaveFileSafely(path, [this](ByteSink& out) { WriteContents(out); }, &reason);
  }
  if (!saved) {
    m_messages.Warning(WithPathAndReason(kCannotSave, path, reason));
    return false;
  }
  SetModifiedFlag(false);
  m_messages.Status(FillIn("Saved %1 (%2 records).",
                           {FileNameOfPath(path), std::to_string(RecordCount())}));
  return true;
}

bool CLitmarkDoc::DoSave(bool askForName) {
  std::string target = GetPathName();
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
  if (!OnSaveDocument(target)) return false;
  SetPathName(target);
  return true;
}

bool CLitmarkDoc::SaveDocument() {
  m_records.StoreRecord();
  return DoSave(!IsWritableFile(GetPathName()));
}

bool CLitmarkDoc::SaveDocumentAs() {
  m_records.StoreRecord();
  return DoSave(true);
}

bool CLitmarkDoc::SaveModified() {
  if (!IsModified()) return true;
  switch (m_messages.AskYesNoCancel(FillIn("Save changes to %1?", {GetTitle()}))) {
    case Messages::Answer::Cancel:
      return false;
    case Messages::Answer::No:
      return true;
    case Messages::Answer::Yes:
      break;
  }
  return SaveDocument();
}

void CLitmarkDoc::ImportFile() {
  std::optional<std::string> path = m_chooser.ChooseFileToOpen(
      {"Import BibTeX File", std::string(kBibFilter), std::string(kBibSuffix), std::string()});
  if (!path) return;
  std::optional<std::string> bytes = ReadFileBytes(*path);
  if (!bytes) return;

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

  m_records.m_bAppend = false;
  bool completed = true;
  {
    WaitCursorScope wait(m_waitCursor);
    try {
      ReadFile(m_records, *bytes);
    } catch (const std::exception&) {
      completed = false;  // the reader has told the user
    }
    m_records.m_encoding = encoding;
    m_records.m_strUnreadText = std::move(unread);

    // The record that was current stays current, now behind the new ones.
    for (int i = 0; current && i < m_records.GetCount(); ++i) {
      if (m_records.RecordAt(i) == current) {
        m_records.MoveTo(i);
        m_records.LoadRecord(true);
        break;
      }
    }
    UpdateAllViews(nullptr);
    m_records.m_bAppend = true;
  }
  m_records.ReportFirstSharedKey(firstNew, firstNew + m_records.GetCount() - countBefore);
  if (completed) SetModifiedFlag(true);
}

int CLitmarkDoc::RecordCount() {
  const int count = m_records.GetCount();
  return count == 1 && IsEmptyRecord(m_records) ? 0 : count;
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
