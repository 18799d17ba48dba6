#pragma once

#include "ui/command_target.h"

class CMainFrame;

/// File > Database Mode: BibTeX or biblatex, checked as the document's mode
/// is. Choosing the other mode writes it into the file and shows the
/// records with that mode's types.
class DatabaseModeCommands final : public CommandTarget {
 public:
  explicit DatabaseModeCommands(CMainFrame& frame);

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 private:
  CMainFrame& m_frame;
};
