// The record form's editing: the checks a record must pass before it is
// left, what marks the document modified, Undo, moving between fields and
// records with the keys, the type change and the form's record commands.

#include <QClipboard>
#include <QtTest>

#include "bibtex/bib_writer.h"
#include "form_fixture.h"

namespace {

// This is the start of the message: the tests append the rejected text to it. Failed quote checks
// give the same wording, so `Smi"th`, which has no braces at all, is also reported with it.
const char kBraces[] = "The author field does not have matching braces: ";
// This is the whole message, line break included, and it is compared exactly. It doesn't name the
// offending character; the form shows that by selecting it.
const char kKeyWarning[] = "Key can not contain spaces or any of \nthe characters {}\",#%@\\=";

// The edit must be a QLineEdit or a QPlainTextEdit, since the second cast is used unchecked and
// any other widget would dereference null. A selection that spans lines in a QPlainTextEdit comes
// back with U+2029 where the line breaks are, not "\n".
QString SelectedText(QWidget* edit) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->selectedText();
  return qobject_cast<QPlainTextEdit*>(edit)->textCursor().selectedText();
}

// In a multi-line edit the position counts from the start of the whole text, with one for each
// line break, not from the start of the caret's line. The same two widget types are required as in
// SelectedText.
int Caret(QWidget* edit) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->cursorPosition();
  return qobject_cast<QPlainTextEdit*>(edit)->textCursor().position();
}

// The click moves the focus as a user would, so whatever the form does on a focus change happens
// here too. With replace, Ctrl+A selects the old text and the first typed character overwrites it.
// An empty text therefore leaves the old text selected but still there, and the caller has to
// press Delete to empty the field.
void TypeInto(QWidget* edit, const QString& text, bool replace = true) {
  QTest::mouseClick(edit, Qt::LeftButton);
  if (replace) QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

}  // namespace

// Each slot builds its own FormFixture, so no record, message or undo history passes from one test
// to the next. Two countings meet in the checks: m_nRecord starts at 1 and RecordAt at 0, so the
// record shown as 2 is RecordAt(1). The tests also tell apart text shown in the widgets, text in
// Db().m_work and text stored in the record that RecordAt returns; many of them turn on which of
// these has changed.
class TestFormEditing : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this with fieldChecks by the _data suffix and runs that slot once for each row
  // added here, so the two names must change together.
  void fieldChecks_data();
  void fieldChecks();
  void keyCheckSelectsTheFirstBadCharacter();
  void fieldWarningComesBeforeTheKeyWarning();
  void typedKeyMarksTheDocumentModifiedAtOnce();
  void leavingARecordWithAnotherRecordsKeySaysSo();
  void undoTakesBackTheLastChangedFieldOnly();
  void undoKeysBelongToTheCommand();
  void tabAndShiftTabMoveBetweenFields();
  void upAndDownKeepTheCaretOffset();
  void upAndDownInsideAMultiLineField();
  void linesTypedInAFieldBreakAsTheFilesLines();
  void emptyFieldsOfTheFileStayUnlessTheUserEmptiesAField();
  void recordNavigationAndItsEnabling();
  void updateAndRestore();
  void typeChangeCarriesTheTexts();
  void typeListAndKeyAreReachedByTheirMnemonics();
  void cutOfTheOnlyRecord();
  void recordCutAndCopyFromTheForm();
  void addAndInsertFromTheForm();
  void clipboardCommandsWorkOnTheFieldLastFocused();
  void saveWithSortOnSave();
  void closingAsksForTextTypedInTheForm();
  void commandsThatReplaceTheDocumentAskForTextTypedInTheForm_data();
  void commandsThatReplaceTheDocumentAskForTextTypedInTheForm();
  void aChangedFileIsNotReloadedOverTextTypedInTheForm();
};

