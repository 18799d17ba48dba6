// The record form's layout: which rows show for a type, their heights from
// the settings, their labels, the scrolled height and the widening with the
// window, the exchange with the working record, and the view shown after
// New, Open and a search text on the command line.

#include <QScrollBar>
#include <QtTest>

#include "form_fixture.h"
#include "ui/edit_field_dialog.h"

namespace {

// Drives the record form through a fresh FormFixture in each test and compares widget geometry,
// texts and stored records with fixed expectations. Most tests pass BibTeX text to OpenInForm,
// then page with Page Down and Page Up, which moves between records and makes the form lay out its
// rows for the new type. Settings and definition files have to be in place before the form opens,
// because the form takes heights and type names from them then. Rows and RecordAt count from 0,
// while m_nRecord and the FieldN settings count from 1. The three records here alternate article,
// unpublished, article, so two page steps lead away from a type and back.
const char kArticleAndUnpublished[] =
    "@article{a1, author = {A}, title = {T1}, journal = {J}, year = {1999}, month = {May}, "
    "volume = {1}, number = {2}, pages = {3}, note = {N1}, abstract = {Ab}, annote = {An1}}\n"
    "@unpublished{u1, author = {U}, title = {T2}, note = {N2}}\n"
    "@article{a2, author = {B}, title = {T3}, annote = {An3}}\n";

// The setting counts fields from 1, so Field3 sets the height of row 2, the journal of an article.
// The text ends in a line break, so a caller can append further settings to the same section.
std::string HeightsIni(int field3) {
  return "[Field Heights]\nField3=" + std::to_string(field3) + "\n";
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name. A renamed test therefore needs its _data slot renamed with it.
class TestFormLayout : public QObject {
  Q_OBJECT

 private slots:
  void rowsFollowTheType();
  void heightsComeFromTheSettings_data();
  void heightsComeFromTheSettings();
  void heightsOutOfRangeAreBroughtIntoRange_data();
  void heightsOutOfRangeAreBroughtIntoRange();
  void heightIsReadOnceAndRemembered();
  void labelsFollowTheKindLetter();
  void typeWithoutFieldsShowsOnlyKeyAndType();
  void widerWindowWidensTheFieldEdits();
  void formScalesWithTheDesktopFont();
  void lineBreaksInAOneLineRowAreKept();
  void typeListFollowsTheDefinitions();
  void builtInTypeNamesAreSpelledOutAndAFileKeepsItsOwn();
  void newShowsTheFormOpenTheList();
  void searchTextOnTheCommandLineShowsItsRecord();
};

void TestFormLayout::rowsFollowTheType() {
  FormFixture fixture;
  CLitmarkView& form = fixture.OpenInForm(kArticleAndUnpublished);
  // An article has 13 rows, 0 to 12, whether or not the record fills them: this one has no key
  // field, yet row 10 is still counted.
  QCOMPARE(form.m_nVisibleRows, 13);
  QVERIFY(fixture.Edit(12)->isVisible());

  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);  // to the unpublished record
  QCOMPARE(fixture.Db().m_nRecord, 2);
  QCOMPARE(form.m_nVisibleRows, 9);
  for (int row = 0; row < 9; ++row) {
    QVERIFY(fixture.Edit(row)->isVisible());
    // Both kinds of edit, QLineEdit and QPlainTextEdit, have a readOnly property, so asking by
    // name spares a cast per row.
    QVERIFY(!fixture.Edit(row)->property("readOnly").toBool());
    QVERIFY(form.Label(row)->isVisible());
  }
  // Rows 9 to 12 were made for the article and still exist. They must be hidden and also read-only
  // while the type has no field for them.
  for (int row = 9; row < 13; ++row) {
    QVERIFY(!fixture.Edit(row)->isVisible());
    QVERIFY(fixture.Edit(row)->property("readOnly").toBool());
    QVERIFY(!form.Label(row)->isVisible());
  }
  // Row 2 held the journal "J" of the article. The same widget now has to show the third field of
  // the unpublished record, its note.
  QCOMPARE(fixture.Text(2), QStringLiteral("N2"));

  // The way back matters as much: rows that were hidden and locked must become visible and
  // editable again.
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);  // an article again
  QCOMPARE(form.m_nVisibleRows, 13);
  QVERIFY(fixture.Edit(12)->isVisible());
  QVERIFY(!fixture.Edit(12)->property("readOnly").toBool());
  QCOMPARE(fixture.Text(12), QStringLiteral("An3"));
  QCOMPARE(fixture.Text(8), QString());  // no longer the first article's note
}

