// Undo and Redo with their keys, in the record form and in the list, the
// menu items that name the step, and the title's mark of unsaved changes
// that follows the history.

#include <QHeaderView>
#include <QtTest>
#include <random>

#include "bibtex/bib_writer.h"
#include "form_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"

namespace {

// Sends the key to whichever widget has the focus, so a test also checks that the focus is where a
// user would have it. A failed QVERIFY in here marks the test failed but returns only from this
// helper; the calling test runs on.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focused = QApplication::focusWidget();
  QVERIFY(focused);
  QTest::keyClick(focused, key, modifiers);
}

// Undo and Redo go through the keyboard, not the document's history, so the focused widget has its
// chance to take the key first, as it does in the filter's box.
void Undo() { Press(Qt::Key_Z, Qt::ControlModifier); }
void Redo() { Press(Qt::Key_Y, Qt::ControlModifier); }

// Keys in database order, so one comparison shows both which records are there and how they are
// sorted.
std::vector<std::string> KeysOf(const CBibDatabase& db) {
  std::vector<std::string> keys;
  for (int i = 0; i < db.GetCount(); ++i) keys.push_back(db.RecordAt(i)->m_strKey);
  return keys;
}

// The cell's rectangle is in viewport coordinates, hence the click on the viewport and not on the
// list. With Ctrl as modifier the row joins the selection already made.
void ClickRow(CBibList& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QRect cell = list.visualRect(list.model()->index(row, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Aims at the middle of the section, away from its edges, where a press could begin a resize
// instead of a sort.
void ClickHeading(CBibList& list, int column) {
  QHeaderView* header = list.horizontalHeader();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Refreshes the commands first, as the item's text names the step that is on top at that moment.
// The ampersand of the mnemonic is part of the text compared.
QString MenuText(FormFixture& fixture, int id) {
  fixture.Frame().UpdateCommandStates();
  return fixture.Frame().Action(id)->text();
}

// The order of kThreeRecords as opened, which an undone delete or sort must bring back exactly.
const std::vector<std::string> kOpenedKeys = {"smith99", "jones01", "brown03"};

}  // namespace

// Each test builds its own fixture, so no history, settings or files pass from one to the next.
class TestUndoHistory : public QObject {
  Q_OBJECT

 private slots:
  void formUndoesEachFieldsTypingThenRedoes();
  void restoreStaysRestore();
  void typingBackIsNoChange();
  void listUndoesDeleteAndRedoes();
  void headingSortIsOneStep();
  void typeChangeAndNewRecordAreSteps();
  void fieldSwapIsOneStepForEveryRecordOfTheType();
  void modeChangeIsOneStep();
  void openEmptiesTheHistory();
  void randomCommandsUndoAndRedoToTheSameBytes_data();
  void randomCommandsUndoAndRedoToTheSameBytes();
};

void TestUndoHistory::formUndoesEachFieldsTypingThenRedoes() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QVERIFY(!fixture.ShownTitle().contains(QLatin1Char('*')));
  QCOMPARE(MenuText(fixture, cmd::EditUndo), QStringLiteral("&Undo"));

  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  // The click may put the caret anywhere in the text; End makes the typing an addition, so "One"
  // becomes "One more".
  Press(Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" more"));
  // The step has its name while the typing is still going on, before Tab leaves the field.
  QCOMPARE(MenuText(fixture, cmd::EditUndo), QStringLiteral("&Undo Typing in title"));
  QTRY_VERIFY(fixture.ShownTitle().contains(QLatin1Char('*')));
  // Tab leaves the field: its run of typing is one step, the next field's
  // another.
  Press(Qt::Key_Tab);
  Press(Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" B"));
  Press(Qt::Key_Tab);
  // Seven characters typed, five in the title and two in the journal, make two steps.
  QCOMPARE(fixture.Doc().History().StepCount(), std::size_t{2});
  QCOMPARE(MenuText(fixture, cmd::EditUndo), QStringLiteral("&Undo Typing in journal"));

  // Steps come back newest first: the journal loses its " B" while the title keeps " more".
  Undo();
  QCOMPARE(fixture.Form().FieldEdit(2)->Text(), QStringLiteral("Journal A"));
  QCOMPARE(fixture.Text(1), QStringLiteral("One more"));
  QCOMPARE(MenuText(fixture, cmd::EditRedo), QStringLiteral("Re&do Typing in journal"));
  Undo();
  QCOMPARE(fixture.Text(1), QStringLiteral("One"));
  // The record in the database must be back too, not just the text the form shows.
  QCOMPARE(fixture.Db().RecordAt(0)->FieldRef(1), std::string("One"));
  // Back where the file stands: the mark goes.
  QTRY_VERIFY(!fixture.ShownTitle().contains(QLatin1Char('*')));
  QVERIFY(!fixture.Doc().IsModified());

  // Redo runs the other way, title first and then journal, so both are needed before the two texts
  // are complete.
  Redo();
  Redo();
  QCOMPARE(fixture.Text(1), QStringLiteral("One more"));
  QCOMPARE(fixture.Form().FieldEdit(2)->Text(), QStringLiteral("Journal A B"));
  QTRY_VERIFY(fixture.ShownTitle().contains(QLatin1Char('*')));
  // Alt+Backspace is Undo too.
  Press(Qt::Key_Backspace, Qt::AltModifier);
  QCOMPARE(fixture.Form().FieldEdit(2)->Text(), QStringLiteral("Journal A"));
}

