#pragma once

#include <optional>
#include <string>

class QRect;
class QWidget;

/// The main window's placement as kept in "Settings"/"WindowPos": ten
/// numbers, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" = flags, show state, minimized
/// position x and y, maximized position x and y, then the normal rectangle's
/// left, top, right and bottom (right and bottom exclusive).
struct WindowPlacement {
  /// Flag: a minimized window comes back maximized.
  static constexpr unsigned kRestoreToMaximized = 2;
  // Show states.
  static constexpr unsigned kShowNormal = 1;
  static constexpr unsigned kShowMinimized = 2;
  static constexpr unsigned kShowMaximized = 3;

  unsigned flags = 0;
  unsigned showCmd = kShowNormal;
  int minX = -1, minY = -1;
  int maxX = -1, maxY = -1;
  int left = 0, top = 0, right = 0, bottom = 0;

  bool operator==(const WindowPlacement&) const = default;
};

/// Nothing unless the text holds ten numbers in the stored format. Each is
/// brought into a range that no desktop exceeds and whose differences (a
/// width, a height) cannot overflow.
std::optional<WindowPlacement> ParseWindowPlacement(const std::string& text);
std::string FormatWindowPlacement(const WindowPlacement& placement);

/// Where the window opens at first start on a screen whose available area
/// is available: two thirds of its width and height, centred.
QRect FirstStartGeometry(const QRect& available);

/// Gives window the placement's normal geometry and shows it in the stored
/// state. A rectangle that lies on no screen is moved to the top left of the
/// primary screen, so the window can always be reached.
void ApplyWindowPlacement(QWidget& window, const WindowPlacement& placement);

/// The window's placement now: its normal geometry, and as show state
/// minimized, maximized or normal; flags are the restore-to-maximized flag
/// when the window is maximized, else 0. The minimized and maximized
/// positions are taken from base, since the desktop keeps none.
WindowPlacement CurrentWindowPlacement(const QWidget& window, const WindowPlacement& base);
