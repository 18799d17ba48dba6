// Edit > Replace (Ctrl+H) from the record form and from the list, driven by
// keys and clicks: Find Next shows a match, Replace changes it and finds
// the next one, Replace All changes every match in the selection or in all
// records and says how many texts it changed, and a regular expression
// with an error says where.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "dialog_driver.h"
#include "form_fixture.h"
#include "model/field_values.h"
#include "ui/bib_list.h"
#include "ui/litmark_view.h"
#include "ui/replace_dialog.h"
#include "undo_check.h"

namespace {

// Drives the Replace dialog through its real widgets and checks both what it says and what it
// leaves in the records. A test first installs a dialog runner on the frame, then presses Ctrl+H;
// the runner's function works the dialog, copies its labels into local variables and closes it
// with Escape. The stored values are compared after PressReplace returns. The word graph stands in
// all three titles and, as part of Graphs, in the first journal: four matches in all, three as
// whole words.
constexpr char kRecords[] =
    "@article{smith99, author = {Anna Smith}, title = {Graph colouring}, journal = {Graphs}, "
    "year = {1999}}\n"
    "@book{jones01, author = {Bert Jones}, title = {Graph theory}, publisher = {IEEE}, year = "
    "{2001}}\n"
    "@article{brown03, author = {Carl Brown}, title = {Graph trees}, journal = {J}, year = "
    "{2003}}\n";

// Reads the field from the stored record, not from the form, so a test sees what was really
// written. Records count from 0 here, while OpenInForm counts from 1.
std::string Value(CLitmarkDoc& doc, int record, std::string_view field) {
  return std::string(FieldSlots(doc.m_records, field).ValueOf(*doc.m_records.RecordAt(record)));
}

// Sends Ctrl+H to whatever has the focus, so the same helper serves the list, the form and each
// single control. The dialog runner must be installed before this is called.
void PressReplace() {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, Qt::Key_H, Qt::ControlModifier);
}

