// Record > Check Database... and Record > Clean Up Selected Records...,
// opened from the menu with the keyboard and driven with keys sent to the
// focused control: what the lists show, Apply Fix changing one field, a
// double click and Enter going to the field in the form, and the cleanup
// preview being what Clean Up makes.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "dialog_driver.h"
#include "dialog_focus.h"
#include "form_fixture.h"
#include "model/field_values.h"
#include "ui/bib_list.h"
#include "ui/check_database_dialog.h"
#include "ui/cleanup_dialog.h"
#include "ui/field_controls.h"
#include "undo_check.h"

namespace {

// Each record has its part: knuth has a page range that can be fixed, b a year that is reported
// without a fix, and m nothing to report. Unrestricted checks therefore give two findings in two
// of three records.
constexpr char kRecords[] =
    "@article{knuth, author={Donald Knuth}, title={The Art}, journal={J}, year=1984, "
    "pages={12-14}}\n"
    "@book{b, author={Ann Alder}, title={B}, publisher={P}, year={198x}}\n"
    "@misc{m, title={Fine}}\n";

/// Record > item, chosen by its mnemonic with the keys a user presses.
void ChooseRecordItem(Qt::Key mnemonic) {
  // Keys go to the focused widget, so the main window has to be active and the dialog runner
  // installed before this is called. A failed QVERIFY returns from this helper only; the calling
  // test goes on.
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, Qt::Key_R, Qt::AltModifier);
  QWidget* menu = QApplication::activePopupWidget();
  QVERIFY(menu != nullptr);
  QTest::keyClick(menu, mnemonic);
  // Waits for the menu to close, so that the caller does not go on with a popup still taking the
  // keys.
  QTRY_VERIFY(!QApplication::activePopupWidget());
}

// One finding as text, with the members in the order of the list's columns. The defaulted
// comparison lets QCOMPARE compare whole lists of them.
struct Line {
  QString record, key, field, problem, fix;
  bool operator==(const Line&) const = default;
};

// Copies the texts, so the result can be compared after the dialog has closed.
QList<Line> LinesOf(QTreeWidget* lines) {
  QList<Line> shown;
  for (int i = 0; i < lines->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lines->topLevelItem(i);
    // Filled by position: column 0 is the record number and column 4 the fix, so the order of the
    // members in Line matters.
    shown.append({item->text(0), item->text(1), item->text(2), item->text(3), item->text(4)});
  }
  return shown;
}

// Reads the stored value from the document, not what a control shows. The index counts from 0,
// unlike the record number in the list.
std::string Value(CLitmarkDoc& doc, int index, const char* field) {
  return std::string(FieldSlots(doc.m_records, field).ValueOf(*doc.m_records.RecordAt(index)));
}

// Clears first, since each select call only adds its row. The Rows flag extends the selection over
// all columns.
void SelectRows(CBibList& list, const std::vector<int>& rows) {
  list.selectionModel()->clearSelection();
  for (int row : rows)
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

/// The text of the form's edit that has the focus, and whether all of it
/// is selected.
QString FocusedText(bool* allSelected) {
  // With another kind of widget focused, the placeholder text turns up in the failed comparison
  // and allSelected is left untouched, so callers must initialise it.
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!edit) return QStringLiteral("(not a line edit)");
  *allSelected = edit->selectedText() == edit->text();
  return edit->text();
}

}  // namespace

// Each test installs its dialog runner before choosing the menu item, because the runner is what
// works the dialog when it opens. What the dialog showed is copied into locals and mostly compared
// afterwards, as a QVERIFY that fails inside a runner leaves only the lambda.
class TestCheckDatabase : public QObject {
  Q_OBJECT

 private slots:
  void findingsAreListedAndApplyFixChangesThatFieldOnly();
  void doubleClickAndEnterGoToTheFieldInTheForm();
  void applyFixFromTheFormIsUndoneInTheForm();
  void aDatabaseWithNothingWrongSaysSo();
  void cleanupMakesWhatItsPreviewShowsOnTheSelectedRecords();
  void cancelledCleanupChangesNothing();
};

