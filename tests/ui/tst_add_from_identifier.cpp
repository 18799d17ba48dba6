// Record > Add from Identifier, driven by keys against a local server that
// plays recorded answers: what the dialog shows before anything is added,
// what Add adds, a failure for each identifier that has one, the timeout,
// and Cancel while the answers are awaited.

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "model/field_values.h"
#include "recorded_answer_server.h"
#include "ui/identifier_dialog.h"
#include "undo_check.h"

namespace {

// Drives the dialog by keys against a local server and checks its rows, its status line and the
// document afterwards. A test puts the server's address into the settings, opens a small database,
// installs a dialog runner and only then presses the shortcut, because the runner is what works
// the dialog. Its lambda copies what the dialog shows into locals of the test, which are compared
// after the shortcut call has returned. The address has no slash at its end, so each path added to
// it starts with one.
std::string Ini(const RecordedAnswerServer& server, int timeoutSeconds) {
  const std::string base = ToStdString(server.Base());
  return "[Identifiers]\nDOI Address=" + base + "/doi/\narXiv Address=" + base +
         "/arxiv/query\nISBN Address=" + base +
         "/books\nTimeout Seconds=" + std::to_string(timeoutSeconds) + "\n";
}

// Covers a found DOI, a missing one, a found arXiv record, a broken book answer and a server that
// stays silent. A target not listed here gets the server's default 404.
void PlayEveryService(RecordedAnswerServer& server) {
  server.Play("/doi/10.1017/jog.2019.41", {200, "OK", "application/x-bibtex",
                                           RecordedAnswerServer::Recorded("doi-crossref.bib")});
  server.Play(
      "/doi/10.9999/does-not-exist",
      {404, "Not Found", "text/html", RecordedAnswerServer::Recorded("doi-not-found.html")});
  server.Play(
      "/arxiv/query?id_list=2103.04567&max_results=1",
      {200, "OK", "application/atom+xml", RecordedAnswerServer::Recorded("arxiv-found.xml")});
  // The status is 200 although the body is malformed, so the failure has to come from reading the
  // answer and not from the HTTP status.
  server.Play("/books?bibkeys=ISBN:9780262510875&format=json&jscmd=data",
              {200, "OK", "application/json",
               RecordedAnswerServer::Recorded("openlibrary-malformed.json")});
  // The last value sets Answer::silent: the server notes the request in m_requests and returns
  // before writing a reply, so the 200 is never sent.
  server.Play("/doi/10.1000/silent", {200, "OK", "", "", true});
}

void PressAddFromIdentifier() {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
}

// Types the identifiers into the widget that has the focus, as a user does
// after opening the dialog, and asks for them with Ctrl+Enter.
void TypeAndLookUp(CAddFromIdentifierDlg& dialog, const QString& lines) {
  // The desktop makes a new dialog the active window.
  dialog.activateWindow();
  // Keys go to the focus widget, so typing before the dialog's window has the focus would send
  // them to the main window.
  QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
  QWidget* focus = QApplication::focusWidget();
  // The input must have the focus without a click, so that a user can type straight away.
  QCOMPARE(focus, static_cast<QWidget*>(dialog.Input()));
  // Return follows the last line too, so the text ends with an empty line. That line gets no row:
  // five identifiers give five rows in the first test.
  for (const QString& line : lines.split(QLatin1Char('\n'))) {
    QTest::keyClicks(focus, line);
    QTest::keyClick(focus, Qt::Key_Return);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
}

// One text for each row, from top to bottom. The tests read the key from column 1, and the record
// or the reason for its failure from column 2.
QStringList Column(const CAddFromIdentifierDlg& dialog, int column) {
  QStringList texts;
  for (int i = 0; i < dialog.Results()->topLevelItemCount(); ++i)
    texts.append(dialog.Results()->topLevelItem(i)->text(column));
  return texts;
}

}  // namespace

// QtTest runs the private slots in the order they are declared. Each one makes its own servers and
// fixtures, so no test depends on another having run.
class TestAddFromIdentifier : public QObject {
  Q_OBJECT