// The rows fix the rule's edges. `a}{b` has as many opening as closing braces but closes one
// before any is open, so comparing totals is not enough. A backslash excuses a quote but not a
// brace. A value quoted as a whole passes, while two quoted parts with a comma between them fail.
void TestFormEditing::fieldChecks_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  QTest::newRow("unclosed brace") << QStringLiteral("{Smith") << false;
  QTest::newRow("closing brace first") << QStringLiteral("Smith}") << false;
  QTest::newRow("braces crossed") << QStringLiteral("a}{b") << false;
  QTest::newRow("backslash does not protect") << QStringLiteral("\\{Smith") << false;
  QTest::newRow("quoted value with comma") << QStringLiteral("\"Smith, John\"") << true;
  QTest::newRow("second quoted part") << QStringLiteral("\"Smith, John\", \"B\"") << false;
  QTest::newRow("one quote") << QStringLiteral("Smi\"th") << false;
  QTest::newRow("escaped quote") << QStringLiteral("Smi\\\"th") << true;
  QTest::newRow("balanced") << QStringLiteral("{Smith}, {Anna}") << true;
}

// Each row types into the author field and tries to leave with Page Down. A valid text lets the
// form go on to record 2 silently; an invalid one gives exactly one message, keeps the user on
// record 1 and selects the text for retyping.
void TestFormEditing::fieldChecks() {
  QFETCH(QString, text);
  QFETCH(bool, valid);
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.Edit(0), text);
  // Anything reported while opening or typing is dropped, so the checks below see just what
  // leaving the record raises.
  fixture.m_messages.Clear();
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);
  if (valid) {
    QVERIFY(fixture.m_messages.m_entries.empty());
    QCOMPARE(fixture.Db().m_nRecord, 2);
    return;
  }
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{kBraces + ToStdString(text)});
  QCOMPARE(fixture.Db().m_nRecord, 1);  // the user stays on the record
  QCOMPARE(fixture.Focused(), fixture.Edit(0));
  QCOMPARE(SelectedText(fixture.Edit(0)), text);
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(0), std::string("Anna Smith"));  // not stored
}

// In `Smith 2000{` the space is at offset 5 and the brace at offset 10. Both are forbidden, and
// the selection must cover the first alone, hence start 5 and a selected text of one space.
void TestFormEditing::keyCheckSelectsTheFirstBadCharacter() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.KeyWidget(), QStringLiteral("Smith 2000{"));
  fixture.m_messages.Clear();
  fixture.Trigger(cmd::NextRecord);
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{kKeyWarning});
  QCOMPARE(fixture.Db().m_nRecord, 1);
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
  auto* key = qobject_cast<QLineEdit*>(fixture.KeyWidget());
  QCOMPARE(key->selectionStart(), 5);
  QCOMPARE(key->selectedText(), QStringLiteral(" "));
}

// The key is spoilt first and the author second, yet the author's warning must come first: the
// order follows the checks, not the typing. One command reports both faults instead of stopping at
// the first.
void TestFormEditing::fieldWarningComesBeforeTheKeyWarning() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.KeyWidget(), QStringLiteral("a{b"));
  TypeInto(fixture.Edit(0), QStringLiteral("{Smith"));
  fixture.m_messages.Clear();
  fixture.Trigger(cmd::UpdateRecord);
  QCOMPARE(fixture.m_messages.Texts(),
           (std::vector<std::string>{std::string(kBraces) + "{Smith", kKeyWarning}));
  // Leaving the key edit, and then the command, ended the runs of typing:
  // steps of the history, stored as typed. The checks keep the user on the
  // record all the same.
  QCOMPARE(fixture.Db().RecordAt(0)->m_strKey, std::string("a{b"));
  // The author was typed last, so its step is on top of the history, above the one for the key.
  QCOMPARE(fixture.Doc().History().UndoName(), std::string("Typing in author"));
  QCOMPARE(fixture.Db().m_nRecord, 1);
}

void TestFormEditing::typedKeyMarksTheDocumentModifiedAtOnce() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.KeyWidget(), QStringLiteral("smith1999"));
  QVERIFY(fixture.Doc().IsModified());  // a new key is a change a close must ask about
  QTest::keyClick(fixture.KeyWidget(), Qt::Key_PageDown);
  QCOMPARE(fixture.Db().RecordAt(0)->m_strKey, std::string("smith1999"));

  // The key change above has already set the flag. Without clearing it, the check after the title
  // edit would pass whatever that edit did.
  fixture.Doc().SetModifiedFlag(false);
  // Page Down has moved the form to record 2, so this is that record's title, and the result is
  // looked up in RecordAt(1).
  TypeInto(fixture.Edit(1), QStringLiteral("Two, revised"));
  QTest::keyClick(fixture.Edit(1), Qt::Key_PageDown);
  QVERIFY(fixture.Doc().IsModified());
  QCOMPARE(fixture.Db().RecordAt(1)->FieldRef(1), std::string("Two, revised"));
}

