// The menus, keys, prompts and tool bar of the main window against the
// program's command table as the user is to see it.

#include <QMenu>
#include <QRegularExpression>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

#include "frame_fixture.h"

namespace {

// One command as the table demands it. The test's data function hands out indexes into kTable, and
// the id finds the action in the frame.
struct Row {
  int id;
  const char* popup;       // "" for a command without a menu item
  // Null in the rows with an empty popup, where the test does not read it.
  const char* menuText;    // as the menu shows it: text, tab, shortcut
  // The first key must also be the action's first, since that is the one a menu shows. The rest
  // may stand in any order. An empty list demands an action without keys.
  std::vector<const char*> keys;  // in Qt's spelling; Return is the main Enter key
  // Null skips the check of the prompt; "" demands an empty status tip.
  const char* prompt;
};

// clang-format off
const std::vector<Row> kTable = {
  {57600, "&File", "&New\tCtrl+N", {"Ctrl+N"}, "Create a new document"},
  {57601, "&File", "&Open...\tCtrl+O", {"Ctrl+O"}, "Open an existing document"},
  {57603, "&File", "&Save\tCtrl+S", {"Ctrl+S"}, "Save the active document"},
  {57604, "&File", "Save &As...", {}, "Save the active document with a new name"},
  {32784, "&File", "&Import...\tCtrl+I", {"Ctrl+I"}, "Import Bibliography From LaTeX file"},
  {57607, "&File", "Print &File...", {}, "Create LaTeX file for printing all/selected citations"},
  {57616, "&File", "Recent File", {}, "Open this document"},
  {57665, "&File", "E&xit\tCtrl+Q", {"Ctrl+Q"}, "Quit the application; prompts to save documents"},
  {57643, "&Edit", "&Undo\tCtrl+Z", {"Ctrl+Z", "Alt+Backspace"}, "Undo editing"},
  {33200, "&Edit", "Re&do\tCtrl+Y", {"Ctrl+Y"}, "Make the change taken back last again"},
  {57635, "&Edit", "Cu&t\tCtrl+X", {"Ctrl+X", "Shift+Del"}, "Cut the selection and put it on the Clipboard"},
  {57634, "&Edit", "&Copy\tCtrl+C", {"Ctrl+C", "Ctrl+Ins"}, "Copy the selection and put it on the Clipboard"},
  {32801, "&Edit", "Copy C&itation...\tCtrl+B", {"Ctrl+B"}, "Put a citation of selected record(s) on the clipboard"},
  {57637, "&Edit", "&Paste\tCtrl+V", {"Ctrl+V", "Shift+Ins"}, "Insert Clipboard contents"},
  {32798, "&Edit", "&Select All\tCtrl+A", {"Ctrl+A"}, "Select all records"},
  {32776, "&Edit", "&Macro...\tCtrl+M", {"Ctrl+M"}, "Edit String Replacements"},
  {32806, "&Edit", "P&reamble...", {}, "Edit the text written before the first record"},
  {32792, "&Edit", "&Edit Field...\tCtrl+E", {"Ctrl+E"}, "Edit field contents in dialog box"},
  {32789, "&Edit", "&Add Field...\tCtrl+D", {"Ctrl+D"}, "Add new field to record type"},
  {32790, "&Edit", "&Options...", {}, "Select default directories for BibTeX, and LaTeX files"},
  {32771, "&Record", "&Add\tCtrl+Enter", {"Ctrl+Return", "Ctrl+Enter"}, "Add Record to End of Database"},
  {32773, "&Record", "&Insert\tCtrl+R", {"Ctrl+R"}, "Insert New Record at current position"},
  {32772, "&Record", "Cu&t\tCtrl+Shift+X", {"Ctrl+Shift+X"}, "Delete current record"},
  {32774, "&Record", "&Copy\tCtrl+Shift+C", {"Ctrl+Shift+C"}, "Copy current record, use Paste Record to insert it in another position"},
  {32775, "&Record", "&Paste\tCtrl+Shift+V", {"Ctrl+Shift+V"}, "Insert Record that was previously Cut or Copied"},
  {32782, "&Record", "&Restore\tCtrl+Shift+Z", {"Ctrl+Shift+Z"}, "Restore Record to version of last update"},
  {32804, "&Record", "&Sort", {}, "Sort all records by key"},
  {33050, "&Record", "Open &Link\tCtrl+Shift+O", {"Ctrl+Shift+O"}, "Open the record's DOI, or else its URL, in the web browser"},
  {33051, "&Record", "&Open File", {}, "Open the documents named in the record's file field"},
  {33052, "&Record", "Attac&h File...", {}, "Choose a document and name it in the record's file field"},
  {59650, "&Select", "&Next Record\tPgDn", {"Ctrl+Tab"}, "Move to next record"},
  {59651, "&Select", "&Previous Record\tPgUp", {"Ctrl+Shift+Tab"}, "Move to previous record"},
  {59648, "&Select", "&First Record\tCtrl+PgUp", {"Ctrl+PgUp"}, "Move to first record"},
  {59649, "&Select", "&Last Record\tCtrl+PgDn", {"Ctrl+PgDown"}, "Move to final record"},
  {32791, "&Select", "Fin&d...\tCtrl+F", {"Ctrl+F"}, "Find record with text"},
  {59392, "&View", "&Toolbar", {}, "Show or hide the toolbar"},
  {59393, "&View", "&Status Bar", {}, "Show or hide the status bar"},
  {32794, "&View", "&List\tEsc", {"Esc"}, "View list of records"},
  {32795, "&View", "&Record\tEnter", {}, "View a record"},
  {57667, "&Help", "&Help Topics", {}, "List Help topics"},
  {57664, "&Help", "&About Litmark...", {}, nullptr},
  {32777, "", nullptr, {"Ctrl+G"}, "Select Record From List"},
  {32780, "", nullptr, {"Ctrl+U"}, "Update Changes to Record"},
  {32788, "", nullptr, {"Ctrl+L"}, "Edit field labels"},
  {32799, "", nullptr, {"Tab"}, "Move down to next field"},
  {32800, "", nullptr, {"Shift+Tab"}, "Move up to previous field"},
  {57670, "", nullptr, {"F1"}, "Display help for current task or command"},
  {57669, "", nullptr, {"Shift+F1"}, ""},
  {57671, "", nullptr, {}, ""},
  {57680, "", nullptr, {"F6"}, "Switch to the next window pane"},
  {57681, "", nullptr, {"Shift+F6"}, "Switch back to the previous window pane"},
};
// clang-format on

/// The text a menu item shows: Qt adds the first key after a tab unless the
/// text already carries one.
QString ShownText(const QAction* action) {
  QString text = action->text();
  // A text with its own tab stays as it is: "&Next Record\tPgDn" names PgDn although the action's
  // first key is Ctrl+Tab. A plain "&New" with the shortcut Ctrl+N would become "&New\tCtrl+N".
  if (!text.contains(QLatin1Char('\t')) && !action->shortcut().isEmpty())
    text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
  return text;
}

/// Every visible menu item: id -> (popup title, action).
std::map<int, std::pair<QString, QAction*>> MenuItems(CMainFrame& frame) {
  // Keyed by id, so a command found in two menus keeps the later place.
  std::map<int, std::pair<QString, QAction*>> items;
  for (QAction* popup : frame.menuBar()->actions()) {
    QMenu* menu = popup->menu();
    if (!menu) continue;
    // Submenus are not entered, and hidden items, such as unused recent-file slots, count as
    // absent.
    for (QAction* item : menu->actions())
      if (!item->isSeparator() && item->isVisible())
        items[item->data().toInt()] = {popup->text(), item};
  }
  return items;
}

}  // namespace

