// Define Macro: the dialog driven through its widgets, and the command that
// runs it on the document's macros.

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "ui/command_ids.h"
#include "ui/macro_dialog.h"

using Strings = std::vector<std::string>;

namespace {

/// The dialog on two lists of its own, shown.
struct MacroFixture {
  // Both pointers are set before show(), so the dialog has its lists by the time it appears. It
  // works on the fixture's own vectors, which lets a test read the outcome from m_names and
  // m_texts directly.
  MacroFixture(Strings names, Strings texts) : m_names(std::move(names)), m_texts(std::move(texts)) {
    m_dialog.m_pNames = &m_names;
    m_dialog.m_pTexts = &m_texts;
    m_dialog.show();
  }
  QStringList Lines() const {
    QStringList lines;
    for (int i = 0; i < m_dialog.MacroList()->count(); ++i) lines << m_dialog.MacroList()->item(i)->text();
    return lines;
  }
  // Selects by a real mouse click at the centre of the line. The click goes to the viewport
  // because visualItemRect() gives viewport coordinates. The line must exist, since item() gives
  // null past the end.
  void SelectLine(int line) {
    QListWidget* list = m_dialog.MacroList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
  }
  QString Name() const { return m_dialog.NameEdit()->text(); }
  QString Text() const { return m_dialog.TextEdit()->text(); }

  // The two vectors are declared before the dialog and so are destroyed after it. Its pointers to
  // them stay valid for its whole life.
  Strings m_names;
  Strings m_texts;
  CMacroDlg m_dialog;
};

}  // namespace

class TestMacroDialog : public QObject {
  Q_OBJECT

 private slots:
  void listShowsNameTabTextCutAtTheLimit();
  void editThenDoneReplacesTheText();
  void doubleClickTakesTheLineIntoTheEdits();
  void doneAddsAMacroTypedInFull_data();
  void doneAddsAMacroTypedInFull();
  void addNeedsBothNameAndText();
  void updateChangesOnlyTheMacroTakenByEdit();
  void deleteRemovesTheSelectedMacro();
  void emptyListEditAndDeleteDoNothing();
  void deletingTheMacroBeingEditedLeavesTheOthersAlone();
  void deletingAnEarlierMacroKeepsEditingTheSameOne();
  void commandMarksTheDocumentModifiedOnlyWhenAMacroChanged();
};

void TestMacroDialog::listShowsNameTabTextCutAtTheLimit() {
  const std::string longText(300, 'x');
  MacroFixture f({"jan", "long"}, {"January", longText});
  QCOMPARE(f.Lines().size(), 2);
  QCOMPARE(f.Lines()[0], QStringLiteral("jan\tJanuary"));
  // The limit counts the whole line, not the text alone: "long" and the tab take 5 characters,
  // which leaves kMaxLineLength - 5 of the 300 x's.
  QCOMPARE(f.Lines()[1], QStringLiteral("long\t") + QString(CMacroDlg::kMaxLineLength - 5, QLatin1Char('x')));
  // The first line starts out selected, but the edits stay empty until Edit is pressed. Other
  // tests rely on this when they click Edit without selecting a line.
  QCOMPARE(f.m_dialog.MacroList()->currentRow(), 0);
  QVERIFY(f.m_dialog.MacroList()->item(0)->isSelected());
  QVERIFY(f.Name().isEmpty() && f.Text().isEmpty());
}

void TestMacroDialog::editThenDoneReplacesTheText() {
  MacroFixture f({"jan", "feb"}, {"January", "February"});
  Click(f.m_dialog.EditButton());
  QCOMPARE(f.Name(), QStringLiteral("jan"));
  QCOMPARE(f.Text(), QStringLiteral("January"));
  QCOMPARE(f.m_dialog.m_nEditing, 0);
  // Type has to replace what the edit holds: "January" is in it, and the stored result is expected
  // to be just "Jan.".
  Type(f.m_dialog.TextEdit(), QStringLiteral("Jan."));
  // Done stores the pending edit itself, with no Update pressed before it.
  Click(f.m_dialog.DoneButton());
  QCOMPARE(f.m_names, Strings({"jan", "feb"}));
  QCOMPARE(f.m_texts, Strings({"Jan.", "February"}));
  QVERIFY(!f.m_dialog.isVisible());
  QCOMPARE(f.m_dialog.result(), int(QDialog::Accepted));
}

void TestMacroDialog::doubleClickTakesTheLineIntoTheEdits() {
  MacroFixture f({"jan", "feb"}, {"January", "February"});
  QListWidget* list = f.m_dialog.MacroList();
  f.SelectLine(1);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  QCOMPARE(f.Name(), QStringLiteral("feb"));
  QCOMPARE(f.Text(), QStringLiteral("February"));
  // m_nEditing counts from 0, like the list rows, so the second line gives 1.
  QCOMPARE(f.m_dialog.m_nEditing, 1);
}

