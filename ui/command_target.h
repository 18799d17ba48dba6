#pragma once

/// Whether a command is enabled and checked, as decided by its handler.
struct CommandState {
  bool enabled = true;
  bool checked = false;
};

/// One stop on the command route (active view, document, frame,
/// application). The first target that handles an id runs it, and the same
/// target decides its enabling.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  /// True when this target handles id; state then says whether it is
  /// enabled and checked.
  virtual bool QueryCommand(int id, CommandState& state) = 0;
  /// Runs a command that QueryCommand said this target handles.
  virtual void ExecuteCommand(int id) = 0;
};
