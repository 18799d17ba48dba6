// Keep Layout in the program, driven by keys sent to whatever has the
// focus: a file opened with it on, one field edited in the form and saved
// with Ctrl+S differs from the file only in that field; typing the old text
// back and saving gives the file's bytes again, and so does undoing the
// edit, also after a save, and after a sort of the records.

#include <QtTest>

#include "app/settings_keys.h"
#include "ui/command_ids.h"
#include "form_fixture.h"

namespace {

void PressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, key, modifiers);
}

void TypeOnFocus(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClicks(focus, text);
}

// Laid out by hand, as no writer lays it out.
const std::string kFile =
    "% Kept in git; sorted by hand.\n"
    "@String{ acm = \"ACM Press\" }\n"
    "\n"
    "@Article{smith99,\n"
    "    author  = \"Anna Smith\",\n"
    "    title   = {One},\n"
    "    journal = acm,\n"
    "    year    = 1999\n"
    "}\n"
    "\n"
    "% the book\n"
    "@book{jones01, author={Bert Jones}, title={Two}, year=2001}\n";

}  // namespace

class TestKeepLayout : public QObject {
  Q_OBJECT

 private slots:
  void editOneFieldAndSave();
  void undoBackToTheOpenedStateSavesTheFilesBytes();
};

void TestKeepLayout::editOneFieldAndSave() {
  FormFixture fixture;
  QVERIFY(fixture.StartForm() != nullptr);
  QVERIFY(settings::Set(fixture.Settings(), settings::kKeepLayout, true));
  const std::string path = fixture.WriteFile("kept.bib", kFile);
  fixture.Activate();
  fixture.m_chooser.m_answers.push_back(path);
  PressOnFocus(Qt::Key_O, Qt::ControlModifier);
  QTRY_VERIFY(fixture.Frame().IsListViewActive());
  QCOMPARE(fixture.Db().GetCount(), 2);

  PressOnFocus(Qt::Key_Return);  // smith99 in the form
  QVERIFY(!fixture.Frame().IsListViewActive());
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);  // author
  QCOMPARE(QApplication::focusWidget(), fixture.Edit(0));
  PressOnFocus(Qt::Key_End);
  TypeOnFocus(QStringLiteral(" Jr."));
  PressOnFocus(Qt::Key_S, Qt::ControlModifier);
  QVERIFY(!fixture.Doc().IsModified());
  std::string expected = kFile;
  expected.replace(expected.find("\"Anna Smith\""), 12, "\"Anna Smith Jr.\"");
  QCOMPARE(fixture.ReadFile("kept.bib"), expected);

  for (int i = 0; i < 4; ++i) PressOnFocus(Qt::Key_Backspace);
  PressOnFocus(Qt::Key_S, Qt::ControlModifier);
  QVERIFY(!fixture.Doc().IsModified());
  QCOMPARE(fixture.ReadFile("kept.bib"), kFile);
}

void TestKeepLayout::undoBackToTheOpenedStateSavesTheFilesBytes() {
  FormFixture fixture;
  QVERIFY(fixture.StartForm() != nullptr);
  QVERIFY(settings::Set(fixture.Settings(), settings::kKeepLayout, true));
  const std::string path = fixture.WriteFile("kept.bib", kFile);
  fixture.Activate();
  fixture.m_chooser.m_answers.push_back(path);
  PressOnFocus(Qt::Key_O, Qt::ControlModifier);
  QTRY_VERIFY(fixture.Frame().IsListViewActive());

  PressOnFocus(Qt::Key_Return);                        // smith99 in the form
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);  // title
  PressOnFocus(Qt::Key_End);
  TypeOnFocus(QStringLiteral(" and more"));
  PressOnFocus(Qt::Key_S, Qt::ControlModifier);
  QVERIFY(fixture.ReadFile("kept.bib") != kFile);

  PressOnFocus(Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(fixture.Doc().IsModified());  // the file holds the edit
  PressOnFocus(Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(fixture.ReadFile("kept.bib"), kFile);

  // A sort moves the records' own bytes; undone, they stand where they stood.
  PressOnFocus(Qt::Key_Escape);  // back to the list
  QTRY_VERIFY(fixture.Frame().IsListViewActive());
  fixture.Trigger(cmd::RecordSort);
  PressOnFocus(Qt::Key_S, Qt::ControlModifier);
  const std::string sorted = fixture.ReadFile("kept.bib");
  QVERIFY(sorted.find("@book{jones01") < sorted.find("@Article{smith99"));
  QCoreApplication::processEvents();  // the commands' states follow, as between a user's keys
  PressOnFocus(Qt::Key_Z, Qt::ControlModifier);
  PressOnFocus(Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(fixture.ReadFile("kept.bib"), kFile);
}

QTEST_MAIN(TestKeepLayout)
#include "tst_keep_layout.moc"