// A key used twice is no reason to hold the user back: the form moves on to record 2, and the
// notice goes to the statuses, not the messages. The number in it is the 1-based position of the
// other record with that key.
void TestFormEditing::leavingARecordWithAnotherRecordsKeySaysSo() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.KeyWidget(), QStringLiteral("jones01"));
  QTest::keyClick(fixture.KeyWidget(), Qt::Key_PageDown);
  QCOMPARE(fixture.Db().m_nRecord, 2);
  QCOMPARE(fixture.m_messages.m_statuses,
           std::vector<std::string>{"Key jones01 is also used by record 2."});
  // Record 1 now has the key jones01 as well, but record 2 is left with its key untouched, so the
  // count of statuses must stay at 1.
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);  // this record's key is its own
  QCOMPARE(fixture.m_messages.m_statuses.size(), std::size_t{1});
}

void TestFormEditing::undoTakesBackTheLastChangedFieldOnly() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  CLitmarkView& form = fixture.Form();
  fixture.Frame().UpdateCommandStates();
  QVERIFY(!fixture.Frame().Action(cmd::EditUndo)->isEnabled());  // nothing typed yet

  // Four characters are typed over a selection, and one Undo brings the old name back: a run of
  // typing counts as one step.
  TypeInto(fixture.Edit(0), QStringLiteral("Anne"));
  fixture.Trigger(cmd::EditUndo);
  QCOMPARE(fixture.Text(0), QStringLiteral("Anna Smith"));

  TypeInto(fixture.Edit(0), QStringLiteral("First"));
  TypeInto(fixture.Edit(1), QStringLiteral("Second"));
  QCOMPARE(form.Focus().lastChanged, 1);
  // Two fields have changed by now. This Undo must restore the title and leave "First" in the
  // author field, which needs each field's typing to be a step of its own.
  fixture.Trigger(cmd::EditUndo);
  QCOMPARE(fixture.Text(1), QStringLiteral("One"));
  QCOMPARE(fixture.Text(0), QStringLiteral("First"));
  // Starting on the second field collected the first one's change.
  QVERIFY(fixture.Doc().IsModified());

  // On the next record the history goes on: Undo goes back to it.
  QTest::keyClick(fixture.Edit(1), Qt::Key_PageDown);
  QCOMPARE(fixture.Db().m_nRecord, 2);
  fixture.Frame().UpdateCommandStates();
  QVERIFY(fixture.Frame().Action(cmd::EditUndo)->isEnabled());
  // The title's step is already undone, so the next one back is the author's, made on record 1.
  // Undoing it has to bring that record into the form again, or the user would not see what
  // changed.
  fixture.Trigger(cmd::EditUndo);
  QCOMPARE(fixture.Db().m_nRecord, 1);
  QCOMPARE(fixture.Text(0), QStringLiteral("Anna Smith"));
}

// Ctrl+Z, Ctrl+Y and Alt+Backspace are sent to the edit itself, which has an undo of its own for
// such keys. The results must match the document's history: " more" goes, returns and goes again
// as a whole.
void TestFormEditing::undoKeysBelongToTheCommand() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QWidget* title = fixture.Edit(1);
  QTest::mouseClick(title, Qt::LeftButton);
  QTest::keyClick(title, Qt::Key_End);
  QTest::keyClicks(title, QStringLiteral(" more"));
  QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(fixture.Text(1), QStringLiteral("One"));
  // The widget's own redo would not know of the command's undo.
  QTest::keyClick(title, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(fixture.Text(1), QStringLiteral("One more"));
  QTest::keyClick(title, Qt::Key_Backspace, Qt::AltModifier);
  QCOMPARE(fixture.Text(1), QStringLiteral("One"));
}

