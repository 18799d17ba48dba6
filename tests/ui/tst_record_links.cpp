// Open Link, Open File and Attach File from the record form and the list,
// with the desktop's browser and viewers replaced by a recorder.

#include <QDir>
#include <QtTest>

#include "form_fixture.h"
#include "recording_link_opener.h"
#include "ui/command_ids.h"

namespace {

// Runs the commands that open a record's link or file and attach a new one, then checks what
// reached the outside world. Each test builds its own FormFixture and loads these four records.
// Tests that open something hand the frame a RecordingLinkOpener before the command runs, then
// compare the addresses and paths it collected. Attach File instead takes its answer from the
// fixture's chooser, queued beforehand. Record numbers given to OpenInForm count from 1: the first
// has a DOI and a URL, the second only a URL, the third two files, the fourth none of these.
constexpr char kLinkedRecords[] =
    "@article{withdoi, author = {Anna Smith}, title = {One}, journal = {J}, year = {1999},\n"
    "  doi = {https://doi.org/10.1000/one}, url = {https://example.org/one}}\n"
    "@article{withurl, author = {Bert Jones}, title = {Two}, journal = {J}, year = {2001},\n"
    "  url = {www.example.org/two}}\n"
    "@article{withfiles, author = {Carl Brown}, title = {Three}, journal = {J}, year = {2003},\n"
    "  file = {Full Text:papers/three.pdf:PDF;:missing.pdf:PDF}}\n"
    "@book{bare, author = {Dora Dean}, title = {Four}, publisher = {P}, year = {2004}}\n";

// Sends the shortcut to the widget that has the focus, so it takes the same route as a user's key
// press. A failed check returns from this helper only; the calling test runs on.
void PressOpenLink() {
  QWidget* focused = QApplication::focusWidget();
  QVERIFY(focused != nullptr);
  QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace

// Qt Test runs each private slot as a test of its own. No fixture is shared, so the tests do not
// depend on their order.
class TestRecordLinks : public QObject {
  Q_OBJECT

 private slots:
  void ctrlShiftOInTheFormOpensTheDoiOnce();
  void ctrlShiftOInTheListOpensTheFocusedRecordsUrl();
  void openLinkIsDisabledWithoutDoiOrUrl();
  void openFileOpensTheFoundDocumentAndNamesTheMissingOne();
  void attachFileWritesARelativePathShownInTheForm();
  void attachFileFromTheListKeepsTheOtherRecords();
};

void TestRecordLinks::ctrlShiftOInTheFormOpensTheDoiOnce() {
  FormFixture fixture;
  RecordingLinkOpener opener;
  fixture.OpenInForm(kLinkedRecords, 1);
  fixture.Frame().SetLinkOpener(opener);
  // A disabled action ignores its shortcut, so the states are brought up to date for the current
  // record before the key is pressed.
  fixture.Frame().UpdateCommandStates();
  QVERIFY(fixture.Form().isAncestorOf(QApplication::focusWidget()));
  PressOpenLink();
  // The record has a url too, but the DOI wins. Comparing the whole list also catches a second
  // opening, which a check of the first entry would miss.
  QCOMPARE(opener.m_urls, std::vector<std::string>{"https://doi.org/10.1000/one"});
  QVERIFY(opener.m_files.empty());
  QVERIFY(fixture.m_messages.m_entries.empty());
}

void TestRecordLinks::ctrlShiftOInTheListOpensTheFocusedRecordsUrl() {
  FormFixture fixture;
  RecordingLinkOpener opener;
  fixture.StartForm({ToQString(fixture.WriteFile("links.bib", kLinkedRecords))});
  fixture.Frame().SetLinkOpener(opener);
  fixture.Activate();
  CBibList& list = *fixture.Frame().ListView();
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Down);  // the second record
  fixture.Frame().UpdateCommandStates();
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&list));
  PressOpenLink();
  QCOMPARE(opener.m_urls, std::vector<std::string>{"https://www.example.org/two"});
}

void TestRecordLinks::openLinkIsDisabledWithoutDoiOrUrl() {
  FormFixture fixture;
  RecordingLinkOpener opener;
  fixture.OpenInForm(kLinkedRecords, 4);
  fixture.Frame().SetLinkOpener(opener);
  fixture.Frame().UpdateCommandStates();
  QVERIFY(!fixture.Frame().Action(cmd::RecordOpenLink)->isEnabled());
  QVERIFY(!fixture.Frame().Action(cmd::RecordOpenFile)->isEnabled());
  // Attaching needs no link or file in the record, so this command stays available where the other
  // two are off.
  QVERIFY(fixture.Frame().Action(cmd::RecordAttachFile)->isEnabled());
  // The shortcut is pressed although the action is disabled, to show that the keys do not get
  // round the disabled state.
  PressOpenLink();
  QVERIFY(opener.m_urls.empty());
}