// Selects exactly the given rows, counted from 0. The old selection is cleared first because
// Select only adds to it, and Rows widens each single index to its whole row.
void SelectRows(CBibList& list, const std::vector<int>& rows) {
  list.selectionModel()->clearSelection();
  for (int row : rows)
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

// Each test makes its own fixture, since replacing changes the document and a shared one would
// carry those changes into the next test.
class TestReplace : public QObject {
  Q_OBJECT

 private slots:
  void replaceOneByOneFromTheForm();
  void replaceAllInTheListsSelection();
  void replaceAllFromTheFormIsUndoneInTheForm();
  void regularExpressionErrorSaysWhere();
  void ctrlHReachesReplaceFromEveryControl();
};

// Replaces the first match, skips the second and replaces the third, then checks that only the two
// chosen titles changed.
void TestReplace::replaceOneByOneFromTheForm() {
  FormFixture fixture;
  fixture.OpenInForm(kRecords, 1);
  QVERIFY(QApplication::focusWidget() != nullptr);
  QVERIFY(fixture.Form().Widget()->isAncestorOf(QApplication::focusWidget()));
  QStringList shown;
  QString said;
  int runs = 0;
  fixture.Frame().SetDialogRunner(DriveDialog<CReplaceDlg>(
      [&](CReplaceDlg& dialog) {
        // One record is current: Replace looks in all of them.
        QVERIFY(dialog.AllButton()->isChecked());
        Type(dialog.FindEdit(), QStringLiteral("graph"));
        Type(dialog.ReplaceEdit(), QStringLiteral("network"));
        // Whole words only: this keeps the journal Graphs out of the search, so the matches are
        // the three titles.
        Click(dialog.WholeWordBox());
        Click(dialog.FindNextButton());
        shown << dialog.MatchLabel()->text();
        Click(dialog.ReplaceButton());  // the first match; the next is shown
        shown << dialog.MatchLabel()->text();
        // Replace has already moved on to the second match, so Find Next passes over it unchanged
        // and shows the third.
        Click(dialog.FindNextButton());  // the second is skipped
        shown << dialog.MatchLabel()->text();
        // This replaces the last match. With none left to show, the dialog reports it in the
        // status label, which is read next.
        Click(dialog.ReplaceButton());
        said = dialog.StatusLabel()->text();
        QTest::keyClick(dialog.FindEdit(), Qt::Key_Escape);
      },
      &runs));
  PressReplace();
  // The runner counts the dialogs it has driven. Without this check, a Ctrl+H that opened nothing
  // would show up only as empty texts further down.
  QCOMPARE(runs, 1);
  QCOMPARE(shown.size(), 3);
  QVERIFY2(shown[0].startsWith(
               QStringLiteral("Record 1 (smith99), title:<br><b><u>Graph</u></b> colouring")),
           qPrintable(shown[0]));
  QVERIFY2(shown[1].startsWith(QStringLiteral("Record 2 (jones01), title:")), qPrintable(shown[1]));
  QVERIFY2(shown[2].startsWith(QStringLiteral("Record 3 (brown03), title:")), qPrintable(shown[2]));
  QCOMPARE(said, QStringLiteral(
                     "There are no more matches; Find Next starts again at the first record."));
  CLitmarkDoc& doc = fixture.Doc();
  // The search for graph found Graph, so case is ignored, and the new text goes in just as typed,
  // in small letters.
  QCOMPARE(Value(doc, 0, "title"), std::string("network colouring"));
  QCOMPARE(Value(doc, 0, "journal"), std::string("Graphs"));  // not a whole word
  QCOMPARE(Value(doc, 1, "title"), std::string("Graph theory"));
  QCOMPARE(Value(doc, 2, "title"), std::string("network trees"));
  QVERIFY(doc.IsModified());
  // The form shows the record of the last match, with its new text.
  QCOMPARE(doc.m_records.m_posCurrent, 2);
  QCOMPARE(fixture.Text(fixture.Row("title")), QStringLiteral("network trees"));
  // The text typed is the next Find's.
  QCOMPARE(fixture.Frame().App().m_findValues.m_strText, std::string("graph"));
}

void TestReplace::replaceAllInTheListsSelection() {
  // Runs twice with the same two rows selected: once with the dialog's own choice of scope, once
  // switched to all records.
  for (const bool all : {false, true}) {
    FormFixture fixture;
    fixture.OpenInForm(kRecords, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // to the list
    CBibList& list = *fixture.Frame().ListView();
    QVERIFY(list.hasFocus());
    // Rows 0 and 2 are smith99 and brown03; jones01 between them shows whether the selection is
    // respected.
    SelectRows(list, {0, 2});
    // Taken before the dialog opens, so that the undo check at the end has the untouched document
    // to compare with.
    const ShownDocument before = ShownDocumentOf(fixture);
    QString said;
    fixture.Frame().SetDialogRunner(DriveDialog<CReplaceDlg>([&](CReplaceDlg& dialog) {
      // With several rows selected the dialog starts on the selection, whereas with a single
      // current record it starts on all records.
      QVERIFY(dialog.SelectedButton()->isChecked());
      if (all) Click(dialog.AllButton());
      Type(dialog.FindEdit(), QStringLiteral("GRAPH"));
      Type(dialog.ReplaceEdit(), QStringLiteral("Net"));
      Click(dialog.ReplaceAllButton());
      said = dialog.StatusLabel()->text();
      QTest::keyClick(dialog.FindEdit(), Qt::Key_Escape);
    }));
    PressReplace();
    CLitmarkDoc& doc = fixture.Doc();
    // In the selection, smith99 has a match in its title and one in its journal, and brown03 one
    // in its title: 3 matches in 2 records. All records adds the title of jones01, making 4 in 3.
    QCOMPARE(said, all ? QStringLiteral("Replaced 4 matches in 4 texts of 3 records.")
                       : QStringLiteral("Replaced 3 matches in 3 texts of 2 records."));
    QCOMPARE(Value(doc, 0, "journal"), std::string("Nets"));
    QCOMPARE(Value(doc, 1, "title"), all ? std::string("Net theory") : std::string("Graph theory"));
    QCOMPARE(Value(doc, 2, "title"), std::string("Net trees"));
    QCOMPARE(doc.m_records.RecordAt(0)->m_strKey, std::string("smith99"));
    QVERIFY(doc.IsModified());
    // However many texts were changed, Replace All must be a single step in the undo history,
    // under this name.
    CheckOneUndoStep(fixture, before, QStringLiteral("Replace All"));
  }
}

void TestReplace::replaceAllFromTheFormIsUndoneInTheForm() {
  FormFixture fixture;
  fixture.OpenInForm(kRecords, 1);
  const ShownDocument before = ShownDocumentOf(fixture);
  fixture.Frame().SetDialogRunner(DriveDialog<CReplaceDlg>([&](CReplaceDlg& dialog) {
    // The desktop makes the dialog the active window, so that its Escape
    // is the dialog's.
    dialog.activateWindow();
    // A window becomes active only after events have been handled, so this waits for it instead of
    // checking once.
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
    Type(dialog.FindEdit(), QStringLiteral("Graph"));
    Type(dialog.ReplaceEdit(), QStringLiteral("Net"));
    Click(dialog.ReplaceAllButton());
    QTest::keyClick(dialog.FindEdit(), Qt::Key_Escape);
  }));
  PressReplace();
  CheckOneUndoStep(fixture, before, QStringLiteral("Replace All"));
  // Checks that the form's title field follows the undo too, given the text after the replacement
  // and the one before it.
  CheckFormFollowsUndo(fixture, before, "title", QStringLiteral("Net colouring"),
                       QStringLiteral("Graph colouring"));
}

void TestReplace::regularExpressionErrorSaysWhere() {
  FormFixture fixture;
  fixture.OpenInForm(kRecords, 2);
  QString error;
  QString afterFix;
  fixture.Frame().SetDialogRunner(DriveDialog<CReplaceDlg>([&](CReplaceDlg& dialog) {
    Click(dialog.RegexBox());
    // The parenthesis opened at the first character is never closed, so the message points to
    // character 1, counted from 1.
    Type(dialog.FindEdit(), QStringLiteral("(Gr[a-z]+"));
    Type(dialog.ReplaceEdit(), QStringLiteral("<$1>"));
    Click(dialog.ReplaceAllButton());
    error = dialog.StatusLabel()->text();
    Type(dialog.FindEdit(), QStringLiteral("(Gr[a-z]+) t"));
    Click(dialog.ReplaceAllButton());
    afterFix = dialog.StatusLabel()->text();
    Click(dialog.FindNextButton());
    QTest::keyClick(dialog.FindEdit(), Qt::Key_Escape);
  }));
  PressReplace();
  QCOMPARE(error,
           QStringLiteral(
               "At character 1 of the text to find: a parenthesis is not closed, or closes none"));
  // The pattern needs a space and a t after the word, so Graph theory and Graph trees match, while
  // Graph colouring and Graphs do not.
  QCOMPARE(afterFix, QStringLiteral("Replaced 2 matches in 2 texts of 2 records."));
  // The match is "Graph t" and $1 is Graph. The space and the t are part of the match but not of
  // the replacement, so they are gone and heory remains.
  QCOMPARE(Value(fixture.Doc(), 1, "title"), std::string("<Graph>heory"));
  QCOMPARE(Value(fixture.Doc(), 2, "title"), std::string("<Graph>rees"));
}

void TestReplace::ctrlHReachesReplaceFromEveryControl() {
  // A multi-line field: the abstract of an article is five lines high.
  FormFixture fixture("[Field Heights]\nField10=5\n");
  fixture.OpenInForm("@article{a, title = {Graph}, abstract = {Graph\n\ntheory}}\n", 1);
  int runs = 0;
  // The runner stays installed for the whole test and closes each dialog at once, while runs adds
  // up how often one was opened.
  fixture.Frame().SetDialogRunner(DriveDialog<CReplaceDlg>(
      [](CReplaceDlg& dialog) { QTest::keyClick(dialog.FindEdit(), Qt::Key_Escape); }, &runs));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // to the list
  CBibList& list = *fixture.Frame().ListView();
  QVERIFY(list.hasFocus());
  PressReplace();
  QTest::keyClick(&list, Qt::Key_Return);  // back to the form
  CLitmarkView& form = fixture.Form();
  const QList<QWidget*> controls = {fixture.KeyWidget(), form.TypeCombo(),
                                    fixture.Edit(fixture.Row("title")),
                                    fixture.Edit(fixture.Row("abstract"))};
  // The key, the type box, a single-line field and a multi-line field are each tried, since a
  // control could take Ctrl+H for itself before it reaches the command.
  for (QWidget* control : controls) {
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    PressReplace();
  }
  // Four controls in the form and the list before them: five dialogs.
  QCOMPARE(runs, controls.size() + 1);
  // Neither the key presses nor the dismissed dialogs may have edited a field.
  QVERIFY(!fixture.Doc().IsModified());
}

QTEST_MAIN(TestReplace)
#include "tst_replace.moc"
