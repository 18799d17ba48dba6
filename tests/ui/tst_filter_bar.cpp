// The filter bar above the record list, driven by keys as a user types.

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>
#include <string>

#include "dialog_driver.h"
#include "form_fixture.h"
#include "frame_fixture.h"
#include "model/bib_database.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/copy_citation_dialog.h"
#include "ui/filter_bar.h"
#include "ui/find_list_dialog.h"
#include "ui/find_record_dialog.h"
#include "ui/print_file_dialog.h"
#include "ui/record_table_model.h"

namespace {

constexpr char kAuthors[] =
    "@article{mueller, author = {M\xC3\xBCller, Hans}, title = {One}, year = 1995}\n"
    "@article{mueller-tex, author = {M{\\\"u}ller, Eva}, title = {Two}, year = 1999}\n"
    "@book{muller, author = {Muller, Anna}, title = {Three}, year = 2001}\n"
    "@article{knuth, author = {Donald E. Knuth}, title = {Art}, year = 1968}\n"
    "@article{smith, author = {Anna Smith}, title = {Four}, year = 1990}\n";

QString ShownKeys(const CBibList& list) {
  QStringList keys;
  for (int row = 0; row < list.model()->rowCount(); ++row)
    keys << list.model()->index(row, 0).data().toString();
  return keys.join(QLatin1Char(' '));
}

void Type(const QString& text) {
  for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

}  // namespace

class TestFilterBar : public QObject {
  Q_OBJECT

