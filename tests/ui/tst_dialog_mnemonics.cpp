// The labels of the Preamble and Print File dialogs lead to their boxes with
// Alt and the underlined letter.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "scripted_chooser.h"
#include "ui/preamble_dialog.h"
#include "ui/print_file_dialog.h"

// Both dialogs are checked in one test, by pressing the letters and then by looking through the
// labels.
class TestDialogMnemonics : public QObject {
  Q_OBJECT

 private slots:
  void labelsLeadToTheirBoxes();
};

void TestDialogMnemonics::labelsLeadToTheirBoxes() {
  // The print dialog is given this chooser, so it is declared first and outlives the dialog.
  ScriptedChooser chooser;
  CPreambleDlg preamble;
  CPrintFileDlg print(chooser);
  const struct {
    QDialog* dialog;
    Qt::Key letter;
    std::function<QWidget*()> box;
  } cases[] = {
      {&preamble, Qt::Key_P, [&] { return preamble.PreambleEdit(); }},
      {&print, Qt::Key_F, [&] { return print.FileNameEdit(); }},
      {&print, Qt::Key_S, [&] { return print.StyleEdit(); }},
  };
  QDialog* shown = nullptr;
  for (const auto& c : cases) {
    // A dialog is shown and activated only when the table moves on to it, so the two print rows
    // share one showing.
    if (c.dialog != shown) {
      if (shown) shown->hide();
      shown = c.dialog;
      shown->show();
      shown->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(shown));
      QTest::qWait(20);  // the focus follows the activation
    }
    QPushButton* cancel = nullptr;
    for (QPushButton* button : c.dialog->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Cancel")) cancel = button;
    QVERIFY(cancel != nullptr);
    // Each row starts from Cancel, so the focus has to move for the row to pass. A dead letter
    // cannot profit from where the previous row left the focus.
    cancel->setFocus();
    QCOMPARE(QApplication::focusWidget(), cancel);
    QTest::keyClick(QApplication::focusWidget(), c.letter, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), c.box());
  }

  // The check box takes its mark from its letter.
  const bool before = print.SelectedOnlyBox()->isChecked();
  // The print dialog is still the active one, being last in the table, so the key reaches its
  // check box.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
  QTRY_COMPARE(print.SelectedOnlyBox()->isChecked(), !before);

  // Every label of both dialogs has its letter.
  for (QDialog* dialog : {static_cast<QDialog*>(&preamble), static_cast<QDialog*>(&print)})
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (!label->text().isEmpty())
        QVERIFY2(label->text().contains(QLatin1Char('&')) && label->buddy(),
                 qPrintable(label->text()));
}

QTEST_MAIN(TestDialogMnemonics)
#include "tst_dialog_mnemonics.moc"
