#pragma once

#include <functional>

#include "ui/command_target.h"
#include "ui/dialog_runner.h"

class CLitmarkDoc;
class CSettingsFile;
class Messages;
class QWidget;

/// Record > Add from Identifier: the only command that goes on the network.
/// The fetcher is made when the command runs and goes with its dialog.
class IdentifierCommands final : public CommandTarget {
 public:
  /// Stores the views' pending edits.
  using StoreEdits = std::function<void()>;
  /// Runs a change of the records so that the views follow it.
  using ChangeRecords = std::function<void(const std::function<void()>& change)>;

  /// Everything given must outlive this object.
  IdentifierCommands(CLitmarkDoc& document, CSettingsFile& settings, Messages& messages,
                     QWidget& parent, const DialogRunner& runDialog, StoreEdits storeEdits,
                     ChangeRecords change);

  void OnAddFromIdentifier();

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 private:
  CLitmarkDoc& m_document;
  CSettingsFile& m_settings;
  Messages& m_messages;
  QWidget& m_parent;
  const DialogRunner& m_runDialog;
  StoreEdits m_storeEdits;
  ChangeRecords m_change;
};
