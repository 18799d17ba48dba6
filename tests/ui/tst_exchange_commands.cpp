// File > Export, View > Preview and Edit > Copy as Formatted Reference,
// driven through the menus by keys as a user drives them.

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "frame_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"

namespace {

// Loads three records full of LaTeX markup and checks how they come out in the preview pane, on
// the clipboard and in exported files. Each test starts its own frame, sends Escape to bring the
// focus to the list, moves or selects there with keys, and picks a command through ChooseFromMenu.
// The records cover a name with "van der", a "Jr." part, accents, a page range and emphasis within
// a title. Copying and exporting must also leave the document unmodified.
constexpr char kRecords[] =
    "@article{berg19, author = {Anna van der Berg and Smith, Jr., John}, title = {Caf{\\'e} "
    "culture},"
    " journal = {Urban Studies}, volume = 12, number = 3, pages = {45--67}, year = 2019}\n"
    "@book{knuth84, author = {Donald E. Knuth}, title = {The {\\TeX}book}, publisher = "
    "{Addison-Wesley},"
    " year = 1984}\n"
    "@misc{muller, author = {J{\\\"u}rgen M{\\\"u}ller}, title = {{\\em Stra{\\ss}e} und "
    "Pl{\\\"a}tze}, year = 2001}\n";

/// Opens the menu with a click on its title (its Alt key may belong to a
/// label of the form) and chooses the item by its mnemonic.
void ChooseFromMenu(CMainFrame& frame, const QString& title, Qt::Key item) {
  QMenuBar* bar = frame.menuBar();
  QAction* menu = nullptr;
  // Menu titles carry an ampersand before their mnemonic letter, so it is taken out before
  // comparing. This works on a copy of the text and leaves the menu as it is.
  for (QAction* action : bar->actions())
    if (action->text().remove(QLatin1Char('&')) == title) menu = action;
  QVERIFY(menu);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
  QMenu* popup = nullptr;
  // Tries again until a menu has popped up. The assignment inside the condition keeps the popup
  // found by the last try for the key click below.
  QTRY_VERIFY((popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
  QTest::keyClick(popup, item);
}

// Finds the pane by its object name and gives null if there is none, so callers must allow for
// that before the preview is first shown.
QTextBrowser* PreviewOf(CMainFrame& frame) {
  return frame.findChild<QTextBrowser*>(QStringLiteral("previewPane"));
}

}  // namespace

class TestExchangeCommands : public QObject {
  Q_OBJECT

 private slots:
  void previewFollowsTheCurrentRecord();
  void copyAsFormattedReferenceGivesRichAndPlainText();
  void exportWritesTheSelectionOrAllInTheChosenFormat();
};

void TestExchangeCommands::previewFollowsTheCurrentRecord() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  // A pane not yet made and a pane that is hidden both count as the preview being off.
  QVERIFY(PreviewOf(frame) == nullptr || PreviewOf(frame)->isHidden());
  QTest::keyClick(QApplication::focusWidget(),
                  Qt::Key_Escape);  // the list, whose rows the arrows move through
  QVERIFY(frame.IsListViewActive());
  ChooseFromMenu(frame, QStringLiteral("View"), Qt::Key_V);
  // Looked up only now, since there may have been no pane before the command ran.
  QTextBrowser* pane = PreviewOf(frame);
  QVERIFY(pane && pane->isVisible());
  QVERIFY(frame.Action(cmd::ViewPreview)->isChecked());

  // The expected italics differ by record: the journal for the article, the title for the book,
  // and for the last one just the word inside the \em group. In the first, "Smith, Jr., John"
  // turns into "John Smith, Jr." and "45--67" gets an en dash.
  const struct {
    const char* key;
    QString text;
    QString italic;  // a part the pane sets in italics
  } records[] = {
      {"berg19",
       QStringLiteral(
           "Anna van der Berg and John Smith, Jr. Café culture. Urban Studies, 12(3):45–67, 2019."),
       QStringLiteral("Urban Studies")},
      {"knuth84", QStringLiteral("Donald E. Knuth. The TeXbook. Addison-Wesley, 1984."),
       QStringLiteral("The TeXbook")},
      {"muller", QStringLiteral("Jürgen Müller. Straße und Plätze. 2001."),
       QStringLiteral("Straße")},
  };
  // The first record is current at the start, and the Down key at the end of each pass moves to
  // the next, so the table must keep the order of kRecords.
  for (const auto& record : records) {
    QCOMPARE(QString::fromStdString(fixture.Doc().m_records.m_work.m_strKey),
             QString::fromLatin1(record.key));
    // Waits for the text, as the pane need not have caught up with the new row yet.
    QTRY_COMPARE(pane->toPlainText(), record.text);
    QVERIFY2(pane->toHtml().contains(QStringLiteral("italic")), qPrintable(pane->toHtml()));
    QTextCursor found = pane->document()->find(record.italic);
    QVERIFY(!found.isNull());
    // The cursor found has the match selected and stands at its end, so this is the format of the
    // last letter matched.
    QVERIFY2(found.charFormat().fontItalic(), qPrintable(record.italic));
    QTest::keyClick(frame.ListView(), Qt::Key_Down);
  }

  // The same item switches the preview off again. The pane is hidden but still exists, so the
  // pointer stays usable.
  ChooseFromMenu(frame, QStringLiteral("View"), Qt::Key_V);
  QVERIFY(pane->isHidden());
  QVERIFY(!frame.Action(cmd::ViewPreview)->isChecked());
}

void TestExchangeCommands::copyAsFormattedReferenceGivesRichAndPlainText() {
  FrameFixture fixture;
  fixture.StartWith(kRecords);
  fixture.Activate();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // Down goes from the first record to the second, knuth84, whose reference is expected below.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  ChooseFromMenu(fixture.Frame(), QStringLiteral("Edit"), Qt::Key_F);
  // The clipboard owns this object, so it must not be deleted here. It offers the same reference
  // twice, as plain text and as HTML with the title in italics.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  QVERIFY(data);
  QCOMPARE(data->text(), QStringLiteral("Donald E. Knuth. The TeXbook. Addison-Wesley, 1984."));
  QVERIFY2(data->html().contains(QStringLiteral("<i>The TeXbook</i>")), qPrintable(data->html()));
  QVERIFY(fixture.m_messages.m_entries.empty());
  QVERIFY(!fixture.Doc().IsModified());
}

void TestExchangeCommands::exportWritesTheSelectionOrAllInTheChosenFormat() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();

