// What the main window brings up to date by itself (the enabling of the
// commands, the status panes, the title) follows what the user does and
// what changes; a window left alone reads nothing from the disk.

#include <sys/inotify.h>
#include <unistd.h>

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "form_fixture.h"
#include "frame_fixture.h"
#include "ui/command_ids.h"

namespace {

/// Counts the times any program opens a file from now on.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) m_watch = ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN);
  }
  ~OpenCounter() {
    if (m_fd >= 0) ::close(m_fd);
  }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  bool Watching() const { return m_watch >= 0; }
  int Opens() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++m_opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return m_opens;
  }

 private:
  int m_fd = -1;
  int m_watch = -1;
  int m_opens = 0;
};

}  // namespace

class TestIdleUpdates : public QObject {
  Q_OBJECT

 private slots:
  void anIdleWindowReadsNoSettings();
  void theStatusBarFollowsAKeyAtOnce();
  void aSettingChangedByHandShowsWhenTheMenuOpens();
};

// Whichever view is shown: a window that only sits there asks nothing of
// the settings file (its enabling used to be polled four times a second,
// each poll reading the file).
void TestIdleUpdates::anIdleWindowReadsNoSettings() {
  FormFixture fixture;
  fixture.OpenInForm(kThreeRecords);
  CMainFrame& frame = fixture.Frame();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // A file changed a moment ago is read at every look (its times may not
  // yet tell its next change); the start wrote it. Once it has rested, the
  // next look keeps what it read.
  QTest::qWait(3200);
  fixture.Settings().GetProfileString("Files", "Field Definitions");
  for (const bool list : {true, false}) {
    if (!list) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(frame.IsListViewActive(), list);
    QTest::qWait(50);  // what the key set off is over
    OpenCounter counter(fixture.Path("litmark.ini"));
    QVERIFY(counter.Watching());
    QTest::qWait(1200);
    QCOMPARE(counter.Opens(), 0);
  }
}

// A key that moves to another record in the list shows the record's
// number and type in the status bar once it has been handled, with nothing
// polling for it.
void TestIdleUpdates::theStatusBarFollowsAKeyAtOnce() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  frame.ListView()->setFocus();
  QCoreApplication::processEvents();
  QCOMPARE(frame.PaneText(CMainFrame::kRecordPane), QStringLiteral("Record: 1 of 3."));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QCoreApplication::processEvents();
  QCOMPARE(frame.PaneText(CMainFrame::kRecordPane), QStringLiteral("Record: 2 of 3."));
  QCOMPARE(frame.PaneText(CMainFrame::kTypePane), QStringLiteral("book"));
}

// "List Edit" turned on by hand in the settings file, with the list shown:
// the Edit menu, opened with the mouse, offers Cut, Copy and Paste of
// records; the settings are read again because the file changed.
void TestIdleUpdates::aSettingChangedByHandShowsWhenTheMenuOpens() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  QVERIFY(frame.IsListViewActive());
  QVERIFY(!frame.Action(cmd::EditCopy)->isEnabled());

  // Another program (an editor) writes the file in place.
  QFile file(ToQString(fixture.Path("litmark.ini")));
  QVERIFY(file.open(QIODevice::ReadWrite));
  QByteArray text = file.readAll();
  QVERIFY(text.contains("[Settings]\n"));
  text.replace("[Settings]\n", "[Settings]\nList Edit=TRUE\n");
  QVERIFY(file.seek(0));
  file.write(text);
  file.close();

  QMenu* edit = nullptr;
  for (QAction* popup : frame.menuBar()->actions())
    if (popup->text() == QStringLiteral("&Edit")) edit = popup->menu();
  QVERIFY(edit != nullptr);
  QTest::mouseClick(frame.menuBar(), Qt::LeftButton, {},
                    frame.menuBar()->actionGeometry(edit->menuAction()).center());
  QTRY_VERIFY(edit->isVisible());
  QVERIFY(frame.Action(cmd::EditCopy)->isEnabled());
  QVERIFY(frame.Action(cmd::EditCut)->isEnabled());
  QTest::keyClick(edit, Qt::Key_Escape);
}

QTEST_MAIN(TestIdleUpdates)
#include "tst_idle_updates.moc"