void TestRecordLinks::openFileOpensTheFoundDocumentAndNamesTheMissingOne() {
  FormFixture fixture;
  RecordingLinkOpener opener;
  QVERIFY(QDir(fixture.FolderPath()).mkpath(QStringLiteral("papers")));
  // Only three.pdf is put on disk. The record's file field names it and missing.pdf, both relative
  // to the folder of the .bib file.
  const std::string three = fixture.WriteFile("papers/three.pdf", "%PDF-1.4\n");
  fixture.OpenInForm(kLinkedRecords, 3);
  fixture.Frame().SetLinkOpener(opener);
  fixture.Trigger(cmd::RecordOpenFile);
  QCOMPARE(opener.m_files, std::vector<std::string>{three});
  // One missing file does not stop the other from opening. It gives a single message that names
  // both places searched: the document's folder and the root.
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{"missing.pdf was not found; looked for it at " +
                                    fixture.Path("missing.pdf") + " and at /missing.pdf."});
}

void TestRecordLinks::attachFileWritesARelativePathShownInTheForm() {
  FormFixture fixture;
  RecordingLinkOpener opener;
  QVERIFY(QDir(fixture.FolderPath()).mkpath(QStringLiteral("papers")));
  const std::string chosen = fixture.WriteFile("papers/four.pdf", "%PDF-1.4\n");
  fixture.OpenInForm(kLinkedRecords, 4);
  fixture.Frame().SetLinkOpener(opener);
  QVERIFY(!fixture.Doc().IsModified());
  QCOMPARE(fixture.Row("file"), -1);  // a book has no file field

  // Text typed before the command stays.
  const int title = fixture.Row("title");
  QTest::mouseClick(fixture.Edit(title), Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));

  // The answer must be queued before the command runs, since the command asks the chooser while it
  // is being triggered.
  fixture.m_chooser.m_answers.push_back(chosen);
  fixture.Trigger(cmd::RecordAttachFile);
  QCOMPARE(fixture.m_chooser.m_requests.size(), std::size_t{1});
  QCOMPARE(fixture.m_chooser.m_requests[0].initialPath, ToStdString(fixture.FolderPath()));
  // The row is looked up again because attaching has added it; the earlier lookup gave -1.
  const int file = fixture.Row("file");
  QVERIFY(file >= 0);
  QVERIFY(fixture.Form().FieldEdit(file) != nullptr);
  // The chooser returned a full path; the part up to the document's folder is dropped, leaving
  // papers/four.pdf.
  QCOMPARE(fixture.Text(file), QStringLiteral("papers/four.pdf"));
  QCOMPARE(fixture.Text(title), QStringLiteral("Four!"));
  QVERIFY(fixture.Doc().IsModified());
  QVERIFY(fixture.ShownTitle().contains(QLatin1Char('*')));

  // Open File now hands over the attached document.
  fixture.Frame().UpdateCommandStates();
  fixture.Trigger(cmd::RecordOpenFile);
  // The relative path in the field resolves back to the full path that was chosen.
  QCOMPARE(opener.m_files, std::vector<std::string>{chosen});

  // Saved, the field is in the file.
  QVERIFY(fixture.Doc().SaveDocument());
  QVERIFY(fixture.ReadFile("test.bib").find("papers/four.pdf") != std::string::npos);
}

void TestRecordLinks::attachFileFromTheListKeepsTheOtherRecords() {
  FormFixture fixture;
  const std::string chosen = fixture.WriteFile("two.pdf", "%PDF-1.4\n");
  fixture.StartForm({ToQString(fixture.WriteFile("links.bib", kLinkedRecords))});
  fixture.Activate();
  CBibList& list = *fixture.Frame().ListView();
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Down);
  fixture.m_chooser.m_answers.push_back(chosen);
  fixture.Trigger(cmd::RecordAttachFile);
  CBibDatabase& db = fixture.Db();
  // m_nRecord counts from 1 and RecordAt from 0, so record 2 is RecordAt(1).
  QCOMPARE(db.m_nRecord, 2);
  QCOMPARE(QString::fromStdString(db.RecordAt(1)->m_strKey), QStringLiteral("withurl"));
  QVERIFY(fixture.Doc().IsModified());
  // The form shows the field when the record is opened from the list.
  QTest::keyClick(&list, Qt::Key_Return);
  QCOMPARE(fixture.Text(fixture.Row("file")), QStringLiteral("two.pdf"));
  // Attaching adds the file field and leaves the record's url as it was.
  QCOMPARE(fixture.Text(fixture.Row("url")), QStringLiteral("www.example.org/two"));
}

QTEST_MAIN(TestRecordLinks)
#include "tst_record_links.moc"
