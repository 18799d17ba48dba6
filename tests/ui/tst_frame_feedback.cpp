// What the main window tells the user as they work: the mark of unsaved
// changes in the title, the status texts of Save and of a shared key, and
// status panes wide enough for what they say.

#include <QClipboard>
#include <QLabel>
#include <QStatusBar>
#include <QtTest>

#include "frame_fixture.h"
#include "ui/bib_list.h"

namespace {

/// The status bar's label that shows text.
QLabel* PaneShowing(CMainFrame& frame, const QString& text) {
  for (QLabel* label : frame.statusBar()->findChildren<QLabel*>())
    if (label->text() == text) return label;
  return nullptr;
}

/// Whether the whole of a pane's text fits in the pane as laid out.
bool ShowsWholeText(const QLabel& pane) {
  return pane.width() >= pane.fontMetrics().horizontalAdvance(pane.text());
}

}  // namespace

class TestFrameFeedback : public QObject {
  Q_OBJECT

 private slots:
  void titleMarksUnsavedChangesAndSaveSaysWhatItSaved();
  void aFileNameWithQtsMarkKeepsIt();
  void pastingAKeyTheDocumentHasSaysWhichRecordHasIt();
  void statusPanesAreWideEnoughForTheirTexts();
};

void TestFrameFeedback::titleMarksUnsavedChangesAndSaveSaysWhatItSaved() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords, "refs.bib");
  fixture.Activate();
  QCOMPARE(fixture.ShownTitle(), QStringLiteral("refs.bib - Litmark"));

  CBibList& list = *frame.ListView();
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Delete);  // Record Cut of the selected first record
  QTRY_COMPARE(fixture.ShownTitle(), QStringLiteral("refs.bib* - Litmark"));
  QVERIFY(frame.isWindowModified());

  QTest::keyClick(&list, Qt::Key_S, Qt::ControlModifier);
  QTRY_COMPARE(fixture.ShownTitle(), QStringLiteral("refs.bib - Litmark"));
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), QStringLiteral("Saved refs.bib (2 records)."));
  QVERIFY(fixture.m_messages.m_entries.empty());
  QCOMPARE(fixture.ReadFile("refs.bib").find("smith99"), std::string::npos);
}

void TestFrameFeedback::aFileNameWithQtsMarkKeepsIt() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords, "odd[*].bib");
  QCOMPARE(fixture.ShownTitle(), QStringLiteral("odd[*].bib - Litmark"));
  fixture.Doc().SetModifiedFlag(true);
  frame.UpdateTitle();
  QCOMPARE(fixture.ShownTitle(), QStringLiteral("odd[*].bib* - Litmark"));
}

void TestFrameFeedback::pastingAKeyTheDocumentHasSaysWhichRecordHasIt() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  QGuiApplication::clipboard()->setText(
      QStringLiteral("@article{brown03, title={Again}}\n@book{new1, title={New}}\n"));
  fixture.Trigger(32775);  // Record Paste, before record 1
  QCOMPARE(fixture.Doc().m_records.GetCount(), 5);
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane),
           QStringLiteral("Key brown03 is also used by record 5."));
  QVERIFY(fixture.m_messages.m_entries.empty());  // nothing is refused
}

void TestFrameFeedback::statusPanesAreWideEnoughForTheirTexts() {
  // The record pane was sized for "Record: 0000 of 0000", which five-digit
  // numbers outgrow; the message pane for whatever room was left.
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "@misc{k" + std::to_string(i) + ", note={n}}\n";
  for (int i = 0; i < 58; ++i) many = "@string{m" + std::to_string(i) + " = {M}}\n" + many;
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(many);
  frame.showMaximized();  // a narrower window shows the texts cut short
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  fixture.Doc().m_records.GoLast(true);
  frame.UpdateStatusPanes();
  QApplication::processEvents();

  QLabel* message = PaneShowing(frame, QStringLiteral("10000 Records and 58 String macros loaded."));
  QLabel* record = PaneShowing(frame, QStringLiteral("Record: 10000 of 10000."));
  QVERIFY(message);
  QVERIFY(record);
  QTRY_VERIFY(ShowsWholeText(*message));
  QVERIFY(ShowsWholeText(*record));

  // A shorter text gives the room back.
  const int wide = message->sizeHint().width();
  frame.ShowStatusText(QStringLiteral("Saved a.bib (1 records)."));
  QVERIFY(message->sizeHint().width() < wide);
}

QTEST_MAIN(TestFrameFeedback)
#include "tst_frame_feedback.moc"
