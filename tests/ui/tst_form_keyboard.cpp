// The record form at the keyboard: the type list chosen from with Up and
// Down and left with Tab, long texts shown from their start, the record's
// row selected when Esc goes back to the list; the help the form gives on
// its rows, and Esc in the help window.

#include <QClipboard>
#include <QWhatsThis>
#include <QtTest>

#include "form_fixture.h"
#include "ui/help_window.h"

namespace {

// Sends the key to the widget that has the focus at this moment and not to a named one, so a test
// also depends on the focus having moved as it should. The function has to return void, because
// QVERIFY leaves it with a plain return.
void PressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, key, modifiers);
}

// The text goes in at the caret of the focused widget, so a test has to place the caret first.
void TypeOnFocus(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClicks(focus, text);
}

// Long enough not to fit the author's edit, which the test that uses it checks before relying on
// it.
const QString kLongAuthors = QStringLiteral(
    "Anna Smith and Bert Jones and Carl Brown and Dora White and Emil Black and "
    "Fritz Green and Greta Grey and Hans Blue and Ida Red and Jan Pink");

}  // namespace

class TestFormKeyboard : public QObject {
  Q_OBJECT

 private slots:
  void upAndDownInTheTypeListChangeTheType();
  void tabAndShiftTabLeaveTheTypeList();
  void aLongFieldShowsItsStart();
  void savingKeepsTheCaretWhereTheUserTypes();
  void escapeSelectsTheRecordsRowForTheListsCommands();
  void theKeyBoxIsLabelledKey();
  void everyRowSaysItsFieldAndKind_data();
  void everyRowSaysItsFieldAndKind();
  void escapeClosesHelp();
};

void TestFormKeyboard::upAndDownInTheTypeListChangeTheType() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  CTypeCombo* types = fixture.Form().TypeCombo();
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  // Alt+T is the mnemonic of the type list and reaches it from a field.
  PressOnFocus(Qt::Key_T, Qt::AltModifier);
  QCOMPARE(fixture.Focused(), types);

  // The list is closed, and Down takes the next type at once, from Article, number 0, to Book,
  // number 1. The focus must stay on the list so that the next key goes there too.
  PressOnFocus(Qt::Key_Down);
  QCOMPARE(fixture.Focused(), types);
  QCOMPARE(types->currentText(), QStringLiteral("Book"));
  QCOMPARE(fixture.Db().m_work.m_nType, 1);
  // The row is looked up by field name, since a field need not have the same row in another type.
  QCOMPARE(fixture.Text(fixture.Row("title")), QStringLiteral("One"));  // carried over
  QVERIFY(fixture.Doc().IsModified());

  PressOnFocus(Qt::Key_Up);
  QCOMPARE(fixture.Focused(), types);
  QCOMPARE(types->currentText(), QStringLiteral("Article"));
  QCOMPARE(fixture.Db().m_work.m_nType, 0);
  // The journal's text has to survive the way through Book and back.
  QCOMPARE(fixture.Text(fixture.Row("journal")), QStringLiteral("Journal A"));
}

void TestFormKeyboard::tabAndShiftTabLeaveTheTypeList() {
  // From the type list, reached from any field by its mnemonic, Tab goes on
  // to the first field and Shift+Tab back to the key.
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  // A fromRow of -1 stands for the key box. With toKey set the key box is expected at the end,
  // otherwise row 0. Each key is tried from two starting places, because the place the list was
  // reached from must not matter: Tab leads to row 0 even if row 2 had the focus before. Qt
  // reports Shift+Tab as Key_Backtab.
  const struct {
    int fromRow;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool toKey;
  } cases[] = {
      {2, Qt::Key_Tab, Qt::NoModifier, false},
      {-1, Qt::Key_Tab, Qt::NoModifier, false},
      {2, Qt::Key_Backtab, Qt::ShiftModifier, true},
      {-1, Qt::Key_Backtab, Qt::ShiftModifier, true},
  };
  for (const auto& c : cases) {
    QTest::mouseClick(c.fromRow < 0 ? fixture.KeyWidget() : fixture.Edit(c.fromRow),
                      Qt::LeftButton);
    PressOnFocus(Qt::Key_T, Qt::AltModifier);
    QCOMPARE(fixture.Focused(), fixture.Form().TypeCombo());
    PressOnFocus(c.key, c.modifiers);
    QCOMPARE(fixture.Focused(), c.toKey ? fixture.KeyWidget() : fixture.Edit(0));
    // Leaving the list must not choose another type.
    QCOMPARE(fixture.Form().TypeCombo()->currentText(), QStringLiteral("Article"));
  }
}

void TestFormKeyboard::aLongFieldShowsItsStart() {
  // The second author is longer than the first, so Page Down really puts a new text into the edit,
  // which could otherwise end up scrolled to its end.
  const std::string file =
      "@article{a1, author = {" + ToStdString(kLongAuthors) + "}, title = {T}}\n"
      "@article{a2, author = {" + ToStdString(kLongAuthors) + " and Kai Last}, title = {U}}\n";
  FormFixture fixture;
  fixture.OpenInForm(file);
  auto* author = qobject_cast<QLineEdit*>(fixture.Edit(0));
  QVERIFY(author != nullptr);
  // If the text fitted, its start would be visible in any case and the checks below would prove
  // nothing.
  QVERIFY2(author->fontMetrics().horizontalAdvance(author->text()) > author->width(),
           "the text is longer than the edit");
  QCOMPARE(author->cursorPosition(), 0);
  // The caret at position 0 must also be drawn in the left quarter of the edit, which shows that
  // the visible part is the start of the text.
  QVERIFY(author->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < author->width() / 4);

  PressOnFocus(Qt::Key_PageDown);  // the next record's author is shown from its start too
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("a2"));
  QCOMPARE(author->cursorPosition(), 0);
  QVERIFY(author->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < author->width() / 4);
}