void TestUndoHistory::restoreStaysRestore() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
  // Ctrl+Shift+Z is Redo in many programs; here it puts back the field's text and leaves no step
  // behind.
  Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(fixture.Text(0), QStringLiteral("Anna Smith"));
  QCOMPARE(fixture.Doc().History().StepCount(), std::size_t{0});
  QVERIFY(!fixture.Doc().IsModified());
}

void TestUndoHistory::typingBackIsNoChange() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  QTest::mouseClick(fixture.Edit(1), Qt::LeftButton);
  Press(Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
  // Waiting for the mark to appear gives the last check its meaning: the mark was there and went
  // away.
  QTRY_VERIFY(fixture.ShownTitle().contains(QLatin1Char('*')));
  Press(Qt::Key_Backspace);
  // Leaving the field and then the record are the moments when typing could be stored as a step.
  // The text is "One" again by then, so neither may add one.
  Press(Qt::Key_Tab);
  Press(Qt::Key_PageDown);
  QCOMPARE(fixture.Db().m_nRecord, 2);
  QCOMPARE(fixture.Doc().History().StepCount(), std::size_t{0});
  QVERIFY(!fixture.Doc().IsModified());
  QTRY_VERIFY(!fixture.ShownTitle().contains(QLatin1Char('*')));
}

void TestUndoHistory::listUndoesDeleteAndRedoes() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  CBibDatabase& db = fixture.Doc().m_records;
  const std::string before = RecordText(db);
  ClickRow(list, 0);
  ClickRow(list, 2, Qt::ControlModifier);
  Press(Qt::Key_Delete);
  // Rows 0 and 2 were selected, so only the middle record is left, and both deletions count as one
  // step.
  QCOMPARE(KeysOf(db), std::vector<std::string>{"jones01"});
  QTRY_VERIFY(fixture.ShownTitle().contains(QLatin1Char('*')));
  QCOMPARE(frame.Action(cmd::EditUndo)->text(), QStringLiteral("&Undo Delete 2 records"));

  Undo();
  QCOMPARE(KeysOf(db), kOpenedKeys);
  QCOMPARE(list.model()->rowCount(), 3);
  QTRY_VERIFY(!fixture.ShownTitle().contains(QLatin1Char('*')));
  // RecordText gives the record the database stands on, so it must stand on the first one again,
  // as when the text was taken.
  db.GoToNumber(1, true);
  QCOMPARE(RecordText(db), before);

  Redo();
  QCOMPARE(KeysOf(db), std::vector<std::string>{"jones01"});
  QCOMPARE(list.model()->rowCount(), 1);
  QVERIFY(fixture.Doc().IsModified());

  // In the filter's box Ctrl+Z takes back what was typed there, not a
  // step of the database.
  Press(Qt::Key_K, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("jo"));
  // Undo's menu item must be off while the box has the focus, or its shortcut would take Ctrl+Z
  // away from the box.
  QTRY_VERIFY(!frame.Action(cmd::EditUndo)->isEnabled());
  Undo();
  // The deletion still stands and can still be undone, so the key did not reach the database's
  // history.
  QCOMPARE(KeysOf(db), std::vector<std::string>{"jones01"});
  QVERIFY(fixture.Doc().History().CanUndo());
}

