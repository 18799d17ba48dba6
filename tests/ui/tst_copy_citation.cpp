// Copy Citation from the list and from the record form: the keys it
// collects, the dialog's three kinds of text, the templates of the settings
// and the clipboard format they go to.

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include "dialog_driver.h"
#include "form_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/copy_citation_dialog.h"

namespace {

using Kind = RecordingMessages::Kind;
using Entry = RecordingMessages::Entry;

// Stands alone when the selected rows have no key, and comes second when another message has
// already given the cause. The tests therefore look at the whole list of messages.
const std::string kNoKey = "Could not copy citation. The current record does not have a key.";

// A plain enum, so that it converts to the int columns of the test data; Mode(mode) turns it back.
enum Mode { kCite, kNocite, kBibliography };

/// Answers the dialog as a user: the mode's button, a remark, OK. Keeps the
/// keys the dialog showed.
DialogRunner Answer(Mode mode, const QString& remark, QString* shownKeys = nullptr,
                    int* runs = nullptr) {
  // Captures by value, because the function runs after Answer has returned. shownKeys and runs
  // point to the caller's variables, which must live until the command is done.
  return DriveDialog<CCopyCitationDlg>(
      [=](CCopyCitationDlg& dialog) {
        // U+200B is the zero-width space. Left in, it would make two lists of keys differ that
        // look the same on the screen.
        if (shownKeys) *shownKeys = dialog.KeysText()->toPlainText().remove(QChar(0x200B));
        // Each command starts with the citation and no remark.
        QVERIFY(dialog.CiteButton()->isChecked());
        QVERIFY(dialog.RemarkEdit()->text().isEmpty());
        // The remark goes in before the mode is chosen, so the nocite and bibliography tests meet
        // a filled field that must have no effect.
        Type(dialog.RemarkEdit(), remark);
        // The cite mode needs no click: its button was just found checked.
        if (mode == kNocite) Click(dialog.NociteButton());
        if (mode == kBibliography) Click(dialog.BibliographyButton());
        Click(dialog.OkButton());
      },
      runs);
}

void SelectRows(CBibList& list, const std::vector<int>& rows) {
  // Starts from nothing, so the rows given are the whole selection, adjacent or not. An empty list
  // leaves no row selected, which noRowSelectedGivesBothMessages relies on.
  list.selectionModel()->clearSelection();
  for (int row : rows)
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The tests compare the full list, so a second format beside the expected one fails too.
QStringList ClipboardFormats() { return QGuiApplication::clipboard()->mimeData()->formats(); }

/// A record form that gives the key it is told to.
class KeyForm final : public QWidget, public RecordFormView {
 public:
  explicit KeyForm(QWidget* parent) : QWidget(parent) {}
  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override {}
  bool UpdateRecord(bool) override { return true; }
  void OnRecordRestore() override {}
  bool AddNewRecord() override { return false; }
  bool InsertNewRecord() override { return false; }
  void CutCurrentRecord() override {}
  void CopyCurrentRecord() override {}
  // Leaves key as the caller passed it when m_bValid is false, which is how this form plays one
  // that failed its checks.
  void GetCurrentKey(std::string& key) override {
    ++m_nAsked;
    if (m_bValid) key = m_strKey;
  }
  bool QueryCommand(int, CommandState&) override { return false; }
  void ExecuteCommand(int) override {}
  void OnUpdate(DocumentView*) override {}

  std::string m_strKey;
  bool m_bValid = true;
  // Counts the calls, so a test can tell that a command asks once and not again after a failure.
  int m_nAsked = 0;
};

}  // namespace

// A test sets up document, settings and selection, then the dialog runner, and triggers the
// command last, since the dialog opens and is answered inside it. The clipboard and the recorded
// messages tell the outcome.
class TestCopyCitation : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test and each data row. The clipboard outlasts a fixture, so without a known
  // text the result of an earlier test could be taken for this one's, and "nothing was copied"
  // could not be shown.
  void init() { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
  void eachModeWithTheDefaultTemplates_data();
  void eachModeWithTheDefaultTemplates();
  void eachChoiceNamesTheCommandsItWrites_data();
  void eachChoiceNamesTheCommandsItWrites();
  void ctrlBRunsItFromTheList();
  void tciSetGoesOnlyUnderTheTciFormat();
  void threeSelectedRowsOneWithoutKey();
  void templateAskingForThreeArguments();
  void bibliographyNamesTheFileLowerCasedWithoutExtension();
  void noRowSelectedGivesBothMessages();
  void onlyRowsWithoutKeys();
  void cancelLeavesTheClipboardAlone();
  void fromTheRecordForm();
  void fromTheRealFormWithTheKeyAsTyped();
};

void TestCopyCitation::eachModeWithTheDefaultTemplates_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("remark");
  QTest::addColumn<QString>("text");
  QTest::newRow("cite") << int(kCite) << QString() << QStringLiteral("\\cite{smith99,jones01}");
  // The remark brings its own brackets and is put between the command and the keys as typed.
  QTest::newRow("cite with remark") << int(kCite) << QStringLiteral("[p.~7]")
                                    << QStringLiteral("\\cite[p.~7]{smith99,jones01}");
  QTest::newRow("nocite ignores the remark")
      << int(kNocite) << QStringLiteral("[p.~7]") << QStringLiteral("\\nocite{smith99,jones01}");
  // Uses neither keys nor remark: the name comes from the document refs.bib, the style from the
  // default.
  QTest::newRow("bibliography") << int(kBibliography) << QStringLiteral("any")
                                << QStringLiteral("\\bibliographystyle{abbrv}\n\\bibliography{refs}");
}