void TestFormEditing::tabAndShiftTabMoveBetweenFields() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QTest::mouseClick(fixture.KeyWidget(), Qt::LeftButton);
  QTest::keyClick(fixture.KeyWidget(), Qt::Key_Up);  // nothing above the key
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
  QTest::keyClick(fixture.KeyWidget(), Qt::Key_Tab);
  QCOMPARE(fixture.Focused(), fixture.Edit(0));
  QTest::keyClick(fixture.Edit(0), Qt::Key_Tab);
  QCOMPARE(fixture.Focused(), fixture.Edit(1));

  QTest::keyClick(fixture.Edit(1), Qt::Key_Backtab, Qt::ShiftModifier);
  // The caret is put at the end of the author text so that the check for 0 in the key edit means
  // something: Shift+Tab does not carry the offset along, as Up and Down do.
  QTest::keyClick(fixture.Edit(0), Qt::Key_End);
  QTest::keyClick(fixture.Edit(0), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
  QCOMPARE(Caret(fixture.KeyWidget()), 0);

  // Tab on the last row must neither wrap round to the key nor leave the form, so both the focus
  // and the form's own current row stay at 12.
  QTest::mouseClick(fixture.Edit(12), Qt::LeftButton);  // annote, the last field
  QTest::keyClick(fixture.Edit(12), Qt::Key_Tab);
  QCOMPARE(fixture.Focused(), fixture.Edit(12));
  QCOMPARE(fixture.Form().Focus().current, 12);
}

void TestFormEditing::upAndDownKeepTheCaretOffset() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  qobject_cast<QLineEdit*>(fixture.Edit(0))->setCursorPosition(3);
  QTest::keyClick(fixture.Edit(0), Qt::Key_Down);
  QCOMPARE(fixture.Focused(), fixture.Edit(1));
  QCOMPARE(Caret(fixture.Edit(1)), 3);  // "One" has 3 characters
  QTest::keyClick(fixture.Edit(1), Qt::Key_Down);
  QCOMPARE(fixture.Focused(), fixture.Edit(2));
  QCOMPARE(Caret(fixture.Edit(2)), 3);
  // Offset 8 lies inside "Journal A", which has 9 characters, but past the end of "One". Going up
  // therefore has to cut it to 3.
  qobject_cast<QLineEdit*>(fixture.Edit(2))->setCursorPosition(8);
  QTest::keyClick(fixture.Edit(2), Qt::Key_Up);
  QCOMPARE(Caret(fixture.Edit(1)), 3);  // limited to the text
}

