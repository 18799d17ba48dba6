/*
 * Runs two dialogs that edit fields of the chosen records and makes their changes through Apply.
 * Both handlers ask for the chosen records first, since that call also stores the views' pending
 * edits, and the dialogs work on the database. Replace hands Apply to its dialog as a callback, so
 * the dialog itself decides when to change something; the batch edit applies its plan only after
 * the dialog is confirmed.
 */
#include "ui/record_edit_commands.h"

#include "app/document_step.h"
#include "app/find_values.h"
#include "app/litmark_doc.h"
#include "model/batch_edit.h"
#include "model/field_changes.h"
#include "model/messages.h"
#include "model/text.h"
#include "ui/command_ids.h"
#include "ui/edit_records_dialog.h"
#include "ui/replace_dialog.h"

RecordEditCommands::RecordEditCommands(CLitmarkDoc& document, Messages& messages,
                                       FindValues& findValues, QWidget& parent,
                                       const DialogRunner& runDialog, ChosenRecords chosen,
                                       ChangeRecords change, ShowRecord show)
    : m_document(document),
      m_messages(messages),
      m_findValues(findValues),
      m_parent(parent),
      m_runDialog(runDialog),
      m_chosen(std::move(chosen)),
      m_change(std::move(change)),
      m_show(std::move(show)) {}

void RecordEditCommands::Apply(const std::string& step, const std::vector<FieldChange>& changes) {
  CBibDatabase& records = m_document.m_records;
  // The lambdas hold step and changes by reference, so m_change has to run its argument before it
  // returns.
  m_change(
      [&] { RunDocumentStep(m_document, step, [&] { ApplyFieldChanges(records, changes); }); });
}

void RecordEditCommands::OnReplace() {
  const std::vector<int> chosen = m_chosen();
  CReplaceDlg dialog(
      m_document.m_records, chosen, m_findValues.m_strText, m_findValues.m_bMatchCase,
      [this](const std::string& step, const std::vector<FieldChange>& changes) {
        Apply(step, changes);
      },
      m_show, &m_parent);
  m_runDialog(dialog);
  // Taken over whatever the dialog returned, so the text and Match Case are remembered after a
  // cancel too.
  m_findValues.m_strText = dialog.FindText();
  m_findValues.m_bMatchCase = dialog.MatchCase();
}

void RecordEditCommands::OnEditSelectedRecords() {
  const std::vector<int> chosen = m_chosen();
  if (chosen.empty()) return;
  CEditRecordsDlg dialog(m_document.m_records, chosen, &m_parent);
  if (!m_runDialog(dialog)) return;
  const BatchPlan& plan = dialog.Plan();
  // A confirmed dialog without changes adds no step to the history and gives no status message.
  if (plan.changes.empty()) return;
  Apply(BatchStepName(plan), plan.changes);
  m_messages.Status(
      text::FillIn("Changed %1 of %2.",
                   {text::Counted(static_cast<long long>(plan.changes.size()), "field", "fields"),
                    text::Counted(plan.records, "record", "records")}));
}

// Both commands get the default state whatever is chosen; OnEditSelectedRecords does nothing by
// itself when no record is.
bool RecordEditCommands::QueryCommand(int id, CommandState& state) {
  switch (id) {
    case cmd::EditReplace:
    case cmd::EditSelectedRecords:
      state = CommandState{};
      return true;
    default:
      return false;
  }
}

void RecordEditCommands::ExecuteCommand(int id) {
  switch (id) {
    case cmd::EditReplace:
      OnReplace();
      break;
    case cmd::EditSelectedRecords:
      OnEditSelectedRecords();
      break;
    default:
      break;
  }
}
