// Record > Edit Selected Records from the list, driven by keys and clicks:
// the preview's count and first changes, exactly those changes made, a
// rename, a regular expression with an error, and a long preview cut short.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "model/field_values.h"
#include "ui/bib_list.h"
#include "ui/edit_records_dialog.h"
#include "undo_check.h"

namespace {

// Starts a frame on BibTeX text for each test, selects rows, hands the frame a lambda that works
// the dialog, and only then opens the dialog from the menu. The lambda runs before OpenEditRecords
// returns, so it copies what the dialog showed into locals that the test compares afterwards with
// the document. In these records only the first and third have a journal, and only the first two
// have a title of two words. The expected previews rest on both facts.
constexpr char kRecords[] =
    "@article{smith99, author = {Anna Smith}, title = {Graph colouring}, journal = {Graphs}, "
    "year = {1999}}\n"
    "@book{jones01, author = {Bert Jones}, title = {Graph theory}, publisher = {IEEE}, year = "
    "{2001}}\n"
    "@article{brown03, author = {Carl Brown}, title = {Trees}, journal = {J}, year = {2003}}\n";

// Reads a field from the document as it is now, counting records from 0, whereas the preview
// numbers them from 1. A field the record lacks comes back as an empty string, which the tests use
// to show that nothing was added.
std::string Value(CLitmarkDoc& doc, int record, std::string_view field) {
  return std::string(FieldSlots(doc.m_records, field).ValueOf(*doc.m_records.RecordAt(record)));
}

void SelectRows(CBibList& list, const std::vector<int>& rows) {
  // Each select call below adds its row to the selection, so rows selected earlier must be cleared
  // first or they would be edited too.
  list.selectionModel()->clearSelection();
  for (int row : rows)
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

/// Record > Edit Selected Records through the menu bar, as a user types it.
void OpenEditRecords() {
  // Alt+R opens the menu and E picks the item in it. The frame must be active by now, because the
  // key goes to whichever widget has the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
  QWidget* menu = QApplication::activePopupWidget();
  QVERIFY(menu != nullptr);
  QTest::keyClick(menu, Qt::Key_E);
}

/// Chooses the nth action of the dialog's Edit box with the keyboard.
void ChooseAction(CEditRecordsDlg& dialog, int n) {
  QComboBox* combo = dialog.ActionCombo();
  combo->setFocus();
  // Home goes to the first action whatever was chosen before, so n counts from 0. A test can
  // therefore go from action 2 to action 3 without knowing where the box stood.
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < n; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

// Joins the four columns of each preview row with bars, so that a whole row compares as one
// string. An empty old value shows as two bars together, as in "1 (smith99)|note||Read twice".
QStringList Lines(const CEditRecordsDlg& dialog) {
  QStringList lines;
  QTreeWidget* changes = dialog.Changes();
  for (int i = 0; i < changes->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = changes->topLevelItem(i);
    lines << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(
        QLatin1Char('|'));
  }
  return lines;
}

}  // namespace

class TestEditRecords : public QObject {
  Q_OBJECT

 private slots:
  void setAFieldInTheSelectedRecords();
  void renameAndReplaceShowWhatTheyChange();
  void cancelChangesNothing();
  void aLongPreviewShowsTheFirstChanges();
  void manyRecordsArePlannedOnceTypingPauses();
};

void TestEditRecords::setAFieldInTheSelectedRecords() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  SelectRows(*frame.ListView(), {0, 1});
  // Taken after the selection and before the edit, so that CheckOneUndoStep has the state before
  // the edit to compare with.
  const ShownDocument before = ShownDocumentOf(fixture);
  QString summary;
  QStringList lines;
  int runs = 0;
  frame.SetDialogRunner(DriveDialog<CEditRecordsDlg>(
      [&](CEditRecordsDlg& dialog) {
        // No action is chosen here, so the test relies on setting a field being the one the dialog
        // starts with. The name is typed with a capital, yet the preview and the document are
        // expected to have it as "note".
        Type(dialog.FieldCombo()->lineEdit(), QStringLiteral("Note"));
        Type(dialog.TextEdit(), QStringLiteral("Read twice"));
        summary = dialog.Summary()->text();
        lines = Lines(dialog);
        Click(dialog.OkButton());
      },
      &runs));
  OpenEditRecords();
  // Shows that the dialog really ran, once. Without a run the summary and lines would just be
  // empty.
  QCOMPARE(runs, 1);
  QCOMPARE(summary, QStringLiteral("2 fields of 2 records will change."));
  QCOMPARE(lines, (QStringList{QStringLiteral("1 (smith99)|note||Read twice"),
                               QStringLiteral("2 (jones01)|note||Read twice")}));
  CLitmarkDoc& doc = fixture.Doc();
  QCOMPARE(Value(doc, 0, "note"), std::string("Read twice"));
  QCOMPARE(Value(doc, 1, "note"), std::string("Read twice"));
  // The third record was not selected and must stay without a note.
  QCOMPARE(Value(doc, 2, "note"), std::string());
  QVERIFY(doc.IsModified());
  QCOMPARE(fixture.m_messages.m_statuses.back(), std::string("Changed 2 fields of 2 records."));
  CheckOneUndoStep(fixture, before, QStringLiteral("Edit 2 records"));
}

void TestEditRecords::renameAndReplaceShowWhatTheyChange() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  SelectRows(*frame.ListView(), {0, 1, 2});
  const ShownDocument before = ShownDocumentOf(fixture);
  QStringList renameLines;
  QString error;
  // Starts as true so that the check below fails if the lambda never gets as far as reading the
  // button.
  bool okWithError = true;
  QStringList replaceLines;
  frame.SetDialogRunner(DriveDialog<CEditRecordsDlg>([&](CEditRecordsDlg& dialog) {
    ChooseAction(dialog, 2);  // Rename a field
    Type(dialog.FieldCombo()->lineEdit(), QStringLiteral("journal"));
    Type(dialog.TextEdit(), QStringLiteral("journaltitle"));
    // Keeps the rename's preview before the action is changed. The rename itself is never
    // confirmed.
    renameLines = Lines(dialog);
    ChooseAction(dialog, 3);  // Find and replace
    Type(dialog.FieldsEdit(), QStringLiteral("title, journal"));
    Click(dialog.RegexBox());
    // The parenthesis opened here is never closed. It is the second character of the pattern,
    // after the caret, which is the position the error message must give, counting from 1.
    Type(dialog.FindEdit(), QStringLiteral("^(\\w+ "));
    error = dialog.Summary()->text();
    okWithError = dialog.OkButton()->isEnabled();
    Type(dialog.FindEdit(), QStringLiteral("^(\\w+) (\\w+)$"));
    // Swaps the two captured words, so "Graph colouring" becomes "colouring, Graph".
    Type(dialog.ReplaceEdit(), QStringLiteral("$2, $1"));
    replaceLines = Lines(dialog);
    Click(dialog.OkButton());
  }));
  OpenEditRecords();
  // The second record has no journal and so gets no line. Old and new values are equal because a
  // rename changes only the field's name.
  QCOMPARE(renameLines,
           (QStringList{QStringLiteral("1 (smith99)|journal \u2192 journaltitle|Graphs|Graphs"),
                        QStringLiteral("3 (brown03)|journal \u2192 journaltitle|J|J")}));
  QCOMPARE(error,
           QStringLiteral(
               "At character 2 of the text to find: a parenthesis is not closed, or closes none"));
  QVERIFY(!okWithError);
  // Both title and journal are searched, but the pattern wants exactly two words. "Trees",
  // "Graphs" and "J" have one each, so only two titles change.
  QCOMPARE(replaceLines,
           (QStringList{QStringLiteral("1 (smith99)|title|Graph colouring|colouring, Graph"),
                        QStringLiteral("2 (jones01)|title|Graph theory|theory, Graph")}));
  CLitmarkDoc& doc = fixture.Doc();
  QCOMPARE(Value(doc, 0, "title"), std::string("colouring, Graph"));
  QCOMPARE(Value(doc, 1, "title"), std::string("theory, Graph"));
  QCOMPARE(Value(doc, 2, "title"), std::string("Trees"));
  QCOMPARE(Value(doc, 0, "journal"), std::string("Graphs"));  // the rename was not the edit made
  // Three records were selected, but the undo label counts the two that changed.
  CheckOneUndoStep(fixture, before, QStringLiteral("Edit 2 records"));
}

