// The code page in the status bar, and Reopen with Encoding for a file whose
// code page was guessed wrong.

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "frame_fixture.h"
#include "model/encoding.h"
#include "ui/command_ids.h"

namespace {

// "Война и мир" by "Лев Толстой", in UTF-8.
const std::string kTitle =
    "\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xBC\xD0\xB8\xD1\x80";
// Both texts are compared with database values in UTF-8, whatever code page the file was read in.
const std::string kAuthor =
    "\xD0\x9B\xD0\xB5\xD0\xB2 \xD0\xA2\xD0\xBE\xD0\xBB\xD1\x81\xD1\x82\xD0\xBE\xD0\xB9";

// Encode and Named are dereferenced without a check, which holds because KOI8-R is one of the
// supported code pages and has the Russian letters used here.
std::string Koi8rFile() {
  return *text::Encode("@book{t, author = {" + kAuthor + "}, title = {" + kTitle + "}}\n",
                       *text::Encoding::Named("KOI8-R"));
}

// Looks through the 30 field values, so the tests need not know which index holds the title or the
// author.
bool HoldsValue(const CBibDatabase& db, const std::string& value) {
  for (int i = 0; i < 30; ++i)
    if (db.FieldValue(i) == value) return true;
  return false;
}

// Menus are matched by their full text, including the "&" that marks the shortcut letter. Returns
// null when there is no such submenu, which the caller has to check.
QMenu* EncodingMenu(CMainFrame& frame) {
  for (QAction* popup : frame.menuBar()->actions())
    if (popup->text() == QStringLiteral("&File"))
      for (QAction* item : popup->menu()->actions())
        if (item->menu() && item->text() == QStringLiteral("Reopen with &Encoding")) return item->menu();
  return nullptr;
}

}  // namespace

class TestReopenEncoding : public QObject {
  Q_OBJECT

 private slots:
  void theFileMenuOffersTheCodePages();
  void reopenReadsTheFileInTheChosenCodePage();
  void reopenOfAModifiedDocumentAsksFirst();
};

// The names are joined into one string, so the comparison covers their order as well as their
// number.
void TestReopenEncoding::theFileMenuOffersTheCodePages() {
  FrameFixture fixture;
  CMainFrame* frame = fixture.Start();
  QVERIFY(frame);
  QMenu* menu = EncodingMenu(*frame);
  QVERIFY(menu);
  QStringList names;
  for (QAction* item : menu->actions()) names << item->text();
  QCOMPARE(names.join(QLatin1Char(' ')),
           QStringLiteral("UTF-8 Windows-1252 Windows-1250 Windows-1251 ISO-8859-1 ISO-8859-2 "
                          "ISO-8859-15 KOI8-R"));
  // A new document has no file to read again.
  frame->UpdateCommandStates();
  for (QAction* item : menu->actions()) QVERIFY(!item->isEnabled());
  frame->UpdateStatusPanes();
  QCOMPARE(frame->PaneText(CMainFrame::kEncodingPane), QStringLiteral("UTF-8"));
}

void TestReopenEncoding::reopenReadsTheFileInTheChosenCodePage() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(Koi8rFile());
  const std::string path = fixture.Doc().GetPathName();
  // The premise of the test: the code page guessed on opening is wrong, so the title cannot be
  // found yet.
  QVERIFY(!HoldsValue(fixture.Doc().m_records, kTitle));

  fixture.Trigger(cmd::FileReopenKoi8r);
  QCOMPARE(fixture.Doc().GetPathName(), path);
  // Reading the file again is not an edit, so the document stays unmodified under the same path.
  QVERIFY(!fixture.Doc().IsModified());
  QVERIFY(HoldsValue(fixture.Doc().m_records, kTitle));
  QVERIFY(HoldsValue(fixture.Doc().m_records, kAuthor));
  frame.UpdateStatusPanes();
  QCOMPARE(frame.PaneText(CMainFrame::kEncodingPane), QStringLiteral("KOI8-R"));
  frame.UpdateCommandStates();
  QVERIFY(frame.Action(cmd::FileReopenKoi8r)->isChecked());
  QVERIFY(!frame.Action(cmd::FileReopenUtf8)->isChecked());

  // Saved in the code page it was read in: the file keeps its bytes' kind.
  QVERIFY(fixture.Doc().OnSaveDocument(path));
  QFile file(ToQString(path));
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Compares raw bytes, because a file saved as UTF-8 would read back as the same text and hide
  // the change of code page.
  QVERIFY(file.readAll().contains(QByteArray::fromStdString(
      *text::Encode(kTitle, *text::Encoding::Named("KOI8-R")))));
}

void TestReopenEncoding::reopenOfAModifiedDocumentAsksFirst() {
  FrameFixture fixture;
  fixture.StartWith(Koi8rFile());
  // The flag alone is enough to bring up the question; no record needs to be edited. The Cancel is
  // queued first, as Trigger() asks at once.
  fixture.Doc().SetModifiedFlag(true);
  fixture.m_messages.QueueAnswers({Messages::Answer::Cancel});
  fixture.Trigger(cmd::FileReopenKoi8r);
  QVERIFY(fixture.Doc().IsModified());
  // After Cancel the file has not been read again, so the title is still unreadable.
  QVERIFY(!HoldsValue(fixture.Doc().m_records, kTitle));
  // rfind with position 0 can match only at the start, so 0 means that the message begins with
  // "Save changes".
  QCOMPARE(fixture.m_messages.m_entries.back().text.rfind("Save changes", 0), 0u);
}

QTEST_MAIN(TestReopenEncoding)
#include "tst_reopen_encoding.moc"
