// The record form's commands on the fields of a type: the edit-labels mode
// and its swap, Add Field with its dialog, and Edit Field.

#include <QtTest>

#include "form_fixture.h"
#include "ui/add_field_dialog.h"
#include "ui/edit_field_dialog.h"

namespace {

// Each type has two records, so a test can tell a change to one record from a change to its whole
// type. OpenInForm counts records from 1 and RecordAt from 0: opening number 3 shows b1, which is
// RecordAt(2).
const char kTwoArticles[] =
    "@article{a1, author = {Anna}, title = {Title one}, journal = {J1}}\n"
    "@article{a2, author = {Bert}, title = {Title two}, journal = {J2}}\n"
    "@book{b1, author = {Carl}, title = {Book one}}\n"
    "@book{b2, author = {Dora}, title = {Book two}}\n";

// Answers the Add Field dialog by typing a name and pressing OK.
std::function<bool(QDialog&)> AddFieldAnswer(const QString& name) {
  // The name is captured by value, since the function runs only when a command opens its dialog,
  // long after this call has returned.
  return [name](QDialog& dialog) {
    // The cast is unchecked, so this answer may be set only for a command that opens the Add Field
    // dialog.
    auto& add = static_cast<CAddFieldDlg&>(dialog);
    QTest::keyClicks(add.NamesCombo()->lineEdit(), name);
    // The result of Press becomes the dialog's answer; false means that OK did not close the
    // dialog.
    return Press(dialog, add.OkButton());
  };
}

// Chooses name number index in the field-name list of a row, as a click on
// the dropped list does.
void ChooseName(CTypeCombo* names, int index) {
  // The list is opened with the mouse, but the choice is made with keys, so no row's position on
  // the screen matters.
  QTest::mouseClick(names, Qt::LeftButton);
  QAbstractItemView* list = names->view();
  // The sign gives the direction: from name 0 to name 1 is one Down, from 2 to 0 two Ups. For the
  // name already shown there are no steps, and Return alone chooses it again.
  const int steps = index - names->currentIndex();
  for (int i = 0; i < std::abs(steps); ++i)
    QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot named with _data fills the table
// for the slot without that ending. The tests that need the form build their own fixture, so none
// depends on what another left behind.
class TestFormFields : public QObject {
  Q_OBJECT

 private slots:
  void editLabelsShowsTheNameLists();
  void swapMovesTheTexts();
  void firstStartSwapMovesTheTexts();
  void swapWithKeepTogetherMovesTheFields();
  void addFieldAddsToEveryRecordOfTheType();
  void addFieldRefusals();
  void addFieldWithoutRoom();
  void addFieldDialogList_data();
  void addFieldDialogList();
  void addFieldOffersTheCommonNamesTheTypeLacks();
  void editFieldIsOneStepOfTheHistory();
};

void TestFormFields::editLabelsShowsTheNameLists() {
  FormFixture fixture;
  CLitmarkView& form = fixture.OpenInForm(kTwoArticles);
  // End puts the caret behind the text, so the typing gives "Title one typed". It is still only in
  // the edit when Ctrl+L arrives, and turning the mode on has to store it first.
  QTest::keyClick(fixture.Edit(1), Qt::Key_End);
  QTest::keyClicks(fixture.Edit(1), QStringLiteral(" typed"));
  QTest::keyClick(fixture.Edit(1), Qt::Key_L, Qt::ControlModifier);
  QVERIFY(form.m_bEditLabels);
  // The check mark is brought up to date by hand before it is read.
  fixture.Frame().UpdateCommandStates();
  QVERIFY(fixture.Frame().Action(cmd::EditLabels)->isChecked());
  // An article has 13 fields. In this mode the label of each row gives way to a list of all 13
  // names, and the list of row n stands at name n.
  for (int row = 0; row < 13; ++row) {
    QVERIFY(form.NameCombo(row)->isVisible());
    QVERIFY(!form.Label(row)->isVisible());
    QCOMPARE(form.NameCombo(row)->count(), 13);
    QCOMPARE(form.NameCombo(row)->currentIndex(), row);
  }
  QCOMPARE(form.NameCombo(2)->currentText(), QStringLiteral("journal"));
  // What was typed is stored, not dropped.
  QCOMPARE(fixture.Text(1), QStringLiteral("Title one typed"));
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string("Title one typed"));
  QVERIFY(fixture.Doc().IsModified());

  // The mode stays while moving; Up and Down in a list move between fields.
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);
  QVERIFY(form.NameCombo(0)->isVisible());
  // With its list closed, row 1 must keep name 1 when Down is pressed. Were the key taken as a
  // choice, the index would become 2 and a swap would follow.
  form.NameCombo(1)->setFocus();
  QTest::keyClick(form.NameCombo(1), Qt::Key_Down);
  QCOMPARE(form.NameCombo(1)->currentIndex(), 1);

