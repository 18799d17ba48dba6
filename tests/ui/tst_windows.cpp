// Several databases at once: a window for each document, records carried
// from one to the other through the clipboard, each window asking about its
// own changes, the Window menu, and the settings the windows share.

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include "../app/ended_process.h"
#include "form_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/window_list.h"

namespace {

constexpr char kOther[] =
    "@misc{other1, title = {Elsewhere}, year = {2010}}\n"
    "@misc{other2, title = {Further}, year = {2011}}\n";

/// Presses keys on the widget that has the focus, as the user's keyboard does.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focused = QApplication::focusWidget();
  QVERIFY(focused != nullptr);
  QTest::keyClick(focused, key, modifiers);
}

/// Waits until window is the active one and has given a widget the focus.
bool BecomesActive(CMainFrame& window) {
  if (!QTest::qWaitForWindowActive(&window)) return false;
  window.UpdateCommandStates();
  return QTest::qWaitFor([&] {
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == &window;
  });
}

CMainFrame* OtherWindow(const CMainFrame& than) {
  for (CMainFrame* frame : windows::OpenWindows())
    if (frame != &than) return frame;
  return nullptr;
}

QStringList WindowMenuTexts(CMainFrame& frame) {
  frame.UpdateWindowMenu();
  QStringList texts;
  for (int id = cmd::Window1; id <= cmd::Window9; ++id) {
    QAction* action = frame.Action(id);
    if (action->isVisible())
      texts << action->text() + (action->isChecked() ? QStringLiteral(" (checked)") : QString());
  }
  return texts;
}

bool DropFile(CMainFrame& frame, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPointF at(frame.width() / 2.0, frame.height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame, &drop);
  return drop.isAccepted();
}

using WindowsFixture = FormFixture;

}  // namespace

class TestWindows : public QObject {
  Q_OBJECT

 private slots:
  void twoFilesInTwoWindowsTradeARecordAndAskEachForItsOwn();
  void newWindowIsAnEmptyDocumentOfItsOwn();
  void aFileAlreadyOpenGoesToItsWindow();
  void oneDocumentAsBeforeWhenSoSet();
  void aFileThatCannotBeOpenedOpensNoWindow();
  void windowsAndAnotherProgramChangeSettingsTogether();
  void untitledWindowsOfAProgramThatEndedComeBackEachInItsWindow();
};

void TestWindows::twoFilesInTwoWindowsTradeARecordAndAskEachForItsOwn() {
  WindowsFixture fixture;
  CMainFrame& first =
      *fixture.StartForm({ToQString(fixture.WriteFile("first.bib", kArticlesAndBook))});
  fixture.Activate();
  QVERIFY(BecomesActive(first));

  // Ctrl+O from a window that holds a file opens the other file beside it.
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("second.bib", kOther));
  Press(Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(windows::OpenWindows().size(), std::size_t{2});
  CMainFrame* second = OtherWindow(first);
  QVERIFY(second != nullptr);
  QCOMPARE(second->Document().GetTitle(), std::string("second.bib"));
  QCOMPARE(first.Document().GetTitle(), std::string("first.bib"));
  QCOMPARE(first.Document().m_records.GetCount(), 3);
  QCOMPARE(second->Document().m_records.GetCount(), 2);
  QVERIFY(&second->Document() != &first.Document());
  QVERIFY(BecomesActive(*second));
  QCOMPARE(WindowMenuTexts(*second), QStringList({QStringLiteral("&1 first.bib"),
                                                  QStringLiteral("&2 second.bib (checked)")}));

  // jones01 is copied in the first window's form and pasted into the second's list.
  windows::Activate(first);
  QVERIFY(BecomesActive(first));
  QVERIFY(first.IsListViewActive());
  Press(Qt::Key_Down);
  Press(Qt::Key_Return);
  QVERIFY(!first.IsListViewActive());
  QCOMPARE(first.Document().m_records.m_work.m_strKey, std::string("jones01"));
  QGuiApplication::clipboard()->clear();
  Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("@book{jones01,")));

  windows::Activate(*second);
  QVERIFY(BecomesActive(*second));
  Press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  CBibDatabase& pasted = second->Document().m_records;
  QCOMPARE(pasted.GetCount(), 3);
  bool found = false;
  for (int i = 0; i < pasted.GetCount(); ++i)
    found |= pasted.RecordAt(i)->m_strKey == "jones01" && pasted.RecordAt(i)->m_nType >= 0;
  QVERIFY(found);
  QVERIFY(second->Document().IsModified());
  QVERIFY(!first.Document().IsModified());
  QCOMPARE(first.Document().m_records.GetCount(), 3);
  second->UpdateTitle();
  QCOMPARE(second->windowHandle()->title(), QStringLiteral("second.bib* - Litmark"));
  QCOMPARE(WindowMenuTexts(first).first(), QStringLiteral("&1 first.bib (checked)"));
  QCOMPARE(WindowMenuTexts(first).last(), QStringLiteral("&2 second.bib*"));

  // The second window asks about its own changes: Cancel keeps it open ...
  fixture.m_messages.QueueAnswers({Messages::Answer::Cancel});
  QVERIFY(!second->close());
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Save changes to second.bib?"});
  QVERIFY(second->isVisible());
  // ... Yes saves it and closes the window, its document with it.
  fixture.m_messages.Clear();
  fixture.m_messages.QueueAnswers({Messages::Answer::Yes});
  QPointer<CMainFrame> closing = second;
  QVERIFY(second->close());
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Save changes to second.bib?"});
  QVERIFY(fixture.ReadFile("second.bib").find("@book{jones01,") != std::string::npos);
  QTRY_VERIFY(closing.isNull());
  QCOMPARE(fixture.m_app->Documents().size(), std::size_t{1});
  QCOMPARE(windows::OpenWindows(), std::vector<CMainFrame*>{&first});

  // The first window has no changes and closes without a question; as the
  // last one shown, its close ends the program's event loop.
  fixture.m_messages.Clear();
  QVERIFY(fixture.Close());
  QVERIFY(fixture.m_messages.Texts().empty());
  QVERIFY(QGuiApplication::quitOnLastWindowClosed());
  for (const QWidget* window : QApplication::topLevelWidgets())
    QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}

