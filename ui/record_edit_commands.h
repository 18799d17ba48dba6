#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/command_target.h"
#include "ui/dialog_runner.h"

class CLitmarkDoc;
class Messages;
class QWidget;
struct FieldChange;
struct FindValues;

/// Replace and Edit Selected Records: edits of the fields of many records,
/// each shown before it is made and each one step the user can take back.
class RecordEditCommands final : public CommandTarget {
 public:
  /// The records a command works on (indexes, ascending), with the views'
  /// pending edits stored first.
  using ChosenRecords = std::function<std::vector<int>()>;
  /// Runs a change of the records so that the views follow it.
  using ChangeRecords = std::function<void(const std::function<void()>& change)>;
  /// Makes the record at an index current and shows it.
  using ShowRecord = std::function<void(int index)>;

  /// Everything given must outlive this object; Replace starts with the
  /// last Find text and Match Case choice and leaves its own there.
  RecordEditCommands(CLitmarkDoc& document, Messages& messages, FindValues& findValues,
                     QWidget& parent, const DialogRunner& runDialog, ChosenRecords chosen,
                     ChangeRecords change, ShowRecord show);

  void OnReplace();
  void OnEditSelectedRecords();

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 private:
  /// The changes as one step of the document's history, named step.
  void Apply(const std::string& step, const std::vector<FieldChange>& changes);

  CLitmarkDoc& m_document;
  Messages& m_messages;
  FindValues& m_findValues;
  QWidget& m_parent;
  const DialogRunner& m_runDialog;
  ChosenRecords m_chosen;
  ChangeRecords m_change;
  ShowRecord m_show;
};