void TestFormEditing::upAndDownInsideAMultiLineField() {
  // The ini numbers fields from 1 and the form's rows from 0, so Field2 is Edit(1). The height of
  // 4 is what makes the title a QPlainTextEdit here; with default settings the tests treat it as a
  // one-line edit.
  FormFixture fixture("[Field Heights]\nField2=4\n");
  fixture.OpenInForm("@article{a1, author = {Al}, title = {x}, journal = {J}}\n");
  auto* title = qobject_cast<QPlainTextEdit*>(fixture.Edit(1));
  QVERIFY(title != nullptr);
  TypeInto(title, QStringLiteral("first"));
  QTest::keyClick(title, Qt::Key_Return);
  QTest::keyClicks(title, QStringLiteral("second"));
  QTest::keyClick(title, Qt::Key_Return);
  QTest::keyClicks(title, QStringLiteral("third"));
  QTest::keyClick(title, Qt::Key_Up);  // from the third line to the second
  // Home and Right put the caret at column 1 of the second line, a known place from which Up still
  // has a line of the same field to go to.
  QTest::keyClick(title, Qt::Key_Home);
  QTest::keyClick(title, Qt::Key_Right);
  QCOMPARE(fixture.Focused(), title);
  QTest::keyClick(title, Qt::Key_Up);  // second line to the first
  QCOMPARE(fixture.Focused(), title);
  // "first" takes offsets 0 to 5 with the caret after its last letter, and the second line starts
  // at 6, so a value below 6 means the caret is on the first line.
  QVERIFY(Caret(title) < 6);
  QTest::keyClick(title, Qt::Key_Home);
  QTest::keyClick(title, Qt::Key_Right);
  QTest::keyClick(title, Qt::Key_Up);  // first line: to the author field
  QCOMPARE(fixture.Focused(), fixture.Edit(0));
  QCOMPARE(Caret(fixture.Edit(0)), 1);  // the offset goes with it
  QTest::keyClick(fixture.Edit(0), Qt::Key_Down);
  QCOMPARE(fixture.Focused(), title);
  // Ctrl+End brings the caret to the last line, where Down has no line left in the field. On the
  // first line it would merely move to the second.
  QTest::keyClick(title, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(title, Qt::Key_Down);  // last line: to the journal field
  QCOMPARE(fixture.Focused(), fixture.Edit(2));
}

void TestFormEditing::linesTypedInAFieldBreakAsTheFilesLines() {
  // A file with LF line breaks must not get a CR LF from a typed line break,
  // nor the other way round: version control would show the line changed.
  const struct {
    const char* file;
    // The edit holds the same two lines in both cases; what differs is how storing writes the
    // break between them. Each sample has a single line break, the one at its end, and that alone
    // decides the outcome.
    const char* stored;
  } cases[] = {
      {"@article{a1, author = {Al}, title = {x}}\n", "first\nsecond"},
      {"@article{a1, author = {Al}, title = {x}}\r\n", "first\r\nsecond"},
  };
  for (const auto& c : cases) {
    FormFixture fixture("[Field Heights]\nField2=4\n");
    fixture.OpenInForm(c.file);
    auto* title = qobject_cast<QPlainTextEdit*>(fixture.Edit(1));
    QVERIFY(title != nullptr);
    TypeInto(title, QStringLiteral("first"));
    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClicks(title, QStringLiteral("second"));
    // Ctrl+U stores the form in the record. The comparison reads the stored record, not the
    // widget, because the line break is converted on the way there.
    QTest::keyClick(title, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string(c.stored));
  }
}

void TestFormEditing::emptyFieldsOfTheFileStayUnlessTheUserEmptiesAField() {
  // key = "" keeps BibTeX from taking the key of the cross-referenced entry:
  // storing the form must not drop it. A field the user empties is dropped.
  FormFixture fixture;
  fixture.OpenInForm("@article{a1, author = {Al}, title = {x}, key = \"\", crossref = {j}}\n");
  // The row is looked up by name, and a negative result would mean the form has no such field.
  // Without this check the test could pass on a form that never showed the empty key.
  const int key = fixture.Row("key");
  QVERIFY(key >= 0);
  // Typing nothing leaves the old title selected, and the Delete that follows removes it. That
  // makes the title a field emptied by the user, in contrast to key, which was empty in the file
  // and is not touched.
  TypeInto(fixture.Edit(1), QString());
  QTest::keyClick(fixture.Edit(1), Qt::Key_Delete);
  QTest::keyClick(fixture.Edit(1), Qt::Key_U, Qt::ControlModifier);
  CBibDatabase& db = fixture.Db();
  db.GoFirst(true);
  // The title is gone altogether, while key stays, written as {} although the file had "". The
  // other fields keep their order.
  QCOMPARE(QString::fromStdString(RecordText(db)),
           QStringLiteral("@article{a1,\n\tauthor={Al},\n\tkey={},\n\tcrossref={j}\n}\n\n"));
}

void TestFormEditing::recordNavigationAndItsEnabling() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  CMainFrame& frame = fixture.Frame();
  // The states are refreshed before each look, so that the answer is for the record shown now and
  // not for an earlier one.
  auto enabled = [&frame](int id) {
    frame.UpdateCommandStates();
    return frame.Action(id)->isEnabled();
  };
  QVERIFY(!enabled(cmd::PrevRecord) && !enabled(cmd::FirstRecord));
  QVERIFY(enabled(cmd::NextRecord) && enabled(cmd::LastRecord));
  fixture.Trigger(cmd::LastRecord);
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("brown03"));
  QCOMPARE(fixture.Focused(), fixture.Edit(0));
  QVERIFY(!enabled(cmd::NextRecord) && !enabled(cmd::LastRecord));
  // At either end the Page keys do nothing, just as the matching commands are disabled there: the
  // number stays 3 here, and 1 after Page Up below.
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageDown);  // stays on the last record
  QCOMPARE(fixture.Db().m_nRecord, 3);
  fixture.Trigger(cmd::PrevRecord);
  QCOMPARE(fixture.Form().TypeCombo()->currentText(), QStringLiteral("Book"));
  QCOMPARE(fixture.Text(2), QStringLiteral("IEEE"));  // publisher
  fixture.Trigger(cmd::FirstRecord);
  QCOMPARE(fixture.Db().m_nRecord, 1);
  QTest::keyClick(fixture.Edit(0), Qt::Key_PageUp);
  QCOMPARE(fixture.Db().m_nRecord, 1);

  // With one record the form is at the first and the last position at once, so all four moves must
  // be off.
  FormFixture single;
  single.OpenInForm("@article{only, title = {T}}\n");
  CMainFrame& one = single.Frame();
  for (const int id : {cmd::NextRecord, cmd::PrevRecord, cmd::FirstRecord, cmd::LastRecord}) {
    one.UpdateCommandStates();
    QVERIFY(!one.Action(id)->isEnabled());
  }
  one.UpdateCommandStates();
  QVERIFY(one.Action(cmd::RecordPaste)->isEnabled());
  QVERIFY(!one.Action(cmd::EditSelectAll)->isEnabled());
}

