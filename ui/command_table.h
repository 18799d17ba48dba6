#pragma once

// The one table of the program's commands: where each appears (menu popup,
// tool bar), its menu text with the shown shortcut after a tab, the keys that
// run it and the prompt shown in the status bar. The menus, the tool bar and
// the accelerators are all built from it.

#include <QKeySequence>
#include <QList>
#include <span>
#include <string_view>

namespace cmd {

struct CommandInfo {
  int id;
  /// Menu popup ("File", "Edit", ...); empty when the command has no item.
  std::string_view popup;
  /// Menu text: the item's text, a tab, the shortcut shown. The text of a
  /// command without an item names it where a name is needed (tool tips).
  std::string_view menuText;
  /// The keys that run the command, separated by ", " ("Ctrl+Z, Alt+Backspace").
  std::string_view accelerators;
  bool toolBar;
  std::string_view prompt;
};

/// Every command, in menu order within each popup.
std::span<const CommandInfo> Commands();

/// The command with this id; nullptr when there is none.
const CommandInfo* FindCommand(int id);

/// The menu popups in menu-bar order, each with its title ("&File") and its
/// items in order; 0 stands for a separator. 57616 stands for the whole
/// recently used file list, 33000 for the submenu of Reopen with Encoding.
struct PopupLayout {
  std::string_view name;   // as in CommandInfo::popup
  std::string_view title;  // menu-bar text with its mnemonic
  std::span<const int> items;
};
std::span<const PopupLayout> Popups();

/// The tool bar's slots left to right; 0 is a gap.
std::span<const int> ToolBarSlots();

/// The item text before the tab ("&New"), and the shortcut shown after it
/// ("Ctrl+N"; empty when there is none).
std::string_view MenuItemText(const CommandInfo& info);
std::string_view ShownShortcut(const CommandInfo& info);

/// The key sequences of an accelerator list. A key the desktop knows under
/// two codes gives both (Ctrl+Enter: the main and the keypad Enter; a
/// Shift+Tab chord: Tab and Backtab), the first being the one written.
QList<QKeySequence> KeySequences(std::string_view accelerators);

}  // namespace cmd
