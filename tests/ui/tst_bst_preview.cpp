// The preview pane with a .bst style: bibtex typesets the current record
// while the window goes on taking input, the style is chosen in Options,
// and a style bibtex cannot find, or no bibtex at all, is said in the pane.

#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/options_dialog.h"
#include "ui/preview_pane.h"

namespace {

constexpr char kRecords[] =
    "@book{knuth84, author = {Donald E. Knuth}, title = {The {\\TeX}book}, publisher = "
    "{Addison-Wesley}, year = 1984}\n"
    "@article{muller, author = {J{\\\"u}rgen M{\\\"u}ller and {\\AA}sa Lindqvist}, title = "
    "{Stra{\\ss}e und Pl{\\\"a}tze}, "
    "journal = {Stadt}, volume = 3, pages = {1--9}, year = 2001, month = feb}\n";

PreviewPane* PaneOf(CMainFrame& frame) {
  return frame.findChild<PreviewPane*>(QStringLiteral("previewPane"));
}

// Shows the list and the pane, as a user does with Esc and View > Preview.
PreviewPane* ShowPreview(FrameFixture& fixture) {
  fixture.Activate();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  fixture.Trigger(cmd::ViewPreview);
  return PaneOf(fixture.Frame());
}

bool HaveBibtex() { return !QStandardPaths::findExecutable(QStringLiteral("bibtex")).isEmpty(); }

}  // namespace

class TestBstPreview : public QObject {
  Q_OBJECT

 private slots:
  void styleFromOptionsTypesetsTheCurrentRecordWithoutWaiting();
  void styleBibtexCannotFindIsSaidInThePane();
  void noBibtexOnThePathIsSaidInThePane();
};

void TestBstPreview::styleFromOptionsTypesetsTheCurrentRecordWithoutWaiting() {
  if (!HaveBibtex()) QSKIP("bibtex is not on the PATH");
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  PreviewPane* pane = ShowPreview(fixture);
  QVERIFY(pane && pane->isVisible());
  QCOMPARE(pane->toPlainText(),
           QStringLiteral("Donald E. Knuth. The TeXbook. Addison-Wesley, 1984."));

  // The user types a style into the Options box.
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    dialog.activateWindow();  // as the desktop does with a new dialog
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
    QComboBox* box = dialog.PreviewStyleBox();
    QCOMPARE(box->currentText(), QStringLiteral("Built-in"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abbrv"));
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditOptions);
  QCOMPARE(settings::Get(fixture.Settings(), settings::kPreviewStyle), std::string("abbrv"));

  QTRY_COMPARE(pane->toPlainText(),
               QStringLiteral("[1] D. E. Knuth. The TeXbook. Addison-Wesley, 1984."));
  QTextCursor title = pane->document()->find(QStringLiteral("The TeXbook"));
  QVERIFY(!title.isNull() && title.charFormat().fontItalic());

  // The next record: following it returns at once, bibtex's text comes
  // later (abbrv sets an article's title in lower case, as BibTeX does).
  QTest::keyClick(frame.ListView(), Qt::Key_Down);
  pane->Follow(fixture.Doc().m_records);
  QVERIFY(pane->Typesetting());
  QCOMPARE(pane->toPlainText(),
           QStringLiteral("[1] D. E. Knuth. The TeXbook. Addison-Wesley, 1984."));
  QTRY_COMPARE(pane->toPlainText(),
               QStringLiteral(
                   "[1] J. M\u00FCller and \u00C5. Lindqvist. Stra\u00DFe und pl\u00E4tze. Stadt, "
                   "3:1\u20139, Feb. 2001."));

  // Back to the built-in style: no bibtex needed.
  QVERIFY(fixture.Settings().WriteProfileString("Preview", "Style", ""));
  pane->Follow(fixture.Doc().m_records);
  QCOMPARE(
      pane->toPlainText(),
      QStringLiteral("J\u00FCrgen M\u00FCller and \u00C5sa Lindqvist. Stra\u00DFe und Pl\u00E4tze. "
                     "Stadt, 3:1\u20139, February 2001."));
}

void TestBstPreview::styleBibtexCannotFindIsSaidInThePane() {
  if (!HaveBibtex()) QSKIP("bibtex is not on the PATH");
  FrameFixture fixture("[Preview]\nStyle=nosuchstyle\n");
  fixture.StartWith(kRecords);
  PreviewPane* pane = ShowPreview(fixture);
  QVERIFY(pane);
  QTRY_VERIFY(!pane->Typesetting());
  const QString text = pane->toPlainText();
  QVERIFY2(text.startsWith(QStringLiteral(
               "bibtex could not typeset the record with the style \"nosuchstyle\".")),
           qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("I couldn't open style file nosuchstyle.bst")),
           qPrintable(text));
}

void TestBstPreview::noBibtexOnThePathIsSaidInThePane() {
  FrameFixture fixture("[Preview]\nStyle=plain\n");
  fixture.StartWith(kRecords);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", fixture.FolderPath().toLocal8Bit());  // a folder without bibtex
  PreviewPane* pane = ShowPreview(fixture);
  qputenv("PATH", path);
  QVERIFY(pane);
  QVERIFY2(pane->toPlainText().startsWith(QStringLiteral("bibtex was not found on the PATH")),
           qPrintable(pane->toPlainText()));
}

QTEST_MAIN(TestBstPreview)
#include "tst_bst_preview.moc"
