// The record's BibTeX text in the form's place, driven by keys sent to
// whatever has the focus: edits reach the record when the user moves on,
// a text that does not read stays with its message and the caret at the
// fault, and nothing is stored until it reads.

#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

#include "bibtex/bib_writer.h"
#include "dialog_driver.h"
#include "form_fixture.h"
#include "ui/copy_citation_dialog.h"
#include "ui/record_source_view.h"

namespace {

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
  for (int i = 0; i < times; ++i) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, key, modifiers);
  }
}

void Type(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClicks(focus, text);
}

std::string StoredText(CBibDatabase& db, int index) {
  db.SaveCursor();
  db.MoveTo(index);
  db.LoadRecord(true);
  std::string text = RecordText(db);
  db.RestoreCursor();
  db.LoadRecord(true);
  return text;
}

}  // namespace

class TestRecordSource : public QObject {
  Q_OBJECT

 private slots:
  void editsReachTheRecordWhenMovingOn();
  void brokenTextStaysUntilMended();
  void discardBringsTheStoredRecordBack();
  void saveStoresThenSaves();
  void copyCitationCitesTheRecordShownAndChangesNothing();
  void commandsOnTheCurrentRecordLeaveTheFormBehindAlone();
};

// Opens smith99 in the form, then its source with the command's keys.
static RecordSourceView& OpenSource(FormFixture& fixture) {
  fixture.OpenInForm(kArticlesAndBook, 1);
  Press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  RecordSourceView* view = fixture.Frame().SourceView();
  Q_ASSERT(view);
  return *view;
}

void TestRecordSource::editsReachTheRecordWhenMovingOn() {
  FormFixture fixture;
  RecordSourceView& view = OpenSource(fixture);
  QCOMPARE(QApplication::focusWidget(), view.Editor());
  QVERIFY(view.Editor()->toPlainText().startsWith(QStringLiteral("@article{smith99,\n")));
  QVERIFY(!fixture.Doc().IsModified());

  // The type on the first line, then the key; then the author's text on the
  // second line ("\tauthor={Anna Smith},").
  Press(Qt::Key_Home, Qt::ControlModifier);
  Press(Qt::Key_Right);
  Press(Qt::Key_Delete, Qt::NoModifier, 7);
  Type(QStringLiteral("book"));
  Press(Qt::Key_End);
  Press(Qt::Key_Left);
  Press(Qt::Key_Backspace, Qt::NoModifier, 2);
  Type(QStringLiteral("00"));
  Press(Qt::Key_Down);
  Press(Qt::Key_End);
  Press(Qt::Key_Left, Qt::NoModifier, 2);
  Type(QStringLiteral(" Jr."));
  Press(Qt::Key_PageDown);

  CBibDatabase& db = fixture.Db();
  QCOMPARE(view.Message(), QString());
  QCOMPARE(db.m_nRecord, 2);
  QVERIFY(view.Editor()->toPlainText().startsWith(QStringLiteral("@book{jones01,")));
  QVERIFY(fixture.Doc().IsModified());
  const CBibRecord& first = *db.RecordAt(0);
  QCOMPARE(first.m_strKey, std::string("smith00"));
  QCOMPARE(first.m_nType, db.TypeIndex("book"));
  const std::string stored = StoredText(db, 0);
  QVERIFY2(stored.find("author={Anna Smith Jr.}") != std::string::npos, stored.c_str());
  // What book lacks of the article stays as fields of its own.
  QVERIFY2(stored.find("journal={Journal A}") != std::string::npos, stored.c_str());
  QCOMPARE(db.GetCount(), 3);

  // The same command goes back to the form, on the record now current.
  Press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(fixture.Frame().FormView()->Widget()->isVisible());
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("jones01"));
}

void TestRecordSource::brokenTextStaysUntilMended() {
  FormFixture fixture;
  RecordSourceView& view = OpenSource(fixture);
  CBibDatabase& db = fixture.Db();
  const std::string before = StoredText(db, 0);

  // "\tauthor={Anna Smith}," loses its closing brace.
  Press(Qt::Key_Down);
  Press(Qt::Key_End);
  Press(Qt::Key_Left);
  Press(Qt::Key_Backspace);
  const QString typed = view.Editor()->toPlainText();
  Press(Qt::Key_PageDown);

  QVERIFY2(view.Message().startsWith(QStringLiteral("Line 2, column 9: ")),
           qPrintable(view.Message()));
  QVERIFY(view.DiscardButton()->isVisible());
  QCOMPARE(view.Editor()->textCursor().blockNumber(), 1);
  QCOMPARE(view.Editor()->textCursor().positionInBlock(), 8);
  QCOMPARE(QApplication::focusWidget(), view.Editor());
  QCOMPARE(view.Editor()->toPlainText(), typed);
  QCOMPARE(db.m_nRecord, 1);
  QCOMPARE(StoredText(db, 0), before);
  QVERIFY(!fixture.Doc().IsModified());

  // Nor do the list or the form take the text over.
  Press(Qt::Key_Escape);
  QVERIFY(view.isVisible());
  QVERIFY(!fixture.Frame().IsListViewActive());
  Press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(view.isVisible());
  QCOMPARE(view.Editor()->toPlainText(), typed);

  // Mended, it goes in.
  Press(Qt::Key_End);
  Press(Qt::Key_Left);
  Type(QStringLiteral("}"));
  Press(Qt::Key_PageDown);
  QCOMPARE(view.Message(), QString());
  QCOMPARE(db.m_nRecord, 2);
  QCOMPARE(StoredText(db, 0), before);
}

