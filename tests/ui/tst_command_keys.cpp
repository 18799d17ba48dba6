// The keys of the command table run their commands wherever the focus is in
// the main window: in the key, a one-line field, a multi-line field, the
// type list, a field-name list and the record list. The focused control's
// own bindings (on X11 a line edit's Ctrl+U, Ctrl+E and Ctrl+A) must not
// take them. Run on the offscreen platform and, to meet X11's own key
// bindings, on a virtual X server (see run_on_x_server.sh).

#include <QtTest>
#include <functional>

#include "form_fixture.h"
#include "ui/command_table.h"
#include "ui/edit_field_dialog.h"

namespace {

/// Row 1 (title) is three lines high; the others are one line.
const char kTallTitle[] = "[Field Heights]\nField2=3\n";

/// Where the focus is put before the keys are pressed.
enum class Place { Key, Field, TallField, TypeList, NameList, List };

QWidget* PutFocus(FormFixture& fixture, Place place) {
  switch (place) {
    case Place::Key: return fixture.KeyWidget();
    case Place::Field: return fixture.Edit(0);
    case Place::TallField: return fixture.Edit(1);
    case Place::TypeList: return fixture.Form().TypeCombo();
    case Place::NameList:
      if (!fixture.Form().m_bEditLabels) {
        fixture.Edit(0)->setFocus();
        QTest::keyClick(fixture.Edit(0), Qt::Key_L, Qt::ControlModifier);
      }
      return fixture.Form().NameCombo(0);
    case Place::List:
      QTest::keyClick(fixture.Edit(0), Qt::Key_Escape);
      return fixture.Frame().ListView();
  }
  return nullptr;
}

/// Presses a key sequence of one chord on the widget that has the focus.
void PressOnFocus(const QKeySequence& keys) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  const QKeyCombination chord = keys[0];
  QTest::keyClick(focus, chord.key(), chord.keyboardModifiers());
}

void PressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, key, modifiers);
}

}  // namespace

class TestCommandKeys : public QObject {
  Q_OBJECT

 private slots:
  void everyEnabledCommandTakesItsKeys_data();
  void everyEnabledCommandTakesItsKeys();
  void ctrlUStoresTheRecordAndKeepsTheText_data();
  void ctrlUStoresTheRecordAndKeepsTheText();
  void ctrlEOpensEditFieldOnTheFocusedField_data();
  void ctrlEOpensEditFieldOnTheFocusedField();
  void ctrlAInAFieldSelectsItsText();
};

void TestCommandKeys::everyEnabledCommandTakesItsKeys_data() {
  QTest::addColumn<Place>("place");
  QTest::newRow("key") << Place::Key;
  QTest::newRow("one-line field") << Place::Field;
  QTest::newRow("multi-line field") << Place::TallField;
  QTest::newRow("type list") << Place::TypeList;
  QTest::newRow("field-name list") << Place::NameList;
  QTest::newRow("record list") << Place::List;
}

void TestCommandKeys::everyEnabledCommandTakesItsKeys() {
  QFETCH(Place, place);
  FormFixture fixture(kTallTitle);
  fixture.OpenInForm(kArticlesAndBook, 2);  // a middle record: every move is enabled
  QWidget* target = PutFocus(fixture, place);
  QVERIFY(target != nullptr);
  target->setFocus();
  QCOMPARE(fixture.Focused(), target);

  // The commands only count their keys here: what each one does is tested
  // with the command.
  CMainFrame& frame = fixture.Frame();
  std::map<int, int> runs;
  for (const cmd::CommandInfo& info : cmd::Commands()) {
    QAction* action = frame.Action(info.id);
    QVERIFY(action != nullptr);
    QObject::disconnect(action, &QAction::triggered, &frame, nullptr);
    QObject::connect(action, &QAction::triggered, [&runs, id = info.id] { ++runs[id]; });
  }
  frame.UpdateCommandStates();

  QStringList lost;
  int pressed = 0;
  for (const cmd::CommandInfo& info : cmd::Commands()) {
    if (!frame.Action(info.id)->isEnabled()) continue;
    for (const QKeySequence& keys : cmd::KeySequences(info.accelerators)) {
      target->setFocus();
      const int before = runs[info.id];
      PressOnFocus(keys);
      ++pressed;
      if (runs[info.id] != before + 1) lost << keys.toString();
    }
  }
  QVERIFY2(pressed >= 10, "the window has enabled commands with keys");
  QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("keys the control kept: ") + lost.join(u' ')));
}