  fixture.Trigger(cmd::EditLabels);
  QVERIFY(!form.m_bEditLabels);
  QVERIFY(form.Label(0)->isVisible());
  QVERIFY(!form.NameCombo(0)->isVisible());
  // The label shows the name in capitals, while the database and the name lists hold it as
  // "author".
  QCOMPARE(form.Label(0)->text(), QStringLiteral("AUTHOR"));

  // A record that fails its checks keeps the mode as it is.
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  // A single opening brace leaves the field unbalanced, which is enough to fail the checks.
  QTest::keyClicks(fixture.Edit(0), QStringLiteral("{"));
  fixture.m_messages.Clear();
  fixture.Trigger(cmd::EditLabels);
  QVERIFY(!form.m_bEditLabels);
  // The messages were cleared just before the command, so the one entry is the refusal itself.
  QCOMPARE(fixture.m_messages.m_entries.size(), std::size_t{1});
}

void TestFormFields::swapMovesTheTexts() {
  FormFixture fixture;
  CLitmarkView& form = fixture.OpenInForm(kTwoArticles);
  fixture.Db().m_bKeepTogether = false;  // "Keep Together" as Open read it
  fixture.Trigger(cmd::EditLabels);
  // No step is needed here, so Return confirms the name the row already has. This must not count
  // as a change, or closing would ask about nothing.
  ChooseName(form.NameCombo(0), 0);  // its own name: nothing happens
  QCOMPARE(fixture.Text(0), QStringLiteral("Anna"));
  QVERIFY(!fixture.Doc().IsModified());
  // Without Keep Together only the texts of this record change places. Row 0 stays author and now
  // holds "Title one", row 1 stays title and holds "Anna".
  ChooseName(form.NameCombo(0), 1);
  QCOMPARE(fixture.Text(0), QStringLiteral("Title one"));
  QCOMPARE(fixture.Text(1), QStringLiteral("Anna"));
  QCOMPARE(fixture.Db().FieldName(0), std::string("author"));
  // The list was left at "title" by the choice, but has to go back to "author", because the field
  // of the row is still the same.
  QCOMPARE(form.NameCombo(0)->currentText(), QStringLiteral("author"));
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(0), std::string("Title one"));  // stored
  QCOMPARE(fixture.Db().RecordAt(1)->FieldRef(0), std::string("Bert"));  // others untouched
  QVERIFY(fixture.Doc().IsModified());  // closing asks before the swap is lost
}

void TestFormFields::firstStartSwapMovesTheTexts() {
  // The manual presents the exchange of texts as what choosing a name does;
  // on a first start it moved the fields instead.
  FormFixture fixture;  // no settings file yet
  CLitmarkView& form = fixture.OpenInForm(kTwoArticles);
  // The test sets nothing itself: the value must be the one the program wrote on its first start,
  // and the swap below then runs on it.
  QVERIFY(fixture.ReadFile("litmark.ini").find("Keep Together=FALSE") != std::string::npos);
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  // Ctrl+L goes to whatever has the focus, which the click has just given to row 0.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
  QVERIFY(form.m_bEditLabels);
  ChooseName(form.NameCombo(0), 1);
  QCOMPARE(fixture.Db().FieldName(0), std::string("author"));
  QCOMPARE(fixture.Text(0), QStringLiteral("Title one"));
  QCOMPARE(fixture.Text(1), QStringLiteral("Anna"));
}