void TestFormLayout::heightsComeFromTheSettings_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<bool>("scrollBar");
  // The two rows sit on either side of the limit: up to four lines a row has no fixed scroll bar,
  // from five lines it has one.
  QTest::newRow("four lines") << 4 << false;
  QTest::newRow("five lines") << 5 << true;
}

void TestFormLayout::heightsComeFromTheSettings() {
  QFETCH(int, lines);
  QFETCH(bool, scrollBar);
  FormFixture fixture(HeightsIni(lines));
  CLitmarkView& form = fixture.OpenInForm(kArticleAndUnpublished);

  // A row taller than one line is a QPlainTextEdit and a one-line row is a QLineEdit. The cast
  // gives null for the wrong kind, so it checks the choice of widget.
  auto* multi = qobject_cast<QPlainTextEdit*>(fixture.Edit(2));
  QVERIFY(multi != nullptr);
  QVERIFY(qobject_cast<QLineEdit*>(fixture.Edit(1)) != nullptr);
  QCOMPARE(multi->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, scrollBar);
  // Row 1 has no height setting and is one line high, which makes it the measure for the tall row.
  // With a line of 20 pixels, four lines must give 80.
  const int lineHeight = fixture.Edit(1)->height();
  QCOMPARE(multi->height(), lines * lineHeight);
  // QRect::bottom() is the last pixel inside the rectangle, so adding 1 gives the edge and 5 is
  // the gap between rows. A row at y 40 with height 20 has bottom 59, and the next row starts at
  // 65.
  for (int row = 1; row < 13; ++row)
    QCOMPARE(fixture.Edit(row)->y(), fixture.Edit(row - 1)->geometry().bottom() + 1 + 5);
  // The layout bottom includes the gap after the last row, as if another row were to follow.
  QCOMPARE(form.m_nLayoutBottom, fixture.Edit(12)->geometry().bottom() + 1 + 5);

  const QRect before = fixture.Edit(7)->geometry();
  // Laying out again must not move anything: a layout that added to the positions of the last one
  // would push row 7 further down with each call.
  form.LayoutFields();
  form.LayoutFields();
  QCOMPARE(fixture.Edit(7)->geometry(), before);

  // Enter makes a line break in the tall row; in a one-line row it does not.
  QTest::keyClicks(multi, QStringLiteral("x"));
  QTest::keyClick(multi, Qt::Key_Return);
  QTest::keyClicks(multi, QStringLiteral("y"));
  QVERIFY(multi->toPlainText().contains(QLatin1Char('\n')));
}

void TestFormLayout::heightsOutOfRangeAreBroughtIntoRange_data() {
  // The stored value is a string because one of the cases does not fit in an int.
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("lines");
  QTest::newRow("largest int") << QStringLiteral("2147483647") << 20;
  // This number is too large for a 32-bit int. It must end at the upper limit and not wrap round
  // to some small or negative height.
  QTest::newRow("beyond int") << QStringLiteral("99999999999999") << 20;
  QTest::newRow("one too many") << QStringLiteral("21") << 20;
  QTest::newRow("most") << QStringLiteral("20") << 20;
  QTest::newRow("none") << QStringLiteral("0") << 1;
  QTest::newRow("negative") << QStringLiteral("-2147483648") << 1;
}