void TestCommandKeys::ctrlUStoresTheRecordAndKeepsTheText_data() {
  QTest::addColumn<Place>("place");
  QTest::newRow("key") << Place::Key;
  QTest::newRow("one-line field") << Place::Field;
  QTest::newRow("multi-line field") << Place::TallField;
  QTest::newRow("type list") << Place::TypeList;
}

void TestCommandKeys::ctrlUStoresTheRecordAndKeepsTheText() {
  // On X11 a line edit's Ctrl+U deletes the text before the caret: the
  // record was not stored and the text typed was gone.
  QFETCH(Place, place);
  FormFixture fixture(kTallTitle);
  fixture.OpenInForm(kArticlesAndBook);
  QWidget* typed = place == Place::Key ? fixture.KeyWidget()
                   : place == Place::TallField ? fixture.Edit(1)
                                               : fixture.Edit(0);
  QTest::mouseClick(typed, Qt::LeftButton);
  PressOnFocus(Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
  if (place == Place::TypeList) PressOnFocus(Qt::Key_T, Qt::AltModifier);
  QCOMPARE(fixture.Focused(), PutFocus(fixture, place));

  PressOnFocus(Qt::Key_U, Qt::ControlModifier);
  const CBibRecord& stored = *fixture.Db().RecordAt(0);
  if (place == Place::Key) {
    QCOMPARE(stored.m_strKey, std::string("smith99X"));
    QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("smith99X"));
  } else if (place == Place::TallField) {
    QCOMPARE(stored.FieldRef(1), std::string("OneX"));
    QCOMPARE(fixture.Text(1), QStringLiteral("OneX"));
  } else {
    QCOMPARE(stored.FieldRef(0), std::string("Anna SmithX"));
    QCOMPARE(fixture.Text(0), QStringLiteral("Anna SmithX"));
  }
  QCOMPARE(fixture.Focused(), PutFocus(fixture, place));
}

void TestCommandKeys::ctrlEOpensEditFieldOnTheFocusedField_data() {
  QTest::addColumn<Place>("place");
  QTest::addColumn<int>("row");
  QTest::newRow("one-line field") << Place::Field << 0;
  QTest::newRow("multi-line field") << Place::TallField << 1;
}

void TestCommandKeys::ctrlEOpensEditFieldOnTheFocusedField() {
  QFETCH(Place, place);
  QFETCH(int, row);
  FormFixture fixture(kTallTitle);
  fixture.OpenInForm(kArticlesAndBook);
  QTest::mouseClick(PutFocus(fixture, place), Qt::LeftButton);
  const QString before = fixture.Text(row);
  QString shown;
  fixture.m_dialogAnswer = [&shown](QDialog& dialog) {
    auto* editField = qobject_cast<CEditFieldDlg*>(&dialog);
    if (!editField) return false;
    shown = editField->TextEdit()->toPlainText();
    QTest::keyClick(editField->TextEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editField->TextEdit(), QStringLiteral(" edited"));
    return Press(dialog, editField->OkButton());
  };
  PressOnFocus(Qt::Key_E, Qt::ControlModifier);
  QCOMPARE(fixture.m_nDialogs, 1);
  QCOMPARE(shown, before);
  QCOMPARE(fixture.Text(row), before + QStringLiteral(" edited"));
}

void TestCommandKeys::ctrlAInAFieldSelectsItsText() {
  // Select All selects records and is off in the form: a key of a disabled
  // command stays with the control, whose Ctrl+A selects its text.
  FormFixture fixture(kTallTitle);
  fixture.OpenInForm(kArticlesAndBook);
  for (int row : {0, 1}) {
    QTest::mouseClick(fixture.Edit(row), Qt::LeftButton);
    PressOnFocus(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
    QCOMPARE(fixture.Text(row), QStringLiteral("new"));
  }
}

QTEST_MAIN(TestCommandKeys)
#include "tst_command_keys.moc"