void TestCheckDatabase::findingsAreListedAndApplyFixChangesThatFieldOnly() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  // Taken before the dialog can change anything, as the state that undo has to bring back.
  const ShownDocument before = ShownDocumentOf(fixture);
  QList<Line> shown;
  QString summary;
  // Starts as true, so the later check for false also proves that the runner got this far.
  bool applyEnabledOnYear = true;
  frame.SetDialogRunner(DriveDialog<CCheckDatabaseDlg>([&](CCheckDatabaseDlg& dialog) {
    // Read before Apply Fix, so the first line's fix is still plain "12--14" without "(applied)".
    shown = LinesOf(dialog.Lines());
    summary = dialog.Summary()->text();
    QWidget* lines = FocusIn(dialog);
    QCOMPARE(lines, static_cast<QWidget*>(dialog.Lines()));
    QTest::keyClick(lines, Qt::Key_Down);  // the year has no fix to apply
    applyEnabledOnYear = dialog.ApplyButton()->isEnabled();
    // Apply Fix works on the current line, so the pages line has to be current again before the
    // shortcut is pressed.
    QTest::keyClick(lines, Qt::Key_Up);
    QVERIFY(PressIn(dialog, Qt::Key_A, Qt::AltModifier));  // Apply Fix on the pages
    QCOMPARE(dialog.FixesMade(), 1);
    QVERIFY(dialog.Lines()->topLevelItem(0)->text(4).endsWith(QStringLiteral("(applied)")));
    // Either the button is disabled or another line has become current. What must not happen is an
    // enabled button with the applied line still current, which would offer the same fix twice.
    QVERIFY(!dialog.ApplyButton()->isEnabled() ||
            dialog.Lines()->currentItem() != dialog.Lines()->topLevelItem(0));
    // Escape closes the dialog but does not take the fix back, as the checks on the document show.
    QVERIFY(PressIn(dialog, Qt::Key_Escape));
  }));
  ChooseRecordItem(Qt::Key_B);
  const QList<Line> expected = {
      {QStringLiteral("1"), QStringLiteral("knuth"), QStringLiteral("pages"),
       QStringLiteral("The page range \"12-14\" is not written with \"--\"."),
       QStringLiteral("12--14")},
      {QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("year"),
       QStringLiteral("The year \"198x\" is not a year."), QString()}};
  // The year's fix is an empty string, which goes with the disabled button recorded on that line.
  QCOMPARE(shown, expected);
  QCOMPARE(summary, QStringLiteral("2 findings in 2 of 3 records."));
  QVERIFY(!applyEnabledOnYear);
  CLitmarkDoc& doc = fixture.Doc();
  QCOMPARE(Value(doc, 0, "pages"), std::string("12--14"));
  // A finding without a fix and a field without a finding must both keep their values.
  QCOMPARE(Value(doc, 1, "year"), std::string("198x"));
  QCOMPARE(Value(doc, 0, "title"), std::string("The Art"));
  QVERIFY(doc.IsModified());
  // The fix must be a single undo step, named after the field and the record's key.
  CheckOneUndoStep(fixture, before, QStringLiteral("Fix pages of knuth"));
}

