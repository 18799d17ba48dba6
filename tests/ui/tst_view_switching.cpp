// The frame between its two views: switching, and the record commands that
// it runs through the record form. A small stand-in form does what the
// record form does to the database, so the frame's part shows on its own.

#include <QClipboard>
#include <QStackedWidget>
#include <QtTest>

#include "bibtex/bib_writer.h"
#include "frame_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"

namespace {

// Does its work directly on the document's database and counts the calls it gets, so a test can
// see what the frame asked for and in what order.
class FakeForm final : public QWidget, public RecordFormView {
 public:
  // Keeps a reference to the document, which must therefore outlive the form.
  FakeForm(CLitmarkDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {}

  // window() is the top-level widget, so this works only while the form sits inside a CMainFrame;
  // the cast is dereferenced unchecked.
  CMainFrame& Frame() { return *qobject_cast<CMainFrame*>(window()); }
  CBibDatabase& Db() { return m_doc.m_records; }

  QWidget* Widget() override { return this; }
  // After Open the form hands over to the list, as the record form does.
  void OnInitialUpdate() override {
    ++m_nInitialUpdates;
    if (m_doc.m_bJustOpened) Frame().OnViewList();
  }
  // Only calls that ask for saving are counted. A typed key goes into the working record, as if
  // the user had filled in the field; an empty one leaves the record's key alone.
  bool UpdateRecord(bool save) override {
    m_saves += save ? 1 : 0;
    if (save && !m_strTypedKey.empty()) Db().m_work.m_strKey = m_strTypedKey;
    return true;
  }
  // Notes which record was current when the frame told the form to refresh, counted from 1.
  void OnRecordRestore() override { m_nShownRecord = Db().m_nRecord; }
  bool AddNewRecord() override {
    // The working record is stored before a new one takes its place, or what was entered in it
    // would be lost.
    Db().StoreRecord();
    Db().AddRecord(true, false);
    return true;
  }
  bool InsertNewRecord() override {
    Db().StoreRecord();
    Db().InsertRecord(true);
    return true;
  }
  void CutCurrentRecord() override {
    // The text is taken before the deletion, because RecordText reads the current record and that
    // is the one about to go.
    Frame().PutClipboardText(RecordText(Db()), false);
    Db().DeleteRecord();
  }
  void CopyCurrentRecord() override { Frame().PutClipboardText(RecordText(Db()), false); }
  void GetCurrentKey(std::string& key) override { key = Db().m_work.m_strKey; }

  bool QueryCommand(int, CommandState&) override { return false; }
  void ExecuteCommand(int) override {}
  void OnUpdate(DocumentView*) override {}

  CLitmarkDoc& m_doc;
  std::string m_strTypedKey;  // the key the user typed into the form, if any
  int m_nInitialUpdates = 0;
  int m_saves = 0;
  int m_nShownRecord = 0;
};

const char kFive[] =
    "@article{k1, title={One}}\n@article{k2, title={Two}}\n@article{k3, title={Three}}\n"
    "@article{k4, title={Four}}\n@article{k5, title={Five}}\n";

// The form made last. Its parent owns it, so the pointer is good only while that frame lives; a
// test must create its own frame before using it.
FakeForm* g_form = nullptr;

// The factory stores the form in g_form as it hands it to the frame, since the tests have no other
// way to reach it.
RecordFormFactory FakeFormFactory() {
  return [](CLitmarkDoc& doc, QWidget* parent) -> RecordFormView* {
    g_form = new FakeForm(doc, parent);
    return g_form;
  };
}

// Column 0 holds the keys. They come back from top to bottom, so a comparison checks order and
// duplicates too.
std::vector<std::string> RowKeys(CBibList& list) {
  std::vector<std::string> keys;
  for (int row = 0; row < list.model()->rowCount(); ++row)
    keys.push_back(ToStdString(list.model()->index(row, 0).data().toString()));
  return keys;
}

}  // namespace

class TestViewSwitching : public QObject {
  Q_OBJECT

