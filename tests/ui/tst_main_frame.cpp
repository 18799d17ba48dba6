// The main window at work: the command route and its enabling, the views,
// the status bar, start-up from the command line, closing and help.

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QWhatsThis>
#include <QtTest>

#include "frame_fixture.h"
#include "ui/help_window.h"
#include "ui/bib_list.h"
#include "ui/command_router.h"

namespace {

/// A stop on the route that handles the ids it is given.
class FakeTarget final : public CommandTarget {
 public:
  // The map holds the ids this target answers for, each with its state as enabled, then checked.
  // An id that is not in the map is passed on.
  explicit FakeTarget(std::map<int, CommandState> handled) : m_handled(std::move(handled)) {}
  // False means "not mine" and leaves the state untouched. True with a disabled state is still an
  // answer, and it ends the search along the route.
  bool QueryCommand(int id, CommandState& state) override {
    const auto it = m_handled.find(id);
    if (it == m_handled.end()) return false;
    state = it->second;
    return true;
  }
  // Only notes the id, so a test can tell which target ran a command and in what order.
  void ExecuteCommand(int id) override { m_ran.push_back(id); }
  std::map<int, CommandState> m_handled;
  std::vector<int> m_ran;
};

// Gives the recorded texts in the order they came, so one comparison checks the wording, the
// number and the order of the messages.
QStringList Texts(const RecordingMessages& messages) {
  QStringList texts;
  for (const auto& entry : messages.m_entries) texts << ToQString(entry.text);
  return texts;
}

}  // namespace

// Most commands are given here by their number, and a test reads the outcome from the window, the
// document, the recorded messages or the disk. Answers to questions and file choosers are queued
// before the step that asks, because that step runs to its end before the test goes on.
class TestMainFrame : public QObject {
  Q_OBJECT

 private slots:
  void routeTakesTheFirstHandler();
  void laterCommandsAreDisabledUntilHandled();
  void editClipboardCommandsNeedListEdit_data();
  void editClipboardCommandsNeedListEdit();
  void recordCopyKeyCopiesSelectedRecords();
  void escapeClearsTheListSelection();
  void importKeyRunsTheListsImport();
  void viewToolbarAndStatusBarToggle();
  void loadedCountMessage_data();
  void loadedCountMessage();
  void statusPanesFollowTheCurrentRecord();
  void commandLineSearchTextPicksTheRecord();
  void commandLineFileMissingStartsThatFile();
  void closingAsksToSaveChanges();
  void failedOpenLeavesNoPathToSaveOver();
  void helpCommands();
  void everyPictureOfTheManualIsInTheProgram();
  void activationOffersToReloadAFileChangedByAnotherProgram_data();
  void activationOffersToReloadAFileChangedByAnotherProgram();
  void autosaveWritesTheRecoveryFileWhileModified();
  void startWithoutAFileOffersTheTextACrashLeft();
};

// The first target that knows an id decides both its state and whether it runs. The null between
// the two targets stands for a stop that is not there and has to be skipped.
void TestMainFrame::routeTakesTheFirstHandler() {
  FakeTarget view({{1, {true, false}}, {2, {false, false}}});
  FakeTarget frame({{1, {true, true}}, {2, {true, false}}, {3, {true, true}}});
  const CommandRouter router([&] { return std::vector<CommandTarget*>{&view, nullptr, &frame}; });

  // The view answers for 1 and 2, even where it disables what the frame would run.
  QCOMPARE(router.Query(1).checked, false);
  QVERIFY(router.Query(1).enabled);
  QVERIFY(!router.Query(2).enabled);
  QVERIFY(router.Query(3).checked);
  // An id without a handler counts as disabled.
  QVERIFY(!router.Query(4).enabled);  // nobody handles it

  QVERIFY(router.Execute(1));
  // The view knows 2 but disables it, so nothing runs, although the frame further on would have
  // enabled it.
  QVERIFY(!router.Execute(2));
  QVERIFY(router.Execute(3));
  QVERIFY(!router.Execute(4));
  // Together the two lists show that 2 and 4 reached neither target and that 1 did not go on to
  // the frame.
  QCOMPARE(view.m_ran, std::vector<int>({1}));
  QCOMPARE(frame.m_ran, std::vector<int>({3}));
}

