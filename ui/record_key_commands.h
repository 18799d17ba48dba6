#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/command_target.h"
#include "ui/dialog_runner.h"

class CBibDatabase;
class CLitmarkDoc;
class CSettingsFile;
class Messages;
class QWidget;

/// The key Generate Keys would give the current record by the settings'
/// pattern (empty when it gives none). Reads the record list.
std::string ProposedKey(const CBibDatabase& records, const CSettingsFile& settings);

/// Generate Keys and Find Duplicates: jobs on many records of the document
/// that each show what they will change in a dialog and change only what
/// the user confirmed there.
class RecordKeyCommands final : public CommandTarget {
 public:
  /// The records a command works on (indexes, ascending), with the views'
  /// pending edits stored first.
  using ChosenRecords = std::function<std::vector<int>()>;
  /// Runs a change of the records (which may add, remove and change them)
  /// so that the views follow it.
  using ChangeRecords = std::function<void(const std::function<void()>& change)>;

  /// Everything given must outlive this object.
  RecordKeyCommands(CLitmarkDoc& document, CSettingsFile& settings, Messages& messages,
                    QWidget& parent, const DialogRunner& runDialog, ChosenRecords chosen,
                    ChangeRecords change);

  void OnGenerateKeys();
  /// The groups of likely duplicates; the group the user chooses goes to
  /// the merge dialog, and after each merge or cancelled merge the groups
  /// are found again, until the user closes the list.
  void OnFindDuplicates();

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 private:
  CLitmarkDoc& m_document;
  CSettingsFile& m_settings;
  Messages& m_messages;
  QWidget& m_parent;
  const DialogRunner& m_runDialog;
  ChosenRecords m_chosen;
  ChangeRecords m_change;
};