 private slots:
  void answersAreShownThenTheTickedOnesAdded();
  void biblatexDatabaseGetsBiblatexFields();
  void silentServerTimesOutAndCancelStopsTheLookup();
  void noServerSaysNoNetwork();
};

// Goes through one lookup with two successes and three kinds of failure, then adds only the record
// left ticked.
void TestAddFromIdentifier::answersAreShownThenTheTickedOnesAdded() {
  RecordedAnswerServer server;
  PlayEveryService(server);
  FrameFixture fixture(Ini(server, 5));
  // The file holds the key the pattern gives the DOI's record.
  CMainFrame& frame = fixture.StartWith("@article{Lindqvist2019, title = {Held}}\n");
  fixture.Activate();
  const ShownDocument before = ShownDocumentOf(fixture);
  QStringList keys, records;
  QString shown, status;
  bool addEnabledWhileWaiting = true;
  frame.SetDialogRunner(DriveDialog<CAddFromIdentifierDlg>([&](CAddFromIdentifierDlg& dialog) {
    TypeAndLookUp(dialog,
                  QStringLiteral("https://doi.org/10.1017/jog.2019.41\narXiv:2103.04567\n"
                                 "10.9999/does-not-exist\nISBN 978-0-262-51087-5\nno identifier"));
    // Read before the waiting loop below runs, while the lookup is still under way.
    addEnabledWhileWaiting = dialog.AddButton()->isEnabled();
    QTRY_VERIFY(!dialog.LookingUp());
    keys = Column(dialog, 1);
    records = Column(dialog, 2);
    shown = dialog.Shown()->toPlainText();
    status = dialog.Status()->text();
    // The user leaves out the arXiv record: to its line, Space.
    dialog.Results()->setFocus();
    // Home selects the first row, the DOI's, and Down the second, the arXiv record, whose tick
    // Space then takes away.
    QTest::keyClick(dialog.Results(), Qt::Key_Home);
    QTest::keyClick(dialog.Results(), Qt::Key_Down);
    QTest::keyClick(dialog.Results(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(!dialog.isVisible());  // a button's letter clicks it a moment later
  }));
  PressAddFromIdentifier();
  QVERIFY(!addEnabledWhileWaiting);
  // Five lines were typed, but the one that is no identifier is left out of the count. Of the
  // other four, the DOI and the arXiv id were found.
  QCOMPARE(status, QStringLiteral("Found 2 of 4."));
  // Lindqvist2019 is taken by the record in the file, so the new key gets an "a". The three failed
  // rows have no key.
  QCOMPARE(keys, (QStringList{QStringLiteral("Lindqvist2019a"), QStringLiteral("Alvarez2021"),
                              QString(), QString(), QString()}));
  // The comparison of keys above has shown that there are five rows, so indexing records, read
  // from the same rows, stays in range.
  QVERIFY2(records[0].startsWith(
               QStringLiteral("\u00C5sa Lindqvist, Se\u00E1n \u00D3 Briain, and K. Nakamura. "
                              "Measuring glacier retreat")),
           qPrintable(records[0]));
  QCOMPARE(records.mid(2),
           (QStringList{QStringLiteral("no such DOI"),
                        QStringLiteral("the answer is not the JSON object Open Library gives"),
                        QStringLiteral("this is no DOI, arXiv id or ISBN")}));
  QVERIFY2(shown.startsWith(
               QStringLiteral("@article{Lindqvist2019a,\n  author = {Lindqvist, \u00C5sa and")),
           qPrintable(shown));
  QVERIFY(shown.contains(QStringLiteral("  month = jun,\n")));
  // Every service asked once, each for what it answers with.
  QCOMPARE(server.m_requests.size(), 4);
  QVERIFY2(
      server.m_requests[0].startsWith("GET /doi/10.1017/jog.2019.41 Accept: application/x-bibtex"),
      server.m_requests[0].constData());

  CLitmarkDoc& doc = fixture.Doc();
  // The record already held plus the DOI's; the unticked arXiv record is missing. The new one
  // comes after the old, at index 1.
  QCOMPARE(doc.m_records.GetCount(), 2);
  const CBibRecord& added = *doc.m_records.RecordAt(1);
  QCOMPARE(added.m_strKey, std::string("Lindqvist2019a"));
  QCOMPARE(std::string(FieldSlots(doc.m_records, "journal").ValueOf(added)),
           std::string("Journal of Glaciology"));
  QCOMPARE(std::string(FieldSlots(doc.m_records, "pages").ValueOf(added)), std::string("617--628"));
  QVERIFY(doc.IsModified());
}

void TestAddFromIdentifier::biblatexDatabaseGetsBiblatexFields() {
  RecordedAnswerServer server;
  PlayEveryService(server);
  FrameFixture fixture(Ini(server, 5));
  CMainFrame& frame = fixture.StartWith(
      "@comment{litmark-mode: biblatex}\n@online{page, title = {A page}, url = "
      "{https://example.org}}\n");
  fixture.Activate();
  // Makes sure the litmark-mode comment took effect, since the field names checked below depend on
  // it.
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBiblatex);
  QString shown;
  frame.SetDialogRunner(DriveDialog<CAddFromIdentifierDlg>([&](CAddFromIdentifierDlg& dialog) {
    // Pasted this time, from a page that links the paper.
    QGuiApplication::clipboard()->setText(QStringLiteral("https://arxiv.org/abs/2103.04567\n"));
    dialog.activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(!dialog.LookingUp());
    shown = dialog.Shown()->toPlainText();
    Click(dialog.AddButton());
  }));
  PressAddFromIdentifier();
  // These are biblatex's field names; BibTeX styles commonly use archivePrefix and primaryClass
  // for the same facts.
  QVERIFY2(shown.contains(QStringLiteral("  eprinttype = {arXiv},\n")), qPrintable(shown));
  QVERIFY2(shown.contains(QStringLiteral("  eprintclass = {math.CO},\n")), qPrintable(shown));
  QCOMPARE(fixture.Doc().m_records.GetCount(), 2);
}

// Both halves ask for the silent DOI first and a good one second. With a limit of 1 second the
// lookup gives up on the first and goes on to the second; with 60 seconds only Cancel can end it
// in time.
void TestAddFromIdentifier::silentServerTimesOutAndCancelStopsTheLookup() {
  RecordedAnswerServer server;
  PlayEveryService(server);
  {
    FrameFixture fixture(Ini(server, 1));
    CMainFrame& frame = fixture.StartWith("@article{a, title = {One}}\n");
    fixture.Activate();
    QStringList records;
    frame.SetDialogRunner(DriveDialog<CAddFromIdentifierDlg>([&](CAddFromIdentifierDlg& dialog) {
      TypeAndLookUp(dialog, QStringLiteral("10.1000/silent\n10.1017/jog.2019.41"));
      // Allows 10 seconds instead of the usual 5, as the lookup has to sit out the timeout before
      // it asks for the second DOI.
      QTRY_VERIFY_WITH_TIMEOUT(!dialog.LookingUp(), 10000);
      records = Column(dialog, 2);
      // No lookup is running any more, so Escape closes the dialog, and the record that was found
      // is not added.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }));
    PressAddFromIdentifier();
    QCOMPARE(records.value(0), QStringLiteral("no answer within 1 second"));
    QVERIFY2(records.value(1).contains(QStringLiteral("Measuring glacier retreat")),
             qPrintable(records.value(1)));
    QCOMPARE(fixture.Doc().m_records.GetCount(), 1);
    QVERIFY(!fixture.Doc().IsModified());
  }
  // The server is shared with the first half and keeps its list of requests, so the counts below
  // are taken relative to this one.
  const qsizetype requestsBefore = server.m_requests.size();
  FrameFixture fixture(Ini(server, 60));
  CMainFrame& frame = fixture.StartWith("@article{a, title = {One}}\n");
  fixture.Activate();
  bool openAfterCancel = false;
  QString status;
  QStringList records;
  frame.SetDialogRunner(DriveDialog<CAddFromIdentifierDlg>([&](CAddFromIdentifierDlg& dialog) {
    TypeAndLookUp(dialog, QStringLiteral("10.1000/silent\n10.1017/jog.2019.41"));
    QVERIFY(dialog.LookingUp());
    // Waits until the silent request has arrived, so that Cancel meets a lookup that is truly
    // under way. Just one more request is expected, because the second DOI waits its turn.
    QTRY_COMPARE(server.m_requests.size(), requestsBefore + 1);
    QTest::keyClick(QApplication::focusWidget(),
                    Qt::Key_Escape);  // Cancel ends the lookup, not the dialog
    QTRY_VERIFY(!dialog.LookingUp());
    openAfterCancel = dialog.isVisible();
    status = dialog.Status()->text();
    records = Column(dialog, 2);
    Click(dialog.CancelButton());
  }));
  PressAddFromIdentifier();
  QVERIFY(openAfterCancel);
  QCOMPARE(status, QStringLiteral("Cancelled. Found 0 of 2."));
  // The line being asked for and the line still waiting get the same text.
  QCOMPARE(records, (QStringList{QStringLiteral("not looked up (cancelled)"),
                                 QStringLiteral("not looked up (cancelled)")}));
  // Still one more than before: after Cancel the second DOI was never asked for.
  QCOMPARE(server.m_requests.size(), requestsBefore + 1);
  QVERIFY(!fixture.Doc().IsModified());
}

void TestAddFromIdentifier::noServerSaysNoNetwork() {
  // A port nobody listens on: the server is taken down before the lookup.
  QString base;
  {
    // Destroying the server at the end of the block closes its port, while base keeps the address
    // as plain text.
    RecordedAnswerServer gone;
    base = gone.Base();
  }
  FrameFixture fixture("[Identifiers]\nDOI Address=" + ToStdString(base) + "/doi/\n");
  CMainFrame& frame = fixture.StartWith("@article{a, title = {One}}\n");
  fixture.Activate();
  QStringList records;
  frame.SetDialogRunner(DriveDialog<CAddFromIdentifierDlg>([&](CAddFromIdentifierDlg& dialog) {
    TypeAndLookUp(dialog, QStringLiteral("doi:10.1017/jog.2019.41"));
    QTRY_VERIFY(!dialog.LookingUp());
    records = Column(dialog, 2);
    // With nothing found there is nothing to add, so the button must stay disabled after the
    // lookup has ended.
    QVERIFY(!dialog.AddButton()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }));
  PressAddFromIdentifier();
  // Only the beginning is compared; the detail inside the bracket is left open.
  QVERIFY2(records.value(0).startsWith(QStringLiteral("no network (")),
           qPrintable(records.value(0)));
}

// Supplies main() with a QApplication. The .moc file has to be included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestAddFromIdentifier)
#include "tst_add_from_identifier.moc"
