// Print File from the list and from the record form: the dialog's start
// values, its style browser, and the LaTeX file written.

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/print_file_dialog.h"

namespace {

// Clears the selection once and then adds row by row: with Select each row joins those before it,
// whereas ClearAndSelect in the loop would leave only the last. An empty list leaves no row
// selected.
void SelectRows(CBibList& list, const std::vector<int>& rows) {
  list.selectionModel()->clearSelection();
  for (int row : rows)
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Builds the exact text expected in a print file. The database name is fixed to test, so it fits
// only a document opened as test.bib. In \nocite a * stands for all entries, which is what cited
// holds when the output is not limited to a selection.
std::string PrintText(const std::string& cited, const std::string& style) {
  return "\\documentclass{article}\n\\begin{document}\n\\nocite{" + cited +
         "}\n\\bibliographystyle{" + style + "}\n\\bibliography{test}\n\\end{document}\n";
}

/// A record form that only says whether it is shown.
class PlainForm final : public QWidget, public RecordFormView {
 public:
  explicit PlainForm(QWidget* parent) : QWidget(parent) {}
  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override {}
  bool UpdateRecord(bool) override { return true; }
  void OnRecordRestore() override {}
  bool AddNewRecord() override { return false; }
  bool InsertNewRecord() override { return false; }
  void CutCurrentRecord() override {}
  void CopyCurrentRecord() override {}
  void GetCurrentKey(std::string&) override {}
  bool QueryCommand(int, CommandState&) override { return false; }
  void ExecuteCommand(int) override {}
  void OnUpdate(DocumentView*) override {}
};

}  // namespace

// What the dialog proposes depends on the selected rows and the stored settings, so the tests
// prepare these, and any answer of the file chooser, before they trigger the command.
class TestPrintFile : public QObject {
  Q_OBJECT

 private slots:
  void selectedOnlyIsProposedForSeveralRows_data();
  void selectedOnlyIsProposedForSeveralRows();
  void cancelWritesNothing();
  void browseShowsTheStyleFilesFullPath();
  void browseChoosesThePrintFile();
  void fileNameGetsTexAndTheStatusSaysWhatToRun_data();
  void fileNameGetsTexAndTheStatusSaysWhatToRun();
  void emptyFileNameKeepsTheDialogOpen();
  void untitledDocumentIsRefused();
  void fromTheRecordFormTheListIsShownForTheTimeOfTheDialog();
};

// A single selected row does not count as a choice: the box stays off and the file cites *. From
// two rows on the box is ticked and the keys are joined by commas in list order: rows 0 and 2 give
// "smith99,brown03".
void TestPrintFile::selectedOnlyIsProposedForSeveralRows_data() {
  QTest::addColumn<QList<int>>("rows");
  QTest::addColumn<bool>("ticked");
  QTest::addColumn<QString>("cited");
  QTest::newRow("one row") << QList<int>{1} << false << QStringLiteral("*");
  QTest::newRow("two rows") << QList<int>{0, 2} << true << QStringLiteral("smith99,brown03");
  QTest::newRow("all rows") << QList<int>{0, 1, 2} << true
                            << QStringLiteral("smith99,jones01,brown03");
}

void TestPrintFile::selectedOnlyIsProposedForSeveralRows() {
  QFETCH(QList<int>, rows);
  QFETCH(bool, ticked);
  QFETCH(QString, cited);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  QVERIFY(fixture.Settings().WriteProfileString("Files", "Print Style", "alpha"));
  SelectRows(*frame.ListView(), std::vector<int>(rows.begin(), rows.end()));
  const QString printFile = ToQString(fixture.Path("print.tex"));
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    QCOMPARE(dialog.SelectedOnlyBox()->isChecked(), ticked);
    QCOMPARE(dialog.StyleEdit()->text(), QStringLiteral("alpha"));
    QVERIFY(dialog.FileNameEdit()->text().isEmpty());
    Type(dialog.FileNameEdit(), printFile);
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::PrintFile);
  QCOMPARE(fixture.ReadFile("print.tex"), PrintText(ToStdString(cited), "alpha"));
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Print File"), ToStdString(printFile));
  QVERIFY(fixture.m_messages.m_entries.empty());

