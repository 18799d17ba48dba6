// The document as the user meets it at the keyboard: what typing marks and
// autosaves, files named on the command line that are not there or cannot
// be read, and what a save says when it cannot write as asked.

#include <QDir>
#include <QFile>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

#include "app/recovery_files.h"
#include "form_fixture.h"
#include "ui/command_line.h"

namespace {

/// Clicks into an edit and types there, through the widget that then has
/// the focus.
void TypeInto(QWidget* edit, const QString& text) {
  // The text goes to the widget that has the focus after the click, which need not be the one
  // passed in. End puts the caret behind the text on that line, so typing adds to it. With an
  // empty text the call only sets the focus and the caret.
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), text);
}

// The shortcut is sent to the focused widget, so a window must be active. Callers wait for the
// outcome of the save with QTRY checks.
void PressSave() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); }

QString Title(FormFixture& fixture) { return fixture.ShownTitle(); }

/// A folder no new file can be made in, for this user ("/sys" for the
/// superuser, whom permissions do not bind); empty when there is none.
QString UnwritableFolder(const FormFixture& fixture) {
  if (::geteuid() == 0) {
    // O_EXCL lets the call succeed only by making a new file, so the probe can neither open nor
    // later remove one that was already there.
    const int fd = ::open("/sys/litmark-probe.bib", O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink("/sys/litmark-probe.bib");
      return {};
    }
    // Only EACCES will do, because the save test expects the words "Permission denied". Another
    // error, such as a read-only file system, gives another text, and the empty result makes that
    // test skip.
    return errno == EACCES ? QStringLiteral("/sys") : QString();
  }
  const QString locked = fixture.FolderPath() + QStringLiteral("/locked");
  QDir().mkdir(locked);
  // Without the write bit no file can be created inside, while the execute bit still lets a path
  // through the folder be looked up.
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  return locked;
}

}  // namespace

// The tests work on a real form and frame, with scripted messages and file choices in place of
// dialogs. Answers must be queued before the step that asks for them. The command line test at the
// end needs no fixture and calls the reader directly.
class TestDocumentLifecycle : public QObject {
  Q_OBJECT

 private slots:
  void firstKeystrokeMarksTheDocumentAndTheAutosaveHoldsIt_data();
  void firstKeystrokeMarksTheDocumentAndTheAutosaveHoldsIt();
  void unmatchedBracesTypedComeBackWholeAfterACrash();
  void missingFileOnTheCommandLineIsSavedUnderThatName();
  void unreadableFileOnTheCommandLineSaysWhyOnceAndGoesOnUntitled();
  void saveIntoAFolderThatCannotBeWrittenSaysWhyThenOffersSaveAs();
  void textTheCodePageCannotHoldIsSavedAsUtf8AndThePaneFollows();
  void binaryFileOpenedAnywayGivesCountsThatAgree();
  void commandLineArgumentsAreFileNamesNotQtOptions_data();
  void commandLineArgumentsAreFileNamesNotQtOptions();
};

void TestDocumentLifecycle::firstKeystrokeMarksTheDocumentAndTheAutosaveHoldsIt_data() {
  QTest::addColumn<bool>("untitled");
  QTest::newRow("opened file") << false;
  QTest::newRow("untitled document") << true;
}

void TestDocumentLifecycle::firstKeystrokeMarksTheDocumentAndTheAutosaveHoldsIt() {
  QFETCH(bool, untitled);
  FormFixture fixture;
  if (untitled) {
    QVERIFY(fixture.StartForm());
    fixture.Activate();
  } else {
    fixture.OpenInForm(kArticlesAndBook);
  }
  // One second between autosaves leaves ample room within the five seconds that the test waits for
  // the recovery file.
  QVERIFY(fixture.Settings().WriteProfileInt("Settings", "Autosave Seconds", 1));
  const QString name = untitled ? QStringLiteral("untitled") : QStringLiteral("test.bib");
  QCOMPARE(Title(fixture), name + QStringLiteral(" - Litmark"));

  // One key, and the record stays the one shown: no store, no move.
  TypeInto(fixture.Edit(fixture.Row("title")), QStringLiteral("X"));
  QVERIFY(fixture.Doc().IsModified());
  QCOMPARE(Title(fixture), name + QStringLiteral("* - Litmark"));
  fixture.Frame().UpdateCommandStates();
  QVERIFY(fixture.Frame().Action(cmd::FileSave)->isEnabled());

  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" typed by hand"));
  // PathFor gives a full path, while ReadFile is given one relative to the fixture's folder. So
  // only the part after the last slash is kept and put behind "recovery/".
  const std::string recovery = RecoveryFiles(fixture.Path("recovery")).PathFor(fixture.Doc().GetPathName());
  // The text looked for begins with the X typed first and runs on into the later typing, so the
  // autosave must hold both.
  QTRY_VERIFY_WITH_TIMEOUT(fixture.ReadFile("recovery/" + recovery.substr(recovery.rfind('/') + 1))
                                   .find("X typed by hand") != std::string::npos,
                           5000);
}