void TestCheckDatabase::doubleClickAndEnterGoToTheFieldInTheForm() {
  // Both ways of choosing a line must end in the same place. Each pass builds a new fixture, so
  // the second does not start with the form already at the field.
  for (const bool doubleClick : {true, false}) {
    FormFixture fixture;
    CMainFrame& frame = *fixture.StartForm({ToQString(fixture.WriteFile("test.bib", kRecords))});
    fixture.Activate();
    frame.SetDialogRunner(DriveDialog<CCheckDatabaseDlg>([&](CCheckDatabaseDlg& dialog) {
      QWidget* lines = FocusIn(dialog);
      QVERIFY(lines != nullptr);
      if (doubleClick) {
        QTreeWidget* tree = dialog.Lines();
        const QRect line = tree->visualItemRect(tree->topLevelItem(1));
        // A double click is a click and then the second press.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, line.center());
      } else {
        // The first line is current on opening, so one Down reaches the year before Enter chooses
        // it.
        QTest::keyClick(lines, Qt::Key_Down);
        QTest::keyClick(lines, Qt::Key_Return);
      }
    }));
    ChooseRecordItem(Qt::Key_B);
    // Activated again after the dialog, so that the focus widget examined below belongs to this
    // window.
    fixture.Activate();
    // The form shows record 2 with its year field focused and selected.
    QVERIFY(!frame.IsListViewActive());
    // Counts from 1, so this is b. The document opened with another finding listed first, which
    // shows that the chosen line decides.
    QCOMPARE(fixture.Doc().m_records.m_nRecord, 2);
    bool allSelected = false;
    QCOMPARE(FocusedText(&allSelected), QStringLiteral("198x"));
    QVERIFY(allSelected);
    // Going to a field is no edit, so the document must stay unmodified.
    QVERIFY(!fixture.Doc().IsModified());
  }
}

void TestCheckDatabase::applyFixFromTheFormIsUndoneInTheForm() {
  FormFixture fixture;
  fixture.OpenInForm(kRecords, 1);
  const ShownDocument before = ShownDocumentOf(fixture);
  fixture.Frame().SetDialogRunner(DriveDialog<CCheckDatabaseDlg>([](CCheckDatabaseDlg& dialog) {
    // No arrow key is needed, as the pages finding is the first line and already current.
    QVERIFY(PressIn(dialog, Qt::Key_A, Qt::AltModifier));  // Apply Fix on knuth's pages
    QVERIFY(PressIn(dialog, Qt::Key_Escape));
  }));
  ChooseRecordItem(Qt::Key_B);
  CheckOneUndoStep(fixture, before, QStringLiteral("Fix pages of knuth"));
  // The two texts are the value with the fix and the value without it; the form's pages field has
  // to show the right one as the document changes.
  CheckFormFollowsUndo(fixture, before, "pages", QStringLiteral("12--14"), QStringLiteral("12-14"));
}

void TestCheckDatabase::aDatabaseWithNothingWrongSaysSo() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith("@misc{m, title={Fine}}\n");
  fixture.Activate();
  // DriveDialog counts the openings here. It has to stay 0, because the result is given as a
  // message when there is nothing to list.
  int runs = 0;
  frame.SetDialogRunner(DriveDialog<CCheckDatabaseDlg>([](CCheckDatabaseDlg&) {}, &runs));
  ChooseRecordItem(Qt::Key_B);
  QCOMPARE(runs, 0);
  // The message uses the singular for a single record.
  QCOMPARE(fixture.m_messages.m_entries.back().text,
           std::string("Check Database found nothing wrong in 1 record."));
}