// A height typed by hand can be any number: the row gets at most 20 lines
// and at least one, the rows below it follow it, and the user's other
// heights stay as they are.
void TestFormLayout::heightsOutOfRangeAreBroughtIntoRange() {
  QFETCH(QString, stored);
  QFETCH(int, lines);
  // Field4 is a valid neighbour, so the test also shows that bringing Field3 into range leaves the
  // height of row 3 at two lines.
  FormFixture fixture("[Field Heights]\nField3=" + stored.toStdString() + "\nField4=2\n");
  CLitmarkView& form = fixture.OpenInForm(kArticleAndUnpublished);
  const int lineHeight = fixture.Edit(1)->height();
  QCOMPARE(fixture.Edit(2)->height(), lines * lineHeight);
  QCOMPARE(fixture.Edit(3)->height(), 2 * lineHeight);
  for (int row = 1; row < 13; ++row)
    QCOMPARE(fixture.Edit(row)->y(), fixture.Edit(row - 1)->geometry().bottom() + 1 + 5);
  QCOMPARE(form.m_nLayoutBottom, fixture.Edit(12)->geometry().bottom() + 1 + 5);
  // The limit applies to the layout only. The text in the settings stays as typed, such as
  // "2147483647", and is not overwritten with 20.
  QCOMPARE(fixture.Settings().GetProfileString("Field Heights", "Field3"), stored.toStdString());
}

void TestFormLayout::heightIsReadOnceAndRemembered() {
  FormFixture fixture(HeightsIni(3) + "Field4=0\n");
  CLitmarkView& form = fixture.OpenInForm(kArticleAndUnpublished);
  const int height = fixture.Edit(2)->height();
  // No row has fewer than one line.
  QCOMPARE(fixture.Edit(3)->height(), fixture.Edit(0)->height());
  // The settings change while the form is open, in three ways: Field3 had a value, Field2 had none
  // and Field4 had one below the minimum. None of the new values may show until a new start.
  QVERIFY(fixture.Settings().WriteProfileString("Field Heights", "Field3", "1"));
  QVERIFY(fixture.Settings().WriteProfileString("Field Heights", "Field2", "6"));
  QVERIFY(fixture.Settings().WriteProfileString("Field Heights", "Field4", "2"));
  // Two steps go to the unpublished record and back to an article, so the rows are laid out again
  // and would pick up a changed setting if it were read anew.
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);
  QCOMPARE(fixture.Edit(2)->height(), height);
  // Row 1 had no setting at first, and that default is remembered too: it stays at one line
  // although Field2 now says 6.
  QCOMPARE(fixture.Edit(1)->height(), fixture.Edit(0)->height());
  QCOMPARE(form.FieldHeight(2), 3);
  QCOMPARE(fixture.Edit(3)->height(), fixture.Edit(0)->height());
}

void TestFormLayout::labelsFollowTheKindLetter() {
  FormFixture fixture;
  CLitmarkView& form = fixture.OpenInForm(kArticleAndUnpublished);
  // Article: author R, month O, abstract I, key F.
  QCOMPARE(form.Label(0)->text(), QStringLiteral("AUTHOR"));
  QCOMPARE(form.Label(4)->text(), QStringLiteral("Month"));
  QCOMPARE(form.Label(9)->text(), QStringLiteral("abstract"));
  QCOMPARE(form.Label(10)->text(), QStringLiteral("key"));
  // Alignment is a set of flags that can also hold a vertical part, so only the right-aligned bit
  // is tested.
  QVERIFY(form.Label(0)->alignment() & Qt::AlignRight);
}

void TestFormLayout::typeWithoutFieldsShowsOnlyKeyAndType() {
  FormFixture fixture;
  const std::string definitions = fixture.WriteFile(
      "types.bib", "@empty{Empty}@article{Article,author=R,title=R}");
  // The settings name the definitions file by the path WriteFile returned, so that file is written
  // first, and both come before OpenInForm.
  fixture.WriteFile("litmark.ini", "[Files]\nField Definitions=" + definitions + "\n");
  CLitmarkView& form = fixture.OpenInForm("@empty{e1}\n@article{a1, author={A}}\n");
  QCOMPARE(fixture.Db().m_work.m_strKey, std::string("e1"));
  QCOMPARE(form.m_nVisibleRows, 0);
  QCOMPARE(form.TypeCombo()->currentText(), QStringLiteral("Empty"));
  // Without rows the layout ends where row 0 would begin, 25 vertical dialog units from the top.
  QCOMPARE(form.m_nLayoutBottom, DialogUnits(form.font()).Y(25));
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
  QVERIFY(form.FieldEdit(0) == nullptr);  // no row was ever used
  // Resizing with no field rows must work as well: there is no edit to widen, and the form still
  // has to take the full width of the view.
  fixture.Frame().resize(fixture.Frame().width() + 100, fixture.Frame().height());
  QApplication::processEvents();
  QCOMPARE(form.Form()->width(), form.width());

  // Moving to the article now creates the first rows, two of them for author and title.
  QTest::keyClick(fixture.KeyWidget(), Qt::Key_PageDown);
  QCOMPARE(form.m_nVisibleRows, 2);
}