class TestCommandTable : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this slot with the one of the same name without _data and runs that once for
  // each row, so one wrong command does not hide the others.
  void everyCommandAsTheTableGivesIt_data();
  void everyCommandAsTheTableGivesIt();
  void toolBarSlotsInOrder();
  void recentFilesReplaceThePlaceholder();
  void ampersandInARecentFileNameIsShownAsItself();
  void everyMenuHasOneItemPerMnemonic();
  void ctrlQQuitsAfterAskingToSave();
};

void TestCommandTable::everyCommandAsTheTableGivesIt_data() {
  QTest::addColumn<int>("row");
  // The row is named by the command's id, so a failure names the command and a single one can be
  // run by its id. The test itself gets the index, because the id alone does not lead to the
  // expected texts.
  for (std::size_t i = 0; i < kTable.size(); ++i)
    QTest::newRow(QByteArray::number(kTable[i].id).constData()) << static_cast<int>(i);
}

void TestCommandTable::everyCommandAsTheTableGivesIt() {
  QFETCH(int, row);
  const Row& expected = kTable[static_cast<std::size_t>(row)];
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);

  // Looked up by id and not through the menus, because the last rows of the table have keys but no
  // menu item.
  QAction* action = frame->Action(expected.id);
  QVERIFY(action);
  // Its keys work from anywhere in the window, menu item or not.
  QVERIFY(frame->actions().contains(action));
  const auto items = MenuItems(*frame);
  const auto item = items.find(expected.id);
  // An empty popup is a demand too: the command must then be missing from the menus.
  if (*expected.popup) {
    QVERIFY2(item != items.end(), "no menu item");
    // The title is compared with its "&", so a changed menu letter fails as well.
    QCOMPARE(item->second.first, QString::fromUtf8(expected.popup));
    QCOMPARE(ShownText(action), QString::fromUtf8(expected.menuText));
  } else {
    QVERIFY2(item == items.end(), "a menu item where there should be none");
  }

  QList<QKeySequence> keys = action->shortcuts();
  // Keys beyond the listed ones pass. For Cut, Ctrl+X and Shift+Del must both be there, and the
  // check below wants Ctrl+X first.
  for (const char* key : expected.keys)
    QVERIFY2(keys.contains(QKeySequence::fromString(QString::fromLatin1(key))), key);
  if (expected.keys.empty())
    QVERIFY(keys.isEmpty());
  else
    QCOMPARE(keys.first(), QKeySequence::fromString(QString::fromLatin1(expected.keys.front())));

  if (expected.prompt) {
    QCOMPARE(action->statusTip(), QString::fromUtf8(expected.prompt));
    // QAction::toolTip() falls back to the action's text when no tip is set, so an empty prompt
    // cannot be compared with it.
    if (*expected.prompt) QCOMPARE(action->toolTip(), QString::fromUtf8(expected.prompt));
  }
}

