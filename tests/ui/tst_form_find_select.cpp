// Find and Select Record from the record form, with their dialogs.

#include <QCheckBox>
#include <QHeaderView>
#include <QTreeView>
#include <QtTest>

#include "form_fixture.h"
#include "ui/find_record_dialog.h"
#include "ui/select_record_dialog.h"

namespace {

// "smith" is in the author of records 1 and 4 and in the key of record 3, and nowhere in 2 and 5.
// The record numbers expected below follow from this order.
const char kSmiths[] =
    "@article{a1, author = {Anna Smith}, title = {First}}\n"
    "@article{b2, author = {Bert Jones}, title = {Second}}\n"
    "@article{smith3, author = {Carl Brown}, title = {Third}}\n"
    "@article{d4, author = {Dora Smith}, title = {Fourth}}\n"
    "@article{e5, author = {Emil Berg}, title = {Fifth}}\n";

// Answers the Find dialog with a text and its three choices.
std::function<bool(QDialog&)> FindAnswer(const QString& text, bool backward = false,
                                         bool fromBeginning = false, bool matchCase = false) {
  // Everything is captured by value, since one answer serves several Find commands after this
  // function has returned.
  return [=](QDialog& dialog) {
    auto& find = static_cast<CFindRecordDlg&>(dialog);
    // The dialog opens with the text of the last search. Unless it is selected first, typing would
    // add to it, and a second search would look for "smithsmith".
    find.TextEdit()->selectAll();
    QTest::keyClicks(find.TextEdit(), text);
    // The choices are kept from the last search as well, so a box is pressed only if it differs
    // from the state wanted; an unconditional Space would clear a box already set.
    if (find.BackwardBox()->isChecked() != backward)
      QTest::keyClick(find.BackwardBox(), Qt::Key_Space);
    if (find.FromBeginningBox()->isChecked() != fromBeginning)
      QTest::keyClick(find.FromBeginningBox(), Qt::Key_Space);
    if (find.MatchCaseBox()->isChecked() != matchCase)
      QTest::keyClick(find.MatchCaseBox(), Qt::Key_Space);
    return Press(dialog, find.FindButton());
  };
}

// The widget must be a QLineEdit, because the result of the cast is used as it is.
QString Selected(QWidget* edit) { return qobject_cast<QLineEdit*>(edit)->selectedText(); }

}  // namespace

class TestFormFindSelect : public QObject {
  Q_OBJECT

 private slots:
  void findForwardSelectsTheTextFound();
  void findBackwardAndFromTheBeginning();
  void findInTheKey();
  void findWithoutMatchLeavesTheForm();
  void findDialogKeepsItsValues();
  void selectRecordLineFive();
  void selectRecordColumns();
};

void TestFormFindSelect::findForwardSelectsTheTextFound() {
  FormFixture fixture;
  fixture.OpenInForm(kSmiths);
  // The form shows record 1, whose author already matches. The search begins behind the current
  // record, so the first match is number 3.
  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("smith"));
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.Db().m_nRecord, 3);  // the key smith3
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
  QCOMPARE(Selected(fixture.KeyWidget()), QStringLiteral("smith"));

  fixture.Trigger(cmd::Find);  // again: from the record after the one found
  QCOMPARE(fixture.Db().m_nRecord, 4);
  QCOMPARE(fixture.Focused(), fixture.Edit(0));
  // The selection has the record's own spelling, with a capital, though "smith" was typed.
  QCOMPARE(Selected(fixture.Edit(0)), QStringLiteral("Smith"));

  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("smith"), false, false, true);
  fixture.m_messages.Clear();
  // The key smith3 would match even with its case, but it lies behind the current record 4. The
  // search ends at the last record and does not start again from the top.
  fixture.Trigger(cmd::Find);  // matching case: "Smith" is not "smith"
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Could not find search string"});
  QCOMPARE(fixture.Db().m_nRecord, 4);
}

