// The record form's editing: storing and checking the record, moving
// between fields and records, the clipboard and Undo, the type change, Find
// and Select Record, Sort and Save, and the frame's record commands.

#include "ui/litmark_view.h"

#include <QDialog>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "app/undo_history.h"
#include "bibtex/bib_writer.h"
#include "model/bib_database.h"
#include "model/messages.h"
#include "model/record_checks.h"
#include "model/text.h"
#include "ui/bib_list.h"
#include "ui/find_record_dialog.h"
#include "ui/main_frame.h"
#include "ui/qt_text.h"
#include "ui/record_table_model.h"
#include "ui/select_record_dialog.h"

namespace {

// Position in a QString (UTF-16) of character number index of the same text.
int QtIndexOfChar(const QString& text, std::size_t index) {
  // A character outside the basic plane takes two UTF-16 units. In a text of "a", one such
  // character and "b", character 2 is at position 3. An index beyond the end gives the text's
  // length, and a high surrogate at the very end counts as one unit.
  int at = 0;
  for (std::size_t i = 0; i < index && at < text.size(); ++i)
    at += text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
  return at;
}

}  // namespace

// ---------------------------------------------------------------------------
// Storing and checking

bool CLitmarkView::UpdateRecord(bool save) {
  // While another view stands in the form's place, the form's controls may
  // still show a record the user has left there: none of them is taken.
  if (save && isHidden()) return true;
  DoDataExchange(save);
  if (!save) return true;
  m_document.UpdateAllViews(this);
  CollectModified();
  return ValidateRecord();
}

void CLitmarkView::CollectModified() {
  bool modified = false;
  const int rows = RowCount();
  for (int j = 0; j < rows; ++j) {
    CFieldEdit* edit = FieldEdit(j);
    if (!edit) continue;
    modified = modified || edit->IsModified();
    edit->ClearModified();
  }
  // The document's mark is the history's (and the typing's, which marks it
  // at every key): an edit typed in and typed back changes nothing.
  if (modified) m_document.UpdateAllViews(this);
}

// Stops at the first field with unbalanced braces but checks the key in any case. With both wrong
// the user gets two warnings, and the focus ends on the key. Empty fields pass.
bool CLitmarkView::ValidateRecord() {
  CBibDatabase& db = *m_pDatabase;
  Messages& messages = m_document.GetMessages();
  bool valid = true;
  const int rows = RowCount();
  for (int j = 0; j < rows; ++j) {
    // A copy: moving the focus may store the edits into the working record.
    const std::string value(db.FieldValue(j));
    if (value.empty() || IsBalancedFieldText(value)) continue;
    FocusEdit(j);
    FieldEdit(j)->SelectAllText();
    messages.Warning(BraceMessage(db.FieldName(j), value));
    valid = false;
    break;
  }
  if (const std::optional<std::size_t> at = FindKeyError(db.m_work.m_strKey)) {
    FocusEdit(-1);
    // The error position counts characters, while the edit selects by UTF-16 units.
    m_pKeyEdit->Select(QtIndexOfChar(m_pKeyEdit->Text(), *at), 1);
    messages.Warning(std::string(kKeyCharactersMessage));
    valid = false;
  }
  return valid;
}

void CLitmarkView::EndFieldEdit(int index) {
  Target(index)->DiscardUndo();
  CollectModified();
}

void CLitmarkView::OnFieldChanged(int index) {
  if (m_bExchanging) return;
  if (m_focus.lastChanged != index) {
    EndFieldEdit(m_focus.lastChanged);
    EndTypingRun();  // the working record does not hold this edit's change yet
    m_focus.lastChanged = index;
  }
  TakeTypedText(index);
  if (m_focus.undoAvailable) return;
  m_focus.undoAvailable = true;
  m_frame.UpdateCommandStates();  // Undo's keys work at once, not at the next idle time
}