void TestCopyCitation::eachModeWithTheDefaultTemplates() {
  QFETCH(int, mode);
  QFETCH(QString, remark);
  QFETCH(QString, text);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords, "refs.bib");
  // Rows count from 0; these two are smith99 and jones01, and the citation names them in list
  // order.
  SelectRows(*frame.ListView(), {0, 1});
  QString shown;
  frame.SetDialogRunner(Answer(Mode(mode), remark, &shown));
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(shown, QStringLiteral("smith99,jones01"));
  QCOMPARE(QGuiApplication::clipboard()->text(), text);
  // The plain set goes out as text alone, without the TCITeX format.
  QCOMPARE(ClipboardFormats(), QStringList({QStringLiteral("text/plain")}));
  QVERIFY(fixture.m_messages.m_entries.empty());
}

namespace {

/// The LaTeX commands a text names, as "\\name{" stands in it.
QStringList CommandsIn(const QString& text) {
  // A backslash, letters, then "{" at once. From "\bibliographystyle{abbrv}\n\bibliography{refs}"
  // it takes both names, but "\cite[p.~7]{x}" would give none, so the test that uses it types no
  // remark.
  static const QRegularExpression command(QStringLiteral("\\\\([A-Za-z]+)\\{"));
  QStringList names;
  for (QRegularExpressionMatchIterator it = command.globalMatch(text); it.hasNext();)
    names << it.next().captured(1);
  // Sorted, so a label may name the commands in another order than the text has them.
  names.sort();
  return names;
}

}  // namespace

void TestCopyCitation::eachChoiceNamesTheCommandsItWrites_data() {
  QTest::addColumn<int>("mode");
  QTest::newRow("cite") << int(kCite);
  QTest::newRow("nocite") << int(kNocite);
  QTest::newRow("bibliography") << int(kBibliography);
}

// A choice's label tells the user which commands the clipboard will hold.
void TestCopyCitation::eachChoiceNamesTheCommandsItWrites() {
  QFETCH(int, mode);
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords, "refs.bib");
  SelectRows(*frame.ListView(), {0});
  QString label;
  // Capturing by reference is sound here: the function runs inside Trigger below, while mode and
  // label still exist.
  frame.SetDialogRunner(DriveDialog<CCopyCitationDlg>([&](CCopyCitationDlg& dialog) {
    QRadioButton* choice = mode == kCite     ? dialog.CiteButton()
                           : mode == kNocite ? dialog.NociteButton()
                                             : dialog.BibliographyButton();
    label = choice->text();
    Click(choice);
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditCopyCitation);
  const QStringList written = CommandsIn(QGuiApplication::clipboard()->text());
  // Two empty lists would compare equal, so an empty clipboard must fail here first.
  QVERIFY(!written.isEmpty());
  QCOMPARE(CommandsIn(label), written);
}

void TestCopyCitation::ctrlBRunsItFromTheList() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  // Shortcuts need an active window; without this the key press might not reach the command.
  fixture.Activate();
  SelectRows(*frame.ListView(), {2});
  int runs = 0;
  frame.SetDialogRunner(Answer(kCite, QString(), nullptr, &runs));
  QTest::keyClick(frame.ListView(), Qt::Key_B, Qt::ControlModifier);
  // One dialog for one key press: the key is neither lost nor handled twice.
  QCOMPARE(runs, 1);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\cite{brown03}"));
}

