#pragma once

#include "ui/command_target.h"
#include "ui/dialog_runner.h"

class CMainFrame;

/// File > Database Mode: BibTeX or biblatex, checked as the document's mode
/// is. Choosing the other mode shows first how the records' types and
/// fields change with it (when any do), writes the mode into the file and
/// shows the records with that mode's types, all as one step.
class DatabaseModeCommands final : public CommandTarget {
 public:
  /// Both must outlive this object.
  DatabaseModeCommands(CMainFrame& frame, const DialogRunner& runDialog);

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 private:
  CMainFrame& m_frame;
  const DialogRunner& m_runDialog;
};
