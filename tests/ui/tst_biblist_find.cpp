// Find in the record list, and the Find dialog's data exchange.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "bib_list_fixture.h"
#include "ui/command_ids.h"
#include "ui/find_list_dialog.h"

using Rows = std::vector<int>;

namespace {

/// What the list handed to the dialog, and the answer given back.
struct ScriptedFind {
  // This is also the runner's return value. When false, the runner returns before it writes to the
  // dialog, so text, matchCase and inSelection have no effect.
  bool pressFind = true;
  std::string text;
  bool matchCase = false;
  std::optional<bool> inSelection;  // unset: leave the list's proposal

  // The shown values are copied before the answer is written, so they hold what the list proposed.
  // Each run overwrites them, and only runs adds up.
  std::string shownText;
  bool shownMatchCase = false;
  bool shownInSelection = false;
  int runs = 0;
};

// Leaves inSelection unset, so the list's proposal stands until a test assigns it.
ScriptedFind Answer(bool pressFind, std::string text, bool matchCase) {
  ScriptedFind script;
  script.pressFind = pressFind;
  script.text = std::move(text);
  script.matchCase = matchCase;
  return script;
}

// Answers through the dialog's members, without showing it. The script is captured by reference: a
// test can change the answer between two searches and read back what was shown, and the script has
// to stay alive for as long as the list may run the dialog.
void Script(CBibList& list, ScriptedFind& script) {
  list.SetFindDialogRunner([&script](CFindListDlg& dialog) {
    // Counted before the early return, so that a cancelled run counts too.
    ++script.runs;
    script.shownText = dialog.m_strText;
    script.shownMatchCase = dialog.m_bMatchCase;
    script.shownInSelection = dialog.m_bInSelection;
    if (!script.pressFind) return false;
    dialog.m_strText = script.text;
    dialog.m_bMatchCase = script.matchCase;
    if (script.inSelection) dialog.m_bInSelection = *script.inSelection;
    return true;
  });
}

}  // namespace

// Tests built on Script check what the list does with the dialog's values, while those that call
// show() work the real widgets. Each test makes its own fixture or dialog, so no remembered search
// text carries over from one to the next.
class TestBibListFind : public QObject {
  Q_OBJECT

 private slots:
  void findSelectsEveryMatch_data();
  void findSelectsEveryMatch();
  void notFoundWarnsAndKeepsTheSelection();
  void valuesAreRememberedAsTyped();
  void inSelectionIsNeverTickedForTheUser_data();
  void inSelectionIsNeverTickedForTheUser();
  void dialogShowsTheUsersOwnChoicesAgain();
  void inSelectionSearchesTheRowsSelectedNow();
  void cancelChangesNothing();
  void dialogExchangesItsMembers();
  void dialogCancelKeepsItsMembers();
  void findNeedsAText();
};

// The expected rows count from 0, so k1 is row 0 and k4 is row 3.
void TestBibListFind::findSelectsEveryMatch_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("matchCase");
  QTest::addColumn<QList<int>>("rows");

  // Authors: Anna Smith (k1), Dora SMITH (k4).
  QTest::newRow("case ignored, typed in capitals") << QStringLiteral("SMITH") << false
                                                   << QList<int>{0, 3};
  // Neither record spells the name this way, so a hit needs case ignored on both sides.
  QTest::newRow("case ignored, typed mixed") << QStringLiteral("sMiTh") << false
                                             << QList<int>{0, 3};
  QTest::newRow("match case") << QStringLiteral("Smith") << true << QList<int>{0};
  QTest::newRow("match case, capitals") << QStringLiteral("SMITH") << true << QList<int>{3};
  QTest::newRow("in a key") << QStringLiteral("K5") << false << QList<int>{4};
  // Found in all five records, so the row selected beforehand is part of this result only.
  QTest::newRow("in another field") << QStringLiteral("200") << true
                                    << QList<int>{0, 1, 2, 3, 4};
}