void TestFormEditing::updateAndRestore() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.Edit(1), QStringLiteral("Stored"));
  QTest::keyClick(fixture.Edit(1), Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string("Stored"));
  // Restoring goes back to the text last stored, not to the one in the file: the title returns to
  // "Stored", although the file has "One".
  TypeInto(fixture.Edit(1), QStringLiteral("Dropped"));
  QTest::keyClick(fixture.Edit(1), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(fixture.Text(1), QStringLiteral("Stored"));
}

// Changing the type must not lose a text the new type has no field for. Book gets journal as an
// added row, while author and abstract move to Book's rows of those names and publisher, which the
// record had no text for, is empty.
void TestFormEditing::typeChangeCarriesTheTexts() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  CTypeCombo* types = fixture.Form().TypeCombo();
  QTest::mouseClick(types, Qt::LeftButton);  // the list drops
  QTest::keyClick(types->view(), Qt::Key_Down);
  QTest::keyClick(types->view(), Qt::Key_Return);
  QCOMPARE(types->currentText(), QStringLiteral("Book"));
  CBibDatabase& db = fixture.Db();
  // The type is a position in the list counted from 0: Down moved from Article at 0 to Book at 1.
  QCOMPARE(db.m_work.m_nType, 1);
  QVERIFY(fixture.Doc().IsModified());
  const int journal = fixture.Row("journal");
  QCOMPARE(journal, 15);  // the new last field of Book
  QCOMPARE(fixture.Text(journal), QStringLiteral("Journal A"));
  QCOMPARE(fixture.Text(fixture.Row("author")), QStringLiteral("Anna Smith"));
  QCOMPARE(fixture.Text(fixture.Row("abstract")), QStringLiteral("About one"));
  QCOMPARE(fixture.Text(fixture.Row("publisher")), QString());
  // The added field is at row 15, so there are 16 rows counted from 0.
  QCOMPARE(fixture.Form().m_nVisibleRows, 16);

  // Every book now has the field.
  fixture.Trigger(cmd::NextRecord);
  QCOMPARE(fixture.Row("journal"), 15);
  QCOMPARE(fixture.Text(15), QString());
}

void TestFormEditing::typeListAndKeyAreReachedByTheirMnemonics() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  CTypeCombo* types = fixture.Form().TypeCombo();
  QTest::keyClick(fixture.Edit(1), Qt::Key_T, Qt::AltModifier);
  QCOMPARE(fixture.Focused(), types);
  QTest::keyClick(types, Qt::Key_Down, Qt::AltModifier);  // the list drops
  // The list may take some turns of the event loop to appear. Waiting for it keeps the next keys
  // from reaching a view that is not yet shown.
  QTRY_VERIFY(types->view()->isVisible());
  QTest::keyClick(types->view(), Qt::Key_Down);
  QTest::keyClick(types->view(), Qt::Key_Return);
  QCOMPARE(types->currentText(), QStringLiteral("Book"));
  QCOMPARE(fixture.Db().m_work.m_nType, 1);
  QTest::keyClick(types, Qt::Key_K, Qt::AltModifier);
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
}

// The database never falls to zero records here: cutting the last one leaves a single blank
// record, with the focus on its key. The clipboard must hold "T2", so text typed but not yet
// stored is part of the cut.
void TestFormEditing::cutOfTheOnlyRecord() {
  FormFixture fixture;
  fixture.OpenInForm("@article{only, author = {A}, title = {T}}\n");
  TypeInto(fixture.Edit(1), QStringLiteral("T2"));
  fixture.Trigger(cmd::RecordCut);
  QCOMPARE(fixture.Db().GetCount(), 1);
  QCOMPARE(fixture.Db().m_work.m_strKey, std::string());
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QString());
  QCOMPARE(fixture.Text(1), QString());
  QVERIFY(fixture.Doc().IsModified());  // the file still holds the record
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
  QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("T2")));
}

