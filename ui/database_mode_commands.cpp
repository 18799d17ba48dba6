/*
 * Switches the document between BibTeX and biblatex mode. QueryCommand ticks the mode in force;
 * ExecuteCommand plans the mapping, has it confirmed, and then sets the mode and maps the records
 * in one document step. The plan is made before that step and applied within it, so the records
 * must stay as they were planned in between.
 */
#include "ui/database_mode_commands.h"

#include "app/document_step.h"
#include "app/litmark_doc.h"
#include "model/database_mapping.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/mode_mapping_dialog.h"
#include "ui/qt_text.h"

DatabaseModeCommands::DatabaseModeCommands(CMainFrame& frame, const DialogRunner& runDialog)
    : m_frame(frame), m_runDialog(runDialog) {}

bool DatabaseModeCommands::QueryCommand(int id, CommandState& state) {
  if (id != cmd::FileModeBibtex && id != cmd::FileModeBiblatex) return false;
  const DatabaseMode mode = m_frame.Document().Mode();
  state.enabled = true;
  // Ticked when both sides agree: for the BibTeX entry in BibTeX mode both are false, and false ==
  // false is true.
  state.checked = (id == cmd::FileModeBiblatex) == (mode == DatabaseMode::kBiblatex);
  return true;
}

void DatabaseModeCommands::ExecuteCommand(int id) {
  const DatabaseMode mode =
      id == cmd::FileModeBiblatex ? DatabaseMode::kBiblatex : DatabaseMode::kBibTeX;
  CLitmarkDoc& document = m_frame.Document();
  if (mode == document.Mode()) return;
  m_frame.StorePendingEdits();  // the plan is made from the records as typed
  const std::vector<RecordMapping> plan = PlanDatabaseMapping(document.m_records, mode);
  const QString name =
      mode == DatabaseMode::kBiblatex ? QStringLiteral("biblatex") : QStringLiteral("BibTeX");
  // With nothing to map there is nothing to confirm, and the mode changes without a dialog.
  if (!plan.empty()) {
    CModeMappingDlg dialog(
        plan,
        QStringLiteral("In %1 mode these records take the types and field names %1 gives them:")
            .arg(name),
        QStringLiteral("&Change to %1").arg(name), &m_frame);
    if (!m_runDialog(dialog)) return;
  }
  // When ChangeDatabaseMode returns false, the records are not mapped, the views are not reloaded
  // and no status is shown.
  bool changed = false;
  RunDocumentStep(document, "Change to " + ToStdString(name) + " mode", [&] {
    changed = document.ChangeDatabaseMode(mode);
    if (changed) ApplyDatabaseMapping(document.m_records, mode, plan);
  });
  if (!changed) return;
  // The types have changed under the views: they show the records afresh.
  m_frame.OnDocumentReloaded();
  m_frame.ShowStatusText(mode == DatabaseMode::kBiblatex
                             ? QStringLiteral("The database is in biblatex mode now.")
                             : QStringLiteral("The database is in BibTeX mode now."));
}