void TestFormFields::swapWithKeepTogetherMovesTheFields() {
  FormFixture fixture;
  CLitmarkView& form = fixture.OpenInForm(kTwoArticles);
  // Set once the file is open and before the first choice, so that the swap finds it.
  fixture.Db().m_bKeepTogether = true;
  fixture.Trigger(cmd::EditLabels);
  // With Keep Together the fields themselves change places, each name taking its text along, for
  // the whole type. Row 0 shows "Title one" just as it does when only texts are exchanged, so the
  // names checked next are what tells the two ways apart.
  ChooseName(form.NameCombo(0), 1);
  QCOMPARE(fixture.Db().FieldName(0), std::string("title"));
  QCOMPARE(fixture.Db().FieldName(1), std::string("author"));
  QCOMPARE(fixture.Text(0), QStringLiteral("Title one"));
  QCOMPARE(fixture.Text(1), QStringLiteral("Anna"));
  QCOMPARE(form.NameCombo(0)->currentText(), QStringLiteral("title"));
  QCOMPARE(form.NameCombo(1)->currentText(), QStringLiteral("author"));
  // The other article keeps its texts with their names; the books are not
  // of the type.
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);
  QCOMPARE(fixture.Text(0), QStringLiteral("Title two"));
  QCOMPARE(fixture.Text(1), QStringLiteral("Bert"));
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);
  // The third record is a book. Had its fields been swapped as well, row 0 would show "Book one".
  QCOMPARE(fixture.Text(0), QStringLiteral("Carl"));
}

void TestFormFields::addFieldAddsToEveryRecordOfTheType() {
  FormFixture fixture;
  // Record 3 is the first book. Its type has 15 fields, numbers 0 to 14, so the field added
  // becomes number 15 and the 16th row.
  CLitmarkView& form = fixture.OpenInForm(kTwoArticles, 3);
  fixture.Frame().resize(fixture.Frame().width(), 400);  // the rows do not fit
  // The new height has to reach the layout before any position is measured.
  QApplication::processEvents();
  // Typed in capitals, the name is stored and shown in lower case.
  fixture.m_dialogAnswer = AddFieldAnswer(QStringLiteral("ISBN"));
  QTest::keyClick(fixture.Edit(0), Qt::Key_D, Qt::ControlModifier);
  QCOMPARE(fixture.m_nDialogs, 1);
  // The new row is scrolled into view, all of it.
  const QRect shown(fixture.Edit(15)->mapTo(form.viewport(), QPoint(0, 0)),
                    fixture.Edit(15)->size());
  // mapTo gives the edit's corner in the viewport's own coordinates, which makes the two
  // rectangles comparable. contains() holds only if the whole edit is inside, so a row cut off at
  // the bottom fails.
  QVERIFY(form.viewport()->rect().contains(shown));
  QCOMPARE(fixture.Db().FieldName(15), std::string("isbn"));
  QCOMPARE(form.m_nVisibleRows, 16);
  QCOMPARE(form.Label(15)->text(), QStringLiteral("isbn"));  // no kind letter
  QCOMPARE(fixture.Focused(), fixture.Edit(15));
  QTest::keyClicks(fixture.Edit(15), QStringLiteral("0-12"));
  // Page Down leaves the record and thereby stores "0-12" in it. The next book has the new row
  // too, but an empty one.
  QTest::keyClick(fixture.Edit(15), Qt::Key_PageDown);
  QCOMPARE(form.m_nVisibleRows, 16);  // the other book has it too
  QCOMPARE(fixture.Text(15), QString());
  QCOMPARE(fixture.Db().RecordAt(2)->FieldRef(15), std::string("0-12"));
  // Two steps back lead from b2 over b1 to a2, an article, which still has its 13 rows.
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageUp);
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageUp);
  QCOMPARE(form.m_nVisibleRows, 13);  // the article has not
}