void TestCommandTable::toolBarSlotsInOrder() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  auto* toolBar = frame->findChild<QToolBar*>();
  QVERIFY(toolBar);
  // The tool bar as ids, with 0 for a separator, so one comparison covers buttons, order and
  // grouping.
  QList<int> buttons;
  for (QAction* action : toolBar->actions()) {
    buttons << (action->isSeparator() ? 0 : action->data().toInt());
    // The list of ids would not show a missing picture.
    if (!action->isSeparator()) QVERIFY(!action->icon().isNull());
  }
  // Each 0 must fall between the same buttons: New, Open and Save (57600, 57601, 57603), then a
  // gap, then Cut, Copy and Paste.
  const QList<int> expected = {57600, 57601, 57603, 0,     57635, 57634, 57637, 0,     32791,
                               32792, 0,     59648, 59651, 59650, 59649, 32771, 32772, 0,
                               32794, 32795, 0,     32776, 0,     57667, 57669};
  QCOMPARE(buttons, expected);
}

// The first block has no recent files and ends before the second fixture starts, so the two
// windows do not exist side by side.
void TestCommandTable::recentFilesReplaceThePlaceholder() {
  {
    FrameFixture fixture;
    CMainFrame* frame = fixture.Start();
    QVERIFY(frame);
    frame->UpdateCommandStates();
    // The placeholder and the first recent file share the id 57616: one action changes its text
    // and enabling with the list.
    QAction* placeholder = frame->Action(57616);
    QCOMPARE(placeholder->text(), QStringLiteral("Recent File"));
    QVERIFY(placeholder->isVisible());
    QVERIFY(!placeholder->isEnabled());
    // The second slot exists without a file but is hidden, so the menu shows a single disabled
    // line.
    QVERIFY(!frame->Action(57617)->isVisible());
  }
  FrameFixture fixture(
      "[Recent File List]\n"
      "File1=/home/anna/papers/2024/drafts/thesis/refs.bib\n"
      "File2=/tmp/a.bib\n");
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  frame->UpdateCommandStates();
  // A long path loses its middle: "anna/papers/2024/drafts" becomes "...", while the first
  // directory, the last one and the file name stay. The short /tmp/a.bib below stays whole. "&1"
  // makes the digit the item's menu letter.
  QCOMPARE(frame->Action(57616)->text(), QStringLiteral("&1 /home/.../thesis/refs.bib"));
  QCOMPARE(frame->Action(57617)->text(), QStringLiteral("&2 /tmp/a.bib"));
  QVERIFY(frame->Action(57616)->isEnabled());
  QVERIFY(frame->Action(57617)->isEnabled());
  // Two files fill two slots; the third stays hidden.
  QVERIFY(!frame->Action(57618)->isVisible());
  // The prompt remains the table's although the text is now a path.
  QCOMPARE(frame->Action(57617)->statusTip(), QStringLiteral("Open this document"));
}

