// The record form at the keyboard: the type list chosen from with Up and
// Down and left with Tab, long texts shown from their start, the record's
// row selected when Esc goes back to the list.

#include <QClipboard>
#include <QtTest>

#include "form_fixture.h"

namespace {

void PressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, key, modifiers);
}

void TypeOnFocus(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClicks(focus, text);
}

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
};

void TestFormKeyboard::upAndDownInTheTypeListChangeTheType() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  CTypeCombo* types = fixture.Form().TypeCombo();
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  PressOnFocus(Qt::Key_T, Qt::AltModifier);
  QCOMPARE(fixture.Focused(), types);

  PressOnFocus(Qt::Key_Down);
  QCOMPARE(fixture.Focused(), types);
  QCOMPARE(types->currentText(), QStringLiteral("Book"));
  QCOMPARE(fixture.Db().m_work.m_nType, 1);
  QCOMPARE(fixture.Text(fixture.Row("title")), QStringLiteral("One"));  // carried over
  QVERIFY(fixture.Doc().IsModified());

  PressOnFocus(Qt::Key_Up);
  QCOMPARE(fixture.Focused(), types);
  QCOMPARE(types->currentText(), QStringLiteral("Article"));
  QCOMPARE(fixture.Db().m_work.m_nType, 0);
  QCOMPARE(fixture.Text(fixture.Row("journal")), QStringLiteral("Journal A"));
}

void TestFormKeyboard::tabAndShiftTabLeaveTheTypeList() {
  // From the type list, reached from any field by its mnemonic, Tab goes on
  // to the first field and Shift+Tab back to the key.
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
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
    QCOMPARE(fixture.Form().TypeCombo()->currentText(), QStringLiteral("Article"));
  }
}

void TestFormKeyboard::aLongFieldShowsItsStart() {
  const std::string file =
      "@article{a1, author = {" + ToStdString(kLongAuthors) + "}, title = {T}}\n"
      "@article{a2, author = {" + ToStdString(kLongAuthors) + " and Kai Last}, title = {U}}\n";
  FormFixture fixture;
  fixture.OpenInForm(file);
  auto* author = qobject_cast<QLineEdit*>(fixture.Edit(0));
  QVERIFY(author != nullptr);
  QVERIFY2(author->fontMetrics().horizontalAdvance(author->text()) > author->width(),
           "the text is longer than the edit");
  QCOMPARE(author->cursorPosition(), 0);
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
  PressOnFocus(Qt::Key_PageDown);
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("jones01"));
  QGuiApplication::clipboard()->clear();
  PressOnFocus(Qt::Key_Escape);
  CBibList& list = *fixture.Frame().ListView();
  QCOMPARE(fixture.Focused(), &list);
  const QModelIndexList rows = list.selectionModel()->selectedRows();
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows.first().row(), 1);
  PressOnFocus(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QString copied = QGuiApplication::clipboard()->text();
  QVERIFY2(copied.contains(QStringLiteral("jones01")), qPrintable(copied));
  QVERIFY(!copied.contains(QStringLiteral("smith99")));
}

QTEST_MAIN(TestFormKeyboard)
#include "tst_form_keyboard.moc"
