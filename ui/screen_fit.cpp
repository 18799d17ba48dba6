#include "ui/screen_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

/// The frame around window: as the desktop reports it once the window has
/// been shown, else room for a title bar and thin borders, which is what
/// most window managers draw.
QMargins FrameOf(const QWidget& window) {
  if (const QWindow* handle = window.windowHandle()) {
    const QMargins margins = handle->frameMargins();
    if (!margins.isNull()) return margins;
  }
  const int border = 4;
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border;
  return {border, std::max(title, 24), border, border};
}

/// The screen a window opens on: a dialog's is its parent's, any other
/// window's the one its geometry lies on.
QScreen* ScreenOf(const QWidget& window) {
  if (const QWidget* parent = window.parentWidget()) return parent->window()->screen();
  if (QScreen* screen = QGuiApplication::screenAt(window.geometry().center())) return screen;
  return window.screen();
}

bool IsFitted(const QWidget& widget) {
  if (!widget.isWindow()) return false;
  const Qt::WindowType type = widget.windowType();
  if (type != Qt::Window && type != Qt::Dialog) return false;  // menus, tool tips, pop-ups
  return !(widget.windowState() &
           (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

/// Makes window no larger than room, lowering a minimum size that a layout
/// or the window itself set larger.
void FitSize(QWidget& window, const QRect& room) {
  // Texts set as the window is shown change its layout's minimum size only
  // when the layout runs again, which it is asked to do later.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QSize least = window.minimumSize();
  if (least.width() > room.width() || least.height() > room.height())
    window.setMinimumSize(least.boundedTo(room.size()));
  const QSize size = window.size().boundedTo(room.size());
  if (size != window.size()) window.resize(size);
}

/// The top-level widget whose native window is handle.
QWidget* WidgetOfWindow(const QWindow* handle) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowHandle() == handle) return widget;
  return nullptr;
}

}  // namespace

QRect RoomForWindow(const QWidget& window) {
  const QScreen* screen = ScreenOf(window);
  if (!screen) return {};
  return screen->availableGeometry() - FrameOf(window);
}

void FitToScreen(QWidget& window) {
  const QRect room = RoomForWindow(window);
  if (room.isEmpty()) return;
  FitSize(window, room);
  QRect rect = window.geometry();
  // Inside the room; a window that would not shrink keeps its top left corner on screen.
  rect.moveLeft(std::max(room.left(), std::min(rect.left(), room.right() + 1 - rect.width())));
  rect.moveTop(std::max(room.top(), std::min(rect.top(), room.bottom() + 1 - rect.height())));
  if (rect != window.geometry()) window.setGeometry(rect);
}

ScreenFitter::ScreenFitter(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
}

ScreenFitter::~ScreenFitter() { qApp->removeEventFilter(this); }

bool ScreenFitter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || event->spontaneous())
    return QObject::eventFilter(watched, event);
  if (watched->isWidgetType()) {
    // Before the widget's own show handling, which centres a dialog on its
    // parent: it then centres the size that fits.
    auto* widget = static_cast<QWidget*>(watched);
    if (IsFitted(*widget)) {
      const QRect room = RoomForWindow(*widget);
      if (!room.isEmpty()) FitSize(*widget, room);
    }
  } else if (watched->isWindowType()) {
    // After it, and before the desktop maps the window: some windows (a
    // message box) take their size only as they are shown.
    QWidget* widget = WidgetOfWindow(static_cast<QWindow*>(watched));
    if (widget && IsFitted(*widget)) FitToScreen(*widget);
  }
  return QObject::eventFilter(watched, event);
}