 private slots:
  void newShowsTheFormAndOpenTheList();
  void enterShowsTheFocusedRecord();
  void escapeFromTheFormFocusesTheCurrentRow();
  void addFromTheListAppendsARowForTheNewRecord();
  void recordCutFromTheFormRemovesExactlyOneRow();
  void recordPasteFromTheFormGoesToTheList();
  void closingSavesTheFormFirst();
  void leavingTheFormWithAnotherRecordsKeySaysSo();
};

// Goes through the start without a file, File Open and File New in one frame, to see which view
// each ends in.
void TestViewSwitching::newShowsTheFormAndOpenTheList() {
  FrameFixture fixture;
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser, {},
                                 FakeFormFactory());
  CMainFrame& frame = fixture.Frame();
  QVERIFY(!frame.IsListViewActive());
  QVERIFY(frame.ListView() == nullptr);  // created the first time it is shown

  // The path is queued before the command, which takes it from the chooser as the user's choice.
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("five.bib", kFive));
  fixture.Trigger(cmd::FileOpen);
  // The switch comes from the form: its OnInitialUpdate sees m_bJustOpened and calls OnViewList.
  QVERIFY(frame.IsListViewActive());
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), QStringLiteral("5 Records loaded."));

  fixture.Trigger(cmd::FileNew);  // the list's full fill hands over to the form
  QVERIFY(!frame.IsListViewActive());
  // A new document starts with one record, and the list has dropped the five rows of the file
  // before.
  QCOMPARE(frame.ListView()->model()->rowCount(), 1);
}

void TestViewSwitching::enterShowsTheFocusedRecord() {
  FrameFixture fixture;
  fixture.WriteFile("five.bib", kFive);
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser,
                                 {ToQString(fixture.Path("five.bib"))}, FakeFormFactory());
  CMainFrame& frame = fixture.Frame();
  QVERIFY(frame.IsListViewActive());
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  // Two steps down from the first row reach row 2. Rows count from 0 and records from 1, so the
  // form must show record 3.
  QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_Return);
  QVERIFY(!frame.IsListViewActive());
  QCOMPARE(g_form->m_nShownRecord, 3);
  frame.UpdateCommandStates();
  QVERIFY(frame.Action(cmd::ViewRecord)->isChecked());
  QVERIFY(fixture.m_messages.m_entries.empty());
}

void TestViewSwitching::escapeFromTheFormFocusesTheCurrentRow() {
  FrameFixture fixture;
  fixture.WriteFile("five.bib", kFive);
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser,
                                 {ToQString(fixture.Path("five.bib"))}, FakeFormFactory());
  CMainFrame& frame = fixture.Frame();
  frame.SwitchToView(CMainFrame::kFormViewId);
  // Record 4 is made current in the database without telling the list, so the list has to find row
  // 3 by itself on the way back.
  fixture.Doc().m_records.GoToNumber(4, true);
  fixture.Activate();
  // Earlier switches may have saved the form already, so the test compares with the count before
  // Escape and expects exactly one more.
  const int saves = g_form->m_saves;
  QTest::keyClick(g_form, Qt::Key_Escape);
  QVERIFY(frame.IsListViewActive());
  QCOMPARE(frame.ListView()->currentIndex().row(), 3);
  QCOMPARE(g_form->m_saves, saves + 1);  // the form's texts were taken
}

void TestViewSwitching::addFromTheListAppendsARowForTheNewRecord() {
  FrameFixture fixture;
  fixture.WriteFile("five.bib", kFive);
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser,
                                 {ToQString(fixture.Path("five.bib"))}, FakeFormFactory());
  CMainFrame& frame = fixture.Frame();
  fixture.Activate();
  // Ctrl+Enter in the list adds a record. The form stores and adds it, and the list, now hidden,
  // must get its sixth row as well.
  QTest::keyClick(frame.ListView(), Qt::Key_Return, Qt::ControlModifier);
  QVERIFY(!frame.IsListViewActive());
  QCOMPARE(fixture.Doc().m_records.GetCount(), 6);
  QCOMPARE(fixture.Doc().m_records.m_nRecord, 6);
  QCOMPARE(frame.ListView()->model()->rowCount(), 6);
}