void TestFormEditing::recordCutAndCopyFromTheForm() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook, 2);
  // The copy must contain this text although no command has stored it: copying takes the record as
  // the form shows it.
  TypeInto(fixture.Edit(1), QStringLiteral("Two, typed"));
  fixture.Trigger(cmd::RecordCopy);
  QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Two, typed")));
  QCOMPARE(fixture.Db().GetCount(), 3);
  fixture.Trigger(cmd::RecordCut);
  QCOMPARE(fixture.Db().GetCount(), 2);
  QVERIFY(fixture.Doc().IsModified());
  QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("jones01")));
  // After the cut the form shows the record that followed, and the list view has lost a row as
  // well.
  QCOMPARE(fixture.Form().KeyEdit()->Text(), QStringLiteral("brown03"));
  QCOMPARE(fixture.Frame().ListView()->model()->rowCount(), 2);

  // A record that fails its checks is neither copied nor cut.
  TypeInto(fixture.Edit(0), QStringLiteral("{Brown"));
  // The earlier cut left a record on the clipboard. It has to go first, or an empty clipboard
  // could not show that the refused cut wrote nothing.
  QGuiApplication::clipboard()->clear();
  fixture.Trigger(cmd::RecordCut);
  QCOMPARE(fixture.Db().GetCount(), 2);
  QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
}

// Add puts the new record at the end, as number 4 after three, while Insert puts it in the place
// of the one shown. The types differ too: Add from a Book gives a Book, but Insert with a Book
// shown gives an Article.
void TestFormEditing::addAndInsertFromTheForm() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook, 2);
  fixture.Trigger(cmd::RecordAdd);
  QCOMPARE(fixture.Db().GetCount(), 4);
  QCOMPARE(fixture.Db().m_nRecord, 4);
  QCOMPARE(fixture.Form().TypeCombo()->currentText(), QStringLiteral("Book"));
  QCOMPARE(fixture.Focused(), fixture.KeyWidget());
  QTest::keyClicks(fixture.KeyWidget(), QStringLiteral("new04"));
  fixture.Trigger(cmd::RecordInsert);
  QCOMPARE(fixture.Db().GetCount(), 5);
  QCOMPARE(fixture.Db().m_nRecord, 4);
  QCOMPARE(fixture.Form().TypeCombo()->currentText(), QStringLiteral("Article"));
  // The inserted record took number 4 and pushed this one to number 5, which is RecordAt(4).
  // Finding the key there also shows that it was stored before the insertion.
  QCOMPARE(fixture.Db().RecordAt(4)->m_strKey, std::string("new04"));
  QCOMPARE(fixture.Frame().ListView()->model()->rowCount(), 5);

  // Nothing is added while the shown record fails its checks.
  TypeInto(fixture.Edit(0), QStringLiteral("a}"));
  fixture.Trigger(cmd::RecordAdd);
  QCOMPARE(fixture.Db().GetCount(), 5);
}

