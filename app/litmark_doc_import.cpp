#include "app/litmark_doc.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "app/desktop_interfaces.h"
#include "app/file_bytes.h"
#include "app/import_undo.h"
#include "app/key_rule_setting.h"
#include "app/litmark_doc_parts.h"
#include "bibtex/bib_reader.h"
#include "exchange/database_exchange.h"
#include "exchange/foreign_import.h"
#include "exchange/format_detection.h"
#include "model/encoding.h"
#include "model/messages.h"
#include "model/text.h"

using namespace litmark_doc;

namespace {

using text::FillIn;

constexpr std::string_view kNotBibTeXImportQuestion =
    "%1 does not look like a BibTeX file. Import it anyway?";

constexpr std::string_view kImportFilter =
    "Reference Files (*.bib *.ris *.enw *.nbib *.medline "
    "*.json)|*.bib;*.ris;*.enw;*.nbib;*.medline;*.json|"
    "BibTeX Files (*.bib)|*.bib|RIS Files (*.ris)|*.ris|EndNote Files (*.enw)|*.enw|"
    "MEDLINE Files (*.nbib *.medline)|*.nbib;*.medline|CSL-JSON Files (*.json)|*.json|"
    "All Files (*.*)|*.*||";

/// The format of a file to import other than BibTeX, which the BibTeX
/// reader reads itself; nothing for BibTeX or a text of no known format.
std::optional<exchange::RecordFormat> ForeignFormat(std::string_view path, std::string_view text) {
  const std::optional<exchange::RecordFormat> format = exchange::DetectFormat(path, text);
  if (!format || *format == exchange::RecordFormat::kBibTeX) return std::nullopt;
  return format;
}

}  // namespace

void CLitmarkDoc::ImportFile() {
  // One step of the history, whatever the import inserts, or none.
  StepRecorder step(*this, StepScope::kRecordList, "Import");
  const int countBefore = m_records.GetCount();
  ImportChosenFile();
  step.SetName("Import " + text::Counted(m_records.GetCount() - countBefore, "record", "records"));
}

void CLitmarkDoc::ImportChosenFile() {
  const BusyScope busy(m_nBusy);
  std::optional<std::string> path = m_chooser.ChooseFileToOpen(
      {"Import Records", std::string(kImportFilter), std::string(kBibSuffix), std::string()});
  if (!path) return;
  std::error_code reason;
  std::optional<FileBytes> bytes = m_pFiles->Open(*path, &reason);
  if (!bytes) {
    m_messages.Warning(CannotReadText(*path, reason));
    return;
  }
  // (The zeros of a file shortened under us are no reason to ask.)
  const bool binary = LooksBinary(bytes->View());
  if (const std::error_code trouble = bytes->Trouble()) {
    m_messages.Warning(ReadTroubleText(*path, trouble));
    return;
  }
  if (const std::optional<exchange::RecordFormat> format = ForeignFormat(*path, bytes->View());
      format && !binary) {
    InsertForeign(exchange::ReadForeign(*format, text::DecodeFileBytes(bytes->View()).text), *path);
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
  m_pFiles->ReadingNext(*path);

  m_records.m_bAppend = false;
  bool completed = true;
  std::error_code trouble;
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

    // Of a file another program changed during the read, or one the system
    // could not read, nothing is kept: what was read of it is not the file.
    trouble = bytes->Trouble();
    if (trouble) {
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
  if (trouble) {
    m_messages.Warning(ReadTroubleText(*path, trouble));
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
  StepRecorder step(*this, StepScope::kRecordList, "Paste");
  const int pasted = InsertPastedText(text);
  step.SetName("Paste " + text::Counted(pasted, "record", "records"));
  return pasted;
}

int CLitmarkDoc::InsertPastedText(std::string_view text) {
  // The reader may ask whether to go on, and its question runs the event
  // loop, whose autosave must not write a database half read.
  const BusyScope busy(m_nBusy);
  if (const std::optional<exchange::RecordFormat> format = exchange::FormatOfContent(text);
      format && *format != exchange::RecordFormat::kBibTeX)
    return InsertForeign(exchange::ReadForeign(*format, text), "the clipboard");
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

namespace {

constexpr std::string_view kNothingImported = "%1\nNothing was imported.";
constexpr std::string_view kImportWhatWasRead = "%1\nImport the %2 records that could be read?";
constexpr std::string_view kNoRecordsIn = "%1 holds no records. Nothing was imported.";
constexpr std::string_view kImportFailed =
    "%1 could not be imported: %2. The document is unchanged.";

}  // namespace

int CLitmarkDoc::InsertForeign(exchange::ImportResult result, const std::string& source) {
  const BusyScope busy(m_nBusy);
  if (result.problem) {
    const std::string problem = exchange::ProblemText(*result.problem, source);
    if (result.records.empty()) {
      m_messages.Warning(FillIn(kNothingImported, {problem}));
      return 0;
    }
    if (!m_messages.AskYesNoDefaultNo(
            FillIn(kImportWhatWasRead, {problem, std::to_string(result.records.size())})))
      return 0;
  }
  if (result.records.empty()) {
    m_messages.Warning(FillIn(kNoRecordsIn, {source}));
    return 0;
  }
  const std::string imported = exchange::ImportedText(result, source);
  const int firstNew = std::max(m_records.m_posCurrent, 0);
  const int countBefore = m_records.GetCount();
  ImportUndo undo(m_records, m_definitions);
  try {
    WaitCursorScope wait(m_waitCursor);
    const InsertModeScope insert(m_records);
    const exchange::KeyRule rule = KeyRuleOf(m_settings);
    exchange::AppendToDatabase(m_records, std::move(result.records), &rule);
  } catch (const std::exception& error) {
    undo.TakeBack(firstNew, m_records.GetCount() - countBefore);
    UpdateAllViews(nullptr);
    m_messages.Warning(FillIn(kImportFailed, {source, error.what()}));
    return 0;
  }
  const int added = m_records.GetCount() - countBefore;
  UpdateAllViews(nullptr);
  m_messages.Status(imported);
  m_records.ReportFirstSharedKey(firstNew, firstNew + added);
  SetModifiedFlag(true);
  return added;
}
