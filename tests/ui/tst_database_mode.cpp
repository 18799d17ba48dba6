// File > Database Mode, chosen through the menus with the keyboard, and the
// mode a biblatex file opens in.

#include <QApplication>
#include <QMenu>
#include <QtTest>

#include "frame_fixture.h"
#include "ui/command_ids.h"

namespace {

const std::string kBiblatexFile =
    "@online{site, author={Ann Alder}, title={A Site}, url={https://example.org}, "
    "urldate={2024-03-15}}\n"
    "@thesis{th, author={Bob Baker}, title={A Thesis}, type={phdthesis}, institution={U}, "
    "date={2020}}\n";

const std::string kClassicFile =
    "@article{a, author={Ann Alder}, title={One}, journal={J}, year=2001}\n";

/// Chooses File > Database Mode > item by its mnemonic, with the keys a
/// user presses.
void ChooseMode(Qt::Key mnemonic) {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
  QWidget* file = QApplication::activePopupWidget();
  QVERIFY(file);
  QTest::keyClick(file, Qt::Key_M);
  QWidget* modes = QApplication::activePopupWidget();
  QVERIFY(modes && modes != file);
  QTest::keyClick(modes, mnemonic);
  QTRY_VERIFY(!QApplication::activePopupWidget());
}

}  // namespace

class TestDatabaseMode : public QObject {
  Q_OBJECT

 private slots:
  void aBiblatexFileOpensInBiblatexModeAndSaysSo();
  void choosingTheModeWritesItIntoTheFile();
};

void TestDatabaseMode::aBiblatexFileOpensInBiblatexModeAndSaysSo() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kBiblatexFile);
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBiblatex);
  QVERIFY2(
      frame.PaneText(CMainFrame::kMessagePane)
          .contains(QStringLiteral("test.bib opened in biblatex mode (the entry type online).")),
      qPrintable(frame.PaneText(CMainFrame::kMessagePane)));
  QCOMPARE(fixture.Doc().m_records.GetCount(), 2);  // both are records, none kept as text
  frame.UpdateCommandStates();
  QVERIFY(frame.Action(cmd::FileModeBiblatex)->isChecked());
  QVERIFY(!frame.Action(cmd::FileModeBibtex)->isChecked());
  QVERIFY(!fixture.Doc().IsModified());
}

void TestDatabaseMode::choosingTheModeWritesItIntoTheFile() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kClassicFile);
  const std::string path = fixture.Doc().GetPathName();
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBibTeX);
  fixture.Activate();

  ChooseMode(Qt::Key_L);
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBiblatex);
  QVERIFY(fixture.Doc().IsModified());
  frame.UpdateCommandStates();
  QVERIFY(frame.Action(cmd::FileModeBiblatex)->isChecked());
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane),
           QStringLiteral("The database is in biblatex mode now."));
  QVERIFY(fixture.Doc().OnSaveDocument(path));
  QFile file(ToQString(path));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QVERIFY(file.readAll().startsWith("@comment{litmark-mode: biblatex}"));
  file.close();

  // The mode it is in already changes nothing.
  QVERIFY(!fixture.Doc().IsModified());
  ChooseMode(Qt::Key_L);
  QVERIFY(!fixture.Doc().IsModified());
  ChooseMode(Qt::Key_B);
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBibTeX);
  QVERIFY(fixture.Doc().IsModified());
}

QTEST_MAIN(TestDatabaseMode)
#include "tst_database_mode.moc"