void TestMainFrame::laterCommandsAreDisabledUntilHandled() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  // Asked for directly because the loop below reads the actions at once, without going back to the
  // event loop.
  frame.UpdateCommandStates();
  // Without the record form, what needs it is disabled; what the list, the
  // frame and the application run is enabled. The tool bar shows the same.
  const std::vector<std::pair<int, bool>> cases = {
      {57600, true},  {57601, true},  {57603, true},  {57604, true},  {32784, true},
      {57665, true},  {57643, false}, {32801, true},  {32798, true},  {32776, true},
      {32806, true},  {32792, false}, {32789, false}, {32790, true},  {32771, false},
      {32773, false}, {32772, true},  {32774, true},  {32775, true},  {32782, false},
      {32804, true},  {59650, false}, {59651, false}, {59648, false}, {59649, false},
      {32791, true},  {59392, true},  {59393, true},  {32794, true},  {32795, false},
      {57667, true},  {57607, true},  {32777, false}, {32780, false}, {32788, false},
      {32799, false}, {32800, false}, {57670, true},  {57669, true},  {57671, true},
      {57680, false}, {57681, false}, {57664, true},
  };
  // Checks the route's answer and the state of the action, since the action could lag behind the
  // route. The id is printed on failure, because the loop's line alone would not tell which case
  // it was.
  for (const auto& [id, enabled] : cases) {
    QVERIFY2(frame.QueryRoute(id).enabled == enabled, qPrintable(QString::number(id)));
    QVERIFY2(frame.Action(id)->isEnabled() == enabled, qPrintable(QString::number(id)));
  }
  // The two view commands act as a pair of which the active view's is checked.
  QVERIFY(frame.Action(32794)->isChecked());  // the list is the active view
  QVERIFY(!frame.Action(32795)->isChecked());
}

void TestMainFrame::editClipboardCommandsNeedListEdit_data() {
  QTest::addColumn<QString>("listEdit");
  QTest::addColumn<bool>("enabled");
  // A null string stands for no entry at all: the test then writes nothing to the settings.
  QTest::newRow("missing") << QString() << false;
  // The value has to be TRUE in capitals; any other spelling in this table leaves the commands
  // disabled.
  QTest::newRow("lower case true") << QStringLiteral("true") << false;
  QTest::newRow("FALSE") << QStringLiteral("FALSE") << false;
  QTest::newRow("TRUE") << QStringLiteral("TRUE") << true;
}

// Checks the setting twice: in the state of the commands and in what Ctrl+C really does to the
// clipboard.
void TestMainFrame::editClipboardCommandsNeedListEdit() {
  QFETCH(QString, listEdit);
  QFETCH(bool, enabled);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  if (!listEdit.isNull())
    QVERIFY(fixture.Settings().WriteProfileString("Settings", "List Edit", ToStdString(listEdit)));
  frame.UpdateCommandStates();
  for (int id : {57635, 57634, 57637}) QCOMPARE(frame.Action(id)->isEnabled(), enabled);
  // These three stay enabled whatever "List Edit" says.
  for (int id : {32772, 32774, 32775}) QVERIFY(frame.Action(id)->isEnabled());

  // Ctrl+C in the list copies the selected records only with "List Edit".
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  fixture.Activate();
  frame.ListView()->setFocus();
  // With all rows selected there is something to copy, so an unchanged clipboard is due to the
  // setting and not to an empty selection.
  frame.ListView()->selectAll();
  QTest::keyClick(frame.ListView(), Qt::Key_C, Qt::ControlModifier);
  const QString clipboard = QGuiApplication::clipboard()->text();
  if (enabled) {
    QVERIFY(clipboard.contains(QStringLiteral("smith99")));
    QVERIFY(clipboard.contains(QStringLiteral("brown03")));
  } else {
    QCOMPARE(clipboard, QStringLiteral("before"));
  }
}