void TestFormFields::addFieldRefusals() {
  FormFixture fixture;
  CLitmarkView& form = fixture.OpenInForm(kTwoArticles);
  // The article already has "journal", and capitals make no difference. The message gives the name
  // as the type spells it, and the focus goes to that field, row 2.
  fixture.m_dialogAnswer = AddFieldAnswer(QStringLiteral("Journal"));
  fixture.Trigger(cmd::EditAddField);
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"A journal field already exists"});
  QCOMPARE(fixture.Focused(), fixture.Edit(2));
  QCOMPARE(form.m_nVisibleRows, 13);

  // The dialog itself keeps names with blanks; the database refuses
  // parentheses and apostrophes after the dialog has closed.
  fixture.m_messages.Clear();
  bool stayedOpen = false;
  fixture.m_dialogAnswer = [&stayedOpen](QDialog& dialog) {
    auto& add = static_cast<CAddFieldDlg&>(dialog);
    QTest::keyClicks(add.NamesCombo()->lineEdit(), QStringLiteral("my field"));
    // OK must be refused here, so the dialog is still open afterwards. Cancel then closes it, and
    // the false returned tells the command that no name was chosen.
    stayedOpen = !Press(dialog, add.OkButton());
    QTest::mouseClick(add.CancelButton(), Qt::LeftButton);
    return false;
  };
  fixture.Trigger(cmd::EditAddField);
  QVERIFY(stayedOpen);
  // The two refusals differ in their text: the dialog's list of characters has no parentheses or
  // apostrophe, the database's has both. The wording therefore shows which of them refused the
  // name.
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{"Key can not contain spaces or any of \nthe characters {}\",#%@\\="});

  fixture.m_messages.Clear();
  // The apostrophe passes the dialog's own check, so OK closes it and the refusal comes from the
  // database afterwards.
  fixture.m_dialogAnswer = AddFieldAnswer(QStringLiteral("it's"));
  fixture.Trigger(cmd::EditAddField);
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{
               "Key can not contain spaces or any of \nthe characters:  {}()\",#%@'\\="});
  QCOMPARE(form.m_nVisibleRows, 13);

  // Nothing is asked while the record fails its checks.
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  QTest::keyClicks(fixture.Edit(0), QStringLiteral("}"));
  // The count is taken before the command. If it stays the same, the brace stopped the command
  // before a dialog was opened.
  const int dialogs = fixture.m_nDialogs;
  fixture.Trigger(cmd::EditAddField);
  QCOMPARE(fixture.m_nDialogs, dialogs);
}

void TestFormFields::addFieldWithoutRoom() {
  FormFixture fixture;
  constexpr int rows = CLitmarkView::kRowCount;
  // Builds the definition of a type that uses up the rows of the form, with fields named f1, f2
  // and so on up to the number of rows.
  std::string type = "@full{Full";
  for (int i = 1; i <= rows; ++i) type += ",f" + std::to_string(i) + "=O";
  const std::string definitions = fixture.WriteFile("full.bib", type + "}");
  // Both files must be there before the form opens, because the type has to be known when the
  // record of type full is read.
  fixture.WriteFile("litmark.ini", "[Files]\nField Definitions=" + definitions + "\n");
  // Names count from 1 and rows from 0, so the last name belongs to row rows - 1.
  const std::string last = "f" + std::to_string(rows);
  CLitmarkView& form = fixture.OpenInForm("@full{x1, " + last + " = {last}}\n");
  QCOMPARE(form.m_nVisibleRows, rows);
  QVERIFY(form.Label(rows - 1)->isVisible());
  QCOMPARE(form.Label(rows - 1)->text(), ToQString("F" + std::to_string(rows)));
  QCOMPARE(fixture.Text(rows - 1), QStringLiteral("last"));
  // Row 3 gets the focus so that the end of the test can show that a refusal leaves it there.
  QTest::mouseClick(fixture.Edit(3), Qt::LeftButton);
  // This name is new and has no forbidden character, so only the lack of room can refuse it.
  fixture.m_dialogAnswer = AddFieldAnswer(QStringLiteral("extra"));
  fixture.Trigger(cmd::EditAddField);
  QCOMPARE(fixture.m_messages.Texts(),
           std::vector<std::string>{"There are not enough spare fields to change type."});
  // Index rows is one past the last field; an empty name there means that nothing was added.
  QCOMPARE(fixture.Db().FieldName(rows), std::string());
  QCOMPARE(fixture.Focused(), fixture.Edit(3));
}