// Starts with row 2 focused and current. No data row has its first match there, so the checks on
// the current record and the focus can pass only if the search moved both.
void TestBibListFind::findSelectsEveryMatch() {
  QFETCH(QString, text);
  QFETCH(bool, matchCase);
  QFETCH(QList<int>, rows);

  ListFixture f;
  f.Open(kFiveRecords);
  f.FocusRow(2);
  f.List().SelectFocusedRecord();
  ScriptedFind script = Answer(true, ToStdString(text), matchCase);
  Script(f.List(), script);

  // Goes through the command instead of calling FindRecords, so the command's routing is covered
  // as well.
  f.List().ExecuteCommand(cmd::Find);
  QCOMPARE(script.runs, 1);
  // The whole selection is compared, so row 2 must have been dropped unless it matches.
  QCOMPARE(f.SelectedRows(), Rows(rows.begin(), rows.end()));
  // The first match becomes current and focused.
  QCOMPARE(f.Db().m_nRecord, rows.first() + 1);
  // Rows count from 0 but m_nRecord from 1: for "K5" the focused row is 4 and the current record
  // 5.
  QCOMPARE(f.FocusedRow(), rows.first());
  QVERIFY(f.m_messages.m_entries.empty());
  // Success is told in the status text alone, with the singular for one match: "Smith" with case
  // gives "1 record found.", "SMITH" without gives "2 records found."
  QCOMPARE(f.m_messages.m_statuses,
           std::vector<std::string>{std::to_string(rows.size()) +
                                    (rows.size() == 1 ? " record found." : " records found.")});
}

// Regression: a search that found nothing unselected the rows the user had
// selected.
void TestBibListFind::notFoundWarnsAndKeepsTheSelection() {
  ListFixture f;
  f.Open(kFiveRecords);
  f.SelectRows({1, 2});
  // Row 2 is focused and made current first, so that a failed search moving either one would show.
  f.FocusRow(2);
  f.List().SelectFocusedRecord();
  // With case matched, the lower-case text fits neither "Smith" nor "SMITH", so nothing is found.
  ScriptedFind script = Answer(true, "smith", true);
  Script(f.List(), script);

  f.List().ExecuteCommand(cmd::Find);
  QCOMPARE(f.m_messages.m_entries,
           (std::vector<RecordingMessages::Entry>{
               {RecordingMessages::Kind::Warning, "Search text not found"}}));
  QCOMPARE(f.SelectedRows(), (Rows{1, 2}));
  QCOMPARE(f.Db().m_nRecord, 3);
  QCOMPARE(f.FocusedRow(), 2);
  // These marks are separate from the list's selection: they are set on all the records although
  // only rows 1 and 2 are selected. A failed search has to leave them set.
  for (int i = 0; i < f.Db().GetCount(); ++i) QVERIFY(f.Db().RecordAt(i)->m_bSelected);
}

// What one search leaves behind is seen in the next opening, so each run checks the values of the
// run before it.
void TestBibListFind::valuesAreRememberedAsTyped() {
  ListFixture f;
  f.Open(kFiveRecords);
  ScriptedFind script = Answer(true, "SMITH", false);
  Script(f.List(), script);
  f.List().FindRecords();
  QCOMPARE(script.shownText, std::string());
  QVERIFY(!script.shownMatchCase);

  // The runner sees these changes through its reference and needs no new installation. The dialog
  // must still open with the previous "SMITH", since the answer is written after the proposal is
  // recorded.
  script.text = "Jones";
  script.matchCase = true;
  f.List().FindRecords();
  QCOMPARE(script.shownText, "SMITH");
  QVERIFY(!script.shownMatchCase);
  QCOMPARE(f.m_findValues.m_strText, "Jones");
  QVERIFY(f.m_findValues.m_bMatchCase);

  // The third run is cancelled; it serves only to show what the second one left.
  script.pressFind = false;
  f.List().FindRecords();
  QCOMPARE(script.shownText, "Jones");
  QVERIFY(script.shownMatchCase);
}

void TestBibListFind::inSelectionIsNeverTickedForTheUser_data() {
  QTest::addColumn<QList<int>>("selected");
  QTest::newRow("none") << QList<int>{};
  QTest::newRow("one") << QList<int>{2};
  QTest::newRow("two") << QList<int>{1, 3};
}

// However many rows are selected, only the user ticks "Search Only in
// Selection".
void TestBibListFind::inSelectionIsNeverTickedForTheUser() {
  QFETCH(QList<int>, selected);
  ListFixture f;
  f.Open(kFiveRecords);
  f.SelectRows(std::vector<int>(selected.begin(), selected.end()));
  // Cancelling is enough here, because only the list's proposal is looked at and no search is
  // needed.
  ScriptedFind script = Answer(false, {}, false);
  Script(f.List(), script);
  f.List().FindRecords();
  QVERIFY(!script.shownInSelection);
}