void TestMainFrame::recordCopyKeyCopiesSelectedRecords() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  // Opening the file selected the first row; the test starts from nothing so that the selection is
  // exactly what it sets.
  list.selectionModel()->clearSelection();
  // Rows 0 and 2 leave a gap, so copying the whole range from first to last would wrongly bring
  // jones01 along.
  for (int row : {0, 2})
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QString clipboard = QGuiApplication::clipboard()->text();
  QVERIFY(clipboard.contains(QStringLiteral("smith99")));
  QVERIFY(!clipboard.contains(QStringLiteral("jones01")));
  // This also proves that brown03 was copied: if it were missing, indexOf() would give -1 and the
  // comparison would fail.
  QVERIFY(clipboard.indexOf(QStringLiteral("smith99")) < clipboard.indexOf(QStringLiteral("brown03")));
  QCOMPARE(fixture.Doc().m_records.GetCount(), 3);
}

// Escape in the list drops the selection and stays in the list.
void TestMainFrame::escapeClearsTheListSelection() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.selectAll();
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Escape);
  QVERIFY(!list.selectionModel()->hasSelection());
  QVERIFY(frame.IsListViewActive());
}

void TestMainFrame::importKeyRunsTheListsImport() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  fixture.Activate();
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("more.bib", kThreeRecords));
  QTest::keyClick(frame->ListView(), Qt::Key_I, Qt::ControlModifier);
  QCOMPARE(fixture.m_chooser.m_requests.size(), std::size_t{1});
  QCOMPARE(fixture.m_chooser.m_requests[0].title, std::string("Import Records"));
  // Imported into a fresh document: the empty record is gone.
  QCOMPARE(fixture.Doc().m_records.GetCount(), 3);
  // The list's model has to follow the database: a count of 4 would mean that the empty record was
  // still shown.
  QCOMPARE(frame->ListView()->model()->rowCount(), 3);
  QVERIFY(fixture.Doc().IsModified());
}

void TestMainFrame::viewToolbarAndStatusBarToggle() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  auto* toolBar = frame->findChild<QToolBar*>();
  fixture.Trigger(59392);
  // isHidden() tells whether the bar itself was hidden, while isVisible() would also depend on the
  // window around it.
  QVERIFY(toolBar->isHidden());
  // The check mark is a state of the action, separate from the bar, so it is brought up to date
  // before it is read.
  frame->UpdateCommandStates();
  QVERIFY(!frame->Action(59392)->isChecked());
  // The same command again brings the bar back.
  fixture.Trigger(59392);
  QVERIFY(!toolBar->isHidden());
  frame->UpdateCommandStates();
  QVERIFY(frame->Action(59392)->isChecked());

  fixture.Trigger(59393);
  QVERIFY(frame->statusBar()->isHidden());
  frame->UpdateCommandStates();
  QVERIFY(!frame->Action(59393)->isChecked());
}

void TestMainFrame::loadedCountMessage_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("message");
  QTest::newRow("records and macros")
      << QString::fromUtf8(kThreeRecords) << QStringLiteral("3 Records and 2 String macros loaded.");
  // Without macros their half of the sentence is left out, instead of saying "0 String macros".
  QTest::newRow("records only")
      << QStringLiteral("@book{a, title={A}}\n@book{b, title={B}}\n")
      << QStringLiteral("2 Records loaded.");
  QTest::newRow("one of each")
      << QStringLiteral("@string{acm = {ACM}}\n@book{a, title={A}}\n")
      << QStringLiteral("1 Record and 1 String macro loaded.");
  // The one empty record a file without records gets does not count, and
  // the text says what it is.
  QTest::newRow("macros only")
      << QStringLiteral("@string{acm = {ACM}}\n")
      << QStringLiteral("No records and 1 String macro loaded. The empty record shown is for a new one.");
  QTest::newRow("nothing") << QStringLiteral("just text, no entries\n")
                           << QStringLiteral("No records loaded. The empty record shown is for a new one.");
}

// Takes the message away and asks for it again, so the count has to be still available after the
// file was loaded.
void TestMainFrame::loadedCountMessage() {
  QFETCH(QString, file);
  QFETCH(QString, message);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(ToStdString(file));
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), message);
  frame.ShowLoadedCount(false);
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), QStringLiteral("For Help, press F1"));
  frame.ShowLoadedCount(true);
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), message);
}