void TestFormEditing::clipboardCommandsWorkOnTheFieldLastFocused() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QWidget* author = fixture.Edit(0);
  QTest::mouseClick(author, Qt::LeftButton);
  QTest::keyClick(author, Qt::Key_Home);
  QTest::keyClick(author, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(author, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(fixture.Text(0), QString());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Anna Smith"));
  // Undo brings the text back but leaves the clipboard alone, and the paste below relies on that.
  fixture.Trigger(cmd::EditUndo);  // takes the cut back
  QCOMPARE(fixture.Text(0), QStringLiteral("Anna Smith"));

  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  QTest::keyClick(fixture.Edit(1), Qt::Key_End);
  // The type list can't take a paste, so the command must go to the title, the field that last had
  // the focus, at the caret End left there: "One" becomes "OneAnna Smith".
  fixture.Form().TypeCombo()->setFocus();  // the focus leaves the field
  fixture.Trigger(cmd::EditPaste);
  QCOMPARE(fixture.Text(1), QStringLiteral("OneAnna Smith"));
  fixture.Trigger(cmd::EditUndo);
  QCOMPARE(fixture.Text(1), QStringLiteral("One"));
}

void TestFormEditing::saveWithSortOnSave() {
  FormFixture fixture("[Files]\nSort on save=TRUE\n");
  // The file is written before the form starts because its path is passed as a start argument.
  // Return in the list view then opens the record in the form.
  const std::string path = fixture.WriteFile("sort.bib", kArticlesAndBook);
  fixture.StartForm({ToQString(path)});
  fixture.Activate();
  QTest::keyClick(fixture.Frame().ListView(), Qt::Key_Return);
  TypeInto(fixture.Edit(1), QStringLiteral("One, saved"));
  QTest::keyClick(fixture.Edit(1), Qt::Key_S, Qt::ControlModifier);
  // Sorting changes which record has which number, so saving returns to the list view at record 1.
  // That is now brown03, while the edited smith99 has moved to the end.
  QVERIFY(fixture.Frame().IsListViewActive());
  QCOMPARE(fixture.Db().m_nRecord, 1);
  QCOMPARE(fixture.Db().RecordAt(0)->m_strKey, std::string("brown03"));
  const std::string saved = fixture.ReadFile("sort.bib");
  QVERIFY(saved.find("brown03") < saved.find("jones01"));
  QVERIFY(saved.find("jones01") < saved.find("smith99"));
  QVERIFY(saved.find("One, saved") != std::string::npos);
  QVERIFY(!fixture.Doc().IsModified());
}

void TestFormEditing::closingAsksForTextTypedInTheForm() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.Edit(1), QStringLiteral("Typed, not stored"));
  // The answer is queued before closing, since the question is asked during Close. Cancel makes
  // Close return false, and the typed text must still be in the work record.
  fixture.m_messages.QueueAnswers({Messages::Answer::Cancel});
  QVERIFY(!fixture.Close());
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Save changes to test.bib?"});
  QCOMPARE(fixture.Db().m_work.FieldRef(1), std::string("Typed, not stored"));
}

// Every command that replaces the document counts what is typed in the form
// and not yet stored as a change; Cancel leaves that text where it is.
void TestFormEditing::commandsThatReplaceTheDocumentAskForTextTypedInTheForm_data() {
  QTest::addColumn<int>("command");
  // The casts make each cell an int exactly, as Qt Test requires the type of a cell to match that
  // of its column.
  QTest::newRow("new") << int(cmd::FileNew);
  QTest::newRow("open") << int(cmd::FileOpen);
  QTest::newRow("recent file") << int(cmd::FileMru1);
  QTest::newRow("reopen with encoding") << int(cmd::FileReopenKoi8r);
}

void TestFormEditing::commandsThatReplaceTheDocumentAskForTextTypedInTheForm() {
  QFETCH(int, command);
  FormFixture fixture(kOneDocumentIni);
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.Edit(1), QStringLiteral("Typed, not stored"));
  fixture.m_messages.QueueAnswers({Messages::Answer::Cancel});
  fixture.Trigger(command);
  QCOMPARE(fixture.m_messages.Texts(), std::vector<std::string>{"Save changes to test.bib?"});
  // The widget and the work record are checked separately: a command that reloaded either before
  // asking would lose the text there.
  QCOMPARE(fixture.Text(1), QStringLiteral("Typed, not stored"));
  QCOMPARE(fixture.Db().m_work.FieldRef(1), std::string("Typed, not stored"));
  QVERIFY(fixture.Doc().IsModified());
}

// A file another program changed is not reloaded over text typed in the form.
void TestFormEditing::aChangedFileIsNotReloadedOverTextTypedInTheForm() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  TypeInto(fixture.Edit(1), QStringLiteral("Typed, not stored"));
  // This overwrites the open file on disk. The check is then called directly, so the test does not
  // depend on when a change would be noticed; it must return false and ask nothing.
  fixture.WriteFile("test.bib", "@book{other, title={Changed elsewhere}}\n");
  QVERIFY(!fixture.Doc().CheckFileOnDisk());
  QVERIFY(fixture.m_messages.Texts().empty());
  QCOMPARE(fixture.Text(1), QStringLiteral("Typed, not stored"));
}

// The macro supplies a main that creates the QApplication these widgets need. The .moc include
// after it is required because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestFormEditing)
#include "tst_form_editing.moc"