  // The next time the dialog starts from what was stored.
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    QCOMPARE(dialog.FileNameEdit()->text(), printFile);
    // The selection is unchanged and proposes the same state again, so this click makes the second
    // file the opposite of the first: a list of keys becomes *, and * becomes a list of keys.
    Click(dialog.SelectedOnlyBox());
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::PrintFile);
  // Row 1 can stand here as a constant because a key is expected only where the box started off,
  // and that is the data row which selects row 1 alone.
  QCOMPARE(fixture.ReadFile("print.tex"),
           PrintText(ticked ? "*" : ToStdString(frame.ListView()->model()->index(1, 0).data().toString()),
                     "alpha"));
}

void TestPrintFile::cancelWritesNothing() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  // The widths go into the settings file first, so the text read next already has them and a later
  // write of the same widths does not count as a change.
  frame.ListView()->SaveColumnWidths();
  const std::string ini = fixture.ReadFile("litmark.ini");
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    Type(dialog.FileNameEdit(), ToQString(fixture.Path("print.tex")));
    Type(dialog.StyleEdit(), QStringLiteral("plain"));
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::PrintFile);
  QCOMPARE(fixture.ReadFile("litmark.ini"), ini);
  QVERIFY(!QFile::exists(ToQString(fixture.Path("print.tex"))));
}

// This dialog keeps the chosen style as a full path with its suffix, both in the edit and in the
// settings. Only the LaTeX line drops the suffix, and just the last one:
// "/texmf/bst/my.thesis.bst" becomes "/texmf/bst/my.thesis".
void TestPrintFile::browseShowsTheStyleFilesFullPath() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  QVERIFY(fixture.Settings().WriteProfileString("Files", "BibTeX Directory", "/texmf/bst"));
  fixture.m_chooser.m_answers.push_back(std::string("/texmf/bst/my.thesis.bst"));
  const QString printFile = ToQString(fixture.Path("print.tex"));
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    Type(dialog.FileNameEdit(), printFile);
    // Ticked so that there is a state Browse could lose. It is unticked again before OK, which is
    // why the file cites *.
    Click(dialog.SelectedOnlyBox());
    Click(dialog.BrowseButton());
    QCOMPARE(dialog.StyleEdit()->text(), QStringLiteral("/texmf/bst/my.thesis.bst"));
    // What was typed before Browse stays.
    QCOMPARE(dialog.FileNameEdit()->text(), printFile);
    QVERIFY(dialog.SelectedOnlyBox()->isChecked());
    Click(dialog.SelectedOnlyBox());
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::PrintFile);

  QCOMPARE(fixture.m_chooser.m_requests.size(), std::size_t(1));
  const FileChooser::Request& request = fixture.m_chooser.m_requests[0];
  QCOMPARE(request.title, std::string("Specify Name for BibTeX File"));
  QCOMPARE(request.filter, std::string("BibTeX Files (*.bst)|*.bst|All Files (*.*)|*.*||"));
  QCOMPARE(request.defaultSuffix, std::string(".bst"));
  QCOMPARE(request.initialPath, std::string("/texmf/bst"));
  QCOMPARE(fixture.ReadFile("print.tex"), PrintText("*", "/texmf/bst/my.thesis"));
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Print Style"),
           std::string("/texmf/bst/my.thesis.bst"));
}

void TestPrintFile::browseChoosesThePrintFile() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  const std::string chosen = fixture.Path("out/listing");
  // The chosen file lies in a subfolder, which is made here so that the file can be written.
  QVERIFY(QDir().mkpath(ToQString(fixture.Path("out"))));
  fixture.m_chooser.m_answers.push_back(chosen);
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    Type(dialog.StyleEdit(), QStringLiteral("plain"));
    Click(dialog.FileBrowseButton());
    // The name is shown just as chosen, without a suffix; .tex is added when OK is pressed, which
    // gives out/listing.tex.
    QCOMPARE(dialog.FileNameEdit()->text(), ToQString(chosen));
    QCOMPARE(dialog.StyleEdit()->text(), QStringLiteral("plain"));  // what was typed stays
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::PrintFile);
  QCOMPARE(fixture.m_chooser.m_requests.size(), std::size_t(1));
  const FileChooser::Request& request = fixture.m_chooser.m_requests[0];
  QCOMPARE(request.filter, std::string("LaTeX Files (*.tex)|*.tex|All Files (*.*)|*.*||"));
  QCOMPARE(request.defaultSuffix, std::string(".tex"));
  QVERIFY(QFile::exists(ToQString(chosen + ".tex")));
}