// Moves down one record with a key and expects the number, the type and the message to follow:
// from 1 of 3 and "article" to 2 of 3 and "book".
void TestMainFrame::statusPanesFollowTheCurrentRecord() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  frame.UpdateStatusPanes();
  QCOMPARE(frame.PaneText(CMainFrame::kRecordPane), QStringLiteral("Record: 1 of 3."));
  QCOMPARE(frame.PaneText(CMainFrame::kTypePane), QStringLiteral("article"));
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Down);
  frame.UpdateStatusPanes();
  QCOMPARE(frame.PaneText(CMainFrame::kRecordPane), QStringLiteral("Record: 2 of 3."));
  QCOMPARE(frame.PaneText(CMainFrame::kTypePane), QStringLiteral("book"));
  // The count shown after loading gives way to the resting text once the user has moved on.
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), QStringLiteral("For Help, press F1"));
}

void TestMainFrame::commandLineSearchTextPicksTheRecord() {
  FrameFixture fixture;
  const std::string path = fixture.WriteFile("refs.bib", kThreeRecords);
  // The arguments after the file name are text to search for; here it comes as two separate words.
  CMainFrame* frame = fixture.Start({ToQString(path), QStringLiteral("Bert"), QStringLiteral("Jones")});
  QVERIFY(frame);
  // Record numbers start at 1 and rows at 0, so record 2 is row 1, and the list has to point at
  // the same record as the database.
  QCOMPARE(fixture.Doc().m_records.m_nRecord, 2);
  QCOMPARE(frame->ListView()->currentIndex().row(), 1);
  // The search text serves once and must be empty after it has been used.
  QVERIFY(fixture.m_app->m_strGoToText.empty());
  QCOMPARE(ToQString(fixture.Doc().GetTitle()), QStringLiteral("refs.bib"));
  QCOMPARE(fixture.ShownTitle(), QStringLiteral("refs.bib - Litmark"));
  // A file named on the command line enters the list of recent files like one opened from the
  // menu.
  QCOMPARE(fixture.m_app->RecentFiles(), std::vector<std::string>({path}));
}

// A file that does not exist yet is a normal start: no message box, just a note in the status bar,
// and the title has the new name already. The search text that finds nothing causes no message
// either.
void TestMainFrame::commandLineFileMissingStartsThatFile() {
  FrameFixture fixture;
  const QString missing = ToQString(fixture.Path("missing.bib"));
  CMainFrame* frame = fixture.Start({missing, QStringLiteral("Smith")});
  QVERIFY(frame != nullptr);
  QVERIFY(fixture.m_messages.m_entries.empty());
  QCOMPARE(frame->PaneText(CMainFrame::kMessagePane),
           missing + QStringLiteral(" does not exist yet; it will be created when you save."));
  QCOMPARE(fixture.ShownTitle(), QStringLiteral("missing.bib - Litmark"));
}

void TestMainFrame::closingAsksToSaveChanges() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  // The flag alone is enough to make closing ask; the records themselves stay as loaded.
  fixture.Doc().SetModifiedFlag(true);
  // Emptied first, so that a value found later must have been written by the close.
  QVERIFY(fixture.Settings().WriteProfileString("Settings", "WindowPos", ""));

  // Cancel has to stop the close and leave the window open.
  fixture.m_messages.QueueAnswers({Messages::Answer::Cancel});
  QVERIFY(!fixture.Close());
  QVERIFY(frame.isVisible());
  QCOMPARE(Texts(fixture.m_messages), QStringList({QStringLiteral("Save changes to test.bib?")}));
  // The placement is written even though the close was cancelled.
  QVERIFY(!fixture.Settings().GetProfileString("Settings", "WindowPos").empty());

  // Exit asks the same way; No closes without saving.
  fixture.m_messages.Clear();
  fixture.m_messages.QueueAnswers({Messages::Answer::No});
  // The Exit command runs through the same question as closing the window, so the same text is
  // expected.
  fixture.Trigger(57665);
  QVERIFY(!frame.isVisible());
  QCOMPARE(Texts(fixture.m_messages), QStringList({QStringLiteral("Save changes to test.bib?")}));
}

