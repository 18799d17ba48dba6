#include "ui/database_mode_commands.h"

#include "app/litmark_doc.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"

DatabaseModeCommands::DatabaseModeCommands(CMainFrame& frame) : m_frame(frame) {}

bool DatabaseModeCommands::QueryCommand(int id, CommandState& state) {
  if (id != cmd::FileModeBibtex && id != cmd::FileModeBiblatex) return false;
  const DatabaseMode mode = m_frame.Document().Mode();
  state.enabled = true;
  state.checked = (id == cmd::FileModeBiblatex) == (mode == DatabaseMode::kBiblatex);
  return true;
}

void DatabaseModeCommands::ExecuteCommand(int id) {
  const DatabaseMode mode =
      id == cmd::FileModeBiblatex ? DatabaseMode::kBiblatex : DatabaseMode::kBibTeX;
  CLitmarkDoc& document = m_frame.Document();
  if (!document.ChangeDatabaseMode(mode)) return;
  // The types have changed under the views: they show the records afresh.
  m_frame.OnDocumentReloaded();
  m_frame.ShowStatusText(mode == DatabaseMode::kBiblatex
                             ? QStringLiteral("The database is in biblatex mode now.")
                             : QStringLiteral("The database is in BibTeX mode now."));
}
