#pragma once

#include "ui/command_target.h"
#include "ui/dialog_runner.h"

class CLitmarkDoc;
class QWidget;

/// The document's stop on the command route: Define Macro and Preamble,
/// which work whichever view is active.
class DocumentCommands final : public CommandTarget {
 public:
  /// Dialogs are children of parent and are run by runDialog, which must
  /// outlive this object.
  DocumentCommands(CLitmarkDoc& document, QWidget& parent, const DialogRunner& runDialog);

  /// Define Macro on the records database's macros; the document is marked
  /// modified when a macro was added, changed or deleted.
  void OnEditMacro();
  /// Edit Preamble; the document is marked modified when the text changed.
  void OnEditPreamble();

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 private:
  CLitmarkDoc& m_document;
  QWidget& m_parent;
  const DialogRunner& m_runDialog;
};