// Regression: the Find dialog opened a second time with "Search Only in
// Selection" ticked because the first search had selected several rows.
void TestBibListFind::dialogShowsTheUsersOwnChoicesAgain() {
  ListFixture f;
  f.Open(kFiveRecords);
  // One user visit to the dialog. The runner reads it by reference, so step has to be assigned
  // before each FindRecords call that should differ from the last.
  struct Step {
    QString text;
    bool tickInSelection;  // the user clicks the box when it is not as wanted
  };
  std::vector<bool> shown;
  Step step;
  f.List().SetFindDialogRunner([&](CFindListDlg& dialog) {
    dialog.show();
    // Recorded before the box is touched, giving one entry for each opening.
    shown.push_back(dialog.InSelectionBox()->isChecked());
    // The remembered text is selected so that typing replaces it and does not add to it.
    dialog.TextEdit()->selectAll();
    QTest::keyClicks(dialog.TextEdit(), step.text);
    // Space toggles the box, so it is pressed only when the state differs from the wanted one.
    // Pressing it regardless would undo a remembered tick.
    if (dialog.InSelectionBox()->isChecked() != step.tickInSelection)
      QTest::keyClick(dialog.InSelectionBox(), Qt::Key_Space);
    QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
    return dialog.result() == QDialog::Accepted;
  });

  step = {QStringLiteral("o"), false};  // all but k5
  f.List().FindRecords();
  QCOMPARE(f.SelectedRows(), (Rows{0, 1, 2, 3}));
  // The user ticks the box here, so the tick is expected at the third opening, not at this one.
  step = {QStringLiteral("smith"), true};
  f.List().FindRecords();
  QCOMPARE(f.SelectedRows(), (Rows{0, 3}));
  step = {QStringLiteral("four"), false};
  f.List().FindRecords();
  QCOMPARE(f.SelectedRows(), Rows{3});
  // Repeats the last step to record a fourth opening, after the user has cleared the box.
  f.List().FindRecords();
  // The second value is the important one: four rows were selected by then, yet the box is clear.
  // The third is true from the user's tick, and the fourth false again from the user's clearing
  // it.
  QCOMPARE(shown, (std::vector<bool>{false, false, true, false}));
}

void TestBibListFind::inSelectionSearchesTheRowsSelectedNow() {
  // Regression: "Search Only in Selection" went by the marks the previous
  // search left on the records, not by the rows the user has selected since.
  ListFixture f;
  f.Open(kFiveRecords);
  ScriptedFind script = Answer(true, "o", false);  // all but k5
  Script(f.List(), script);
  f.List().FindRecords();
  QCOMPARE(f.SelectedRows(), (Rows{0, 1, 2, 3}));

  // Differs from the first result on purpose. "smith" matches rows 0 and 3; row 0 was in the
  // earlier result but is not selected now, so only row 3 may be found.
  f.SelectRows({1, 3, 4});
  script.text = "smith";
  // Stays set for the remaining searches of this test.
  script.inSelection = true;
  f.List().FindRecords();
  QCOMPARE(f.SelectedRows(), Rows{3});
  QCOMPARE(f.Db().m_nRecord, 4);

  // Narrowing further within that result.
  f.SelectRows({0, 3});
  script.text = "four";
  f.List().FindRecords();
  QCOMPARE(f.SelectedRows(), Rows{3});

  // A match outside the selected rows does not count.
  f.SelectRows({1, 2});
  script.text = "smith";
  f.List().FindRecords();
  // A search without a hit in the selection keeps the selection, just as one over the whole list
  // does.
  QCOMPARE(f.SelectedRows(), (Rows{1, 2}));
  // The list of messages covers the whole test, so this also shows that the earlier searches gave
  // no warning.
  QCOMPARE(f.m_messages.Texts(), std::vector<std::string>{"Search text not found"});
}

// The list must store nothing and report nothing when the runner returns false, so the remembered
// text is still empty.
void TestBibListFind::cancelChangesNothing() {
  ListFixture f;
  f.Open(kFiveRecords);
  f.SelectRows({1, 2});
  f.FocusRow(2);
  ScriptedFind script = Answer(false, "x", true);
  Script(f.List(), script);
  f.List().FindRecords();
  QCOMPARE(f.SelectedRows(), (Rows{1, 2}));
  QCOMPARE(f.m_findValues.m_strText, std::string());
  QVERIFY(f.m_messages.m_entries.empty());
}

