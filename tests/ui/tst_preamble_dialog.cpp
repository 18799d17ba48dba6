// Edit Preamble: the text before the first record, through the dialog's
// edit, with the line breaks of the file kept.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "ui/command_ids.h"
#include "ui/preamble_dialog.h"

// The first two tests use the dialog by itself and look at m_strPreamble; the other two run the
// command through a frame and look at the database.
class TestPreambleDialog : public QObject {
  Q_OBJECT

 private slots:
  void editShowsLineBreaksAndOkGivesCrLfBack();
  void okWithoutChangeKeepsTheTextToTheByte();
  void commandReplacesThePreambleOnOkOnly();
  void typedLinesTakeTheFilesLineBreak();
};

void TestPreambleDialog::editShowsLineBreaksAndOkGivesCrLfBack() {
  CPreambleDlg dialog;
  // The text is set before show(), and the edit is read after it. The bytes c3 a9 are one
  // character in UTF-8, so a wrong decoding would show in the comparison.
  dialog.m_strPreamble = "@PREAMBLE{ \"\\newcommand{\\x}{y}\" }\r\n% caf\xc3\xa9\r\n";
  dialog.show();
  QPlainTextEdit* edit = dialog.PreambleEdit();
  // A CR LF pair must arrive as one line break; taken as two, it would add blank lines.
  QCOMPARE(edit->toPlainText(),
           QString::fromUtf8("@PREAMBLE{ \"\\newcommand{\\x}{y}\" }\n% caf\xc3\xa9\n"));
  // The text ends in a line break, so typing at the end starts a new line and does not extend the
  // old one.
  edit->moveCursor(QTextCursor::End);
  QTest::keyClicks(edit, QStringLiteral("% more"));
  QTest::keyClick(edit, Qt::Key_Return);  // a line break, not OK
  QVERIFY(dialog.isVisible());
  QTest::keyClicks(edit, QStringLiteral("%"));
  Click(dialog.OkButton());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  // The breaks typed in the edit become CR LF like those already there, and nothing is added after
  // the final "%".
  QCOMPARE(dialog.m_strPreamble,
           std::string("@PREAMBLE{ \"\\newcommand{\\x}{y}\" }\r\n% caf\xc3\xa9\r\n% more\r\n%"));
}

void TestPreambleDialog::okWithoutChangeKeepsTheTextToTheByte() {
  CPreambleDlg dialog;
  // LF, CR LF and a lone CR in one text. The edit shows them alike, so converting its content back
  // could not restore them; an unchanged text has to be kept as it was.
  const std::string mixed = "line one\nline two\r\nline three\r";
  dialog.m_strPreamble = mixed;
  dialog.show();
  Click(dialog.OkButton());
  QCOMPARE(dialog.m_strPreamble, mixed);
}

void TestPreambleDialog::commandReplacesThePreambleOnOkOnly() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith("% old preamble\n@article{a, title={T}}\n");
  CBibDatabase& db = fixture.Doc().m_records;
  const std::string before = db.m_strPreamble;
  // An empty preamble would make the comparison after Cancel prove little.
  QVERIFY(!before.empty());

  frame.SetDialogRunner(DriveDialog<CPreambleDlg>([](CPreambleDlg& dialog) {
    QTest::keyClicks(dialog.PreambleEdit(), QStringLiteral("x"));
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::EditPreamble);
  QCOMPARE(db.m_strPreamble, before);
  QVERIFY(!fixture.Doc().IsModified());

  // OK with nothing changed must not mark the document as modified, or closing it would ask to
  // save for no reason.
  frame.SetDialogRunner(DriveDialog<CPreambleDlg>([](CPreambleDlg& dialog) { Click(dialog.OkButton()); }));
  fixture.Trigger(cmd::EditPreamble);
  QVERIFY(!fixture.Doc().IsModified());

  frame.SetDialogRunner(DriveDialog<CPreambleDlg>([](CPreambleDlg& dialog) {
    // Selecting the whole text first makes the typing replace the old preamble instead of adding
    // to it.
    dialog.PreambleEdit()->selectAll();
    QTest::keyClicks(dialog.PreambleEdit(), QStringLiteral("@PREAMBLE{\"new\"}"));
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditPreamble);
  QCOMPARE(db.m_strPreamble, std::string("@PREAMBLE{\"new\"}"));
  // Closing without saving would otherwise lose the change unasked.
  QVERIFY(fixture.Doc().IsModified());
}

void TestPreambleDialog::typedLinesTakeTheFilesLineBreak() {
  // A file with LF line breaks must not get CR LF lines from an edit, or
  // version control shows them as changed.
  const struct {
    const char* file;
    const char* preamble;
  } cases[] = {
      {"% old\n@article{a, title={T}}\n", "% old\n% new"},
      {"% old\r\n@article{a, title={T}}\r\n", "% old\r\n% new"},
  };
  // Both files get the same keystrokes and a fixture of their own. Only the break between "% old"
  // and "% new" may differ: LF for the first file, CR LF for the second.
  for (const auto& c : cases) {
    FrameFixture fixture;
    CMainFrame& frame = fixture.StartWith(c.file);
    frame.SetDialogRunner(DriveDialog<CPreambleDlg>([](CPreambleDlg& dialog) {
      QPlainTextEdit* edit = dialog.PreambleEdit();
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("% old"));
      QTest::keyClick(edit, Qt::Key_Return);
      QTest::keyClicks(edit, QStringLiteral("% new"));
      Click(dialog.OkButton());
    }));
    fixture.Trigger(cmd::EditPreamble);
    QCOMPARE(fixture.Doc().m_records.m_strPreamble, std::string(c.preamble));
  }
}

QTEST_MAIN(TestPreambleDialog)
#include "tst_preamble_dialog.moc"
