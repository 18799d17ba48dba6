#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/command_target.h"
#include "ui/dialog_runner.h"

class CLitmarkDoc;
class Messages;
class QWidget;

/// Check Database and Clean Up Selected Records: each shows what it found
/// or would change, and changes only what the user applies there, each
/// change one step of the document.
class DatabaseCheckCommands final : public CommandTarget {
 public:
  /// The records a command works on (indexes, ascending), with the views'
  /// pending edits stored first.
  using ChosenRecords = std::function<std::vector<int>()>;
  /// Runs a change of the records so that the views follow it.
  using ChangeRecords = std::function<void(const std::function<void()>& change)>;
  /// Shows the field (empty: the key) of the record at index in the form.
  using ShowField = std::function<void(int index, const std::string& field)>;

  /// Everything given must outlive this object.
  DatabaseCheckCommands(CLitmarkDoc& document, Messages& messages, QWidget& parent,
                        const DialogRunner& runDialog, ChosenRecords chosen, ChangeRecords change,
                        ShowField showField);

  void OnCheckDatabase();
  void OnCleanupRecords();

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 private:
  CLitmarkDoc& m_document;
  Messages& m_messages;
  QWidget& m_parent;
  const DialogRunner& m_runDialog;
  ChosenRecords m_chosen;
  ChangeRecords m_change;
  ShowField m_showField;
};