void TestFormFindSelect::findBackwardAndFromTheBeginning() {
  FormFixture fixture;
  fixture.OpenInForm(kSmiths, 5);
  // Backward from record 5 the matches come in falling order, first the author of 4, then the key
  // of 3.
  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("smith"), true);
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.Db().m_nRecord, 4);
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.Db().m_nRecord, 3);

  // From the beginning, record 1 is searched too, while a plain forward search leaves out the
  // record it starts from.
  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("smith"), false, true);
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.Db().m_nRecord, 1);
  QCOMPARE(Selected(fixture.Edit(0)), QStringLiteral("Smith"));

  // Backward from the beginning starts with the last record.
  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("i"), true, true);
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.Db().m_nRecord, 5);
  // Both the author "Emil Berg" and the title "Fifth" contain an i. The author's is selected, so
  // the direction applies to the records, not to the order of fields within one.
  QCOMPARE(Selected(fixture.Edit(0)), QStringLiteral("i"));
}

void TestFormFindSelect::findInTheKey() {
  FormFixture fixture;
  fixture.OpenInForm(kSmiths);
  // No key contains this text; the only match is in the title "Fourth", so the focus goes to row
  // 1. The selection starts at position 1, behind the F, counted from 0.
  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("ourt"));
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.Db().m_nRecord, 4);
  QCOMPARE(fixture.Focused(), fixture.Edit(1));
  QCOMPARE(qobject_cast<QLineEdit*>(fixture.Edit(1))->selectionStart(), 1);
}

void TestFormFindSelect::findWithoutMatchLeavesTheForm() {
  FormFixture fixture;
  fixture.OpenInForm(kSmiths, 2);
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  // Home puts the caret in front, so the field becomes "typed Second".
  QTest::keyClick(fixture.Edit(1), Qt::Key_Home);
  QTest::keyClicks(fixture.Edit(1), QStringLiteral("typed "));
  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("nowhere"));
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Could not find search string"});
  QCOMPARE(fixture.Db().m_nRecord, 2);
  QCOMPARE(fixture.Text(1), QStringLiteral("typed Second"));
  // The search stores what was typed in the working record before it looks for anything, even if
  // it then finds nothing.
  QCOMPARE(fixture.Db().m_work.FieldRef(1), std::string("typed Second"));

  // A record that fails its checks is not searched from.
  QTest::keyClicks(fixture.Edit(1), QStringLiteral("{"));
  fixture.m_messages.Clear();
  // From record 2 this text would be found in record 3. Staying on 2 with a single message
  // therefore means that the search never ran.
  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("smith"));
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.Db().m_nRecord, 2);
  QCOMPARE(fixture.m_messages.m_entries.size(), std::size_t{1});
}

void TestFormFindSelect::findDialogKeepsItsValues() {
  FormFixture fixture;
  fixture.OpenInForm(kSmiths);
  fixture.m_dialogAnswer = FindAnswer(QStringLiteral("Berg"), false, true, true);
  // The text matches in this case too, and only in the author of record 5.
  fixture.Trigger(cmd::Find);
  QCOMPARE(fixture.Db().m_nRecord, 5);
  bool seen = false;
  fixture.m_dialogAnswer = [&seen](QDialog& dialog) {
    auto& find = static_cast<CFindRecordDlg&>(dialog);
    // Read while the dialog is still open; the check itself waits until the command has returned.
    seen = find.TextEdit()->text() == QStringLiteral("Berg") && find.MatchCaseBox()->isChecked() &&
           find.FromBeginningBox()->isChecked() && !find.BackwardBox()->isChecked();
    // Cancel must not search: another search for "Berg" from the beginning would be a valid one,
    // so the answer is taken from the dialog's real result.
    QTest::mouseClick(find.CancelButton(), Qt::LeftButton);
    return dialog.result() == QDialog::Accepted;
  };
  fixture.Trigger(cmd::Find);
  QVERIFY(seen);
  QCOMPARE(fixture.Db().m_nRecord, 5);
  // The list's Find shares the text and the case choice.
  QCOMPARE(fixture.m_app->m_findValues.m_strText, std::string("Berg"));
}