void TestEditRecords::cancelChangesNothing() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  SelectRows(*frame.ListView(), {0, 1, 2});
  frame.SetDialogRunner(DriveDialog<CEditRecordsDlg>([&](CEditRecordsDlg& dialog) {
    ChooseAction(dialog, 1);  // Clear a field
    Type(dialog.FieldCombo()->lineEdit(), QStringLiteral("year"));
    // Shows that there were changes ready to be made, so that the unchanged document below is due
    // to Escape and not to an empty plan.
    QCOMPARE(dialog.Summary()->text(), QStringLiteral("3 fields of 3 records will change."));
    QTest::keyClick(dialog.FieldCombo(), Qt::Key_Escape);
  }));
  OpenEditRecords();
  QCOMPARE(Value(fixture.Doc(), 0, "year"), std::string("1999"));
  QVERIFY(!fixture.Doc().IsModified());
}

void TestEditRecords::aLongPreviewShowsTheFirstChanges() {
  std::string records;
  // The records have no year, so setting one changes all 25 of them.
  for (int i = 0; i < 25; ++i) records += "@misc{m" + std::to_string(i) + ", title = {T}}\n";
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(records);
  fixture.Activate();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);  // Select All
  QStringList lines;
  frame.SetDialogRunner(DriveDialog<CEditRecordsDlg>([&](CEditRecordsDlg& dialog) {
    Type(dialog.FieldCombo()->lineEdit(), QStringLiteral("year"));
    Type(dialog.TextEdit(), QStringLiteral("2020"));
    // The count covers every change, not just those listed. It is read straight after typing,
    // without waiting, so 25 records must stay within kRecordsPlannedAtOnce.
    QCOMPARE(dialog.Summary()->text(), QStringLiteral("25 fields of 25 records will change."));
    lines = Lines(dialog);
    Click(dialog.OkButton());
  }));
  OpenEditRecords();
  // The extra line is the closing one that tells how many changes are left out.
  QCOMPARE(lines.size(), CEditRecordsDlg::kShownChanges + 1);
  QCOMPARE(lines.front(), QStringLiteral("1 (m0)|year||2020"));
  // With 25 changes, "5 more" holds only while kShownChanges is 20, so a new limit needs a new
  // number here. The three bars come from the empty columns of that row.
  QCOMPARE(lines.back(), QStringLiteral("… and 5 more|||"));
  // The last record is beyond the changes listed, and must be edited all the same.
  QCOMPARE(Value(fixture.Doc(), 24, "year"), std::string("2020"));
}