// A row holds the text of a settings file, the fields the type already has, the names the dialog
// must offer and the names it must not.
void TestFormFields::addFieldDialogList_data() {
  QTest::addColumn<QString>("ini");
  QTest::addColumn<QStringList>("typeFields");
  QTest::addColumn<QStringList>("offered");
  QTest::addColumn<QStringList>("left_out");
  const QStringList common{QStringLiteral("doi"),     QStringLiteral("eprint"),
                           QStringLiteral("isbn"),    QStringLiteral("issn"),
                           QStringLiteral("keywords"), QStringLiteral("language"),
                           QStringLiteral("url")};
  // Without the setting the dialog offers Crossref and the common names. The lower-case spelling
  // must not turn up as a second entry.
  QTest::newRow("setting absent") << QString() << QStringList{}
                                  << (QStringList{QStringLiteral("Crossref")} + common)
                                  << QStringList{QStringLiteral("crossref")};
  // Commas and blanks both separate names, so the setting holds four. Three of them are common
  // names as well and must still be listed once, which the test checks with a set.
  QTest::newRow("commas and blanks")
      << QStringLiteral("[Settings]\nAdd Fields=isbn, url doi myfield\n") << QStringList{}
      << (QStringList{QStringLiteral("myfield")} + common) << QStringList{};
  // The type spells its fields in lower case and the setting has Crossref and DOI; both must be
  // left out all the same. The common names the type lacks are still offered.
  QTest::newRow("the type's own fields, in any case")
      << QStringLiteral("[Settings]\nAdd Fields=Crossref, DOI\n")
      << QStringList{QStringLiteral("author"), QStringLiteral("doi"), QStringLiteral("crossref")}
      << QStringList{QStringLiteral("url"), QStringLiteral("isbn")}
      << QStringList{QStringLiteral("author"), QStringLiteral("doi"), QStringLiteral("DOI"),
                     QStringLiteral("Crossref"), QStringLiteral("crossref")};
}

void TestFormFields::addFieldDialogList() {
  QFETCH(QString, ini);
  QFETCH(QStringList, typeFields);
  QFETCH(QStringList, offered);
  QFETCH(QStringList, left_out);
  RecordingMessages messages;
  // The settings come from a string and the dialog is built directly, so this test needs neither a
  // file nor the form.
  CSettingsFile settings = CSettingsFile::InMemory(ToStdString(ini));
  CAddFieldDlg dialog(settings, messages);
  // The type's fields are handed over before show(), since the list read below must already leave
  // them out.
  for (const QString& field : typeFields) dialog.m_astrTypeFields.push_back(ToStdString(field));
  dialog.show();
  QStringList shown;
  for (int i = 0; i < dialog.NamesCombo()->count(); ++i) shown << dialog.NamesCombo()->itemText(i);
  for (const QString& name : offered) QVERIFY2(shown.contains(name), qPrintable(name));
  for (const QString& name : left_out) QVERIFY2(!shown.contains(name), qPrintable(name));
  // The list must already be in alphabetical order without regard to case, so a sorted copy has to
  // equal it.
  QStringList sorted = shown;
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  QCOMPARE(shown, sorted);
  // A set drops repeated names, so equal sizes mean that no name is listed twice.
  QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());

  // A name of 21 characters is refused, one of 20 taken.
  QTest::keyClicks(dialog.NamesCombo()->lineEdit(), QStringLiteral("abcdefghijklmnopqrstu"));
  // The letters a to u make 21 characters. The refusal keeps the dialog open with its text, so one
  // Backspace leaves a to t, 20 characters, and the same dialog accepts them.
  QVERIFY(!Press(dialog, dialog.OkButton()));
  QCOMPARE(messages.Texts(), std::vector<std::string>{"Please enter no more than 20 characters."});
  QTest::keyClick(dialog.NamesCombo()->lineEdit(), Qt::Key_Backspace);
  QVERIFY(Press(dialog, dialog.OkButton()));
  // The name is exactly what was typed, so the edit was empty at first and not filled with a name
  // from the list.
  QCOMPARE(dialog.m_strName, std::string("abcdefghijklmnopqrst"));
}

