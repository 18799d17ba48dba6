#pragma once

// The control of a driven dialog that keys reach: the dialog is made the
// active window first, as a dialog just opened is on a desktop.

#include <QApplication>
#include <QDialog>
#include <QTest>

/// The dialog's focused control; nullptr when the focus is outside it.
inline QWidget* FocusIn(QDialog& dialog) {
  dialog.activateWindow();
  // A dialog that is shown rather than run modally is not made active by
  // every platform: it is made so as a window manager would.
  if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 200))
    QApplication::setActiveWindow(&dialog);
  QWidget* focus = QApplication::focusWidget();
  return focus && dialog.isAncestorOf(focus) ? focus : nullptr;
}

/// Presses key (with modifiers) on the dialog's focused control. A button's
/// mnemonic (Alt and its letter) clicks it after a short animation, which
/// this waits for.
inline bool PressIn(QDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QWidget* focus = FocusIn(dialog);
  if (!focus) return false;
  QTest::keyClick(focus, key, modifiers);
  if (modifiers & Qt::AltModifier) QTest::qWait(200);
  return true;
}