// Follows the values both ways: members to controls when the dialog is shown, and controls to
// members when Find is pressed.
void TestBibListFind::dialogExchangesItsMembers() {
  CFindListDlg dialog;
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Find"));
  QVERIFY(dialog.FindButton()->isDefault());
  QCOMPARE(dialog.FindButton()->text(), QStringLiteral("Find"));
  QCOMPARE(dialog.MatchCaseBox()->text(), QStringLiteral("&Match Case"));
  QCOMPARE(dialog.InSelectionBox()->text(), QStringLiteral("Search Only &in Selection"));
  QVERIFY(dialog.m_strText.empty());
  QVERIFY(!dialog.m_bMatchCase);
  QVERIFY(!dialog.m_bInSelection);

  // Set after construction but before show(), which is when the controls take them over.
  dialog.m_strText = "Müller";
  dialog.m_bInSelection = true;
  dialog.show();
  QCOMPARE(dialog.TextEdit()->text(), QStringLiteral("Müller"));
  QVERIFY(!dialog.MatchCaseBox()->isChecked());
  QVERIFY(dialog.InSelectionBox()->isChecked());

  // Each control is changed from what it showed, so that a member not copied back would keep its
  // old value and fail below.
  dialog.TextEdit()->setText(QStringLiteral("Ærø"));
  dialog.MatchCaseBox()->setChecked(true);
  dialog.InSelectionBox()->setChecked(false);
  QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.m_strText, "Ærø");
  QVERIFY(dialog.m_bMatchCase);
  QVERIFY(!dialog.m_bInSelection);
}

// Closing with Cancel must drop what was typed and ticked, leaving the members as the caller set
// them.
void TestBibListFind::dialogCancelKeepsItsMembers() {
  CFindListDlg dialog;
  dialog.m_strText = "kept";
  dialog.show();
  dialog.TextEdit()->setText(QStringLiteral("typed"));
  dialog.MatchCaseBox()->setChecked(true);
  QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QCOMPARE(dialog.m_strText, "kept");
  QVERIFY(!dialog.m_bMatchCase);
}

// Regression: Find with an empty text selected every record, and a Record
// Cut right after it deleted them all.
void TestBibListFind::findNeedsAText() {
  ListFixture f;
  f.Open(kFiveRecords);
  // Nothing is selected, so the cut further down would remove records only if the search had
  // selected some.
  f.SelectRows({});
  f.FocusRow(1);
  f.List().SelectFocusedRecord();
  // Starts as true, so the check below fails if the runner is not called.
  bool findWasEnabled = true;
  f.List().SetFindDialogRunner([&](CFindListDlg& dialog) {
    dialog.show();
    findWasEnabled = dialog.FindButton()->isEnabled();
    // A disabled default button is not clicked by Enter, so the result stays other than Accepted
    // and the runner reports a cancel.
    QTest::keyClick(dialog.TextEdit(), Qt::Key_Return);  // Enter tries the default button
    return dialog.result() == QDialog::Accepted;
  });
  f.List().FindRecords();
  QVERIFY(!findWasEnabled);
  QCOMPARE(f.SelectedRows(), Rows{});
  QVERIFY(f.m_messages.m_statuses.empty());
  f.List().ExecuteCommand(cmd::RecordCut);
  QCOMPARE(f.Db().GetCount(), 5);  // nothing was selected to cut

  // The button follows the text as it is typed and erased.
  CFindListDlg dialog;
  // A text set before show() must enable the button without any typing.
  dialog.m_strText = "kept";
  dialog.show();
  QVERIFY(dialog.FindButton()->isEnabled());
  dialog.TextEdit()->selectAll();
  QTest::keyClick(dialog.TextEdit(), Qt::Key_Backspace);
  QVERIFY(!dialog.FindButton()->isEnabled());
  QTest::keyClicks(dialog.TextEdit(), QStringLiteral("j"));
  QVERIFY(dialog.FindButton()->isEnabled());
  // The same key that did nothing with an empty text now accepts the dialog.
  QTest::keyClick(dialog.TextEdit(), Qt::Key_Return);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.m_strText, "j");
}

QTEST_MAIN(TestBibListFind)
#include "tst_biblist_find.moc"