void CLitmarkView::TakeTypedText(int index) {
  // The working record follows every keystroke, unchecked, so that an
  // autosave copies what is on the screen; the checks come when the record
  // is stored.
  CBibDatabase& db = *m_pDatabase;
  CFieldEdit* edit = index < 0 ? m_pKeyEdit : FieldEdit(index);
  if (!edit) return;
  if (index < 0) {
    db.m_work.m_strKey = edit->Value();
  } else {
    while (db.m_work.FieldCount() <= index) db.m_work.SetField(db.m_work.FieldCount(), "");
    db.m_work.SetField(index, db.WithLineBreaks(edit->Value()));
  }
  m_document.SetModifiedFlag();
  if (m_frame.isWindowModified()) return;
  m_frame.UpdateTitle();  // the title's mark and Save show the change at once
  m_frame.UpdateCommandStates();
}

void CLitmarkView::OnFieldFocused(int index) {
  if (index != m_focus.lastChanged) EndTypingRun();
}

std::string CLitmarkView::TypingRunName() const {
  return m_focus.undoAvailable ? RunName() : std::string();
}

std::string CLitmarkView::RunName() const {
  const int index = m_focus.lastChanged;
  if (index < 0) return "Change key";
  return "Typing in " +
         std::string(m_pDatabase ? m_pDatabase->FieldName(index) : std::string_view());
}

void CLitmarkView::EndTypingRun() {
  if (!m_pDatabase || !m_pDatabase->IsOnRecord()) return;
  StepRecorder step(m_document, StepScope::kCurrentRecord, RunName());
  m_pDatabase->StoreRecordCheckingKey();
  // Text typed and typed back again is no change: the mark is the
  // history's again.
  if (!step.Finish()) m_document.SetModifiedFlag(!m_document.History().IsAtSaved());
  m_focus.undoAvailable = false;  // the run is the history's now
}

// ---------------------------------------------------------------------------
// Moving between fields

void CLitmarkView::FocusEdit(int index) {
  CFieldEdit* edit = Target(index);
  // Taken from the edit itself, because Target may have fallen back to the key edit for a row that
  // has none.
  m_focus.current = edit->Index();
  edit->Widget()->setFocus(Qt::OtherFocusReason);
  ScrollIntoView(edit->Widget());
}

void CLitmarkView::ScrollIntoView(QWidget* control) {
  // The whole control, not only its caret as ensureWidgetVisible would;
  // its top when it is taller than the view.
  const QRect place(control->mapTo(m_pForm, QPoint(0, 0)), control->size());
  // The bottom is brought into view first and the top second, so the top wins when both do not
  // fit.
  ensureVisible(place.left(), place.top() + place.height(), 0, 0);
  ensureVisible(place.left(), place.top(), 0, 0);
}

void CLitmarkView::NextField() {
  // The type list stands between the key and the first field.
  if (m_pTypeCombo->hasFocus()) {
    if (RowCount() > 0) FocusEdit(0);
    return;
  }
  const int next = m_focus.current + 1;
  if (next >= std::min(RowCount(), kRowCount)) return;
  const int offset = m_focus.current >= 0 ? Target(m_focus.current)->SelectionStart() : 0;
  FocusEdit(next);
  Target(next)->SetCaret(offset);
}

void CLitmarkView::PreviousField() {
  if (m_pTypeCombo->hasFocus()) {
    FocusEdit(-1);
    return;
  }
  const int current = m_focus.current;
  if (current < 0) return;
  const int offset = current == 0 ? 0 : Target(current)->SelectionStart();
  FocusEdit(current - 1);
  Target(current - 1)->SetCaret(offset);
}