void TestDocumentLifecycle::unmatchedBracesTypedComeBackWholeAfterACrash() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QVERIFY(fixture.Settings().WriteProfileInt("Settings", "Autosave Seconds", 1));
  const std::string path = fixture.Doc().GetPathName();
  // The row is kept because it serves again after the restart, as the index of the title field in
  // the recovered record.
  const int title = fixture.Row("title");
  QTest::mouseClick(fixture.Edit(title), Qt::LeftButton);
  // Selecting everything first makes the typed text replace the old title instead of adding to it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("An {open brace"));
  const std::string recovery = RecoveryFiles(fixture.Path("recovery")).PathFor(path);
  // The recovery file must exist before the program is ended, because the typed text was never
  // saved to the file itself.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ToQString(recovery)), 5000);

  // The program ends without a word (as when it is killed), and starts again.
  fixture.Destroy();
  fixture.m_app = std::make_unique<CLitmarkApp>(fixture.m_messages, fixture.m_chooser, fixture.m_cursor);
  // The log is emptied so that the two texts counted below come from the second start alone. The
  // Yes is queued before StartForm, as the recovery question comes up during the start.
  fixture.m_messages.Clear();
  fixture.m_messages.QueueAnswers({Messages::Answer::Yes});
  QVERIFY(fixture.StartForm({ToQString(path)}));
  // The question, then the form's word on the text it shows.
  const std::vector<std::string> texts = fixture.m_messages.Texts();
  QCOMPARE(texts.size(), std::size_t{2});
  QVERIFY(texts[0].rfind("Litmark found changes to " + path, 0) == 0);
  QCOMPARE(texts[1], std::string("The title field does not have matching braces: An {open brace"));
  CBibDatabase& db = fixture.Db();
  // The unmatched brace must not swallow what follows it in the recovery file. All three records
  // have to come back, each with its own key.
  QCOMPARE(db.GetCount(), 3);
  QCOMPARE(db.RecordAt(0)->FieldRef(title), std::string_view("An {open brace"));
  QCOMPARE(db.RecordAt(0)->m_strKey, std::string("smith99"));
  QCOMPARE(db.RecordAt(1)->m_strKey, std::string("jones01"));
  QCOMPARE(db.RecordAt(2)->m_strKey, std::string("brown03"));
  // The recovered text is not in the user's file yet, so the document has to count as changed.
  QVERIFY(fixture.Doc().IsModified());
}

void TestDocumentLifecycle::missingFileOnTheCommandLineIsSavedUnderThatName() {
  FormFixture fixture;
  const QString missing = ToQString(fixture.Path("new-refs.bib"));
  CMainFrame* frame = fixture.StartForm({missing});
  QVERIFY(frame != nullptr);
  QVERIFY(frame->isVisible());
  fixture.Activate();
  // A missing file is no error: it is reported in the status pane, and no message box appears.
  QVERIFY(fixture.m_messages.m_entries.empty());
  QCOMPARE(frame->PaneText(CMainFrame::kMessagePane),
           missing + QStringLiteral(" does not exist yet; it will be created when you save."));
  QCOMPARE(Title(fixture), QStringLiteral("new-refs.bib - Litmark"));

  TypeInto(fixture.KeyWidget(), QStringLiteral("first2024"));
  TypeInto(fixture.Edit(fixture.Row("title")), QStringLiteral("The first record"));
  QCOMPARE(Title(fixture), QStringLiteral("new-refs.bib* - Litmark"));
  PressSave();
  QTRY_VERIFY(QFile::exists(missing));
  // The document already has its name from the command line, so saving must not ask for one.
  QVERIFY(fixture.m_chooser.m_requests.empty());
  const std::string saved = fixture.ReadFile("new-refs.bib");
  QVERIFY(saved.find("{first2024,") != std::string::npos);
  QVERIFY(saved.find("The first record") != std::string::npos);
  QTRY_COMPARE(Title(fixture), QStringLiteral("new-refs.bib - Litmark"));
}