void TestFormKeyboard::savingKeepsTheCaretWhereTheUserTypes() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  PressOnFocus(Qt::Key_End);
  TypeOnFocus(QStringLiteral(" more"));
  // No click or End follows the save. Had it moved the caret to the start, as happens when a
  // record is shown, " and more" would stand in front of "One".
  PressOnFocus(Qt::Key_S, Qt::ControlModifier);
  TypeOnFocus(QStringLiteral(" and more"));
  QCOMPARE(fixture.Text(1), QStringLiteral("One more and more"));
}

void TestFormKeyboard::escapeSelectsTheRecordsRowForTheListsCommands() {
  // Only outlined, the row of a record reached in the form was not what the
  // list's Record Copy copies: it copied the row selected before, or
  // nothing.
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook, 1);
  // The form was opened on record 1 and moves on to record 2, so the row to be selected is not the
  // one the list was left on.
  PressOnFocus(Qt::Key_PageDown);
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("jones01"));
  // Emptied first, so that the text read later can only come from the list's own copy command.
  QGuiApplication::clipboard()->clear();
  PressOnFocus(Qt::Key_Escape);
  CBibList& list = *fixture.Frame().ListView();
  QCOMPARE(fixture.Focused(), &list);
  const QModelIndexList rows = list.selectionModel()->selectedRows();
  // Exactly one row may be selected; if the old one were still selected as well, smith99 would be
  // copied too.
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows.first().row(), 1);
  PressOnFocus(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QString copied = QGuiApplication::clipboard()->text();
  QVERIFY2(copied.contains(QStringLiteral("jones01")), qPrintable(copied));
  QVERIFY(!copied.contains(QStringLiteral("smith99")));
}

void TestFormKeyboard::theKeyBoxIsLabelledKey() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  // The label is found through its buddy, the widget its mnemonic leads to. The ampersand in
  // "&Key" makes K that mnemonic, so both are needed for Alt+K to reach the key box.
  QLabel* keyLabel = nullptr;
  for (QLabel* label : fixture.Form().Form()->findChildren<QLabel*>())
    if (label->buddy() == fixture.KeyWidget()) keyLabel = label;
  QVERIFY(keyLabel != nullptr);
  QCOMPARE(keyLabel->text(), QStringLiteral("&Key"));
  // The focus is put elsewhere first, so that Alt+K has to move it.
  QTest::mouseClick(fixture.Edit(2), Qt::LeftButton);
  PressOnFocus(Qt::Key_K, Qt::AltModifier);
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
}

// The spelling of a label shows the kind of its field, as the row names say. The help has to give
// the same kind in words.
void TestFormKeyboard::everyRowSaysItsFieldAndKind_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("kind");
  QTest::newRow("capitals: required") << QStringLiteral("author") << QStringLiteral("required");
  QTest::newRow("capital first letter: optional") << QStringLiteral("month")
                                                  << QStringLiteral("optional");
  QTest::newRow("lower case: other") << QStringLiteral("abstract")
                                     << QStringLiteral("do not print");
}

void TestFormKeyboard::everyRowSaysItsFieldAndKind() {
  QFETCH(QString, field);
  QFETCH(QString, kind);
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  const int row = fixture.Row(ToStdString(field));
  // A negative row means that the type has no such field.
  QVERIFY(row >= 0);
  QLabel* label = fixture.Form().Label(row);
  QVERIFY(label->toolTip().contains(kind));
  QVERIFY(label->toolTip().contains(field));

  // Shift+F1, then a click on the row's edit, as the user asks.
  QWidget* edit = fixture.Edit(row);
  QVERIFY(edit->whatsThis().contains(field));
  QVERIFY(edit->whatsThis().contains(kind));
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  // Shift+F1 turns on the What's This mode, in which the next click asks for help and does not
  // reach the edit as usual. That click also ends the mode.
  PressOnFocus(Qt::Key_F1, Qt::ShiftModifier);
  QVERIFY(QWhatsThis::inWhatsThisMode());
  // The row may be scrolled out of view, and a click has to land on a visible part of the edit.
  fixture.Form().ensureWidgetVisible(edit);
  QTest::mouseClick(edit, Qt::LeftButton);
  QVERIFY(!QWhatsThis::inWhatsThisMode());
  bool shown = false;
  // Qt shows the text in a window of a private class, which can only be recognised by its class
  // name.
  for (QWidget* top : QApplication::topLevelWidgets())
    shown = shown || (top->isVisible() && QByteArray(top->metaObject()->className()) == "QWhatsThat");
  QVERIFY2(shown, "the row's What's This text is shown");
  // The text is taken down again, or the next row of the table could find this window and pass
  // without one of its own.
  QWhatsThis::hideText();
}

void TestFormKeyboard::escapeClosesHelp() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  PressOnFocus(Qt::Key_F1);
  HelpWindow* help = fixture.Frame().Help();
  QVERIFY(help != nullptr);
  // A window becomes active only after the window system has answered, so the test waits for it.
  QVERIFY(QTest::qWaitForWindowActive(help));
  // Esc goes to whatever has the focus. Sent before the focus is inside the help window, it would
  // reach the form, where it goes back to the list.
  QTRY_VERIFY(QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == help);
  PressOnFocus(Qt::Key_Escape);
  QVERIFY(!help->isVisible());
  // Esc closes the help window alone and leaves the main window open.
  QVERIFY(fixture.Frame().isVisible());
}

// As the class is declared in this .cpp file, its moc code is included behind it.
QTEST_MAIN(TestFormKeyboard)
#include "tst_form_keyboard.moc"