// A name gets .tex when its last part has no dot, and keeps a suffix it already has. The dot in
// "v1.2/print" belongs to the folder, so the result is "v1.2/print.tex"; a search for a dot in the
// whole path would leave the name without its suffix.
void TestPrintFile::fileNameGetsTexAndTheStatusSaysWhatToRun_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");  // in the database's folder
  QTest::newRow("no extension") << QStringLiteral("print") << QStringLiteral("print.tex");
  QTest::newRow("an extension of its own") << QStringLiteral("print.ltx") << QStringLiteral("print.ltx");
  QTest::newRow("a dot in the folder only") << QStringLiteral("v1.2/print") << QStringLiteral("v1.2/print.tex");
}

void TestPrintFile::fileNameGetsTexAndTheStatusSaysWhatToRun() {
  QFETCH(QString, typed);
  QFETCH(QString, written);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  QVERIFY(QDir().mkpath(ToQString(fixture.Path("v1.2"))));
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    Type(dialog.FileNameEdit(), typed);
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::PrintFile);
  const std::string path = fixture.Path(ToStdString(written));
  QVERIFY(QFile::exists(ToQString(path)));
  // The setting keeps the relative name with the suffix added, so "print" is stored as
  // "print.tex", while the status line gives the full path.
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Print File"), ToStdString(written));
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane),
           ToQString("Wrote " + path + ". Run pdflatex, bibtex and pdflatex twice on it to print the database."));
}

void TestPrintFile::emptyFileNameKeepsTheDialogOpen() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  bool stayedOpen = false;
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    Type(dialog.FileNameEdit(), QString());
    Click(dialog.OkButton());
    // Noted here and checked after the command, where it also shows that the dialog ran at all.
    stayedOpen = dialog.isVisible();
    QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Enter the name of the print file to write."});
    // Asks the dialog and not QApplication for the focus, so the answer does not depend on the
    // window being active.
    QCOMPARE(dialog.focusWidget(), dialog.FileNameEdit());
    Type(dialog.FileNameEdit(), QStringLiteral("named"));
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::PrintFile);
  QVERIFY(stayedOpen);
  QVERIFY(QFile::exists(ToQString(fixture.Path("named.tex"))));
}

void TestPrintFile::untitledDocumentIsRefused() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  int runs = 0;
  // The lambda is empty because it must not be reached. The runs are counted through the pointer,
  // and a count of 0 shows that the refusal came without the dialog being opened.
  frame->SetDialogRunner(DriveDialog<CPrintFileDlg>([](CPrintFileDlg&) {}, &runs));
  fixture.Trigger(cmd::PrintFile);
  QCOMPARE(runs, 0);
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{"Save the database before creating a print file."});
}

void TestPrintFile::fromTheRecordFormTheListIsShownForTheTimeOfTheDialog() {
  FrameFixture fixture;
  // Calls InitInstance directly and not through StartWith, to pass the function that makes a
  // PlainForm. The result is put into m_frame so that the fixture's own methods work on this
  // frame.
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser,
                                 {ToQString(fixture.WriteFile("test.bib", kThreeRecords))},
                                 [](CLitmarkDoc&, QWidget* parent) { return new PlainForm(parent); });
  CMainFrame& frame = fixture.Frame();
  frame.OnViewRecord();
  QVERIFY(!frame.IsListViewActive());
  bool listShown = false;
  frame.SetDialogRunner(DriveDialog<CPrintFileDlg>([&](CPrintFileDlg& dialog) {
    // Taken while the dialog is open: the list must be in front then, and the form again once the
    // command is over.
    listShown = frame.IsListViewActive();
    Type(dialog.FileNameEdit(), ToQString(fixture.Path("print.tex")));
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::PrintFile);
  QVERIFY(listShown);
  QVERIFY(!frame.IsListViewActive());
  // The test stores no style and selects no rows, so the file has the default abbrv and cites *.
  QCOMPARE(fixture.ReadFile("print.tex"), PrintText("*", "abbrv"));
}

QTEST_MAIN(TestPrintFile)
#include "tst_print_file.moc"