void TestWindows::newWindowIsAnEmptyDocumentOfItsOwn() {
  WindowsFixture fixture;
  CMainFrame& first =
      *fixture.StartForm({ToQString(fixture.WriteFile("first.bib", kArticlesAndBook))});
  fixture.Activate();
  QVERIFY(BecomesActive(first));
  Press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  CMainFrame* fresh = OtherWindow(first);
  QVERIFY(fresh != nullptr);
  QVERIFY(BecomesActive(*fresh));
  QCOMPARE(fresh->Document().GetTitle(), std::string("untitled"));
  QCOMPARE(fresh->Document().m_records.GetCount(), 1);
  QVERIFY(fresh->geometry().topLeft() != first.geometry().topLeft());

  // Typed into the new window's form: that window has changes, the first none.
  QVERIFY(!fresh->IsListViewActive());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
  fixture.m_messages.QueueAnswers({Messages::Answer::No});
  Press(Qt::Key_Q, Qt::ControlModifier);  // Exit closes every window, each asking
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Save changes to untitled?"});
  QVERIFY(!first.isVisible());
  QTRY_COMPARE(fixture.m_app->Documents().size(), std::size_t{1});
  QVERIFY(windows::OpenWindows().empty());
}

void TestWindows::aFileAlreadyOpenGoesToItsWindow() {
  WindowsFixture fixture;
  const std::string firstPath = fixture.WriteFile("first.bib", kArticlesAndBook);
  CMainFrame& first = *fixture.StartForm({ToQString(firstPath)});
  fixture.Activate();
  QVERIFY(BecomesActive(first));
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("second.bib", kOther));
  Press(Qt::Key_O, Qt::ControlModifier);
  CMainFrame* second = OtherWindow(first);
  QVERIFY(second != nullptr);
  QVERIFY(BecomesActive(*second));

  // Opened again, by its own name, from the recent files or dropped, by
  // another name: the window that has it comes up, and no third opens.
  fixture.m_chooser.m_answers.push_back(firstPath);
  Press(Qt::Key_O, Qt::ControlModifier);
  QVERIFY(BecomesActive(first));
  QCOMPARE(windows::OpenWindows().size(), std::size_t{2});

  windows::Activate(*second);
  QVERIFY(BecomesActive(*second));
  QCOMPARE(fixture.m_app->RecentFiles().at(1), firstPath);
  second->UpdateRecentFileMenu();
  second->UpdateCommandStates();
  second->Action(cmd::FileMru2)->trigger();
  QVERIFY(BecomesActive(first));
  QCOMPARE(windows::OpenWindows().size(), std::size_t{2});

  windows::Activate(*second);
  QVERIFY(BecomesActive(*second));
  QVERIFY(DropFile(*second, ToQString(fixture.Path("sub/../first.bib"))));
  QVERIFY(BecomesActive(first));
  QCOMPARE(windows::OpenWindows().size(), std::size_t{2});
  QCOMPARE(second->Document().GetTitle(), std::string("second.bib"));
  QVERIFY(fixture.m_messages.Texts().empty());
}