// The rows cover both ways to finish, the button and the Enter key, and the two half-filled pairs,
// which must not be stored.
void TestMacroDialog::doneAddsAMacroTypedInFull_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("pressEnter");
  QTest::addColumn<bool>("added");
  QTest::newRow("both, Done") << QStringLiteral("mar") << QStringLiteral("March") << false << true;
  QTest::newRow("both, Enter") << QStringLiteral("mar") << QStringLiteral("March") << true << true;
  QTest::newRow("name only") << QStringLiteral("mar") << QString() << false << false;
  QTest::newRow("text only") << QString() << QStringLiteral("March") << false << false;
}

void TestMacroDialog::doneAddsAMacroTypedInFull() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  QFETCH(bool, pressEnter);
  QFETCH(bool, added);
  MacroFixture f({"jan"}, {"January"});
  Type(f.m_dialog.NameEdit(), name);
  Type(f.m_dialog.TextEdit(), text);
  if (pressEnter)
    QTest::keyClick(f.m_dialog.TextEdit(), Qt::Key_Return);
  else
    Click(f.m_dialog.DoneButton());
  // The dialog closes as accepted in all four rows. A half-filled pair is dropped and does not
  // hold the dialog open.
  QVERIFY(!f.m_dialog.isVisible());
  QCOMPARE(f.m_dialog.result(), int(QDialog::Accepted));
  QCOMPARE(f.m_names, added ? Strings({"jan", "mar"}) : Strings({"jan"}));
  QCOMPARE(f.m_texts, added ? Strings({"January", "March"}) : Strings({"January"}));
}

// Add is pressed twice. The first time the name is missing, so nothing is stored and the text
// stays. The second time the pair is complete, so it is stored and listed, both edits are cleared,
// and the dialog stays open for another macro.
void TestMacroDialog::addNeedsBothNameAndText() {
  MacroFixture f({}, {});
  Type(f.m_dialog.TextEdit(), QStringLiteral("March"));
  Click(f.m_dialog.AddButton());
  QVERIFY(f.m_names.empty() && f.m_texts.empty());
  QCOMPARE(f.Text(), QStringLiteral("March"));  // kept for the name still to come

  Type(f.m_dialog.NameEdit(), QStringLiteral("mar"));
  Click(f.m_dialog.AddButton());
  QCOMPARE(f.m_names, Strings({"mar"}));
  QCOMPARE(f.m_texts, Strings({"March"}));
  QCOMPARE(f.Lines(), QStringList({QStringLiteral("mar\tMarch")}));
  QVERIFY(f.Name().isEmpty() && f.Text().isEmpty());
  QVERIFY(f.m_dialog.isVisible());
}

void TestMacroDialog::updateChangesOnlyTheMacroTakenByEdit() {
  MacroFixture f({"jan", "feb"}, {"January", "February"});
  Type(f.m_dialog.NameEdit(), QStringLiteral("x"));
  Type(f.m_dialog.TextEdit(), QStringLiteral("y"));
  Click(f.m_dialog.UpdateButton());
  QCOMPARE(f.m_names, Strings({"jan", "feb"}));
  QCOMPARE(f.m_texts, Strings({"January", "February"}));
  QVERIFY(f.Name().isEmpty() && f.Text().isEmpty());

  f.SelectLine(1);
  Click(f.m_dialog.EditButton());
  Type(f.m_dialog.NameEdit(), QStringLiteral("fb"));
  Type(f.m_dialog.TextEdit(), QString());  // taken as it is
  Click(f.m_dialog.UpdateButton());
  QCOMPARE(f.m_names, Strings({"jan", "fb"}));
  // Update accepts an empty text for an existing macro, unlike Add, which needs both parts. The
  // two lists keep equal lengths, with an empty string at index 1.
  QCOMPARE(f.m_texts, Strings({"January", ""}));
  // -1 stands for no macro being edited.
  QCOMPARE(f.m_dialog.m_nEditing, -1);
  QCOMPARE(f.Lines(), QStringList({QStringLiteral("jan\tJanuary"), QStringLiteral("fb\t")}));
}

