/*
 * Carries out the two commands that look for faults in the records, from the command id to the
 * changed database. Both call m_chosen before anything else, so that the views' pending edits are
 * in the records, and open their dialog through m_runDialog. The check gives its dialog a callback
 * that applies one finding at a time while the dialog is open; the cleanup applies the dialog's
 * whole list after it has closed. Either way the write is a document step run inside m_change.
 */
#include "ui/database_check_commands.h"

#include <set>

#include "app/document_step.h"
#include "app/litmark_doc.h"
#include "model/database_check.h"
#include "model/messages.h"
#include "model/text.h"
#include "ui/check_database_dialog.h"
#include "ui/cleanup_dialog.h"
#include "ui/command_ids.h"

DatabaseCheckCommands::DatabaseCheckCommands(CLitmarkDoc& document, Messages& messages,
                                             QWidget& parent, const DialogRunner& runDialog,
                                             ChosenRecords chosen, ChangeRecords change,
                                             ShowField showField)
    : m_document(document),
      m_messages(messages),
      m_parent(parent),
      m_runDialog(runDialog),
      m_chosen(std::move(chosen)),
      m_change(std::move(change)),
      m_showField(std::move(showField)) {}

void DatabaseCheckCommands::OnCheckDatabase() {
  m_chosen();  // the views' pending edits are stored, so the check sees them
  CBibDatabase& db = m_document.m_records;
  std::vector<Finding> findings = CheckDatabase(db, m_document.Mode());
  if (findings.empty()) {
    m_messages.Message(text::FillIn("Check Database found nothing wrong in %1.",
                                    {text::Counted(db.GetCount(), "record", "records")}));
    return;
  }
  // The result comes back through a captured local, so m_change must have run its argument by the
  // time it returns. Field "year" of key "a1" names the step "Fix year of a1"; an empty field
  // names it "Fix key of a1".
  const auto apply = [this, &db](const Finding& finding) {
    bool applied = false;
    const std::string name = "Fix " + (finding.field.empty() ? std::string("key") : finding.field) +
                             " of " + finding.key;
    m_change([&] { RunDocumentStep(m_document, name, [&] { applied = ApplyFix(db, finding); }); });
    return applied;
  };
  CCheckDatabaseDlg dialog(std::move(findings), db.GetCount(), apply, &m_parent);
  if (!m_runDialog(dialog)) return;
  // Findings number the records from 1, ShowField takes an index from 0: record 5 is shown as
  // index 4.
  if (const Finding* chosen = dialog.ChosenFinding())
    m_showField(chosen->record - 1, chosen->field);
}

void DatabaseCheckCommands::OnCleanupRecords() {
  const std::vector<int> records = m_chosen();
  if (records.empty()) return;
  CBibDatabase& db = m_document.m_records;
  CCleanupDlg dialog(db, records, m_document.Mode(), &m_parent);
  if (!m_runDialog(dialog) || dialog.Changes().empty()) return;
  const std::vector<CleanupChange>& changes = dialog.Changes();
  // A set, because a record may have several changes: changes in records 2, 2 and 7 count as two
  // records.
  std::set<int> changed;
  for (const CleanupChange& change : changes) changed.insert(change.record);
  const std::string count = std::to_string(changed.size());
  int made = 0;
  m_change([&] {
    RunDocumentStep(m_document,
                    changed.size() == 1 ? "Clean up 1 record" : "Clean up " + count + " records",
                    [&] { made = ApplyCleanup(db, changes); });
  });
  m_messages.Status(
      text::FillIn("Cleaned up %1 in %2.",
                   {text::Counted(made, "field", "fields"),
                    text::Counted(static_cast<long long>(changed.size()), "record", "records")}));
}

bool DatabaseCheckCommands::QueryCommand(int id, CommandState& state) {
  if (id != cmd::CheckDatabase && id != cmd::CleanupRecords) return false;
  state = CommandState{};
  return true;
}

void DatabaseCheckCommands::ExecuteCommand(int id) {
  if (id == cmd::CheckDatabase) OnCheckDatabase();
  if (id == cmd::CleanupRecords) OnCleanupRecords();
}