bool CLitmarkView::HandleFieldKey(int key) {
  // True tells the caller that the key was used up here.
  switch (key) {
    case Qt::Key_PageUp: OnPrevRecord(); return true;
    case Qt::Key_PageDown: OnNextRecord(); return true;
    case Qt::Key_Up: PreviousField(); return true;
    case Qt::Key_Down: NextField(); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Moving between records

void CLitmarkView::MoveTo(const std::function<void(CBibDatabase&)>& go) {
  CollectModified();
  if (!UpdateRecord(true)) return;
  EndTypingRun();
  go(*m_pDatabase);
  ShowCurrentRecord();
}

void CLitmarkView::OnNextRecord() {
  MoveTo([](CBibDatabase& db) { db.GoNext(true); });
}

void CLitmarkView::OnPrevRecord() {
  MoveTo([](CBibDatabase& db) { db.GoPrev(true); });
}

void CLitmarkView::OnFirstRecord() {
  MoveTo([](CBibDatabase& db) { db.GoFirst(true); });
}

void CLitmarkView::OnLastRecord() {
  MoveTo([](CBibDatabase& db) { db.GoLast(true); });
}

void CLitmarkView::ShowCurrentRecord() {
  SelectWorkingType();
  // The exchange creates edits for rows the new type uses for the first time, which RefreshFields
  // then shows.
  UpdateRecord(false);
  RefreshFields();
  // A type without fields leaves only the key to take the focus.
  FocusEdit(RowCount() > 0 ? 0 : -1);
}

void CLitmarkView::OnRecordUpdate() {
  if (UpdateRecord(true)) EndTypingRun();
}

void CLitmarkView::OnRecordRestore() {
  // Loading the record again drops texts that were typed but not stored.
  m_pDatabase->LoadRecord(true);
  UpdateRecord(false);
  RefreshFields();
}

// ---------------------------------------------------------------------------
// Clipboard and Undo on the texts

void CLitmarkView::OnEditCopy() { Target(m_focus.current)->CopySelection(); }

void CLitmarkView::OnEditCut() {
  CFieldEdit* target = Target(m_focus.current);
  m_focus.undoAvailable = true;
  // Earlier changes are dropped before the cut, so that Undo takes back the cut alone. Paste does
  // the same.
  target->DiscardUndo();
  target->CutSelection();
}

void CLitmarkView::OnEditPaste() {
  CFieldEdit* target = Target(m_focus.current);
  m_focus.undoAvailable = true;
  target->DiscardUndo();
  target->PasteClipboard();
}

// ---------------------------------------------------------------------------
// Entry type

void CLitmarkView::OnFieldComboSelect(int index) {
  if (index != -2) {
    OnFieldNameSelected(index);
    return;
  }
  const int type = m_pTypeCombo->currentData().toInt();
  if (!UpdateRecord(true)) return;
  EndTypingRun();
  if (OfferModeMapping(type)) return;
  {
    // Stored at once: the list holds the record of the new type, and Undo
    // gives it its old type and fields back (and the types their fields).
    StepRecorder step(m_document, StepScope::kCurrentRecord,
                      "Change type to " + m_pTypeCombo->currentText().toStdString());
    m_pDatabase->ChangeType(type);
    m_pDatabase->StoreRecord();
    step.Finish();
  }
  m_document.UpdateAllViews(this);
  SelectWorkingType();
  UpdateRecord(false);
  RefreshFields();
}

// ---------------------------------------------------------------------------
// Find and Select Record

void CLitmarkView::OnFindRecord() {
  FindValues& values = m_frame.App().m_findValues;
  CFindRecordDlg dialog(this);
  dialog.m_strText = values.m_strText;
  dialog.m_bMatchCase = values.m_bMatchCase;
  dialog.m_bBackward = values.m_bBackward;
  dialog.m_bFromBeginning = values.m_bFromBeginning;
  if (!m_runDialog(dialog)) return;
  if (!UpdateRecord(true)) return;

  values.m_strText = dialog.m_strText;
  values.m_bMatchCase = dialog.m_bMatchCase;
  values.m_bBackward = dialog.m_bBackward;
  values.m_bFromBeginning = dialog.m_bFromBeginning;
  const std::string pattern =
      dialog.m_bMatchCase ? dialog.m_strText : text::ToLower(dialog.m_strText);

  // While the list shows only the records of a filter, the search goes to
  // those alone.
  const CBibList* list = m_frame.ListView();
  const bool onlyShown = list && list->Model().MarkShownRecords();
  int field = -2;
  int position = -1;
  if (!m_pDatabase->Find(field, position, pattern, dialog.m_bFromBeginning, dialog.m_bBackward,
                         dialog.m_bMatchCase, onlyShown, false)) {
    m_document.GetMessages().Warning("Could not find search string");
    return;
  }
  UpdateRecord(false);
  RefreshFields();
  FocusEdit(field);
  CFieldEdit* edit = Target(field);
  const QString shown = edit->Text();
  const std::size_t start = static_cast<std::size_t>(position);
  const int from = QtIndexOfChar(shown, start);
  const int to = QtIndexOfChar(shown, start + text::CharCount(dialog.m_strText));
  edit->Select(from, to - from);
}

void CLitmarkView::OnSelectRecord() {
  if (!UpdateRecord(true)) return;
  EndTypingRun();
  CSelectRecordDlg dialog(*m_pDatabase, this);
  if (!m_runDialog(dialog)) return;
  m_pDatabase->GoToNumber(dialog.m_nRecord, true);
  UpdateRecord(false);
  RefreshFields();
  FocusEdit(RowCount() > 0 ? 0 : -1);
}

// ---------------------------------------------------------------------------
// Sort and Save

void CLitmarkView::OnSortRecords() {
  UpdateRecord(true);  // a record that fails its checks is sorted as typed
  CBibDatabase& db = *m_pDatabase;
  EndTypingRun();
  {
    StepRecorder step(m_document, StepScope::kRecordList, "Sort");
    db.StoreRecord();
    db.SortByKey();
    db.GoFirst(true);
    step.Finish();
  }
  ShowCurrentRecord();
  db.GoFirst(true);
  m_frame.OnViewList();
}

void CLitmarkView::OnFileSave(bool saveAs) {
  if (settings::IsSet(m_document.Settings(), settings::kSortOnSave))
    OnSortRecords();
  else
    UpdateRecord(true);  // saved as typed; the check has said what is wrong
  // A save that fails has said why; the form shows the record either way.
  if (saveAs) {
    static_cast<void>(m_document.SaveDocumentAs());
    return;
  }
  static_cast<void>(m_document.SaveDocument());
  UpdateRecord(false);
}

// ---------------------------------------------------------------------------
// The frame's record commands

bool CLitmarkView::AddOrInsert(bool insert) {
  if (!UpdateRecord(true)) return false;
  CBibDatabase& db = *m_pDatabase;
  EndTypingRun();
  StepRecorder step(m_document, StepScope::kRecordList, insert ? "Insert record" : "Add record");
  if (insert)
    db.InsertRecord(true);
  else
    db.AddRecord(true, false);
  step.Finish();
  UpdateRecord(false);
  RefreshFields();
  FocusEdit(-1);
  return true;
}

bool CLitmarkView::AddNewRecord() { return AddOrInsert(false); }

bool CLitmarkView::InsertNewRecord() { return AddOrInsert(true); }

void CLitmarkView::CutCurrentRecord() {
  CollectModified();
  if (!UpdateRecord(true)) return;
  CBibDatabase& db = *m_pDatabase;
  EndTypingRun();
  m_frame.PutClipboardText(RecordText(db), false);
  StepRecorder step(m_document, StepScope::kRecordList, "Cut record");
  // Even the only record's cut is a change: the file still holds it.
  db.DeleteRecord();
  step.Finish();
  UpdateRecord(false);
  RefreshFields();
  FocusEdit(-1);
}

void CLitmarkView::CopyCurrentRecord() {
  CollectModified();
  if (!UpdateRecord(true)) return;
  EndTypingRun();
  m_frame.PutClipboardText(RecordText(*m_pDatabase), false);
}

void CLitmarkView::GetCurrentKey(std::string& key) {
  // When a check fails the caller's string is left untouched, so it needs a sensible value
  // beforehand. The call also copies the typed texts and may show warnings.
  if (UpdateRecord(true)) key = m_pDatabase->m_work.m_strKey;
}
