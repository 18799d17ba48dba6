/*
 * Walks the route afresh for each query and each execution, so enabling is decided again just
 * before a command runs.
 */
#include "ui/command_router.h"

CommandTarget* CommandRouter::Handler(int id, CommandState& state) const {
  for (CommandTarget* target : m_route()) {
    if (target == nullptr) continue;
    // A fresh state per target keeps changes made by one that declines from leaking out.
    CommandState s;
    if (target->QueryCommand(id, s)) {
      state = s;
      return target;
    }
  }
  state = CommandState{false, false};
  return nullptr;
}

CommandState CommandRouter::Query(int id) const {
  CommandState state;
  Handler(id, state);
  return state;
}

bool CommandRouter::Execute(int id) const {
  CommandState state;
  CommandTarget* target = Handler(id, state);
  if (target == nullptr || !state.enabled) return false;
  target->ExecuteCommand(id);
  return true;
}
