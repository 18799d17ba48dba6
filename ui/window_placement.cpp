/*
 * Turns a stored line of ten numbers into a window's position and state, and back again. Parsing
 * rejects text that is short or malformed and clamps the numbers it accepts. Applying sets the
 * normal rectangle first and the show state after it, so a maximized or minimized window has a
 * place to return to. Reading a window back starts from an earlier placement, whose minimized and
 * maximized positions carry over unchanged.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// Coordinates far beyond any desktop, yet whose differences (a width, a
// height) cannot overflow.
constexpr long long kMaxCoordinate = 1 << 20;

/// The decimal number at the start of text, after blanks, clamped to
/// [low, high]; nothing when there is none. text moves past it.
std::optional<long long> TakeNumber(std::string_view& text, long long low, long long high) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  long long value = 0;
  std::size_t digits = 0;
  // Capping at each step keeps a long run of digits from overflowing: "99999999" stops at
  // 16777216, and the clamp below then brings it down to high.
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
    value = std::min(value * 10 + (text[digits] - '0'), kMaxCoordinate * 16);
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return std::clamp(negative ? -value : value, low, high);
}

}  // namespace

std::optional<WindowPlacement> ParseWindowPlacement(const std::string& stored) {
  // Ten numbers separated by commas; whatever follows the tenth is ignored.
  long long numbers[10] = {};
  std::string_view text = stored;
  for (int i = 0; i < 10; ++i) {
    if (i > 0) {
      // Blanks are skipped only before a number, so "1, 2" passes and "1 ,2" does not.
      if (text.empty() || text.front() != ',') return std::nullopt;
      text.remove_prefix(1);
    }
    // Flags and show state are unsigned, so a negative one becomes 0 here rather than wrapping in
    // the cast below.
    const bool isFlag = i < 2;
    const std::optional<long long> number =
        TakeNumber(text, isFlag ? 0 : -kMaxCoordinate, kMaxCoordinate);
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  WindowPlacement p;
  p.flags = static_cast<unsigned>(numbers[0]);
  p.showCmd = static_cast<unsigned>(numbers[1]);
  int* const coordinates[] = {&p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};
  for (int i = 0; i < 8; ++i) *coordinates[i] = static_cast<int>(numbers[i + 2]);
  return p;
}

std::string FormatWindowPlacement(const WindowPlacement& p) {
  // With a 32-bit int, ten numbers of at most 11 characters, nine commas and the final zero need
  // no more than 120.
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
  // An empty or inverted rectangle, such as the default of all zeros, leaves the window's geometry
  // alone.
  if (rect.width() > 0 && rect.height() > 0) {
    // No larger than the desktop, whatever the file says.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
      rect.setSize(rect.size().boundedTo(primary->availableVirtualGeometry().size()));
    // Tested after the size is cut, since the rectangle may have reached a screen only with the
    // part now gone.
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
      // Both states at once: minimized now, maximized when restored.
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
  // Minimized is tested first: a window minimized while maximized has both states, and the flag
  // set above remembers the second.
  if (state.testFlag(Qt::WindowMinimized))
    p.showCmd = WindowPlacement::kShowMinimized;
  else if (maximized)
    p.showCmd = WindowPlacement::kShowMaximized;
  else
    p.showCmd = WindowPlacement::kShowNormal;
  const QRect normal = window.isMaximized() || window.isMinimized() || window.isFullScreen()
                           ? window.normalGeometry()
                           : window.geometry();
  p.left = normal.left();
  p.top = normal.top();
  // QRect::right() is left + width - 1, so the exclusive edge is worked out from the width: left
  // 100 and width 800 give 900.
  p.right = normal.left() + normal.width();
  p.bottom = normal.top() + normal.height();
  return p;
}