void TestFormFields::addFieldOffersTheCommonNamesTheTypeLacks() {
  FormFixture fixture;
  fixture.OpenInForm(kTwoArticles);
  QStringList shown;
  // The names are copied while the dialog exists, and the false returned makes the command add
  // nothing.
  fixture.m_dialogAnswer = [&shown](QDialog& dialog) {
    auto& add = static_cast<CAddFieldDlg&>(dialog);
    for (int i = 0; i < add.NamesCombo()->count(); ++i) shown << add.NamesCombo()->itemText(i);
    return false;
  };
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
  // Without this check a dialog that never opened would leave the list empty, and the names that
  // must be absent would seem to be right.
  QCOMPARE(fixture.m_nDialogs, 1);
  for (const char* name : {"doi", "url", "isbn", "issn", "eprint", "keywords", "language"})
    QVERIFY2(shown.contains(QString::fromLatin1(name)), name);
  // By default the dialog offers Crossref to a type that lacks it. Here it is missing in both
  // spellings, so the command must have passed on the article's own fields.
  for (const char* name : {"author", "journal", "abstract", "crossref", "Crossref"})
    QVERIFY2(!shown.contains(QString::fromLatin1(name)), name);
}

void TestFormFields::editFieldIsOneStepOfTheHistory() {
  FormFixture fixture;
  fixture.OpenInForm(kTwoArticles);
  QString caption;
  fixture.m_dialogAnswer = [&caption](QDialog& dialog) {
    auto& edit = static_cast<CEditFieldDlg&>(dialog);
    // The caption is kept in a variable outside, as the dialog cannot be asked once the command
    // has returned.
    caption = edit.FieldLabel()->text();
    QTest::keyClick(edit.TextEdit(), Qt::Key_End, Qt::ControlModifier);
    // In this edit Return starts a new line and does not press OK, so a field can hold several
    // lines.
    QTest::keyClick(edit.TextEdit(), Qt::Key_Return);
    QTest::keyClicks(edit.TextEdit(), QStringLiteral("second line"));
    return Press(dialog, edit.OkButton());
  };
  // With the focus on the key there is no field to edit, so the command must not open a dialog.
  QTest::mouseClick(fixture.KeyWidget(), Qt::LeftButton);
  fixture.Trigger(cmd::EditField);  // the key: nothing happens
  QCOMPARE(fixture.m_nDialogs, 0);

  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  QTest::keyClick(fixture.Edit(1), Qt::Key_E, Qt::ControlModifier);
  QCOMPARE(caption, QStringLiteral("title"));
  QCOMPARE(fixture.Text(1), QStringLiteral("Title one\nsecond line"));
  // Stored at once, one step of the history.
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string("Title one\nsecond line"));
  QVERIFY(fixture.Doc().IsModified());
  QCOMPARE(fixture.Doc().History().UndoName(), std::string("Edit field title"));
  fixture.Activate();  // the window the dialog was over
  // One undo takes back the line break and the words together, in the form and in the stored
  // record, and the document then counts as unchanged.
  QTest::keyClick(fixture.Edit(1), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(fixture.Text(1), QStringLiteral("Title one"));
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string("Title one"));
  QVERIFY(!fixture.Doc().IsModified());
  // Goes on to a2, so the Cancel below is tried on a record that has not been edited.
  QTest::keyClick(fixture.Edit(1), Qt::Key_PageDown);

  // Cancel changes nothing.
  fixture.m_dialogAnswer = [](QDialog&) { return false; };
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  fixture.Trigger(cmd::EditField);
  QCOMPARE(fixture.Text(1), QStringLiteral("Title two"));
}

// The class is declared in a .cpp file, so the code moc generates for it has to be included at the
// end, after the declaration.
QTEST_MAIN(TestFormFields)
#include "tst_form_fields.moc"
