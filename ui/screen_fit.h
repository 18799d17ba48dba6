#pragma once

#include <QObject>

class QRect;
class QWidget;

/// The room a window has on screen: its screen's available area less the
/// frame the desktop draws around it.
QRect RoomForWindow(const QWidget& window);

/// Makes window, a top-level window or dialog, no larger than the room on
/// its screen and moves it inside that room. Contents that cannot shrink so
/// far are squeezed rather than left off the screen.
void FitToScreen(QWidget& window);

/// Fits every window and dialog of the program to its screen as it is
/// shown, so that none opens larger than the screen at any scale and none
/// has to size itself for the screen by hand. A maximized, minimized or
/// full-screen window is the desktop's to place. Works as long as it lives.
class ScreenFitter final : public QObject {
  Q_OBJECT

 public:
  explicit ScreenFitter(QObject* parent);
  ~ScreenFitter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