// After a failed open the document has no path, neither the old one nor the missing one. If
// good.bib were kept as the path, the next Save would write the empty document over it.
void TestMainFrame::failedOpenLeavesNoPathToSaveOver() {
  FrameFixture fixture(kOneDocumentIni);
  CMainFrame& frame = fixture.StartWith(kThreeRecords, "good.bib");
  fixture.m_chooser.m_answers.push_back(fixture.Path("missing.bib"));
  fixture.Trigger(57601);
  QCOMPARE(Texts(fixture.m_messages),
           QStringList({QStringLiteral("Could not open file\n") +
                        ToQString(fixture.Path("missing.bib")) +
                        QStringLiteral(": No such file or directory")}));
  QVERIFY(fixture.Doc().GetPathName().empty());
  QCOMPARE(fixture.ShownTitle(), QStringLiteral("untitled - Litmark"));
  // The one row is the empty record that a document without records gets.
  QCOMPARE(frame.ListView()->model()->rowCount(), 1);
}

void TestMainFrame::helpCommands() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Trigger(57670);  // F1 in the list: the list's topic
  QVERIFY(frame.Help() && frame.Help()->isVisible());
  // The fragment of the address picks the topic in the manual: "list" here, and none when the
  // manual is opened at its start below.
  QCOMPARE(frame.Help()->CurrentSource().fragment(), QStringLiteral("list"));
  QVERIFY(frame.Help()->PlainText().contains(QStringLiteral("The record list")));
  fixture.Trigger(57667);
  QVERIFY(frame.Help()->CurrentSource().fragment().isEmpty());

  fixture.Trigger(57669);
  QVERIFY(QWhatsThis::inWhatsThisMode());
  // This mode belongs to the whole application, so it has to be ended here or it would catch the
  // next click.
  QWhatsThis::leaveWhatsThisMode();

  // The help window does not keep the program running once the main window closes.
  QVERIFY(fixture.Close());
  // Qt by default ends a program when its last window has closed, so a help window left open would
  // keep it running.
  QVERIFY(!frame.Help()->isVisible());
}

// Looks up each picture that the manual names among the program's resources and loads it, so a
// picture left out of the resource file is found here and not by a reader.
void TestMainFrame::everyPictureOfTheManualIsInTheProgram() {
  // Registers the resources by hand; when they are linked in from a static library, they may
  // otherwise not be registered.
  Q_INIT_RESOURCE(litmark);
  QFile manual(QStringLiteral(":/help/manual.html"));
  QVERIFY(manual.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(manual.readAll());
  // Matches an img tag whose src comes first, directly after one blank and in double quotes.
  const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\""));
  int pictures = 0;
  for (auto match = picture.globalMatch(html); match.hasNext(); ++pictures) {
    const QString source = match.next().captured(1);
    // The image is null both when the file is missing and when it cannot be decoded; the name is
    // printed on failure.
    QVERIFY2(!QImage(QStringLiteral(":/help/") + source).isNull(), qPrintable(source));
  }
  // Without this the test would pass if the pattern matched nothing.
  QVERIFY(pictures > 0);
}

void TestMainFrame::activationOffersToReloadAFileChangedByAnotherProgram_data() {
  QTest::addColumn<bool>("reload");
  QTest::newRow("Yes reloads") << true;
  QTest::newRow("No keeps the document and asks no more") << false;
}

