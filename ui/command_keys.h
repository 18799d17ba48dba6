#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

/// Gives a window's commands the keys that the control with the focus would
/// otherwise claim for itself. On X11 a line edit takes Ctrl+U (delete to
/// the line's start), Ctrl+E (end of line) and Ctrl+A (start of line) before
/// the window's shortcuts see them, and a text edit takes its own set: a key
/// of an enabled command of the window runs that command wherever the focus
/// is inside the window. Keys of disabled commands stay with the control.
///
/// Installed on the application, as the claims are made by whichever
/// control has the focus; other windows (dialogs, the help) are left alone.
class CommandKeys final : public QObject {
 public:
  explicit CommandKeys(QWidget& window);

  /// True when the key runs an enabled command of the window.
  bool IsCommandKey(const QKeyEvent& event) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& m_window;
};
