// File > Open and File > Import given a name that leads to a pipe without
// a writer or an endless device: the window says what the name is and
// goes on at once, with the document it had.

#include <sys/stat.h>

#include <QtTest>

#include "frame_fixture.h"

class TestNotAFile : public QObject {
  Q_OBJECT

 private slots:
  void openAndImportSayWhatTheNameIs_data();
  void openAndImportSayWhatTheNameIs();
};

void TestNotAFile::openAndImportSayWhatTheNameIs_data() {
  QTest::addColumn<bool>("pipe");  // else /dev/zero
  QTest::addColumn<int>("key");    // with Ctrl
  QTest::newRow("open a pipe") << true << int(Qt::Key_O);
  QTest::newRow("import a pipe") << true << int(Qt::Key_I);
  QTest::newRow("open /dev/zero") << false << int(Qt::Key_O);
  QTest::newRow("import /dev/zero") << false << int(Qt::Key_I);
}

void TestNotAFile::openAndImportSayWhatTheNameIs() {
  QFETCH(bool, pipe);
  QFETCH(int, key);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  const std::string path = pipe ? fixture.Path("pipe.bib") : std::string("/dev/zero");
  if (pipe) QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
  fixture.m_messages.Clear();
  fixture.m_chooser.m_answers.push_back(path);

  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::ControlModifier);
  QTRY_COMPARE(fixture.m_messages.Texts(), std::vector<std::string>{path + " is not a regular file."});
  QCOMPARE(fixture.m_chooser.m_requests.size(), std::size_t{1});
  if (key == Qt::Key_I) {
    // Import leaves the document as it was.
    QCOMPARE(fixture.Doc().RecordCount(), 3);
    QVERIFY(!fixture.Doc().IsModified());
  }
  QVERIFY(frame.isVisible());
}

QTEST_MAIN(TestNotAFile)
#include "tst_not_a_file.moc"