void TestFormFindSelect::selectRecordLineFive() {
  FormFixture fixture;
  fixture.OpenInForm(kSmiths, 2);
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  QTest::keyClick(fixture.Edit(1), Qt::Key_Home);
  QTest::keyClicks(fixture.Edit(1), QStringLiteral("Kept "));
  int preselected = -1;
  fixture.m_dialogAnswer = [&](QDialog& dialog) {
    QTreeView* list = static_cast<CSelectRecordDlg&>(dialog).RecordList();
    preselected = list->currentIndex().row();
    // Model rows count from 0, so row 4 is record 5. visualRect is in viewport coordinates, which
    // is why the mouse events go to the viewport and not to the list.
    const QRect line = list->visualRect(list->model()->index(4, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    // The double click has to accept the dialog by itself; OK is never pressed here.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
    return dialog.result() == QDialog::Accepted && !dialog.isVisible();
  };
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(fixture.m_nDialogs, 1);
  QCOMPARE(preselected, 1);  // the current record's line
  QCOMPARE(fixture.Db().m_nRecord, 5);
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("e5"));
  // After the jump the focus is on the first field, although the dialog was opened from the
  // second.
  QCOMPARE(fixture.Focused(), fixture.Edit(0));
  QCOMPARE(fixture.Db().RecordAt(1)->FieldRef(1), std::string("Kept Second"));  // stored first

  // OK at once chooses the current record: Ctrl+G and Enter stay where one is.
  fixture.m_dialogAnswer = [](QDialog& dialog) {
    // Nothing is chosen first, so Return accepts the line that was selected when the dialog
    // opened.
    QTest::keyClick(static_cast<CSelectRecordDlg&>(dialog).RecordList(), Qt::Key_Return);
    return dialog.result() == QDialog::Accepted;
  };
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(fixture.m_nDialogs, 2);
  QCOMPARE(fixture.Db().m_nRecord, 5);
}

void TestFormFindSelect::selectRecordColumns() {
  FormFixture fixture;
  fixture.OpenInForm(
      "@article{a-key-of-twenty-five-chars, author = {Author with a long name}, title = {T}}\n"
      "@proceedings{second, editor = {E}, title = {Proceedings of a very long meeting}, year=1}\n");
  CBibDatabase& db = fixture.Db();
  // The cursor is moved before the dialog is built, so that the dialog can select the line of
  // record 2.
  db.GoToNumber(2, true);
  CSelectRecordDlg dialog(db);
  dialog.resize(400, 300);
  dialog.show();
  QTreeView* list = dialog.RecordList();
  const QAbstractItemModel* model = list->model();
  QCOMPARE(model->rowCount(), 2);
  QCOMPARE(model->columnCount(), 3);
  // Headings say what each column holds; where entry types differ, both.
  QVERIFY(!list->header()->isHidden());
  QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Key"));
  QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Author / Editor"));
  QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Title"));
  // Texts are whole; the view cuts them to the column with an ellipsis.
  QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("a-key-of-twenty-five-chars"));
  QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Author with a long name"));
  QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("Proceedings of a very long meeting"));
  QCOMPARE(list->textElideMode(), Qt::ElideRight);
  // At 60 pixels the long key cannot fit, so the shortened text has to end with an ellipsis, the
  // character U+2026.
  list->header()->resizeSection(0, 60);
  const QString shown = list->fontMetrics().elidedText(model->index(0, 0).data().toString(),
                                                       Qt::ElideRight, list->columnWidth(0));
  QVERIFY(shown.endsWith(QChar(0x2026)));
  QCOMPARE(list->currentIndex().row(), 1);  // the current record
  QCOMPARE(db.m_nRecord, 2);                // the cursor stayed

  // OK with nothing selected chooses record 1.
  list->clearSelection();
  // clearSelection() leaves the current index where it was. It has to be reset too, or OK would
  // still find record 2.
  list->setCurrentIndex(QModelIndex());
  QVERIFY(Press(dialog, dialog.OkButton()));
  QCOMPARE(dialog.m_nRecord, 1);
}

// The generated moc code must follow the class, which is declared in this .cpp file.
QTEST_MAIN(TestFormFindSelect)
#include "tst_form_find_select.moc"
