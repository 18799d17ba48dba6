// The list's heading sort as a setting: remembered at every click, applied
// to each file opened and at start, and left alone by Sort on save, which
// sorts by key.

#include <QHeaderView>
#include <QtTest>

#include "frame_fixture.h"
#include "ui/bib_list.h"
#include "ui/window_list.h"

namespace {

constexpr char kHeadings[] = "[List Headings]\nKey=Key\nField1=Author\nField2=Year\n";
constexpr char kRecords[] =
    "@article{r1, author={Zoe}, year=2003}\n"
    "@book{r2, author={Bert}, year=2001}\n"
    "@article{r3, author={Bert}, year=2002}\n"
    "@article{r4, author={adam}, year=2001}\n";

void ClickHeading(CBibList& list, int column) {
  QHeaderView* header = list.horizontalHeader();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

std::vector<std::string> Keys(const CLitmarkDoc& doc) {
  std::vector<std::string> keys;
  for (int i = 0; i < doc.m_records.GetCount(); ++i)
    keys.push_back(doc.m_records.RecordAt(i)->m_strKey);
  return keys;
}

using KeyList = std::vector<std::string>;

}  // namespace

class TestSortColumns : public QObject {
  Q_OBJECT

 private slots:
  void headingClicksAreRememberedAndShapeEveryFileOpened();
  void sortOnSaveSortsByKeyAndKeepsTheSetting();
  void aFileWhoseLayoutIsKeptKeepsItsOrder();
};

void TestSortColumns::headingClicksAreRememberedAndShapeEveryFileOpened() {
  FrameFixture fixture(kHeadings);
  CMainFrame& frame = fixture.StartWith(kRecords, "first.bib");
  fixture.Activate();
  CBibList& list = *frame.ListView();
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "Sort Columns"), std::string());
  QCOMPARE(Keys(fixture.Doc()), (KeyList{"r1", "r2", "r3", "r4"}));  // the file's order

  ClickHeading(list, 2);
  ClickHeading(list, 2);  // years, newest first
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "Sort Columns"), std::string("-Year"));
  ClickHeading(list, 1);  // authors; equal authors keep the years' order
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "Sort Columns"),
           std::string("Author, -Year"));
  QCOMPARE(Keys(fixture.Doc()), (KeyList{"r4", "r3", "r2", "r1"}));

  // A file opened now is shown in that order, and is not changed by it.
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("second.bib", kRecords));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
  CMainFrame* second = nullptr;
  for (CMainFrame* window : windows::OpenWindows())
    if (window != &frame) second = window;
  QVERIFY(second != nullptr);
  QCOMPARE(Keys(second->Document()), (KeyList{"r4", "r3", "r2", "r1"}));
  QVERIFY(!second->Document().IsModified());
  QCOMPARE(second->ListView()->horizontalHeader()->sortIndicatorSection(), 1);
  QCOMPARE(second->ListView()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  QCOMPARE(second->Document().m_records.m_work.m_strKey, std::string("r4"));
  delete second;

  // And so is the file of the next start.
  fixture.Destroy();
  fixture.m_app =
      std::make_unique<CLitmarkApp>(fixture.m_messages, fixture.m_chooser, fixture.m_cursor);
  fixture.Start({ToQString(fixture.Path("first.bib"))});
  QCOMPARE(Keys(fixture.Doc()), (KeyList{"r4", "r3", "r2", "r1"}));
  QVERIFY(!fixture.Doc().IsModified());
  // Headings the list does not show are passed over.
  QVERIFY(fixture.Settings().WriteProfileString("Settings", "Sort Columns", "Journal, -Key"));
  fixture.m_app->OpenDocumentFile(fixture.Path("first.bib"));
  fixture.Frame().OnDocumentReloaded();
  QCOMPARE(Keys(fixture.Doc()), (KeyList{"r4", "r3", "r2", "r1"}));
  QCOMPARE(fixture.Frame().ListView()->horizontalHeader()->sortIndicatorSection(), 0);
  QCOMPARE(fixture.Frame().ListView()->horizontalHeader()->sortIndicatorOrder(),
           Qt::DescendingOrder);
}

void TestSortColumns::sortOnSaveSortsByKeyAndKeepsTheSetting() {
  FrameFixture fixture(std::string(kHeadings) + "[Files]\nSort on save=TRUE\n");
  CMainFrame& frame = fixture.StartWith(kRecords, "first.bib");
  fixture.Activate();
  ClickHeading(*frame.ListView(), 1);
  QCOMPARE(Keys(fixture.Doc()), (KeyList{"r4", "r2", "r3", "r1"}));
  frame.ListView()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  const std::string saved = fixture.ReadFile("first.bib");
  QVERIFY(saved.find("r1") < saved.find("r2"));
  QVERIFY(saved.find("r2") < saved.find("r3"));
  QVERIFY(saved.find("r3") < saved.find("r4"));
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "Sort Columns"), std::string("Author"));
}

// A save with the layout kept writes the records in the list's order, so a
// file opened so is never sorted behind its user's back.
void TestSortColumns::aFileWhoseLayoutIsKeptKeepsItsOrder() {
  FrameFixture fixture;
  // Settings of a start that is not the first, which would write its own.
  fixture.WriteFile("litmark.ini", std::string(kHeadings) +
                                       "[Files]\nField Definitions=" + fixture.Path("Litmark.bib") +
                                       "\nKeep Layout=TRUE\n[Settings]\nSort Columns=Author\n");
  fixture.StartWith(kRecords, "first.bib");
  QCOMPARE(Keys(fixture.Doc()), (KeyList{"r1", "r2", "r3", "r4"}));
  QCOMPARE(fixture.Frame().ListView()->horizontalHeader()->sortIndicatorSection(), -1);
  QVERIFY(fixture.Doc().SaveDocument());
  QCOMPARE(fixture.ReadFile("first.bib"), std::string(kRecords));
}

QTEST_MAIN(TestSortColumns)
#include "tst_sort_columns.moc"