void TestWindows::oneDocumentAsBeforeWhenSoSet() {
  WindowsFixture fixture(kOneDocumentIni);
  CMainFrame& first =
      *fixture.StartForm({ToQString(fixture.WriteFile("first.bib", kArticlesAndBook))});
  fixture.Activate();
  QVERIFY(BecomesActive(first));
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("second.bib", kOther));
  Press(Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(windows::OpenWindows(), std::vector<CMainFrame*>{&first});
  QCOMPARE(first.Document().GetTitle(), std::string("second.bib"));
}

void TestWindows::aFileThatCannotBeOpenedOpensNoWindow() {
  WindowsFixture fixture;
  CMainFrame& first =
      *fixture.StartForm({ToQString(fixture.WriteFile("first.bib", kArticlesAndBook))});
  fixture.Activate();
  QVERIFY(BecomesActive(first));
  const std::string placement = fixture.Settings().GetProfileString("Settings", "WindowPos");
  fixture.m_chooser.m_answers.push_back(fixture.Path("missing.bib"));
  Press(Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{"Could not open file\n" + fixture.Path("missing.bib") +
                                    ": No such file or directory"});
  QCOMPARE(windows::OpenWindows(), std::vector<CMainFrame*>{&first});
  QCOMPARE(fixture.m_app->Documents().size(), std::size_t{1});
  QCOMPARE(first.Document().GetTitle(), std::string("first.bib"));
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "WindowPos"), placement);
}

// The windows of one program share the settings file, and a second program
// writes to it too: no change of any of them is lost.
void TestWindows::windowsAndAnotherProgramChangeSettingsTogether() {
  WindowsFixture fixture;
  CMainFrame& first =
      *fixture.StartForm({ToQString(fixture.WriteFile("first.bib", kArticlesAndBook))});
  fixture.Activate();
  QVERIFY(BecomesActive(first));
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("second.bib", kOther));
  Press(Qt::Key_O, Qt::ControlModifier);
  CMainFrame* second = OtherWindow(first);
  QVERIFY(second != nullptr);

  CSettingsFile anotherProgram(fixture.Settings().Path());
  // The first window's list gets a wider key column; the other program sets
  // its autosave; the second window moves and is closed.
  windows::Activate(first);
  QVERIFY(BecomesActive(first));
  first.ListView()->horizontalHeader()->resizeSection(0, 173);
  QVERIFY(anotherProgram.WriteProfileInt("Settings", "Autosave Seconds", 45));
  first.ListView()->OnInitialUpdate();  // the widths are written back
  second->move(second->pos() + QPoint(7, 9));
  const WindowPlacement moved = CurrentWindowPlacement(*second, {});
  QVERIFY(second->close());
  QCOMPARE(fixture.m_app->RecentFiles().size(), std::size_t{2});

  const CSettingsFile file(fixture.Settings().Path());
  QCOMPARE(file.GetProfileInt("List Headings", "KeyLength", 0), 173);
  QCOMPARE(file.GetProfileInt("Settings", "Autosave Seconds", 0), 45);
  QCOMPARE(file.GetProfileString("Settings", "WindowPos"), FormatWindowPlacement(moved));
  QCOMPARE(file.GetProfileString("Recent File List", "File1"), fixture.Path("second.bib"));
  QCOMPARE(file.GetProfileString("Recent File List", "File2"), fixture.Path("first.bib"));
}

// A program that ended with two untitled windows of unsaved text left a
// recovery file for each; the next start offers both, each in a window.
void TestWindows::untitledWindowsOfAProgramThatEndedComeBackEachInItsWindow() {
  WindowsFixture fixture;
  const std::string ended = std::to_string(EndedProcess());
  QVERIFY(QDir().mkpath(ToQString(fixture.Path("recovery"))));
  fixture.WriteFile("recovery/untitled-" + ended + ".bib", "@misc{left1, title={One}}\n");
  fixture.WriteFile("recovery/untitled-" + ended + "-1.bib", "@misc{left2, title={Two}}\n");
  fixture.m_messages.QueueAnswers({Messages::Answer::Yes, Messages::Answer::Yes});
  CMainFrame& first = *fixture.StartForm();
  const std::vector<CMainFrame*> open = windows::OpenWindows();
  QCOMPARE(open.size(), std::size_t{2});
  std::vector<std::string> keys;
  for (CMainFrame* window : open) {
    QCOMPARE(window->Document().m_records.GetCount(), 1);
    QVERIFY(window->Document().IsModified());
    keys.push_back(window->Document().m_records.RecordAt(0)->m_strKey);
  }
  std::sort(keys.begin(), keys.end());
  QCOMPARE(keys, (std::vector<std::string>{"left1", "left2"}));
  QCOMPARE(open.front(), &first);
  QCOMPARE(fixture.m_messages.Texts().size(), std::size_t{2});
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