// The question comes when the main window is activated again, so the test moves to another window,
// changes the file there and comes back.
void TestMainFrame::activationOffersToReloadAFileChangedByAnotherProgram() {
  QFETCH(bool, reload);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  QTest::qWait(20);
  // The first activation, with the file unchanged, must not ask.
  QVERIFY(fixture.m_messages.m_entries.empty());

  // Another program writes the file while another window is active.
  QWidget other;
  other.show();
  // The main window has to lose the activation first; otherwise activating it later would change
  // nothing and no question would come.
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  const std::string path = fixture.WriteFile(
      "test.bib", "@article{other, author = {O}, title = {Written elsewhere}, journal = {J}}\n");
  QFile file(ToQString(path));
  // setFileTime() needs an open file, and ReadWrite opens it without cutting off what was just
  // written.
  QVERIFY(file.open(QIODevice::ReadWrite));
  // Set five seconds ahead, so the time differs from that of the loaded file even if the test is
  // quick and the file system keeps coarse times.
  QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                           QFileDevice::FileModificationTime));
  file.close();

  fixture.m_messages.QueueAnswers({reload ? Messages::Answer::Yes : Messages::Answer::No});
  fixture.Activate();
  const QStringList question = {
      ToQString("The file " + path + " has been changed by another program. Reload it?")};
  // Waits for the text, because the activation may arrive through the event loop some time after
  // the call.
  QTRY_COMPARE(Texts(fixture.m_messages), question);
  // The new file has one record and the old one three, so the count tells which of them is in the
  // document.
  QCOMPARE(frame.ListView()->model()->rowCount(), reload ? 1 : 3);
  QCOMPARE(fixture.Doc().m_records.RecordAt(0)->m_strKey, std::string(reload ? "other" : "smith99"));
  // Neither answer counts as an edit by the user.
  QVERIFY(!fixture.Doc().IsModified());
  if (reload) return;

  // The same version of the file is not asked about again.
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  fixture.Activate();
  // Gives a second question time to turn up; the list of texts must still hold just the first.
  QTest::qWait(50);
  QCOMPARE(Texts(fixture.m_messages), question);
}

void TestMainFrame::autosaveWritesTheRecoveryFileWhileModified() {
  FrameFixture fixture;
  fixture.StartWith(kThreeRecords);
  // Written after the start, so the running program has to take the interval up by itself. At one
  // second, the wait of five below leaves ample room.
  QVERIFY(fixture.Settings().WriteProfileInt("Settings", "Autosave Seconds", 1));
  const QString recovery = ToQString(fixture.Path("recovery"));
  // The folder is not there until something has to be saved in it.
  QVERIFY(!QDir(recovery).exists());
  fixture.Doc().SetModifiedFlag(true);
  // isEmpty() is also true for a folder that does not exist, so this keeps waiting until the first
  // file has been written.
  QTRY_VERIFY_WITH_TIMEOUT(!QDir(recovery).isEmpty(QDir::Files), 5000);
  QCOMPARE(QDir(recovery).entryList(QDir::Files).size(), 1);

  fixture.Trigger(57603);  // Save
  // Once the document is saved its recovery file is out of date and must go, or the next start
  // would offer old text.
  QVERIFY(QDir(recovery).isEmpty(QDir::Files));
}

// Leaves a recovery file in place before the program starts. The start has to find it, ask once
// and, after Yes, show its text as an unsaved document.
void TestMainFrame::startWithoutAFileOffersTheTextACrashLeft() {
  FrameFixture fixture;
  QVERIFY(QDir(fixture.FolderPath()).mkdir(QStringLiteral("recovery")));
  // A process id no program has: beyond the largest the system gives.
  fixture.WriteFile("recovery/untitled-999999999.bib",
                    "@article{unsaved, author = {A}, title = {Not saved}, journal = {J}}\n");
  fixture.m_messages.QueueAnswers({Messages::Answer::Yes});
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame != nullptr);
  QCOMPARE(fixture.m_messages.m_entries.size(), std::size_t{1});
  // Compares just the beginning, as rfind() from position 0 does, and leaves open what stands
  // inside the bracket. The name "untitled" comes from the first part of the file name.
  QVERIFY(fixture.m_messages.m_entries[0].text.rfind(
              "Litmark found changes to untitled that were not saved (", 0) == 0);
  // The recovered text is not in a file of the user's yet, so closing has to ask about it.
  QVERIFY(fixture.Doc().IsModified());
  QCOMPARE(fixture.Doc().m_records.RecordAt(0)->m_strKey, std::string("unsaved"));
  QCOMPARE(frame->ListView()->model()->rowCount(), 1);
}

QTEST_MAIN(TestMainFrame)
#include "tst_main_frame.moc"