void TestDocumentLifecycle::unreadableFileOnTheCommandLineSaysWhyOnceAndGoesOnUntitled() {
  FormFixture fixture;
  // A folder with a .bib name exists but cannot be read as a file, which sets this case apart from
  // the missing file.
  QVERIFY(QDir(fixture.FolderPath()).mkdir(QStringLiteral("folder.bib")));
  const QString folder = ToQString(fixture.Path("folder.bib"));
  CMainFrame* frame = fixture.StartForm({folder, QStringLiteral("Smith")});
  QVERIFY(frame != nullptr);
  QVERIFY(frame->isVisible());
  // The list is compared whole, so a second message, whether a repeat or one about the argument
  // Smith, would fail the test.
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{ToStdString(folder) + " is not a regular file."});
  QCOMPARE(Title(fixture), QStringLiteral("untitled - Litmark"));
}

void TestDocumentLifecycle::saveIntoAFolderThatCannotBeWrittenSaysWhyThenOffersSaveAs() {
  FormFixture fixture;
  const QString locked = UnwritableFolder(fixture);
  if (locked.isEmpty()) QSKIP("no folder this user cannot write");
  const QString target = locked + QStringLiteral("/refs.bib");
  // The target does not exist, so the start succeeds and the document takes its name. The trouble
  // shows only on saving.
  QVERIFY(fixture.StartForm({target}));
  fixture.Activate();
  TypeInto(fixture.KeyWidget(), QStringLiteral("kept"));
  const std::string elsewhere = fixture.Path("elsewhere.bib");
  // The answer for Save As is queued before the save, which asks for it once the first name has
  // failed. The messages are cleared so that only the save's own text is compared.
  fixture.m_chooser.m_answers.push_back(elsewhere);
  fixture.m_messages.Clear();
  PressSave();
  QTRY_COMPARE(fixture.m_chooser.m_requests.size(), std::size_t{1});
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{ToStdString(target) +
                                    " cannot be written: Permission denied. Choose another name or folder."});
  QTRY_VERIFY(fixture.ReadFile("elsewhere.bib").find("{kept") != std::string::npos);
  // The document goes on under the name chosen, so later saves no longer aim at the locked folder.
  QCOMPARE(fixture.Doc().GetPathName(), elsewhere);
}

void TestDocumentLifecycle::textTheCodePageCannotHoldIsSavedAsUtf8AndThePaneFollows() {
  FormFixture fixture;
  fixture.OpenInForm("@article{k, title={\xcf\xf0\xe8\xe2\xe5\xf2}}\n");  // Windows-1251 bytes
  fixture.Trigger(cmd::FileReopenWindows1251);
  fixture.Frame().UpdateStatusPanes();
  QCOMPARE(fixture.Frame().PaneText(CMainFrame::kEncodingPane), QStringLiteral("Windows-1251"));
  // The edit below needs the record form, so the view is switched to it after reopening.
  fixture.Frame().OnViewRecord();
  // A key whose character is not on the keyboard's Latin keys: its text only.
  TypeInto(fixture.Edit(fixture.Row("title")), QString());
  QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                      QString::fromUtf8("\xe4\xb8\xad"), Qt::NoModifier);  // 中
  PressSave();
  QTRY_VERIFY(!fixture.Doc().IsModified());
  QTRY_COMPARE(fixture.Frame().PaneText(CMainFrame::kEncodingPane), QStringLiteral("UTF-8"));
  QCOMPARE(fixture.Frame().PaneText(CMainFrame::kMessagePane),
           QStringLiteral("test.bib holds characters that Windows-1251 cannot store, so it was saved as UTF-8."));
  // The old letters must be converted along with the new one. Their six Windows-1251 bytes become
  // twelve in UTF-8, the first going from CF to D0 9F.
  QVERIFY(fixture.ReadFile("test.bib").find("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82") !=
          std::string::npos);  // Привет in UTF-8
}