void TestRecordSource::discardBringsTheStoredRecordBack() {
  FormFixture fixture;
  RecordSourceView& view = OpenSource(fixture);
  CBibDatabase& db = fixture.Db();
  const QString shown = view.Editor()->toPlainText();

  Press(Qt::Key_Home, Qt::ControlModifier);
  Type(QStringLiteral("stray "));
  Press(Qt::Key_Escape);
  QVERIFY(view.Message().contains(QStringLiteral("before the record")));
  QTest::mouseClick(view.DiscardButton(), Qt::LeftButton);

  QCOMPARE(view.Message(), QString());
  QCOMPARE(view.Editor()->toPlainText(), shown);
  QCOMPARE(QApplication::focusWidget(), view.Editor());
  Press(Qt::Key_Escape);
  QVERIFY(fixture.Frame().IsListViewActive());
  QCOMPARE(db.RecordAt(0)->m_strKey, std::string("smith99"));
  QVERIFY(!fixture.Doc().IsModified());
}

void TestRecordSource::saveStoresThenSaves() {
  FormFixture fixture;
  RecordSourceView& view = OpenSource(fixture);
  // "\ttitle={One}," on the third line.
  Press(Qt::Key_Down, Qt::NoModifier, 2);
  Press(Qt::Key_End);
  Press(Qt::Key_Left, Qt::NoModifier, 2);
  Type(QStringLiteral(" more"));
  Press(Qt::Key_S, Qt::ControlModifier);

  QVERIFY(!fixture.Doc().IsModified());
  const std::string saved = fixture.ReadFile("test.bib");
  QVERIFY2(saved.find("title={One more}") != std::string::npos, saved.c_str());
  QVERIFY(view.isVisible());
  QVERIFY(view.Editor()->toPlainText().contains(QStringLiteral("title={One more}")));
}

void TestRecordSource::copyCitationCitesTheRecordShownAndChangesNothing() {
  FormFixture fixture;
  RecordSourceView& view = OpenSource(fixture);
  CBibDatabase& db = fixture.Db();
  // On to the book: the form behind the text still holds smith99.
  Press(Qt::Key_PageDown);
  QVERIFY(view.Editor()->toPlainText().startsWith(QStringLiteral("@book{jones01,")));
  const std::string book = StoredText(db, 1);

  QString cited;
  fixture.Frame().SetDialogRunner(DriveDialog<CCopyCitationDlg>([&](CCopyCitationDlg& dialog) {
    cited = dialog.KeysText()->toPlainText().remove(QChar(0x200B));
    Click(dialog.OkButton());
  }));
  Press(Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(cited, QStringLiteral("jones01"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\\cite{jones01}"));
  QCOMPARE(QApplication::focusWidget(), view.Editor());

  // The text is read back first, so a key typed in it is the one cited;
  // a text that does not read says why, and nothing is copied.
  Press(Qt::Key_Home, Qt::ControlModifier);
  Press(Qt::Key_End);
  Press(Qt::Key_Left);
  Type(QStringLiteral("x"));
  Press(Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(cited, QStringLiteral("jones01x"));
  QCOMPARE(db.RecordAt(1)->m_strKey, std::string("jones01x"));
  QCOMPARE(QApplication::focusWidget(), view.Editor());
  Press(Qt::Key_Home, Qt::ControlModifier);
  Press(Qt::Key_End);
  Press(Qt::Key_Backspace, Qt::NoModifier, 2);
  cited.clear();
  Press(Qt::Key_B, Qt::ControlModifier);
  QVERIFY(!view.Message().isEmpty());
  QVERIFY(cited.isEmpty());
  QCOMPARE(fixture.m_messages.Texts().back(),
           std::string("Could not copy citation. The current record does not have a key."));
  QCOMPARE(db.RecordAt(1)->m_strKey, std::string("jones01x"));

  // Mended, the text is stored and saved; smith99, which the form behind
  // it held all along, is as it was.
  Type(QStringLiteral(","));
  Press(Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(StoredText(db, 1), book);
  QCOMPARE(db.RecordAt(0)->m_strKey, std::string("smith99"));
  const std::string saved = fixture.ReadFile("test.bib");
  QVERIFY2(saved.find("@book{jones01,") != std::string::npos, saved.c_str());
  QVERIFY2(saved.find("Anna Smith") != std::string::npos, saved.c_str());
}

void TestRecordSource::commandsOnTheCurrentRecordLeaveTheFormBehindAlone() {
  FormFixture fixture;
  RecordSourceView& view = OpenSource(fixture);
  CBibDatabase& db = fixture.Db();
  Press(Qt::Key_PageDown);
  QVERIFY(view.Editor()->toPlainText().startsWith(QStringLiteral("@book{jones01,")));
  const std::string book = StoredText(db, 1);

  // Edit > Copy as Formatted Reference, by its keys, takes the book; the
  // form behind the text, which still shows smith99, is not taken into it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
  QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_F);
  QTRY_VERIFY(!QApplication::activePopupWidget());
  QVERIFY2(QGuiApplication::clipboard()->text().contains(QStringLiteral("Bert Jones")),
           qPrintable(QGuiApplication::clipboard()->text()));
  Press(Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(StoredText(db, 1), book);
  QCOMPARE(db.RecordAt(1)->m_strKey, std::string("jones01"));
}

QTEST_MAIN(TestRecordSource)
#include "tst_record_source.moc"