void TestCheckDatabase::cleanupMakesWhatItsPreviewShowsOnTheSelectedRecords() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(
      "@article{a, author={Donald E. Knuth}, title={T}, journal={J}, year=1984, pages={1-2}, "
      "month={July}}\n"
      "@article{b, author={Leslie Lamport}, title={U}, journal={J}, year=1986, pages={3-4}}\n"
      "@article{c, author={Carl Brown}, title={V}, journal={J}, year=1990, pages={5-6}}\n");
  fixture.Activate();
  // Record b is left out on purpose. Its author and pages could be changed in the same way, so it
  // shows whether the cleanup keeps to the selection.
  SelectRows(*frame.ListView(), {0, 2});
  const ShownDocument before = ShownDocumentOf(fixture);
  QList<QStringList> preview;
  QString summary;
  bool enabledBeforeTicks = true;
  frame.SetDialogRunner(DriveDialog<CCleanupDlg>([&](CCleanupDlg& dialog) {
    // Read before any box is ticked, when there is nothing to clean up yet.
    enabledBeforeTicks = dialog.CleanUpButton()->isEnabled();
    // Ticks by their mnemonics: page ranges, then names.
    QVERIFY(PressIn(dialog, Qt::Key_P, Qt::AltModifier));
    QVERIFY(PressIn(dialog, Qt::Key_N, Qt::AltModifier));
    // Confirms that the mnemonics reached the intended boxes: index 0 is page ranges and index 2
    // names.
    QVERIFY(dialog.ActionBoxes()[0]->isChecked());
    QVERIFY(dialog.ActionBoxes()[2]->isChecked());
    QTreeWidget* lines = dialog.Preview();
    for (int i = 0; i < lines->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = lines->topLevelItem(i);
      // Column 0 is skipped; the rest are key, field, old value and new value.
      preview.append({item->text(1), item->text(2), item->text(3), item->text(4)});
    }
    summary = dialog.Summary()->text();
    // Pressed last, after the preview and summary have been copied, so that they describe what is
    // about to be done.
    QVERIFY(PressIn(dialog, Qt::Key_U, Qt::AltModifier));  // Clean Up
  }));
  ChooseRecordItem(Qt::Key_N);
  QVERIFY(!enabledBeforeTicks);
  const QList<QStringList> expected = {
      {QStringLiteral("a"), QStringLiteral("author"), QStringLiteral("Donald E. Knuth"),
       QStringLiteral("Knuth, Donald E.")},
      {QStringLiteral("a"), QStringLiteral("pages"), QStringLiteral("1-2"), QStringLiteral("1--2")},
      {QStringLiteral("c"), QStringLiteral("author"), QStringLiteral("Carl Brown"),
       QStringLiteral("Brown, Carl")},
      {QStringLiteral("c"), QStringLiteral("pages"), QStringLiteral("5-6"),
       QStringLiteral("5--6")}};
  // Lines are grouped by record, with author before pages although the pages box was ticked first.
  // The month of a is absent, since its action was not ticked.
  QCOMPARE(preview, expected);
  // Two ticked actions on two records make four changed fields.
  QCOMPARE(summary, QStringLiteral("4 fields change in 2 of the 2 selected records."));
  CLitmarkDoc& doc = fixture.Doc();
  QCOMPARE(Value(doc, 0, "author"), std::string("Knuth, Donald E."));
  QCOMPARE(Value(doc, 0, "pages"), std::string("1--2"));
  QCOMPARE(Value(doc, 0, "month"), std::string("July"));             // not ticked
  QCOMPARE(Value(doc, 1, "author"), std::string("Leslie Lamport"));  // not selected
  QCOMPARE(Value(doc, 1, "pages"), std::string("3-4"));
  QCOMPARE(Value(doc, 2, "author"), std::string("Brown, Carl"));
  QVERIFY(doc.IsModified());
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane),
           QStringLiteral("Cleaned up 4 fields in 2 records."));
  // All four changes in both records must come back with one undo.
  CheckOneUndoStep(fixture, before, QStringLiteral("Clean up 2 records"));
}

void TestCheckDatabase::cancelledCleanupChangesNothing() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  SelectRows(*frame.ListView(), {0, 1, 2});
  // Starts at -1, so a runner that did not run cannot be mistaken for an empty preview.
  int shown = -1;
  frame.SetDialogRunner(DriveDialog<CCleanupDlg>([&](CCleanupDlg& dialog) {
    QVERIFY(PressIn(dialog, Qt::Key_P, Qt::AltModifier));
    shown = dialog.Preview()->topLevelItemCount();
    QVERIFY(PressIn(dialog, Qt::Key_Escape));
  }));
  ChooseRecordItem(Qt::Key_N);
  // Only knuth has a page range to change, so three selected records give one preview line. This
  // shows there was a change to cancel.
  QCOMPARE(shown, 1);
  QCOMPARE(Value(fixture.Doc(), 0, "pages"), std::string("12-14"));
  QVERIFY(!fixture.Doc().IsModified());
}

QTEST_MAIN(TestCheckDatabase)
#include "tst_check_database.moc"