void TestCopyCitation::tciSetGoesOnlyUnderTheTciFormat() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  QVERIFY(fixture.Settings().WriteProfileString("Settings", "TCI Clipboard", "TRUE"));
  QVERIFY(fixture.Settings().WriteProfileString("Clipboard", "Cite", "\\plaincite%s{%s}"));
  // The two templates differ in the command they write, so the text shows which set was used.
  QVERIFY(fixture.Settings().WriteProfileString("Clipboard", "TCI Cite", "\\tcicite%s{%s}"));
  SelectRows(*frame.ListView(), {0});
  frame.SetDialogRunner(Answer(kCite, QString()));
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(ClipboardFormats(), QStringList({QStringLiteral("TCITeX")}));
  // The data ends with a zero byte: 17 characters and the zero make 18. The length is given
  // because QByteArray would otherwise stop before the zero.
  QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("TCITeX")),
           QByteArray("\\tcicite{smith99}\0", 18));
  // A program that asks for plain text must find none, not the TCI text under another name.
  QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());

  // Lower-case true is not set: the plain set, as plain text.
  QVERIFY(fixture.Settings().WriteProfileString("Settings", "TCI Clipboard", "true"));
  // Same window and same runner: the settings are read anew for each command, so the change works
  // without a restart.
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\plaincite{smith99}"));
}

void TestCopyCitation::threeSelectedRowsOneWithoutKey() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  // Emptied in the record itself, so the row stays in the list and can be selected.
  fixture.Doc().m_records.RecordAt(1)->m_strKey.clear();
  SelectRows(*frame.ListView(), {0, 1, 2});
  QString shown;
  frame.SetDialogRunner(Answer(kNocite, QString(), &shown));
  fixture.Trigger(cmd::EditCopyCitation);
  // The record without a key leaves no gap: "smith99,brown03", not "smith99,,brown03".
  QCOMPARE(shown, QStringLiteral("smith99,brown03"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\nocite{smith99,brown03}"));
}

void TestCopyCitation::templateAskingForThreeArguments() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  QVERIFY(fixture.Settings().WriteProfileString("Clipboard", "Cite", "\\cite%s{%s}%s 100%%"));
  SelectRows(*frame.ListView(), {0});
  // The remark fills the first %s and the key the second; the third has no argument and becomes
  // empty, and %% becomes one %. The remark's own "%s%n" must come out as typed: it is text and
  // not read as a template again.
  frame.SetDialogRunner(Answer(kCite, QStringLiteral("%s%n")));
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\cite%s%n{smith99} 100%"));
}

void TestCopyCitation::bibliographyNamesTheFileLowerCasedWithoutExtension() {
  FrameFixture fixture;
  // The last extension goes and the rest is lowered, so the dot inside the name stays:
  // "Thesis.Refs.BIB" gives "thesis.refs".
  CMainFrame& frame = fixture.StartWith(kThreeRecords, "Thesis.Refs.BIB");
  // Replaces the abbrv that the default test expects.
  QVERIFY(fixture.Settings().WriteProfileString("Files", "Default Style", "plain"));
  SelectRows(*frame.ListView(), {0});
  frame.SetDialogRunner(Answer(kBibliography, QString()));
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(QGuiApplication::clipboard()->text(),
           QStringLiteral("\\bibliographystyle{plain}\n\\bibliography{thesis.refs}"));
}

void TestCopyCitation::noRowSelectedGivesBothMessages() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  // Takes away any selection the window started with.
  SelectRows(*frame.ListView(), {});
  int runs = 0;
  frame.SetDialogRunner(Answer(kCite, QString(), nullptr, &runs));
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(runs, 0);
  // Compares kind, text, order and number at once: first the warning about the selection, then the
  // message that no key was found.
  QCOMPARE(fixture.m_messages.m_entries,
           (std::vector<Entry>{{Kind::Warning, "Select which records to cite first"},
                               {Kind::Message, kNoKey}}));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestCopyCitation::onlyRowsWithoutKeys() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Doc().m_records.RecordAt(0)->m_strKey.clear();
  SelectRows(*frame.ListView(), {0});
  int runs = 0;
  frame.SetDialogRunner(Answer(kCite, QString(), nullptr, &runs));
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(runs, 0);
  // A row is selected, so the warning about choosing records must not come; the missing key is the
  // sole message.
  QCOMPARE(fixture.m_messages.m_entries, (std::vector<Entry>{{Kind::Message, kNoKey}}));
}

