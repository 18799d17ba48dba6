// Deleting, cutting and pasting records in the list as a user does it: keys
// sent to the widget that has the focus in the whole program's window.

#include <QApplication>
#include <QClipboard>
#include <QtTest>
#include <stdexcept>

#include "bibtex/bib_writer.h"
#include "frame_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/record_form_view.h"
#include "ui/record_table_model.h"

namespace {

using Keys = std::vector<std::string>;

// Put on the clipboard before a key that must copy nothing. Finding it there afterwards shows that
// the command left the clipboard alone.
const QString kUntouched = QStringLiteral("text the user copied elsewhere");

// Goes through the stored records in database order, so one comparison checks both which records
// are left and how they are ordered.
Keys KeysOf(const CBibDatabase& db) {
  Keys keys;
  for (int i = 0; i < db.GetCount(); ++i) keys.push_back(db.RecordAt(i)->m_strKey);
  return keys;
}

// Turns the list's row mask into ascending row numbers: a mask of 0, 1, 1 gives {1, 2}. The order
// in which the rows were clicked does not matter to the comparison.
std::vector<int> SelectedRows(CBibList& list) {
  std::vector<int> rows;
  const std::vector<char> mask = list.SelectedRowMask();
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i]) rows.push_back(static_cast<int>(i));
  return rows;
}

// The click goes to the viewport because visualRect() gives viewport coordinates. The row has to
// be in the visible part of the list, or the point lies outside it.
void ClickRow(CBibList& list, int row, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                    list.visualRect(list.Model().index(row, 0)).center());
}

}  // namespace

// Each test starts a program of its own, so no document or selection carries over from one data
// row to the next. The clipboard is shared by the whole process, so a test that expects it
// unchanged first puts a known text there.
class TestListEditing : public QObject {
  Q_OBJECT

 private slots:
  void deleteSelectsTheNextRow_data();
  void deleteSelectsTheNextRow();
  void deleteAndCutWithoutSelectionDoNothing_data();
  void deleteAndCutWithoutSelectionDoNothing();
  void pasteSelectsThePastedRowsAndSaysHowMany_data();
  void pasteSelectsThePastedRowsAndSaysHowMany();
  void pasteOfAnUnreadableTextChangesNothing();
  void aCommandThatFailsIsReportedAndTheProgramGoesOn();
};

void TestListEditing::deleteSelectsTheNextRow_data() {
  QTest::addColumn<QList<int>>("clicked");  // with Ctrl after the first
  QTest::addColumn<QString>("left");  // the keys left, blank-separated
  // Counted in the rows as they stand after the delete. With rows 0 and 2 gone, jones01 moves up
  // from row 1 to row 0, so 0 is expected.
  QTest::addColumn<int>("selected");
  QTest::newRow("first row") << QList<int>{0} << QStringLiteral("jones01 brown03") << 0;
  QTest::newRow("middle row") << QList<int>{1} << QStringLiteral("smith99 brown03") << 1;
  QTest::newRow("last row: the new last one")
      << QList<int>{2} << QStringLiteral("smith99 jones01") << 1;
  QTest::newRow("two rows") << QList<int>{0, 1} << QStringLiteral("brown03") << 0;
  QTest::newRow("two rows apart") << QList<int>{0, 2} << QStringLiteral("jones01") << 0;
}

// Selects the rows with the mouse, deletes them with the Delete key and then checks that the
// database, the selection, the current row, the working record and the clipboard all agree.
void TestListEditing::deleteSelectsTheNextRow() {
  QFETCH(QList<int>, clicked);
  QFETCH(QString, left);
  QFETCH(int, selected);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  CBibDatabase& db = fixture.Doc().m_records;
  std::string deletedText;
  // The texts have to be collected while the records still exist. Records are numbered from 1 and
  // rows from 0, so row 2 is record 3. They are joined in the order of "clicked", which the table
  // keeps ascending, because the whole clipboard text is compared at the end.
  for (int row : clicked) {
    db.GoToNumber(row + 1, true);
    deletedText += RecordText(db);
  }
  // The plain first click replaces the selection that opening the file left on the first row; Ctrl
  // then adds the other rows. For {0, 2} that is a click on row 0 and a Ctrl+click on row 2.
  for (qsizetype i = 0; i < clicked.size(); ++i)
    ClickRow(list, clicked[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
  QCOMPARE(QApplication::focusWidget(), &list);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  Keys expected;
  // Splitting an empty string gives one empty key, so a table row has to leave at least one
  // record.
  for (const QString& key : left.split(QLatin1Char(' '))) expected.push_back(ToStdString(key));
  QCOMPARE(KeysOf(db), expected);
  QCOMPARE(SelectedRows(list), std::vector<int>{selected});
  // Qt keeps the current index apart from the selection, and the arrow keys start from the current
  // index, so both must be on the new row.
  QCOMPARE(list.currentIndex().row(), selected);
  QCOMPARE(db.m_nRecord, selected + 1);
  // The working record has to be loaded again as well; a key left over from a deleted record would
  // show up here.
  QCOMPARE(db.m_work.m_strKey, expected[static_cast<std::size_t>(selected)]);
  QVERIFY(fixture.Doc().IsModified());
  // The deleted records are on the clipboard, to be pasted back.
  QCOMPARE(ToStdString(QGuiApplication::clipboard()->text()), deletedText);
}

void TestListEditing::deleteAndCutWithoutSelectionDoNothing_data() {
  // Key and modifiers are kept as plain ints in the table and turned back into Qt's types when the
  // key is pressed.
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier);
  QTest::newRow("Record Cut") << int(Qt::Key_X) << int(Qt::ControlModifier | Qt::ShiftModifier);
}

// With nothing selected, neither key may fall back on the current record: the records, the
// clipboard and the modified flag stay as they were.
void TestListEditing::deleteAndCutWithoutSelectionDoNothing() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  // After Open the first row is selected; Ctrl+click takes it away.
  ClickRow(list, 0, Qt::ControlModifier);
  // Makes sure of the starting point; with a row still selected, the key would rightly delete it
  // and the failure would mislead.
  QVERIFY(SelectedRows(list).empty());
  QGuiApplication::clipboard()->setText(kUntouched);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(KeysOf(fixture.Doc().m_records), (Keys{"smith99", "jones01", "brown03"}));
  QCOMPARE(QGuiApplication::clipboard()->text(), kUntouched);
  QVERIFY(!fixture.Doc().IsModified());
}