void TestUndoHistory::headingSortIsOneStep() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  fixture.Activate();
  CBibList& list = *frame.ListView();
  CBibDatabase& db = fixture.Doc().m_records;
  ClickHeading(list, 0);  // the key column
  QCOMPARE(KeysOf(db), (std::vector<std::string>{"brown03", "jones01", "smith99"}));
  QCOMPARE(fixture.Doc().History().UndoName(), std::string("Sort"));
  // Undo's key works once the click has been handled, as after any input.
  QTRY_VERIFY(frame.Action(cmd::EditUndo)->isEnabled());
  Undo();
  QCOMPARE(KeysOf(db), kOpenedKeys);
  QVERIFY(!fixture.Doc().IsModified());
  // Nothing left after a single Undo shows that the sort moved three records as one step.
  QVERIFY(!fixture.Doc().History().CanUndo());
}

void TestUndoHistory::typeChangeAndNewRecordAreSteps() {
  FormFixture fixture;
  fixture.OpenInForm(kArticlesAndBook);
  const int book = fixture.Form().TypeCombo()->findText(QStringLiteral("Book"));
  QVERIFY(book >= 0);
  fixture.Form().TypeCombo()->setCurrentIndex(book);
  // An index set from code does not send the combo's activated signal, so the form's handler is
  // called directly.
  fixture.Form().OnFieldComboSelect(-2);
  QCOMPARE(fixture.Doc().History().UndoName(), std::string("Change type to Book"));
  // The new type must already be in the stored record, not just in the working copy.
  QCOMPARE(fixture.Db().RecordAt(0)->m_nType, fixture.Db().m_work.m_nType);
  fixture.Trigger(cmd::RecordAdd);
  QCOMPARE(fixture.Db().GetCount(), 4);
  QCOMPARE(fixture.Doc().History().UndoName(), std::string("Add record"));

  // Gives the focus to a widget of the form, since Undo sends its key to the focused one.
  QTest::mouseClick(fixture.KeyWidget(), Qt::LeftButton);
  Undo();
  QCOMPARE(fixture.Db().GetCount(), 3);
  Undo();
  QCOMPARE(fixture.Db().m_nRecord, 1);
  QCOMPARE(fixture.Form().TypeCombo()->currentText(), QStringLiteral("Article"));
  // Undoing the type change must also bring the journal back to its row with its text.
  QCOMPARE(fixture.Text(2), QStringLiteral("Journal A"));
  QVERIFY(!fixture.Doc().IsModified());
}

void TestUndoHistory::fieldSwapIsOneStepForEveryRecordOfTheType() {
  FormFixture fixture;
  CLitmarkView& form = fixture.OpenInForm(kArticlesAndBook);
  CBibDatabase& db = fixture.Db();
  db.m_bKeepTogether = true;  // "Keep Together" as Open read it
  // The record's text as a save writes it: its fields in its type's order.
  auto textOf = [&](int number) {
    // Moves the database without telling the form, so whoever calls this must go back to record 1
    // and restore the form before using it.
    db.GoToNumber(number, true);
    return RecordText(db);
  };
  const std::string first = textOf(1);
  const std::string third = textOf(3);  // an article too
  db.GoToNumber(1, true);
  form.OnRecordRestore();
  fixture.Trigger(cmd::EditLabels);
  // Choosing the second name in the first row swaps the two names: author and title change places.
  form.NameCombo(0)->setCurrentIndex(1);
  form.OnFieldNameSelected(0);
  QCOMPARE(fixture.Doc().History().UndoName(), std::string("Swap author and title"));
  QVERIFY(textOf(3) != third);  // its author and title moved with their names
  db.GoToNumber(1, true);
  form.OnRecordRestore();
  QTest::mouseClick(fixture.KeyWidget(), Qt::LeftButton);
  Undo();
  // One Undo must bring back the first and the third record, though the form showed just one of
  // them.
  QCOMPARE(textOf(1), first);
  QCOMPARE(textOf(3), third);
  QVERIFY(!fixture.Doc().IsModified());
}