void TestFormLayout::widerWindowWidensTheFieldEdits() {
  FormFixture fixture;
  CLitmarkView& form = fixture.OpenInForm(kArticleAndUnpublished);
  const QRect key = fixture.KeyWidget()->geometry();
  const QRect label = form.Label(0)->geometry();
  fixture.Frame().resize(fixture.Frame().width() + 200, fixture.Frame().height());
  QApplication::processEvents();
  for (int row = 0; row < 13; ++row)
    QCOMPARE(fixture.Edit(row)->geometry().right() + 1, form.width() - 25);
  QCOMPARE(fixture.KeyWidget()->geometry(), key);
  QCOMPARE(form.Label(0)->geometry(), label);
}

void TestFormLayout::formScalesWithTheDesktopFont() {
  const QFont desktop = QApplication::font();
  std::vector<QRect> places;
  for (const int points : {9, 18}) {
    QFont font = desktop;
    font.setPointSize(points);
    // The font is set before the fixture is built, so the form is created with it and the expected
    // places can be computed from the same font.
    QApplication::setFont(font);
    FormFixture fixture;
    CLitmarkView& form = fixture.OpenInForm(kArticleAndUnpublished);
    const DialogUnits units(font);
    QCOMPARE(fixture.KeyWidget()->geometry(), units.Rect(60, 10, 138, 12));
    QCOMPARE(fixture.Edit(0)->geometry().topLeft(), QPoint(units.X(60), units.Y(25)));
    QCOMPARE(fixture.Edit(0)->height(), units.Y(12));
    // The label starts 2 units below the top of its row and is 10 high, so it ends level with the
    // 12 unit edit. Its right edge at 58 leaves 2 units before the edit at 60.
    QCOMPARE(form.Label(0)->geometry(),
             QRect(0, units.Y(25) + units.Y(2), units.X(58), units.Y(10)));
    places.push_back(fixture.Edit(1)->geometry());
  }
  QApplication::setFont(desktop);
  QVERIFY(places[1].top() > places[0].top());
  QVERIFY(places[1].height() > places[0].height());
}

void TestFormLayout::lineBreaksInAOneLineRowAreKept() {
  FormFixture fixture;
  fixture.OpenInForm("@article{a1, title = {Line one}, year = {1999}}\n@article{a2, title = {Other}}\n");
  QVERIFY(qobject_cast<QLineEdit*>(fixture.Edit(1)) != nullptr);
  // A line break made in the Edit Field box, in a row one line high.
  fixture.m_dialogAnswer = [](QDialog& dialog) {
    auto& edit = static_cast<CEditFieldDlg&>(dialog);
    QTest::keyClick(edit.TextEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit.TextEdit(), Qt::Key_Return);
    QTest::keyClicks(edit.TextEdit(), QStringLiteral("Line two"));
    return Press(dialog, edit.OkButton());
  };
  // The click puts the focus in the title row, so that Edit Field works on that field.
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  fixture.Trigger(cmd::EditField);
  // Leaving the record stores it, and coming back loads it into the one-line edit again. Both ways
  // have to keep the line break.
  QTest::keyClick(fixture.Edit(1), Qt::Key_PageDown);
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageUp);
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string("Line one\nLine two"));
  QCOMPARE(fixture.Db().FieldValue(1), std::string("Line one\nLine two"));

  // Typing elsewhere in the record leaves it alone; typing in it keeps the
  // break too, which the edit shows as a blank.
  QTest::keyClicks(fixture.Edit(3), QStringLiteral("0"));
  QTest::keyClick(fixture.Edit(3), Qt::Key_PageDown);
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageUp);
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string("Line one\nLine two"));
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  QTest::keyClick(fixture.Edit(1), Qt::Key_End);
  QTest::keyClicks(fixture.Edit(1), QStringLiteral("!"));
  QTest::keyClick(fixture.Edit(1), Qt::Key_PageDown);
  // The typed "!" lands at the end of the second line, and the blank shown in the edit is stored
  // as the line break it stands for.
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string("Line one\nLine two!"));
}

