// The right-click menu of the record list, and the other ways in that a new
// user reaches for: Delete in the list, and a .bib file dropped on the
// window.

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include "form_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_table.h"
#include "ui/context_menu.h"
#include "ui/record_table_model.h"

namespace {

/// The ids of the Edit and Record menus' items, in menu order.
QList<int> EditAndRecordCommands() {
  QList<int> ids;
  for (const cmd::PopupLayout& popup : cmd::Popups())
    if (popup.name == "Edit" || popup.name == "Record")
      for (const int id : popup.items)
        if (id != 0) ids << id;
  return ids;
}

QList<int> CommandsOf(const QMenu& menu) {
  QList<int> ids;
  for (const QAction* action : menu.actions())
    if (!action->isSeparator()) ids << action->data().toInt();
  return ids;
}

/// Right-clicks row of the list as the desktop does: the press, then the
/// request for a context menu.
void RightClickRow(CBibList& list, int row) {
  const QPoint at = list.visualRect(list.Model().index(row, 0)).center();
  QTest::mousePress(list.viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
  QApplication::sendEvent(list.viewport(), &event);
  QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, at);
}

/// Sends a drag of the given files onto the window and drops it there;
/// whether the window took the drag.
bool DropFiles(CMainFrame& frame, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPointF at(frame.width() / 2.0, frame.height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame, &drop);
  return drop.isAccepted();
}

}  // namespace

class TestContextMenu : public QObject {
  Q_OBJECT

 private slots:
  void rightClickOffersTheEditAndRecordCommands();
  void rightClickInAFormFieldWorksOnThatField();
  void deleteInTheListCutsTheSelectedRecords();
  void droppedBibFileOpensAfterTheQuestionAboutChanges();
  void otherDroppedFilesAreRefused();
};

void TestContextMenu::rightClickOffersTheEditAndRecordCommands() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  QMenu& menu = *frame.ViewContextMenu()->Menu();

  RightClickRow(list, 1);
  QTRY_VERIFY(menu.isVisible());
  QCOMPARE(CommandsOf(menu), EditAndRecordCommands());
  // Two Cuts, Copies and Pastes: titled sections tell them apart.
  QStringList sections;
  for (const QAction* action : menu.actions())
    if (action->isSeparator() && !action->text().isEmpty()) sections << action->text();
  QCOMPARE(sections, (QStringList{QStringLiteral("Edit"), QStringLiteral("Record")}));
  // The clicked row's record is the one the commands work on.
  QCOMPARE(fixture.Doc().m_records.m_nRecord, 2);
  // The items are the menu bar's: same enabling ("List Edit" is off here).
  QVERIFY(!frame.Action(57635)->isEnabled());
  QVERIFY(frame.Action(32772)->isEnabled());

  // Choosing Record Cut cuts the clicked record.
  QAction* recordCut = frame.Action(32772);
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(recordCut).center());
  QTRY_VERIFY(!menu.isVisible());
  QCOMPARE(fixture.Doc().m_records.GetCount(), 2);
  QCOMPARE(fixture.Doc().m_records.RecordAt(1)->m_strKey, std::string("brown03"));
  QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("@book{jones01,")));
}

void TestContextMenu::rightClickInAFormFieldWorksOnThatField() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QMenu& menu = *fixture.Frame().ViewContextMenu()->Menu();
  auto* author = qobject_cast<QLineEdit*>(fixture.Edit(fixture.Row("author")));
  QVERIFY(author);
  author->selectAll();
  fixture.KeyWidget()->setFocus();

  // The right-click gives the field the focus; Copy then copies its text,
  // not the record.
  const QPoint at = author->rect().center();
  QTest::mousePress(author, Qt::RightButton, {}, at);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, author->mapToGlobal(at));
  QApplication::sendEvent(author, &event);
  QTest::mouseRelease(author, Qt::RightButton, {}, at);
  QTRY_VERIFY(menu.isVisible());
  QCOMPARE(CommandsOf(menu), EditAndRecordCommands());
  QCOMPARE(QApplication::focusWidget(), author);
  QAction* copy = fixture.Frame().Action(57634);
  QVERIFY(copy->isEnabled());
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(copy).center());
  QTRY_VERIFY(!menu.isVisible());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Anna Smith"));
}

void TestContextMenu::deleteInTheListCutsTheSelectedRecords() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);  // rows 2 and 3
  QTest::keyClick(&list, Qt::Key_Delete);
  QCOMPARE(fixture.Doc().m_records.GetCount(), 1);
  QCOMPARE(fixture.Doc().m_records.RecordAt(0)->m_strKey, std::string("smith99"));
  QCOMPARE(list.Model().rowCount(), 1);
  QVERIFY(fixture.Doc().IsModified());
  // Like Record Cut, Delete leaves the records on the clipboard.
  QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("@article{brown03,")));
}

void TestContextMenu::droppedBibFileOpensAfterTheQuestionAboutChanges() {
  FrameFixture fixture(kOneDocumentIni);
  CMainFrame& frame = fixture.StartWith(kThreeRecords, "first.bib");
  const QString second = ToQString(fixture.WriteFile("Second.BIB", "@misc{only, note={n}}\n"));
  fixture.Doc().SetModifiedFlag(true);
  // The desktop hands a drop to the first widget up from the one under the
  // pointer that takes drops: over the list, that is the window.
  QWidget* taker = frame.ListView()->viewport();
  while (taker && !taker->acceptDrops()) taker = taker->parentWidget();
  QCOMPARE(taker, &frame);

  // Cancel keeps the document.
  fixture.m_messages.QueueAnswers({Messages::Answer::Cancel});
  QVERIFY(DropFiles(frame, {ToQString(fixture.Path("notes.txt")), second}));
  QTRY_COMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Save changes to first.bib?"});
  QCOMPARE(fixture.Doc().GetTitle(), std::string("first.bib"));
  QCOMPARE(fixture.Doc().m_records.GetCount(), 3);

  // No opens the dropped file without saving.
  fixture.m_messages.Clear();
  fixture.m_messages.QueueAnswers({Messages::Answer::No});
  QVERIFY(DropFiles(frame, {second}));
  QTRY_COMPARE(fixture.Doc().GetTitle(), std::string("Second.BIB"));
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Save changes to first.bib?"});
  QCOMPARE(fixture.Doc().m_records.GetCount(), 1);
  QCOMPARE(frame.ListView()->Model().rowCount(), 1);
  QCOMPARE(fixture.ReadFile("first.bib"), std::string(kThreeRecords));
}

void TestContextMenu::otherDroppedFilesAreRefused() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  const QString text = ToQString(fixture.WriteFile("notes.txt", "@misc{x}\n"));
  QVERIFY(!DropFiles(frame, {text}));
  QMimeData words;
  words.setText(QStringLiteral("refs.bib"));
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame, &enter);
  QVERIFY(!enter.isAccepted());
  QApplication::processEvents();
  QCOMPARE(fixture.Doc().GetTitle(), std::string("test.bib"));
}

QTEST_MAIN(TestContextMenu)
#include "tst_context_menu.moc"