void TestEditRecords::manyRecordsArePlannedOnceTypingPauses() {
  std::string records;
  // One record more than the dialog plans at once, the smallest count that makes it wait.
  const int count = static_cast<int>(CEditRecordsDlg::kRecordsPlannedAtOnce) + 1;
  for (int i = 0; i < count; ++i) records += "@misc{m" + std::to_string(i) + ", title = {T}}\n";
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(records);
  fixture.Activate();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  frame.SetDialogRunner(DriveDialog<CEditRecordsDlg>([&](CEditRecordsDlg& dialog) {
    Type(dialog.FieldCombo()->lineEdit(), QStringLiteral("year"));
    Type(dialog.TextEdit(), QStringLiteral("2020"));
    // Read before the event loop has had a chance to run the delayed planning. Until the plan is
    // there, OK must be disabled.
    QCOMPARE(dialog.Summary()->text(), QStringLiteral("Working out the changes..."));
    QVERIFY(!dialog.OkButton()->isEnabled());
    // Keeps the event loop running until the plan is done. Both %1 marks are filled by the single
    // arg call. OK can be clicked only after this.
    QTRY_COMPARE(dialog.Summary()->text(),
                 QStringLiteral("%1 fields of %1 records will change.").arg(count));
    Click(dialog.OkButton());
  }));
  OpenEditRecords();
  QCOMPARE(Value(fixture.Doc(), count - 1, "year"), std::string("2020"));
}

// Makes a main function that runs the private slots in turn. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestEditRecords)
#include "tst_edit_records.moc"