  // Every record selected.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QVERIFY(frame.IsListViewActive());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  const std::string all = fixture.Path("all.json");
  // The answer must be waiting before the menu is used, because the export asks for the file name
  // while the command runs.
  fixture.m_chooser.m_answers.push_back(all);
  ChooseFromMenu(frame, QStringLiteral("File"), Qt::Key_P);
  QCOMPARE(fixture.m_chooser.m_requests.size(), std::size_t{1});
  QCOMPARE(fixture.m_chooser.m_requests.back().title, std::string("Export Records"));
  QFile json(QString::fromStdString(all));
  QVERIFY(json.open(QIODevice::ReadOnly));
  const QJsonArray items = QJsonDocument::fromJson(json.readAll()).array();
  QCOMPARE(items.size(), 3);
  // The items keep the order of the file, so the second one is knuth84.
  QCOMPARE(items[1].toObject()[QStringLiteral("id")].toString(), QStringLiteral("knuth84"));

  // One row selected: that record alone.
  CBibList& list = *frame.ListView();
  // Rows count from 0, so this is the last record, muller.
  list.selectRow(2);
  // Apart from the selection, only the file name differs from the first export, so its ending is
  // what chooses RIS over JSON.
  const std::string one = fixture.Path("one.ris");
  fixture.m_chooser.m_answers.push_back(one);
  ChooseFromMenu(frame, QStringLiteral("File"), Qt::Key_P);
  QFile ris(QString::fromStdString(one));
  QVERIFY(ris.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(ris.readAll());
  // A RIS reference begins with a TY line, so a single one means a single record was written.
  QCOMPARE(text.count(QStringLiteral("TY  - ")), 1);
  // The author comes out family name first, with the LaTeX accent turned into a UTF-8 letter.
  QVERIFY2(text.contains(QStringLiteral("AU  - Müller, Jürgen")), qPrintable(text));

  QVERIFY(!fixture.Doc().IsModified());
  QCOMPARE(fixture.Doc().m_records.GetCount(), 3);
}

QTEST_MAIN(TestExchangeCommands)
#include "tst_exchange_commands.moc"