void TestMacroDialog::deleteRemovesTheSelectedMacro() {
  MacroFixture f({"jan", "feb", "mar"}, {"January", "February", "March"});
  f.SelectLine(1);
  Click(f.m_dialog.DeleteButton());
  // Name and text must go at the same index, because the two lists are matched by position.
  QCOMPARE(f.m_names, Strings({"jan", "mar"}));
  QCOMPARE(f.m_texts, Strings({"January", "March"}));
  QCOMPARE(f.Lines(), QStringList({QStringLiteral("jan\tJanuary"), QStringLiteral("mar\tMarch")}));
  QCOMPARE(f.m_dialog.MacroList()->currentRow(), 0);
}

void TestMacroDialog::emptyListEditAndDeleteDoNothing() {
  MacroFixture f({}, {});
  Type(f.m_dialog.NameEdit(), QStringLiteral("typed"));
  // With no line to take, Edit leaves the typed name alone. Delete further down also finds no
  // line, yet it clears the edits.
  Click(f.m_dialog.EditButton());
  QCOMPARE(f.Name(), QStringLiteral("typed"));
  QCOMPARE(f.m_dialog.m_nEditing, -1);
  Click(f.m_dialog.DeleteButton());
  QVERIFY(f.m_names.empty() && f.m_texts.empty());
  QCOMPARE(f.m_dialog.MacroList()->count(), 0);
  // What was typed but never stored gives way to the stored (empty) values.
  QVERIFY(f.Name().isEmpty());
}

void TestMacroDialog::deletingTheMacroBeingEditedLeavesTheOthersAlone() {
  MacroFixture f({"jan", "feb"}, {"January", "February"});
  Click(f.m_dialog.EditButton());  // jan, line 0, which stays selected
  // "feb" moves down to index 0, the very index that was being edited. The delete must therefore
  // end the edit, or the next Done would write "jan" over "feb".
  Click(f.m_dialog.DeleteButton());
  QCOMPARE(f.m_names, Strings({"feb"}));
  QVERIFY(f.Name().isEmpty() && f.Text().isEmpty());
  // Done must not write the deleted macro over the one now in its place.
  Click(f.m_dialog.DoneButton());
  QCOMPARE(f.m_names, Strings({"feb"}));
  QCOMPARE(f.m_texts, Strings({"February"}));
}

void TestMacroDialog::deletingAnEarlierMacroKeepsEditingTheSameOne() {
  MacroFixture f({"jan", "feb", "mar"}, {"January", "February", "March"});
  f.SelectLine(2);
  Click(f.m_dialog.EditButton());
  f.SelectLine(0);
  Click(f.m_dialog.DeleteButton());
  // Deleting another macro keeps the edits filled, unlike deleting the one being edited.
  QCOMPARE(f.Name(), QStringLiteral("mar"));
  Type(f.m_dialog.TextEdit(), QStringLiteral("Mar."));
  Click(f.m_dialog.DoneButton());
  QCOMPARE(f.m_names, Strings({"feb", "mar"}));
  QCOMPARE(f.m_texts, Strings({"February", "Mar."}));
}

// The mark depends on whether the lists changed and not on how the dialog was closed: Done without
// a change leaves the document unmodified, and Cancel after an Add marks it.
void TestMacroDialog::commandMarksTheDocumentModifiedOnlyWhenAMacroChanged() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  CBibDatabase& db = fixture.Doc().m_records;
  QCOMPARE(db.m_astrMacroNames, Strings({"acm", "ieee"}));

  // Looking, editing a macro into what it was, and Done: nothing changed.
  int runs = 0;
  frame.SetDialogRunner(DriveDialog<CMacroDlg>(
      [](CMacroDlg& dialog) {
        QCOMPARE(dialog.MacroList()->count(), 2);
        Click(dialog.EditButton());
        Click(dialog.DoneButton());
      },
      &runs));
  fixture.Trigger(cmd::EditMacro);
  // Proves that the dialog was really driven. Without this the check below would also pass if the
  // command had opened nothing.
  QCOMPARE(runs, 1);
  QVERIFY(!fixture.Doc().IsModified());

  // Add, then Cancel: the macro stays, and the document is modified.
  frame.SetDialogRunner(DriveDialog<CMacroDlg>([](CMacroDlg& dialog) {
    Type(dialog.NameEdit(), QStringLiteral("acmp"));
    Type(dialog.TextEdit(), QStringLiteral("ACM Publications"));
    // Add writes to the document's lists at once, so the reject() that follows has nothing to take
    // back.
    Click(dialog.AddButton());
    dialog.reject();
  }));
  fixture.Trigger(cmd::EditMacro);
  QCOMPARE(db.m_astrMacroNames, Strings({"acm", "ieee", "acmp"}));
  QCOMPARE(db.m_astrMacroValues.back(), std::string("ACM Publications"));
  QVERIFY(fixture.Doc().IsModified());
}

QTEST_MAIN(TestMacroDialog)
#include "tst_macro_dialog.moc"
