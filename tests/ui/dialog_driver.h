#pragma once

// Runs the dialogs that commands open the way a user does: the dialog is
// shown (which loads its members into its controls), a test drives its
// widgets with key and mouse events, and the command learns whether it was
// closed with OK.

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>

#include "ui/dialog_runner.h"

/// A runner for a dialog of type Dialog; any other dialog fails the test.
/// A dialog that drive leaves open counts as cancelled. *runs counts the
/// dialogs run.
template <class Dialog>
DialogRunner DriveDialog(std::function<void(Dialog&)> drive, int* runs = nullptr) {
  return [drive, runs](QDialog& dialog) {
    if (runs) ++*runs;
    auto* typed = qobject_cast<Dialog*>(&dialog);
    if (!typed) {
      QTest::qFail("a dialog of another type was opened", __FILE__, __LINE__);
      return false;
    }
    dialog.show();
    drive(*typed);
    const bool accepted = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
    dialog.hide();
    return accepted;
  };
}

/// Replaces an edit's text by typing, as a user selecting it all first.
inline void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
}

/// Clicks a button; a check box or radio button on its mark, since a wide
/// one reacts only where its mark and text are.
inline void Click(QAbstractButton* button) {
  const bool marked = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
  const QPoint at = marked ? QPoint(std::min(8, button->width() / 2), button->height() / 2)
                           : button->rect().center();
  QTest::mouseClick(button, Qt::LeftButton, {}, at);
}