void TestViewSwitching::recordCutFromTheFormRemovesExactlyOneRow() {
  FrameFixture fixture;
  fixture.WriteFile("five.bib", kFive);
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser,
                                 {ToQString(fixture.Path("five.bib"))}, FakeFormFactory());
  CMainFrame& frame = fixture.Frame();
  frame.SwitchToView(CMainFrame::kFormViewId);
  fixture.Doc().m_records.GoToNumber(2, true);
  fixture.Activate();
  // Ctrl+Shift+X cuts the whole record. The form deletes record 2 in the database, and the frame
  // must remove just that row from the hidden list; removing it twice would take k3 too.
  QTest::keyClick(g_form, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(RowKeys(*frame.ListView()), std::vector<std::string>({"k1", "k3", "k4", "k5"}));
  QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("k2")));
}

void TestViewSwitching::recordPasteFromTheFormGoesToTheList() {
  FrameFixture fixture;
  fixture.WriteFile("five.bib", kFive);
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser,
                                 {ToQString(fixture.Path("five.bib"))}, FakeFormFactory());
  CMainFrame& frame = fixture.Frame();
  frame.SwitchToView(CMainFrame::kFormViewId);
  // Set right before the command so that the clipboard holds one new record, which brings the
  // count from 5 to 6.
  QGuiApplication::clipboard()->setText(QStringLiteral("@book{new1, title={N}}\n"));
  fixture.Trigger(cmd::RecordPaste);
  QVERIFY(frame.IsListViewActive());
  QCOMPARE(fixture.Doc().m_records.GetCount(), 6);
  QCOMPARE(frame.ListView()->model()->rowCount(), 6);
}

void TestViewSwitching::closingSavesTheFormFirst() {
  FrameFixture fixture;
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser, {},
                                 FakeFormFactory());
  QVERIFY(fixture.Close());
  // One save, not two: closing asks the form for its texts a single time. The form still exists
  // here, as the window is closed but the fixture has not been destroyed.
  QCOMPARE(g_form->m_saves, 1);
}

void TestViewSwitching::leavingTheFormWithAnotherRecordsKeySaysSo() {
  FrameFixture fixture;
  fixture.WriteFile("five.bib", kFive);
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser,
                                 {ToQString(fixture.Path("five.bib"))}, FakeFormFactory());
  CMainFrame& frame = fixture.Frame();
  frame.SwitchToView(CMainFrame::kFormViewId);
  fixture.Doc().m_records.GoToNumber(4, true);
  fixture.Activate();
  // Leaving the form calls UpdateRecord, which puts this key into record 4 in place of k4 and so
  // makes it a double of record 2.
  g_form->m_strTypedKey = "k2";
  QTest::keyClick(g_form, Qt::Key_Escape);
  QVERIFY(frame.IsListViewActive());
  QCOMPARE(fixture.m_messages.m_statuses,
           std::vector<std::string>{"Key k2 is also used by record 2."});
  // The double key is reported but not refused: record 4 keeps it, and its row shows k2.
  QCOMPARE(RowKeys(*frame.ListView()), std::vector<std::string>({"k1", "k2", "k3", "k2", "k5"}));

  // Back in the form and out again without a change: nothing more is said.
  frame.SwitchToView(CMainFrame::kFormViewId);
  // The form writes k2 again, but the key is already k2, so nothing changes and the one status
  // text stays the only one.
  QTest::keyClick(g_form, Qt::Key_Escape);
  QCOMPARE(fixture.m_messages.m_statuses.size(), 1u);
}

QTEST_MAIN(TestViewSwitching)
#include "tst_view_switching.moc"