void TestListEditing::pasteSelectsThePastedRowsAndSaysHowMany_data() {
  QTest::addColumn<QString>("clipboard");
  // The pasted records go in front of the clicked row 1. Two of them take rows 1 and 2 and push
  // jones01 down to row 3.
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<QString>("status");
  QTest::newRow("one") << QStringLiteral("@misc{p1, note={P}}") << QList<int>{1}
                       << QStringLiteral("Pasted 1 record.");
  QTest::newRow("two") << QStringLiteral("@misc{p1, note={P}}\n@misc{p2, note={Q}}\n")
                       << QList<int>{1, 2} << QStringLiteral("Pasted 2 records.");
}

void TestListEditing::pasteSelectsThePastedRowsAndSaysHowMany() {
  QFETCH(QString, clipboard);
  QFETCH(QList<int>, selected);
  QFETCH(QString, status);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  ClickRow(list, 1);
  QGuiApplication::clipboard()->setText(clipboard);

  // Sent to the widget with the focus, which the click has given to the list.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  CBibDatabase& db = fixture.Doc().m_records;
  QCOMPARE(db.GetCount(), 3 + static_cast<int>(selected.size()));
  QCOMPARE(SelectedRows(list), std::vector<int>(selected.begin(), selected.end()));
  QCOMPARE(db.m_work.m_strKey, std::string("jones01"));  // still current, behind them
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), status);
}

// Regression: a key longer than the reader's name limit threw out of Paste
// and ended the program with the user's unsaved work.
void TestListEditing::pasteOfAnUnreadableTextChangesNothing() {
  // A paste is all or nothing: one unreadable record keeps out the readable one before it, too.
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  ClickRow(list, 1);
  // The first record is well formed and the second has a key of 10050 letters, so a paste that
  // inserted records while still reading would leave "ok" behind.
  QGuiApplication::clipboard()->setText(QStringLiteral("@misc{ok, note={N}}\n@misc{") +
                                        QString(10050, QLatin1Char('k')) + QStringLiteral(", note={N}}"));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(KeysOf(fixture.Doc().m_records), (Keys{"smith99", "jones01", "brown03"}));
  QCOMPARE(SelectedRows(list), std::vector<int>{1});
  QVERIFY(!fixture.Doc().IsModified());
  // Has to come before back(), which must not be called on an empty vector; a failed QVERIFY
  // leaves the test function.
  QVERIFY(!fixture.m_messages.m_entries.empty());
  QVERIFY(fixture.m_messages.m_entries.back().text.starts_with("Nothing was pasted:"));
  // The program goes on: the next command works.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  // Row 1 was still selected after the failed paste, so Delete takes jones01.
  QCOMPARE(KeysOf(fixture.Doc().m_records), (Keys{"smith99", "brown03"}));
}

namespace {

/// A record form whose Select Record fails with an exception nobody foresaw.
class FailingForm final : public QWidget, public RecordFormView {
 public:
  explicit FailingForm(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override {}
  bool UpdateRecord(bool) override { return true; }
  void OnRecordRestore() override {}
  bool AddNewRecord() override { return false; }
  bool InsertNewRecord() override { return false; }
  void CutCurrentRecord() override {}
  void CopyCurrentRecord() override {}
  void GetCurrentKey(std::string&) override {}
  // Answers for Select Record alone; false leaves any other command to the next target on the
  // route.
  bool QueryCommand(int id, CommandState& state) override {
    state = CommandState{};
    return id == cmd::SelectRecord;
  }
  // The text thrown here is expected word for word in the message the user gets.
  void ExecuteCommand(int) override { throw std::runtime_error("vector::at out of range"); }
  void OnUpdate(DocumentView*) override {}
};

}  // namespace

// An exception thrown while a key is handled must end in a message, not in the end of the program,
// with the records still there and the next key working.
void TestListEditing::aCommandThatFailsIsReportedAndTheProgramGoesOn() {
  FrameFixture fixture;
  // Calls InitInstance directly to hand over a factory that puts the failing form in place of the
  // usual one. The form is given its parent, which deletes it.
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser,
                                 {ToQString(fixture.WriteFile("test.bib", kThreeRecords))},
                                 [](CLitmarkDoc&, QWidget* parent) { return new FailingForm(parent); });
  CMainFrame& frame = fixture.Frame();
  frame.OnViewRecord();
  fixture.Activate();
  frame.FormView()->Widget()->setFocus();
  QVERIFY(QApplication::focusWidget());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{"An internal error stopped this command: vector::at out of range. "
                                    "Your document is unchanged; save it under a new name if in doubt."});
  QCOMPARE(fixture.Doc().m_records.GetCount(), 3);
  // Escape still brings back the list, which shows that commands are handled as before after the
  // exception.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QVERIFY(frame.IsListViewActive());
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(TestListEditing)
#include "tst_list_editing.moc"