void TestDocumentLifecycle::binaryFileOpenedAnywayGivesCountsThatAgree() {
  FormFixture fixture;
  // Whatever the program asks while opening this file is answered with Yes.
  fixture.m_messages.m_defaultAnswer = Messages::Answer::Yes;
  // The length is passed because the text holds zero bytes, and a plain C string would end at the
  // first. The literal is split after \x7f because the E of ELF would otherwise be read as another
  // hex digit.
  fixture.StartForm({ToQString(fixture.WriteFile("program", std::string("\x7f" "ELF\0\0\0\x01 text", 12)))});
  CMainFrame& frame = fixture.Frame();
  frame.UpdateStatusPanes();
  // The list, the record pane and the message must tell one story: the single row is the empty
  // record offered for a new entry, not one that was loaded.
  QCOMPARE(frame.ListView()->model()->rowCount(), 1);
  QCOMPARE(frame.PaneText(CMainFrame::kRecordPane), QStringLiteral("Record: 1 of 1."));
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane),
           QStringLiteral("No records loaded. The empty record shown is for a new one."));
}

void TestDocumentLifecycle::commandLineArgumentsAreFileNamesNotQtOptions_data() {
  QTest::addColumn<QStringList>("arguments");
  // The request travels as an int, so the enum need not be made known to Qt's meta-type system.
  // The test converts its result the same way before comparing.
  QTest::addColumn<int>("request");
  QTest::addColumn<QStringList>("files");
  const int run = static_cast<int>(CommandLine::Request::Run);
  const int help = static_cast<int>(CommandLine::Request::Help);
  const int version = static_cast<int>(CommandLine::Request::Version);
  QTest::newRow("nothing") << QStringList{} << run << QStringList{};
  QTest::newRow("a file and a search text")
      << QStringList{QStringLiteral("refs.bib"), QStringLiteral("van"), QStringLiteral("Berg")} << run
      << QStringList{QStringLiteral("refs.bib"), QStringLiteral("van"), QStringLiteral("Berg")};
  // Qt's own options are file names like any other.
  QTest::newRow("Qt's option") << QStringList{QStringLiteral("-reverse")} << run
                               << QStringList{QStringLiteral("-reverse")};
  QTest::newRow("Qt's option with its value")
      << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")} << run
      << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")};
  // The first -- is dropped, and what follows is taken as it stands, even if it looks like an
  // option.
  QTest::newRow("after --") << QStringList{QStringLiteral("--"), QStringLiteral("-reverse")} << run
                            << QStringList{QStringLiteral("-reverse")};
  QTest::newRow("--help after --") << QStringList{QStringLiteral("--"), QStringLiteral("--help")} << run
                                   << QStringList{QStringLiteral("--help")};
  QTest::newRow("-- alone") << QStringList{QStringLiteral("--")} << run << QStringList{};
  // Only the first -- has the special meaning, so the second one is left as a file name.
  QTest::newRow("a file named --")
      << QStringList{QStringLiteral("--"), QStringLiteral("--")} << run << QStringList{QStringLiteral("--")};
  QTest::newRow("help") << QStringList{QStringLiteral("--help")} << help << QStringList{};
  QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << help << QStringList{};
  QTest::newRow("version") << QStringList{QStringLiteral("--version")} << version << QStringList{};
  // An option counts as a request only when it is the sole argument. With a second one beside it,
  // --help is a file name like any other.
  QTest::newRow("a file named --help, with a search text")
      << QStringList{QStringLiteral("--help"), QStringLiteral("x")} << run
      << QStringList{QStringLiteral("--help"), QStringLiteral("x")};
}

void TestDocumentLifecycle::commandLineArgumentsAreFileNamesNotQtOptions() {
  QFETCH(QStringList, arguments);
  QFETCH(int, request);
  QFETCH(QStringList, files);
  // The array begins with the program name, as in main, and that name must not turn up among the
  // files. The byte arrays have to stay alive during the call, since argv only points into them.
  std::vector<QByteArray> bytes = {QByteArrayLiteral("litmark")};
  // Encoding as a file name gives the bytes in the form in which the system passes names to a
  // program.
  for (const QString& argument : arguments) bytes.push_back(QFile::encodeName(argument));
  std::vector<const char*> argv;
  for (const QByteArray& b : bytes) argv.push_back(b.constData());
  const CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
  QCOMPARE(static_cast<int>(line.request), request);
  QCOMPARE(line.files, files);
}

QTEST_MAIN(TestDocumentLifecycle)
#include "tst_document_lifecycle.moc"