void TestCopyCitation::cancelLeavesTheClipboardAlone() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  SelectRows(*frame.ListView(), {0});
  frame.SetDialogRunner(DriveDialog<CCopyCitationDlg>([](CCopyCitationDlg& dialog) {
    // Changes the choice before cancelling, so a dialog that copied on a click instead of on OK
    // would be caught.
    Click(dialog.NociteButton());
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  // Cancelling is no error and must bring no message.
  QVERIFY(fixture.m_messages.m_entries.empty());
}

void TestCopyCitation::fromTheRecordForm() {
  FrameFixture fixture;
  KeyForm* form = nullptr;
  // Starts the program directly, because the test has to pass in its own form factory. The frame
  // goes into the fixture so that Frame() and Trigger work on it.
  fixture.m_frame = InitInstance(*fixture.m_app, fixture.m_messages, fixture.m_chooser, {},
                                 [&form](CLitmarkDoc&, QWidget* parent) {
                                   // The parent widget owns the form; the pointer kept here is for
                                   // setting the key and must not be deleted.
                                   form = new KeyForm(parent);
                                   return form;
                                 });
  QVERIFY(form);
  CMainFrame& frame = fixture.Frame();
  // With the form in front, the key must come from the form and not from the list's selection.
  QVERIFY(!frame.IsListViewActive());

  // The capital must survive: file names are lowered in a citation, keys are not.
  form->m_strKey = "Smith99";
  QString shown;
  frame.SetDialogRunner(Answer(kCite, QString(), &shown));
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(shown, QStringLiteral("Smith99"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\cite{Smith99}"));
  QCOMPARE(ClipboardFormats(), QStringList({QStringLiteral("text/plain")}));

  // A form that fails its checks (it has said why) or has no key copies nothing.
  for (const bool valid : {false, true}) {
    // First pass: a key is there but the form refuses it. Second pass: the form agrees but its key
    // is empty. Both must end the same way.
    form->m_bValid = valid;
    form->m_strKey = valid ? "" : "Smith99";
    // Messages and clipboard are set back in each pass, so the second cannot pass on the results
    // of the first.
    fixture.m_messages.Clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    fixture.Trigger(cmd::EditCopyCitation);
    QCOMPARE(fixture.m_messages.m_entries, (std::vector<Entry>{{Kind::Message, kNoKey}}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  }
  // One successful command and two failed ones, each asking the form once.
  QCOMPARE(form->m_nAsked, 3);
}

void TestCopyCitation::fromTheRealFormWithTheKeyAsTyped() {
  FormFixture fixture;
  CMainFrame& frame = *fixture.StartForm({ToQString(fixture.WriteFile("refs.bib", kThreeRecords))});
  fixture.Activate();
  // Down moves from the first record to the second, jones01, and Return opens it in the form.
  QTest::keyClick(frame.ListView(), Qt::Key_Down);
  QTest::keyClick(frame.ListView(), Qt::Key_Return);
  QVERIFY(!frame.IsListViewActive());

  // The key typed and not yet stored is the one cited, and Ctrl+B works in
  // a field of the form.
  QWidget* key = fixture.KeyWidget();
  QTest::mouseClick(key, Qt::LeftButton);
  // Select All is off in the form, so Ctrl+A selects the text of the key and the typing below
  // replaces it.
  QTest::keyClick(key, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(key, QStringLiteral("jones2001"));
  QString shown;
  frame.SetDialogRunner(Answer(kCite, QString(), &shown));
  // Sent to a field other than the key, so the command has to fetch the key from the form and not
  // from the focused control.
  QTest::keyClick(fixture.Edit(0), Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(shown, QStringLiteral("jones2001"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\cite{jones2001}"));

  // A record that fails its checks copies nothing: the form says why, then
  // the command that it has no key.
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  // A single "{" leaves the field's braces unbalanced, which the form's checks refuse.
  QTest::keyClicks(fixture.Edit(0), QStringLiteral("{"));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  fixture.m_messages.Clear();
  fixture.Trigger(cmd::EditCopyCitation);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  QCOMPARE(fixture.m_messages.m_entries.size(), std::size_t(2));
  // Looks for one word, so the form's message may be reworded; the command's own message below
  // must match in full.
  QVERIFY(fixture.m_messages.m_entries[0].text.find("braces") != std::string::npos);
  QCOMPARE(fixture.m_messages.m_entries[1], (Entry{Kind::Message, kNoKey}));
}

QTEST_MAIN(TestCopyCitation)
#include "tst_copy_citation.moc"