 private slots:
  void typingNarrowsTheRowsAndEscShowsThemAll();
  void aCutKeepsTheFilter();
  void aCutWithNoQueryYetIsSeenByTheNextQuery();
  void findLooksOnlyInTheRowsShown();
  void aRecordEditedInTheFormIsFoundByItsNewText();
  void printFileAndCopyCitationTakeTheRowsShown();
  void findInTheFormGoesOnlyToTheRecordsShown();
  void lettersTypedWhileALargeFileIsFilteredArriveInOrder();
};

void TestFilterBar::typingNarrowsTheRowsAndEscShowsThemAll() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kAuthors);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QCOMPARE(list.model()->rowCount(), 5);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  FilterBar* bar = frame.GetFilterBar();
  QVERIFY(bar && bar->isVisible());
  QCOMPARE(QApplication::focusWidget(), bar->Edit());

  Type(QStringLiteral("MUL"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller mueller-tex muller"));
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), QStringLiteral("3 of 5 records"));
  // The current record was the first, and is shown: it stays current, and
  // its row is marked.
  QCOMPARE(fixture.Doc().m_records.m_nRecord, 1);
  QCOMPARE(list.SelectedRowMask(), (std::vector<char>{1, 0, 0, 0, 0}));

  Type(QStringLiteral(" -hans"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller-tex muller"));
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), QStringLiteral("2 of 5 records"));
  // The current record is hidden now: the first row shown takes its place.
  QCOMPARE(fixture.Doc().m_records.m_nRecord, 2);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller mueller-tex muller"));

  bar->Edit()->selectAll();
  Type(QStringLiteral("year:1990..2000 -key:mueller-tex"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller smith"));

  // Down moves on to the rows found; Enter there opens the record.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCOMPARE(QApplication::focusWidget(), &list);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  QCOMPARE(QApplication::focusWidget(), bar->Edit());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QVERIFY(!bar->isVisible());
  QCOMPARE(bar->Edit()->text(), QString());
  QCOMPARE(list.model()->rowCount(), 5);
  QCOMPARE(QApplication::focusWidget(), &list);
}

void TestFilterBar::aCutKeepsTheFilter() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kAuthors);
  QVERIFY(fixture.Settings().WriteProfileString("Settings", "List Edit", "TRUE"));
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  Type(QStringLiteral("muller"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller mueller-tex muller"));

  // The second row shown is the fourth record; cutting it leaves the other
  // two records that match, and only them.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCOMPARE(QApplication::focusWidget(), &list);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCOMPARE(fixture.Doc().m_records.m_nRecord, 2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(fixture.Doc().m_records.GetCount(), 4);
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller muller"));
  QTRY_COMPARE(frame.PaneText(CMainFrame::kMessagePane), QStringLiteral("2 of 4 records"));
}

void TestFilterBar::aCutWithNoQueryYetIsSeenByTheNextQuery() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kAuthors);
  QVERIFY(fixture.Settings().WriteProfileString("Settings", "List Edit", "TRUE"));
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  Type(QStringLiteral("x"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTRY_COMPARE(list.model()->rowCount(), 5);

  // The first record goes while every record is shown; the query typed next
  // finds the records as they are now.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCOMPARE(QApplication::focusWidget(), &list);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(fixture.Doc().m_records.GetCount(), 4);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  Type(QStringLiteral("muller"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller-tex muller"));
}

void TestFilterBar::findLooksOnlyInTheRowsShown() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kAuthors);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  std::string sought;
  list.SetFindDialogRunner([&sought](CFindListDlg& dialog) {
    dialog.m_strText = sought;
    dialog.m_bInSelection = false;
    return true;
  });
  list.setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  Type(QStringLiteral("muller"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller mueller-tex muller"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);

  // Anna Smith is hidden by the filter: only Anna Muller is found.
  sought = "anna";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
  QCOMPARE(list.SelectedRowMask(), (std::vector<char>{0, 0, 1, 0, 0}));
  QCOMPARE(fixture.Doc().m_records.m_nRecord, 3);
  QCOMPARE(fixture.m_messages.m_statuses.back(), std::string("1 record found."));

  // Knuth is in a hidden record alone: not found, rather than found in no row.
  sought = "knuth";
  fixture.m_messages.m_entries.clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Search text not found"});
}

void TestFilterBar::aRecordEditedInTheFormIsFoundByItsNewText() {
  FormFixture fixture;
  CMainFrame& frame = *fixture.StartForm({ToQString(fixture.WriteFile("refs.bib", kAuthors))});
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  Type(QStringLiteral("knuth"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("knuth"));

  // The form tells the list of the edit before it stores it: the index
  // must take the stored text, not the one before.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QVERIFY(!frame.IsListViewActive());
  // The key has the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  Type(QStringLiteral("Zebra"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QVERIFY(frame.IsListViewActive());
  // Ctrl+K selects the query: the new one takes its place.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  Type(QStringLiteral("zebra"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("knuthZebra"));
}

void TestFilterBar::printFileAndCopyCitationTakeTheRowsShown() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kAuthors);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  Type(QStringLiteral("muller -eva"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller muller"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);

  // Print File for all records, from the File menu by its keys: all are
  // the rows shown.
  const QString printFile = ToQString(fixture.Path("print.tex"));
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    QVERIFY(!dialog.SelectedOnlyBox()->isChecked());
    Type(dialog.FileNameEdit(), printFile);
    Type(dialog.StyleEdit(), QStringLiteral("plain"));
    Click(dialog.OkButton());
  }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
  QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_F);
  QTRY_VERIFY(fixture.ReadFile("print.tex").find("\\nocite{") != std::string::npos);
  QVERIFY(fixture.ReadFile("print.tex").find("\\nocite{mueller,muller}\n") != std::string::npos);
  QCOMPARE(fixture.m_messages.m_statuses.back(),
           "Wrote " + ToStdString(printFile) +
               ". Run pdflatex, bibtex and pdflatex twice on it to print the 2 records shown.");

  // Select All takes the rows shown, and Copy Citation cites them alone.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QString keysShown;
  frame.SetDialogRunner(DriveDialog<CCopyCitationDlg>([&](CCopyCitationDlg& dialog) {
    keysShown = dialog.KeysText()->toPlainText().remove(QChar(0x200B));
    Click(dialog.OkButton());
  }));
  QCOMPARE(QApplication::focusWidget(), &list);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(keysShown, QStringLiteral("mueller,muller"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\cite{mueller,muller}"));
}

void TestFilterBar::findInTheFormGoesOnlyToTheRecordsShown() {
  FormFixture fixture;
  CMainFrame& frame = *fixture.StartForm({ToQString(fixture.WriteFile("refs.bib", kAuthors))});
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  Type(QStringLiteral("muller"));
  QTRY_COMPARE(ShownKeys(list), QStringLiteral("mueller mueller-tex muller"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QVERIFY(!frame.IsListViewActive());

  const auto find = [&](const QString& text) {
    fixture.m_dialogAnswer = [text](QDialog& dialog) {
      auto& find = static_cast<CFindRecordDlg&>(dialog);
      find.TextEdit()->selectAll();
      QTest::keyClicks(find.TextEdit(), text);
      return Press(dialog, find.FindButton());
    };
    fixture.m_messages.m_entries.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
  };
  // Anna Muller is shown and found; Anna Smith after her is hidden, and
  // Knuth is in a hidden record alone.
  find(QStringLiteral("anna"));
  QCOMPARE(fixture.Db().m_nRecord, 3);
  QVERIFY(fixture.m_messages.m_entries.empty());
  find(QStringLiteral("anna"));
  QCOMPARE(fixture.Db().m_nRecord, 3);
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Could not find search string"});
  find(QStringLiteral("knuth"));
  QCOMPARE(fixture.Db().m_nRecord, 3);
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Could not find search string"});
}

void TestFilterBar::lettersTypedWhileALargeFileIsFilteredArriveInOrder() {
  // A million records: each keystroke's matching runs on a thread of its
  // own while the next keys come in.
  constexpr int kRecords = 1000000;
  std::string text;
  for (int n = 0; n < kRecords; ++n) {
    const std::string number = std::to_string(n);
    text += "@article{k" + number + ", author = {" + (n % 7 == 0 ? "Knuth" : "Smith") + ", A" + number +
            "}, title = {Title " + number + "}, year = " + std::to_string(1950 + n % 70) + "}\n";
  }
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(text);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QCOMPARE(list.model()->rowCount(), kRecords);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  FilterBar* bar = frame.GetFilterBar();
  // Ctrl+K returns at once: the index is built a part at a time while the
  // letters come in.
  QVERIFY(bar->IsBuildingIndex());
  QCOMPARE(QApplication::focusWidget(), bar->Edit());

  const QString query = QStringLiteral("knuth year:1960..1969 -a1");
  QString seen;
  int typedWhileBuilding = 0;
  for (const QChar c : query) {
    if (bar->IsBuildingIndex()) ++typedWhileBuilding;
    QTest::keyClicks(QApplication::focusWidget(), QString(c));
    seen += c;
    QCOMPARE(bar->Edit()->text(), seen);
    // One turn of the event loop between letters, as between a user's keys.
    QCoreApplication::processEvents();
  }
  QVERIFY(typedWhileBuilding > 0);
  QTRY_VERIFY_WITH_TIMEOUT(!bar->IsBuildingIndex(), 120000);
  // Every 7th record by Knuth, a tenth of those in the 1960s, and
  // of them those whose author's number begins with 1 left out.
  int expected = 0;
  for (int n = 0; n < kRecords; n += 7)
    if (1950 + n % 70 >= 1960 && 1950 + n % 70 <= 1969 && std::to_string(n)[0] != '1') ++expected;
  bar->WaitForMatch();
  QTRY_COMPARE(list.model()->rowCount(), expected);
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane),
           QStringLiteral("%1 of %2 records").arg(expected).arg(kRecords));
}

QTEST_MAIN(TestFilterBar)
#include "tst_filter_bar.moc"