void TestUndoHistory::modeChangeIsOneStep() {
  FrameFixture fixture;
  CMainFrame& frame =
      fixture.StartWith("@article{a, author={Ann Alder}, title={One}, journal={J}, year=2001}\n");
  fixture.Activate();
  CLitmarkDoc& doc = fixture.Doc();
  const std::string opened = fixture.WriteFile("opened.bib", "");
  // The baseline is what a save writes, not the text opened, so the writer's own layout cannot
  // cause a difference later.
  QVERIFY(doc.OnSaveDocument(opened));
  const std::size_t types = doc.m_records.TypeLabels().size();
  frame.SetDialogRunner([](QDialog&) { return true; });  // the field names it maps: agreed
  fixture.Trigger(cmd::FileModeBiblatex);
  QCOMPARE(doc.Mode(), DatabaseMode::kBiblatex);
  QVERIFY(doc.m_records.TypeLabels().size() > types);
  QCOMPARE(doc.History().UndoName(), std::string("Change to biblatex mode"));
  QTRY_VERIFY(frame.Action(cmd::EditUndo)->isEnabled());

  Undo();
  QCOMPARE(doc.Mode(), DatabaseMode::kBibTeX);
  QCOMPARE(doc.m_records.TypeLabels().size(), types);
  QVERIFY(!doc.IsModified());
  frame.UpdateCommandStates();
  // The menu's check mark must follow the mode back, as Undo changed it without the menu command.
  QVERIFY(frame.Action(cmd::FileModeBibtex)->isChecked());
  const std::string undone = fixture.WriteFile("undone.bib", "");
  QVERIFY(doc.OnSaveDocument(undone));
  QCOMPARE(fixture.ReadFile("undone.bib"), fixture.ReadFile("opened.bib"));
  Redo();
  QCOMPARE(doc.Mode(), DatabaseMode::kBiblatex);
}

void TestUndoHistory::openEmptiesTheHistory() {
  FormFixture fixture(kOneDocumentIni);  // Open replaces this window's document
  fixture.OpenInForm(kArticlesAndBook);
  QTest::mouseClick(fixture.Edit(0), Qt::LeftButton);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
  Press(Qt::Key_Tab);
  QCOMPARE(fixture.Doc().History().StepCount(), std::size_t{1});
  // The answer and the file name are queued before the command, which asks for them while it runs.
  fixture.m_messages.QueueAnswers({Messages::Answer::No});  // do not save the change
  fixture.m_chooser.m_answers.push_back(fixture.WriteFile("other.bib", kThreeRecords));
  fixture.Trigger(cmd::FileOpen);
  // Shows that the other file was really loaded, so the empty history belongs to the new document.
  QCOMPARE(fixture.Db().RecordAt(0)->m_strKey, std::string("smith99"));
  QCOMPARE(fixture.Doc().History().StepCount(), std::size_t{0});
  fixture.Frame().UpdateCommandStates();
  QVERIFY(!fixture.Frame().Action(cmd::EditUndo)->isEnabled());
}

void TestUndoHistory::randomCommandsUndoAndRedoToTheSameBytes_data() {
  QTest::addColumn<QString>("source");
  // An empty source stands for the records built into the tests.
  QTest::newRow("three records") << QString();
  const QString corpus =
      QStringLiteral(LITMARK_SHARED_DIR "/corpus/texlive-base__bibtex-xampl.bib");
  // The row is added only if the file is there, so a tree without the corpus still passes.
  if (QFile::exists(corpus)) QTest::newRow("xampl.bib from the corpus") << corpus;
}