void TestFormLayout::typeListFollowsTheDefinitions() {
  FormFixture fixture;
  // The second argument picks the record to open, counted from 1, so the form starts on the
  // unpublished one and the list must show its type.
  CLitmarkView& form = fixture.OpenInForm(kArticleAndUnpublished, 2);
  QComboBox& types = *form.TypeCombo();
  QCOMPARE(types.count(), 14);
  QCOMPARE(types.itemText(0), QStringLiteral("Article"));
  QCOMPARE(types.itemText(12), QStringLiteral("TechnicalReport"));
  QCOMPARE(types.currentText(), QStringLiteral("Unpublished"));
  QVERIFY(!types.isEditable());
}

void TestFormLayout::builtInTypeNamesAreSpelledOutAndAFileKeepsItsOwn() {
  {
    // First start: the definitions file is written from the built-in text.
    FormFixture fixture;
    QComboBox& types = *fixture.OpenInForm(kArticleAndUnpublished).TypeCombo();
    QCOMPARE(types.itemText(2), QStringLiteral("Miscellaneous"));
    QCOMPARE(types.itemText(12), QStringLiteral("TechnicalReport"));
    const std::string written = fixture.ReadFile("Litmark.bib");
    QVERIFY(written.find("@techreport{TechnicalReport,") != std::string::npos);
    QVERIFY(written.find("@misc{Miscellaneous,") != std::string::npos);
  }
  // A definitions file of an earlier start keeps the names it has.
  FormFixture fixture;
  // This file is written before the first start of this fixture, so it is found and used as it is.
  // The odd spellings are deliberate: they differ from the built-in names and must survive.
  fixture.WriteFile("Litmark.bib",
                    "@article{Article,author=R,title=R}@misc{Miscalaneous,author=O,title=O}"
                    "@techreport{Tech.Report,author=R,title=R,institution=R}");
  QComboBox& types = *fixture.OpenInForm(kArticleAndUnpublished).TypeCombo();
  // The list follows the three types in this file, so the same two types now stand at 1 and 2
  // instead of 2 and 12.
  QCOMPARE(types.itemText(1), QStringLiteral("Miscalaneous"));
  QCOMPARE(types.itemText(2), QStringLiteral("Tech.Report"));
}

void TestFormLayout::newShowsTheFormOpenTheList() {
  FormFixture fixture;
  CMainFrame& frame = *fixture.StartForm();
  QVERIFY(!frame.IsListViewActive());
  QVERIFY(fixture.Form().isVisible());

  // The file chooser's answer is queued first, because the Open command asks for a file at once.
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("a.bib", kArticleAndUnpublished));
  fixture.Trigger(cmd::FileOpen);
  QVERIFY(frame.IsListViewActive());
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane), QStringLiteral("3 Records loaded."));

  fixture.Trigger(cmd::FileNew);  // from the list, too
  QVERIFY(!frame.IsListViewActive());
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QString());
  // A new document is not empty: it holds one blank record, which the form shows and the list
  // counts.
  QCOMPARE(frame.ListView()->model()->rowCount(), 1);
}

void TestFormLayout::searchTextOnTheCommandLineShowsItsRecord() {
  FormFixture fixture;
  const std::string path = fixture.WriteFile("a.bib", kArticleAndUnpublished);
  CMainFrame& frame = *fixture.StartForm({ToQString(path), QStringLiteral("T2")});
  QVERIFY(!frame.IsListViewActive());
  // "T2" occurs only in the title of the second record, so landing on record 2 shows that the text
  // was searched for and not just the first record opened.
  QCOMPARE(fixture.Db().m_nRecord, 2);
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("u1"));
  // The search text is used up by the start, so it cannot send the user to a record again later.
  QVERIFY(fixture.m_app->m_strGoToText.empty());
}

QTEST_MAIN(TestFormLayout)
#include "tst_form_layout.moc"
