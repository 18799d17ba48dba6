// Keep Layout in the program, driven by keys sent to whatever has the
// focus: a file opened with it on, one field edited in the form and saved
// with Ctrl+S differs from the file only in that field; typing the old text
// back and saving gives the file's bytes again.

#include <QtTest>

#include "app/settings_keys.h"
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

QTEST_MAIN(TestKeepLayout)
#include "tst_keep_layout.moc"
