// The record form's commands on the fields of an entry type: the
// edit-labels mode with its field swap, Add Field and Edit Field.

#include "ui/litmark_view.h"

#include <QLabel>

#include "app/litmark_doc.h"
#include "app/undo_history.h"
#include "bibtex/bib_reader.h"
#include "model/bib_database.h"
#include "model/messages.h"
#include "model/text.h"
#include "ui/add_field_dialog.h"
#include "ui/edit_field_dialog.h"
#include "ui/qt_text.h"

void CLitmarkView::OnEditLabels() {
  // What was typed is kept: the form is built again from the stored record.
  if (!UpdateRecord(true)) return;
  EndTypingRun();
  // Runs before the flag flips, so m_bEditLabels still tells which side control of each row is on
  // screen: the name list in edit-labels mode, the label otherwise. Rows not used yet have
  // neither.
  for (const Row& r : m_rows) {
    QWidget* side = m_bEditLabels ? static_cast<QWidget*>(r.names) : r.label;
    if (side) side->hide();
  }
  m_nVisibleRows = 0;
  m_bEditLabels = !m_bEditLabels;
  DoDataExchange(false);
  FillTypeCombo();
  OnRecordRestore();
  UpdateRecord(false);
  RefreshFields();
}

void CLitmarkView::OnFieldNameSelected(int row) {
  CTypeCombo* names = NameCombo(row);
  if (!names) return;
  const int chosen = names->currentIndex();
  // Each row's list stands at its own field, so an index equal to the row asks for no swap, and -1
  // means nothing is selected.
  if (chosen == row || chosen < 0) return;
  if (!UpdateRecord(true)) return;
  // Pending typing becomes its own step first, so that undoing the swap leaves the typed text in
  // place.
  EndTypingRun();
  {
    // With Keep Together every record of the type trades the two texts.
    StepRecorder step(m_document, StepScope::kEverything,
                      "Swap " + std::string(m_pDatabase->FieldName(row)) + " and " +
                          std::string(m_pDatabase->FieldName(chosen)));
    m_pDatabase->SwapFields(row, chosen);
    m_pDatabase->StoreRecord();
    step.Finish();
  }
  FillLabelCombos();
  m_document.UpdateAllViews(this);
  UpdateRecord(false);
}

void CLitmarkView::OnAddField() {
  if (!UpdateRecord(true)) return;
  CBibDatabase& db = *m_pDatabase;
  EndTypingRun();
  CAddFieldDlg dialog(m_document.Settings(), m_document.GetMessages(), this);
  for (int row = 0; row < RowCount(); ++row) dialog.m_astrTypeFields.emplace_back(db.FieldName(row));
  if (!m_runDialog(dialog)) return;
  m_focus.undoAvailable = false;

  const std::string name = text::ToLower(dialog.m_strName);
  // Stops at the field of that name, at the first free slot, or at kRowCount when all are taken.
  // With author, title and year in rows 0 to 2, "title" stops at 1 and counts as existing, while
  // "note" stops at 3 and is added there.
  int row = 0;
  while (row < kRowCount && !db.FieldName(row).empty() && db.FieldName(row) != name) ++row;
  Messages& messages = m_document.GetMessages();
  if (!CheckKey(db, name)) {
    messages.Warning(db.GetError());
    return;
  }
  const bool exists = row < kRowCount && !db.FieldName(row).empty();
  if (exists) {
    messages.Warning("A " + name + " field already exists");
  } else if (row >= kRowCount) {
    messages.Warning("There are not enough spare fields to change type.");
  } else {
    StepRecorder step(m_document, StepScope::kCurrentRecord, "Add field " + name);
    db.SetFieldName(row, name);
    step.Finish();
  }
  UpdateRecord(false);
  RefreshFields();
  // An existing field gets the focus too, after its warning; only a full type has no row to go to.
  if (row < kRowCount) FocusEdit(row);
}

void CLitmarkView::OnEditField() {
  const int row = m_focus.current;
  // The key has index -1 and is not a field.
  if (row < 0) return;
  if (!UpdateRecord(true)) return;
  CEditFieldDlg dialog(this);
  dialog.m_strLabel = m_pDatabase->FieldName(row);
  dialog.m_strText = m_pDatabase->FieldValue(row);
  if (!m_runDialog(dialog)) return;
  EndFieldEdit(row);
  EndTypingRun();
  // Set only after EndTypingRun, which names its step after the field typed in before.
  m_focus.lastChanged = row;
  // The same conversion TakeTypedText gives to text typed in the form.
  const std::string text = m_pDatabase->WithLineBreaks(dialog.m_strText);
  {
    // Stored as its own step, so that Undo takes the dialog's text back.
    StepRecorder step(m_document, StepScope::kCurrentRecord,
                      "Edit field " + std::string(m_pDatabase->FieldName(row)));
    m_pDatabase->m_work.SetField(row, text);
    m_pDatabase->StoreRecordCheckingKey();
    step.Finish();
  }
  UpdateRecord(false);
}
