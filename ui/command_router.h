#pragma once

#include <functional>
#include <vector>

#include "ui/command_target.h"

/// Sends a command along the route of targets (active view, document, frame,
/// application): the first target that handles the id decides its enabling
/// and check mark and runs it. A command that nobody handles is disabled.
class CommandRouter {
 public:
  /// route gives the targets in order at the moment of asking; null entries
  /// are skipped.
  using Route = std::function<std::vector<CommandTarget*>()>;

  explicit CommandRouter(Route route) : m_route(std::move(route)) {}

  CommandState Query(int id) const;
  /// Runs the command when it is enabled; false when it was not run.
  bool Execute(int id) const;

 private:
  CommandTarget* Handler(int id, CommandState& state) const;

  Route m_route;
};
