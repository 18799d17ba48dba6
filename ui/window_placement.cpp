/*
 * Converts a placement between stored text, a struct and a live window: parsing and applying lead
 * to the window, reading and formatting lead back. Stored right and bottom are exclusive while
 * QRect::right() is left + width - 1, so both directions go through width and height.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cstdio>

std::optional<WindowPlacement> ParseWindowPlacement(const std::string& text) {
  WindowPlacement p;
  const int read = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &p.flags,
                               &p.showCmd, &p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top,
                               &p.right, &p.bottom);
  if (read != 10) return std::nullopt;
  return p;
}

std::string FormatWindowPlacement(const WindowPlacement& p) {
  // With 32-bit integers the longest text is 2 * 10 + 8 * 11 digits and signs plus 9 commas, 117
  // characters.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd,
                p.minX, p.minY, p.maxX, p.maxY, p.left, p.top, p.right, p.bottom);
  return buffer;
}

namespace {

bool OnSomeScreen(const QRect& rect) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(rect)) return true;
  return false;
}

}  // namespace

QRect FirstStartGeometry(const QRect& available) {
  QRect rect(0, 0, available.width() * 2 / 3, available.height() * 2 / 3);
  rect.moveCenter(available.center());
  return rect;
}

void ApplyWindowPlacement(QWidget& window, const WindowPlacement& p) {
  QRect rect(p.left, p.top, p.right - p.left, p.bottom - p.top);
  // An empty or inverted rectangle, such as the struct's default zeros, leaves the window's
  // geometry alone; the show state still applies.
  if (rect.width() > 0 && rect.height() > 0) {
    // Overlapping one screen's available area at all is enough to keep the position; otherwise
    // only the position changes, not the size.
    if (!OnSomeScreen(rect)) {
      if (const QScreen* primary = QGuiApplication::primaryScreen())
        rect.moveTopLeft(primary->availableGeometry().topLeft());
    }
    window.setGeometry(rect);
  }
  switch (p.showCmd) {
    case WindowPlacement::kShowMaximized:
      window.showMaximized();
      break;
    case WindowPlacement::kShowMinimized:
    case 6:  // minimize
    case 7:  // minimized, not activated
      // Both states together make Qt bring the window back maximized.
      if (p.flags & WindowPlacement::kRestoreToMaximized)
        window.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
      else
        window.setWindowState(Qt::WindowMinimized);
      window.show();
      break;
    default:  // a stored hidden state would leave no way to reach the window
      window.show();
      break;
  }
}

WindowPlacement CurrentWindowPlacement(const QWidget& window, const WindowPlacement& base) {
  WindowPlacement p = base;
  const Qt::WindowStates state = window.windowState();
  const bool maximized = state.testFlag(Qt::WindowMaximized);
  p.flags = maximized ? WindowPlacement::kRestoreToMaximized : 0;
  // Minimized is tested first because a window can be both; the flag set above then still records
  // the maximized state.
  if (state.testFlag(Qt::WindowMinimized))
    p.showCmd = WindowPlacement::kShowMinimized;
  else if (maximized)
    p.showCmd = WindowPlacement::kShowMaximized;
  else
    p.showCmd = WindowPlacement::kShowNormal;
  // In these states geometry() is not the rectangle the window returns to.
  const QRect normal = window.isMaximized() || window.isMinimized() || window.isFullScreen()
                           ? window.normalGeometry()
                           : window.geometry();
  p.left = normal.left();
  p.top = normal.top();
  // Left 100 and width 800 store 900, which ApplyWindowPlacement turns back into width 800.
  p.right = normal.left() + normal.width();
  p.bottom = normal.top() + normal.height();
  return p;
}