void TestUndoHistory::randomCommandsUndoAndRedoToTheSameBytes() {
  // The commands as a user gives them, keys and clicks on the focused
  // control: typing in a field and leaving it, the key, the type, add,
  // insert, cut, paste, sort and moving on; then Ctrl+Z until nothing is
  // left, and Ctrl+Y until nothing is left.
  QFETCH(QString, source);
  FormFixture fixture;
  std::string text = kArticlesAndBook;
  if (!source.isEmpty()) {
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    text = file.readAll().toStdString();
  }
  fixture.OpenInForm(text);
  CLitmarkDoc& doc = fixture.Doc();
  CLitmarkView& form = fixture.Form();
  CBibDatabase& db = fixture.Db();
  auto saved = [&](const char* name) {
    const std::string path = fixture.WriteFile(name, "");
    // QVERIFY returns without a value when it fails, which a lambda that returns a string cannot
    // do, so it sits in a void lambda of its own.
    [&] { QVERIFY(doc.OnSaveDocument(path)); }();
    return fixture.ReadFile(name);
  };
  // The steps below click widgets of the form, so it is brought back whenever the list is in
  // front.
  auto inForm = [&] {
    if (fixture.Frame().IsListViewActive()) fixture.Trigger(cmd::ViewRecord);
  };
  const std::string before = saved("before.bib");

  // The fixed seed repeats the same commands at each run, so a failure can be reproduced with the
  // same standard library.
  std::mt19937 random(23);
  auto pick = [&](int n) {
    // Gives 0 to n - 1, so pick(9) gives 0 to 8. An n of 0 counts as 1 and gives 0, which keeps
    // the range valid.
    return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(random);
  };
  for (int i = 0; i < 80; ++i) {
    inForm();
    // Counts the rows that have a field name, so that no click lands on a row the record's type
    // does not use.
    int rows = 0;
    while (rows < CLitmarkView::kRowCount && !db.FieldName(rows).empty()) ++rows;
    switch (pick(9)) {
      // Two of the nine cases type in a field, which makes typing twice as likely as any other
      // command.
      case 0:
      case 1:
        if (rows == 0) break;
        QTest::mouseClick(fixture.Edit(pick(rows)), Qt::LeftButton);
        Press(Qt::Key_End);
        // The loop's number makes each typing differ from the others: round 7 adds " w7".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" w%1").arg(i));
        Press(Qt::Key_Tab);
        break;
      case 2:
        QTest::mouseClick(fixture.KeyWidget(), Qt::LeftButton);
        Press(Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("k%1").arg(i));
        Press(Qt::Key_Tab);
        break;
      case 3:
        form.TypeCombo()->setCurrentIndex(pick(form.TypeCombo()->count()));
        form.OnFieldComboSelect(-2);
        break;
      case 4:
        fixture.Trigger(pick(2) == 0 ? cmd::RecordAdd : cmd::RecordInsert);
        break;
      case 5:
        fixture.Trigger(cmd::RecordCut);
        break;
      case 6:
        fixture.Trigger(cmd::RecordPaste);
        break;
      case 7:
        fixture.Trigger(cmd::RecordSort);
        break;
      case 8:
        QTest::mouseClick(fixture.KeyWidget(), Qt::LeftButton);
        Press(pick(2) == 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
        break;
    }
  }
  inForm();
  QTest::mouseClick(fixture.KeyWidget(), Qt::LeftButton);
  const std::string after = saved("after.bib");
  // Guards against a run in which hardly any command took effect and the comparisons below would
  // prove little.
  QVERIFY(doc.History().StepCount() > 20);

  fixture.Activate();
  int undone = 0;
  // The limit ends the loop if Undo stops making progress; the check after it then fails instead
  // of the test hanging.
  while (doc.History().CanUndo() && undone < 1000) {
    // A disabled action ignores its shortcut, so the states are brought up to date before each
    // key.
    fixture.Frame().UpdateCommandStates();
    Undo();
    ++undone;
  }
  QVERIFY(!doc.History().CanUndo());
  // The same bytes as before the first command: one step undone incompletely would show here.
  QCOMPARE(saved("undone.bib"), before);
  while (doc.History().CanRedo()) {
    fixture.Frame().UpdateCommandStates();
    Redo();
  }
  // Redoing every step must lead to the same bytes as the commands did.
  QCOMPARE(saved("redone.bib"), after);
}

// Supplies main with a QApplication; the moc file is included after it because the class with
// Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestUndoHistory)
#include "tst_undo_history.moc"