void TestCommandTable::ampersandInARecentFileNameIsShownAsItself() {
  // The menu would otherwise drop the "&" and underline the letter after it.
  FrameFixture fixture(
      "[Recent File List]\n"
      "File1=/tmp/Smith&Jones.bib\n");
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  // The single "&" before the 1 marks the menu letter; the one in the name is doubled so that the
  // menu draws it.
  QCOMPARE(frame->Action(57616)->text(), QStringLiteral("&1 /tmp/Smith&&Jones.bib"));
  // The tool tip has no menu letters, so the name stands there undoubled.
  QCOMPARE(frame->Action(57616)->toolTip(), QStringLiteral("/tmp/Smith&Jones.bib"));
}

void TestCommandTable::everyMenuHasOneItemPerMnemonic() {
  // Alt and a letter, then the item's letter: two items with one letter
  // make the second one unreachable.
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>()) {
    // A new map for each menu, since a letter may return in another one: "Cu&t" is in both Edit
    // and Record.
    QMap<QChar, QString> taken;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      // Drops the shortcut after the tab, which is no part of the label.
      const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
      // Finds the first "&" with a different character after it. In "Cu&t" that is position 2, so
      // the letter is the "t" at position 3; in a recent file's text it is the 1 of "&1".
      const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
      if (at < 0) continue;
      // Menu letters work in either case, so "&S" and "&s" would clash.
      const QChar letter = text.at(at + 1).toLower();
      QVERIFY2(!taken.contains(letter),
               qPrintable(menu->title() + QStringLiteral(": ") + taken.value(letter) +
                          QStringLiteral(" and ") + text));
      // Keeps the whole text, so that a clash can name both items.
      taken.insert(letter, text);
    }
  }
}

void TestCommandTable::ctrlQQuitsAfterAskingToSave() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  // Without a change in the document there would be nothing to ask about.
  fixture.Doc().SetModifiedFlag();
  // Queued before the key press, because the question comes up while the command runs.
  fixture.m_messages.QueueAnswers({Messages::Answer::Cancel});
  // Sent to the widget with the focus, as a real key would be. There is such a widget only while a
  // window is active, hence Activate above.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(frame.isVisible());  // Cancel keeps it open
  fixture.m_messages.QueueAnswers({Messages::Answer::No});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
  // Waits for the window to go, since closing need not be finished when the key press returns.
  QTRY_VERIFY(!frame.isVisible());
}

// Makes the application object and runs the test slots. The .moc include below is needed because a
// class with Q_OBJECT in a .cpp file has its generated code there.
QTEST_MAIN(TestCommandTable)
#include "tst_command_table.moc"
