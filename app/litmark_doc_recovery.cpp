#include "app/litmark_doc.h"

#include <optional>
#include <string>

#include "app/desktop_interfaces.h"
#include "app/file_bytes.h"
#include "app/litmark_doc_parts.h"
#include "app/recovery_files.h"
#include "app/recovery_text.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "model/messages.h"
#include "model/text.h"

using namespace litmark_doc;

namespace {

using text::FillIn;

constexpr std::string_view kRecoveryKept =
    "The changes that were not saved stay in %1 until this document is saved or autosaved.";
constexpr std::string_view kUntitledRecoveryKept =
    "Changes to an untitled document that were not saved are kept in %1; start Litmark "
    "without a file to recover them.";
constexpr std::string_view kRecoverQuestion =
    "Litmark found changes to %1 that were not saved (%2). Recover them?";

}  // namespace

void CLitmarkDoc::MentionUntitledRecovery() {
  if (!m_pRecovery) return;
  if (const std::optional<RecoveryFiles::Found> found = m_pRecovery->LeftByUntitled())
    m_messages.Status(FillIn(kUntitledRecoveryKept, {found->path}));
}

void CLitmarkDoc::SetRecoveryFolder(std::string folder, int untitledNumber) {
  m_pRecovery = std::make_unique<RecoveryFiles>(std::move(folder), untitledNumber);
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
  // Not adopted, it is recovered where it lies.
  const RecoveryFiles::Found own =
      m_pRecovery->Adopt(*found) ? RecoveryFiles::Found{m_pRecovery->PathFor(std::string()), found->modifiedNs}
                                 : *found;
  if (!m_messages.AskYesNo(
          FillIn(kRecoverQuestion, {GetTitle(), RecoveryFiles::TimeText(found->modifiedNs)})))
    return false;
  return LoadRecovered(own);
}

bool CLitmarkDoc::HasUntitledRecovery() const {
  return m_pRecovery && m_pRecovery->LeftByUntitled().has_value();
}

bool CLitmarkDoc::LoadRecovered(const RecoveryFiles::Found& found) {
  std::optional<FileBytes> bytes = m_pFiles->Open(found.path, nullptr);
  if (!bytes) {
    m_messages.Warning(FillIn("Could not read the recovered changes in %1.", {found.path}));
    return false;
  }
  // The document stays the one of its file: the same path, the stamp of
  // the file on disk, and modified, since the recovered text is not saved.
  const std::string path = m_strStampPath;
  const std::optional<FileStamp> stamp = m_stamp;
  const std::string backedUp = m_strBackedUp;
  const bool toCreate = m_bFileToCreate;
  const std::string docPath = GetPathName();
  m_pFiles->ReadingNext(found.path);
  const recovery::RecoveredText recovered = recovery::Split(bytes->View());
  // The bytes a head precedes are no longer the file's from its start.
  const bool headless = recovered.bibtex.size() == bytes->View().size();
  const bool loaded = LoadBytes(found.path, recovered.bibtex, std::nullopt, headless ? &*bytes : nullptr);
  if (const std::error_code trouble = bytes->Trouble()) return FailTroubledRead(found.path, trouble);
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
  m_history.MarkUnsaved();  // no undo leads back to what the file holds
  return true;
}
