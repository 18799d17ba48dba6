// The record list view: columns, the focus rule, the record clipboard
// commands, Import, Sort, Save and the Edit-menu enabling.

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTest>
#include <numeric>

#include "app/settings_keys.h"
#include "bib_list_fixture.h"
#include "ui/command_ids.h"

using Keys = std::vector<std::string>;

// Each test builds its own ListFixture, so settings, document and list start afresh and the tests
// can run in any order. The fixture's host, chooser and message objects note what the list asks of
// them, and the tests read those notes next to the database and the rows. Records are numbered
// from 1 and rows from 0, so record 3 is row 2. A function whose name ends in _data fills the
// table for the test of the same name, which Qt Test then runs once for each row.
class TestBibList : public QObject {
  Q_OBJECT

 private slots:
  void columnsFollowListHeadings_data();
  void columnsFollowListHeadings();
  void shortEntryTypeGivesEmptyCells();
  void columnsNamedAfterFieldsShowThoseFields_data();
  void columnsNamedAfterFieldsShowThoseFields();
  void columnWidthsSurviveRefillAndClose();
  void lastColumnFillsTheWidthAsTheWindowChanges();
  void modelStaysConsistentUnderTheTester();

  void fullFillAnswersTheDocumentMarks();
  void clickAndEnterMakeTheRowCurrent();
  void arrowKeysMoveTheCurrentRecord();
  void selectAllKeepsTheFocusedRow();
  void ctrlCDoesNotCopyACellWhenEditCopyIsOff();
  void insertCurrentRowAddsOneRow();

  void copyPutsSelectedRecordsInListOrder();
  void cutRemovesSelectedRowsAndKeepsTheNumber();
  void cutOfEveryRowLeavesOneEmptyRow();
  void cutAndPasteMoveARecordWithTheTextBeforeIt();
  void pasteInsertsBeforeTheFocusedRecord();
  void pasteOfTextWithoutRecordsChangesNothing();
  void importIntoFreshDocumentDropsTheEmptyRecord();
  void importIntoNonEmptyDocumentKeepsTheCurrentRecord();
  void cancelledImportChangesNothing();

  void sortUsesLocaleOrderAndIsStable();
  void clickOnAHeadingSortsByThatColumn();
  void saveSortsOnlyWithSortOnSave_data();
  void saveSortsOnlyWithSortOnSave();
  void cancelledSaveAsStillSorts();

  void editMenuFormsNeedListEdit_data();
  void editMenuFormsNeedListEdit();
};

// The key column comes first in the expected lists, so they are one longer than the number of
// field columns. Without a length in the settings the key column is 50 wide and a field column
// 100.
void TestBibList::columnsFollowListHeadings_data() {
  QTest::addColumn<QString>("ini");
  QTest::addColumn<QStringList>("headings");
  QTest::addColumn<QList<int>>("widths");

  QTest::newRow("no section: one key column") << QString() << QStringList{QString()}
                                              << QList<int>{50};
  // Field3 is set but never reached: reading stops at the first number that has no heading.
  QTest::newRow("heading 2 missing ends the field columns")
      << QStringLiteral("[List Headings]\nKey=Key\nKeyLength=80\nField1=Author\n"
                        "FieldLength1=120\nField3=Year\n")
      << QStringList{QStringLiteral("Key"), QStringLiteral("Author")} << QList<int>{80, 120};
  QTest::newRow("empty heading ends them too")
      << QStringLiteral("[List Headings]\nField1=Author\nField2=\nField3=Year\n")
      << QStringList{QString(), QStringLiteral("Author")} << QList<int>{50, 100};
  QString thirty = QStringLiteral("[List Headings]\n");
  QStringList headings{QString()};
  QList<int> widths{50};
  // The settings offer 30 fields but only 29 are expected, which makes 30 columns with the key
  // column.
  for (int n = 1; n <= 30; ++n) {
    thirty += QStringLiteral("Field%1=F%1\n").arg(n);
    if (n <= 29) {
      headings << QStringLiteral("F%1").arg(n);
      widths << 100;
    }
  }
  QTest::newRow("at most 29 field columns") << thirty << headings << widths;
}

void TestBibList::columnsFollowListHeadings() {
  QFETCH(QString, ini);
  QFETCH(QStringList, headings);
  QFETCH(QList<int>, widths);

  ListFixture f(ToStdString(ini));
  f.Open(kFiveRecords);
  CBibList& list = f.List();
  const RecordTableModel& model = list.Model();

  QCOMPARE(list.m_nColumns, headings.size());
  QCOMPARE(model.columnCount(), headings.size());
  const int last = static_cast<int>(headings.size()) - 1;
  for (int c = 0; c < headings.size(); ++c) {
    QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headings[c]);
    // The last column is left out here because its width depends on the window.
    if (c < last) QCOMPARE(list.columnWidth(c), widths[c]);
  }
  // The last column fills the width the others leave; where they leave
  // none it keeps its own.
  const int others = std::accumulate(widths.begin(), widths.end() - 1, 0);
  // With widths 80 and 120 the others take 80, so a viewport 500 wide leaves room for 420 and the
  // last column grows from 120 to 420.
  const int room = list.viewport()->width() - others;
  QCOMPARE(list.columnWidth(last), room > widths[last] ? room : widths[last]);
  QCOMPARE(model.rowCount(), 5);
  QCOMPARE(f.RowTexts(2).first(), QStringLiteral("k3"));
  // With the key column alone there is no second cell to look at.
  if (headings.size() > 1) QCOMPARE(f.RowTexts(2).at(1), QStringLiteral("Carl Brown"));
  QVERIFY(list.horizontalHeader()->sectionsClickable());
  QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
}

void TestBibList::shortEntryTypeGivesEmptyCells() {
  // unpublished has 9 fields, article 14: columns 10 to 12 of the
  // unpublished record are empty, the article's are not.
  std::string ini = "[List Headings]\n";
  // All twelve headings are "F", which names no field, so column n shows slot n - 1. Column 9 is
  // then slot 8, the last of the nine that unpublished has, and columns 10 to 12 ask for slots 9
  // to 11.
  for (int n = 1; n <= 12; ++n) ini += "Field" + std::to_string(n) + "=F\n";
  ListFixture f(ini);
  f.Open(
      "@unpublished{u, author={A}, title={T}, note={N}, annote={Last}}\n"
      "@article{a, author={B}, title={T2}, abstract={Abs}, key={K}, crossref={C}}\n");
  const QStringList unpublished = f.RowTexts(0);
  QCOMPARE(unpublished.size(), 13);
  QCOMPARE(unpublished.at(1), QStringLiteral("A"));
  QCOMPARE(unpublished.at(9), QStringLiteral("Last"));
  QCOMPARE(unpublished.mid(10), (QStringList{QString(), QString(), QString()}));
  const QStringList article = f.RowTexts(1);
  QCOMPARE(article.mid(10), (QStringList{QStringLiteral("Abs"), QStringLiteral("K"),
                                         QStringLiteral("C")}));
}

namespace {

// An empty literal stands for an empty cell; QString compares it equal to a null string.
QStringList Strings(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* t : texts) list << QString::fromUtf8(t);
  return list;
}

}  // namespace

void TestBibList::columnsNamedAfterFieldsShowThoseFields_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QStringList>("texts");  // key, Author, Second, JOURNAL, Year, title
  // A Journal column that took slot 3 would show a book's publisher and an
  // inbook's chapter; one named after the field shows what the name says.
  QTest::newRow("article") << 0
      << Strings({"a", "Ann", "On A", "J. Chem.", "1986", "On A"});
  QTest::newRow("book has no journal") << 1
      << Strings({"b", "Bea", "A Book", "", "1990", "A Book"});
  // Only the outer braces of the year are taken off for the cell; the inner group with its command
  // stays in the text.
  QTest::newRow("inbook has no journal") << 2
      << Strings({"c", "Cy", "A Part", "", "{\\noopsort{1973}}1981", "A Part"});
}

// The three types keep their fields in different slots, so a column with a field's name has to
// look up the slot anew for each record's type. JOURNAL in capitals shows that the case of a
// heading does not matter.
void TestBibList::columnsNamedAfterFieldsShowThoseFields() {
  QFETCH(int, row);
  QFETCH(QStringList, texts);
  // "Second" names no field: that column keeps showing slot 1, the title.
  ListFixture f("[List Headings]\nKey=Key\nField1=Author\nField2=Second\nField3=JOURNAL\n"
                "Field4=Year\nField5=title\n");
  f.Open("@article{a, author={Ann}, title={On A}, journal={J. Chem.}, year=1986}\n"
         "@book{b, author={Bea}, title={A Book}, publisher={Pub}, year={1990}}\n"
         "@inbook{c, author={Cy}, title={A Part}, chapter=3, year={{\\noopsort{1973}}1981}}\n");
  QCOMPARE(f.RowTexts(row), texts);
  // A number written without braces is stored with a leading "#", while the cell shows it without.
  if (row == 0) QCOMPARE(f.Db().RecordAt(0)->FieldRef(3), std::string("#1986"));  // kept raw
}

// Follows a dragged width through a refill and then into the settings, which are written when the
// list is destroyed. The fixture owns the settings, so they can still be read after the list is
// gone.
void TestBibList::columnWidthsSurviveRefillAndClose() {
  ListFixture f("[List Headings]\nField1=Author\nField2=Title\n");
  f.Open(kFiveRecords);
  f.List().horizontalHeader()->resizeSection(0, 77);
  f.List().horizontalHeader()->resizeSection(1, 133);
  f.List().OnInitialUpdate();  // a refill keeps what the user dragged
  QCOMPARE(f.List().columnWidth(0), 77);
  QCOMPARE(f.List().columnWidth(1), 133);

  f.List().horizontalHeader()->resizeSection(0, 64);
  f.DestroyList();
  QCOMPARE(settings::Get(f.m_settings, settings::kKeyLength), 64);
  // Column n is saved as FieldLengthn. This width was dragged before the refill and not touched
  // since, so the refill must not have lost it.
  QCOMPARE(f.m_settings.GetProfileInt(settings::kListHeadings, "FieldLength1", 0), 133);
}

void TestBibList::lastColumnFillsTheWidthAsTheWindowChanges() {
  ListFixture f("[List Headings]\nKeyLength=80\nField1=Author\nFieldLength1=150\n");
  f.Open(kFiveRecords);
  CBibList& list = f.List();
  // At 200 the key column's 80 leaves at most 120, less than the column's own 150, so it keeps 150
  // and the columns run past the edge.
  for (const int width : {900, 400, 200}) {
    list.resize(width, 300);
    QCOMPARE(list.columnWidth(1), std::max(150, list.viewport()->width() - 80));
  }
  // The list is made wide again so that the shown width differs from 150; otherwise the check of
  // the saved width below would prove nothing.
  list.resize(900, 300);
  QVERIFY(list.columnWidth(1) > 150);
  // Widening the key column takes room from the last one.
  list.horizontalHeader()->resizeSection(0, 200);
  QCOMPARE(list.columnWidth(1), list.viewport()->width() - 200);
  // The settings keep the column's own width, not the width it was shown.
  f.DestroyList();
  QCOMPARE(f.m_settings.GetProfileInt(settings::kListHeadings, "FieldLength1", 0), 150);
  QCOMPARE(settings::Get(f.m_settings, settings::kKeyLength), 200);
}

// Runs insert, cut, paste and sort in a row on one list. The steps build on each other, so the row
// numbers in each step refer to the result of the one before.
void TestBibList::modelStaysConsistentUnderTheTester() {
  ListFixture f("[List Headings]\nField1=Author\nField2=Title\n");
  f.Open(kFiveRecords);
  // The tester listens to the model's signals and fails the test when a change is announced
  // wrongly, such as a row count that does not fit the rows announced. It is attached after Open
  // to watch the single edits.
  QAbstractItemModelTester tester(&f.List().Model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);

  f.Db().GoToNumber(2, true);
  f.Db().InsertRecord(true);
  // The list adds a row for the record that is current, so the database has to insert its record
  // first.
  f.List().InsertCurrentRow();
  QCOMPARE(f.RowKeys(), (Keys{"k1", "", "k2", "k3", "k4", "k5"}));

  // After the insert, rows 0 and 3 are k1 and k3; they are not neighbours, so the cut has to
  // remove two separate ranges.
  f.SelectRows({0, 3});
  f.List().CutRecords();
  QCOMPARE(f.RowKeys(), (Keys{"", "k2", "k4", "k5"}));

  // Row 1 is k2 now, and the two cut records go in front of it.
  f.FocusRow(1);
  f.List().PasteRecords();
  QCOMPARE(f.RowKeys(), (Keys{"", "k1", "k3", "k2", "k4", "k5"}));

  // The empty key sorts before all others.
  f.List().SortRecords();
  QCOMPARE(f.RowKeys(), (Keys{"", "k1", "k2", "k3", "k4", "k5"}));
}

// A full fill acts on the marks the document left behind. After New it asks for the record form;
// after Open it reports the count and clears m_bJustOpened, so a later fill does not report again.
void TestBibList::fullFillAnswersTheDocumentMarks() {
  ListFixture f;
  f.List().OnInitialUpdate();  // after New: the record form is asked for
  QCOMPARE(f.m_host.m_nViewRecord, 1);
  QVERIFY(f.m_host.m_loadedCount.empty());

  f.Open(kFiveRecords);  // after Open: the count, once
  QCOMPARE(f.m_host.m_nViewRecord, 1);
  QCOMPARE(f.m_host.m_loadedCount, std::vector<bool>{true});
  QVERIFY(!f.m_document->m_bJustOpened);
  f.List().OnInitialUpdate();
  QCOMPARE(f.m_host.m_loadedCount, std::vector<bool>{true});

  // The current record's row is selected and focused.
  QCOMPARE(f.Db().m_nRecord, 1);
  QCOMPARE(f.SelectedRows(), std::vector<int>{0});
  QCOMPARE(f.FocusedRow(), 0);
}

void TestBibList::clickAndEnterMakeTheRowCurrent() {
  ListFixture f;
  f.Open(kFiveRecords);
  CBibList& list = f.List();
  // The tests that check m_bViewRecordFound give the host the list beforehand; the others leave it
  // unset.
  f.m_host.m_pList = &list;

  // A single click makes row 2, record 3, current but does not ask for the form: the count checked
  // after Enter is still only 1.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.Model().index(2, 0)).center());
  QCOMPARE(f.Db().m_nRecord, 3);
  QCOMPARE(f.Db().m_work.m_strKey, "k3");
  QCOMPARE(f.FocusedRow(), 2);
  QCOMPARE(f.SelectedRows(), std::vector<int>{2});

  QTest::keyClick(&list, Qt::Key_Return);
  QCOMPARE(f.m_host.m_nViewRecord, 1);
  QVERIFY(f.m_host.m_bViewRecordFound);
  QCOMPARE(f.Db().m_nRecord, 3);

  // A double click does both at once: it moves to record 5 and asks for the form.
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                     list.visualRect(list.Model().index(4, 0)).center());
  QCOMPARE(f.m_host.m_nViewRecord, 2);
  QCOMPARE(f.Db().m_nRecord, 5);
  QVERIFY(!f.m_host.m_loadedCount.empty());
  QCOMPARE(f.m_host.m_loadedCount.back(), false);  // the status text is reset
}

void TestBibList::arrowKeysMoveTheCurrentRecord() {
  ListFixture f;
  f.Open(kFiveRecords);
  CBibList& list = f.List();
  list.setFocus();
  // Open leaves row 0 focused, so two steps down reach row 2, which is record 3.
  QTest::keyClick(&list, Qt::Key_Down);
  QTest::keyClick(&list, Qt::Key_Down);
  QCOMPARE(f.Db().m_nRecord, 3);
  QTest::keyClick(&list, Qt::Key_End);
  QCOMPARE(f.Db().m_nRecord, 5);
  QCOMPARE(f.FocusedRow(), 4);
  QTest::keyClick(&list, Qt::Key_Home);
  QCOMPARE(f.Db().m_nRecord, 1);
  // With Shift the selection grows, and the current record follows the moving end of it, not the
  // row where it began.
  QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE(f.SelectedRows(), (std::vector<int>{0, 1}));
  QCOMPARE(f.Db().m_nRecord, 2);
}

void TestBibList::selectAllKeepsTheFocusedRow() {
  ListFixture f;
  f.Open(kFiveRecords);
  f.m_host.m_pList = &f.List();
  // Focus is put on row 3 and its record made current, so that the checks below can tell the
  // focused row from the first or last selected one.
  f.FocusRow(3);
  f.List().SelectFocusedRecord();
  f.List().ExecuteCommand(cmd::EditSelectAll);
  QCOMPARE(f.SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  QCOMPARE(f.FocusedRow(), 3);
  // With all rows selected the form must still open on the focused row: row 3, record 4.
  f.m_host.OnViewRecord();
  QVERIFY(f.m_host.m_bViewRecordFound);
  QCOMPARE(f.Db().m_nRecord, 4);
}

void TestBibList::ctrlCDoesNotCopyACellWhenEditCopyIsOff() {
  // Qt's table views put the focused cell's text on the clipboard on Ctrl+C
  // by themselves; with "List Edit" off that would be a disabled command
  // running anyway.
  ListFixture f;
  f.Open(kFiveRecords);
  // Without a setting "List Edit" is off. The text planted here shows a copy made by Qt itself,
  // and m_nPuts shows one made through the host.
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  QTest::keyClick(&f.List(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
  QCOMPARE(f.m_host.m_nPuts, 0);
}

void TestBibList::insertCurrentRowAddsOneRow() {
  ListFixture f;
  f.Open(kFiveRecords);
  // Row 3 holds k4. The new record goes in at row 2, so the mark has to end up on row 4 to stay
  // with k4.
  f.SelectRows({3});
  f.Db().GoToNumber(3, true);
  f.Db().InsertRecord(true);  // what the record form's Insert does
  f.List().InsertCurrentRow();
  QCOMPARE(f.RowKeys(), (Keys{"k1", "k2", "", "k3", "k4", "k5"}));
  QCOMPARE(f.FocusedRow(), 2);
  QCOMPARE(f.SelectedRows(), std::vector<int>{4});  // the mark moved with its record
}

void TestBibList::copyPutsSelectedRecordsInListOrder() {
  ListFixture f;
  f.Open(kFiveRecords);
  // RecordTextOf takes record numbers, so records 1, 3 and 4 are the rows 0, 2 and 3 selected
  // below.
  const std::string expected = f.RecordTextOf(1) + f.RecordTextOf(3) + f.RecordTextOf(4);
  f.Db().GoToNumber(2, true);
  f.FocusRow(1);
  f.SelectRows({3, 0, 2});  // selected out of order

  f.List().ExecuteCommand(cmd::RecordCopy);
  QCOMPARE(f.m_host.m_strClipboard, expected);
  QVERIFY(!f.m_host.m_bCitation);
  QCOMPARE(f.Keys(), (Keys{"k1", "k2", "k3", "k4", "k5"}));
  QCOMPARE(f.RowKeys(), f.Keys());
  QVERIFY(!f.m_document->IsModified());
  QCOMPARE(f.Db().m_nRecord, 2);  // the focused row's record again
  QCOMPARE(f.SelectedRows(), (std::vector<int>{0, 2, 3}));

  // Copying with nothing selected still writes: the clipboard becomes empty and the count of
  // writes goes to 2.
  f.SelectRows({});
  f.List().CopyRecords();
  QCOMPARE(f.m_host.m_strClipboard, std::string());
  QCOMPARE(f.m_host.m_nPuts, 2);
}

void TestBibList::cutRemovesSelectedRowsAndKeepsTheNumber() {
  ListFixture f;
  f.Open(kFiveRecords);
  // The text is taken before the cut, because afterwards these numbers belong to other records.
  const std::string expected = f.RecordTextOf(2) + f.RecordTextOf(3);
  f.Db().GoToNumber(3, true);
  f.FocusRow(2);
  f.SelectRows({1, 2});

  f.List().ExecuteCommand(cmd::RecordCut);
  QCOMPARE(f.m_host.m_strClipboard, expected);
  QCOMPARE(f.Keys(), (Keys{"k1", "k4", "k5"}));
  QCOMPARE(f.RowKeys(), f.Keys());
  // Records 2 and 3 are gone, so number 3 now belongs to k5. The number is kept, not the record.
  QCOMPARE(f.Db().m_nRecord, 3);
  QCOMPARE(f.Db().m_work.m_strKey, "k5");
  QCOMPARE(f.FocusedRow(), 2);
  QVERIFY(f.m_document->IsModified());
}

// The database does not go down to zero records: one empty record takes the place of the five, and
// the current number falls from 4 to 1.
void TestBibList::cutOfEveryRowLeavesOneEmptyRow() {
  ListFixture f;
  f.Open(kFiveRecords);
  f.Db().GoToNumber(4, true);
  f.List().selectAll();
  f.List().CutRecords();
  QCOMPARE(f.Db().GetCount(), 1);
  QVERIFY(IsEmptyRecord(f.Db()));
  QCOMPARE(f.RowKeys(), Keys{""});
  QCOMPARE(f.Db().m_nRecord, 1);
  // All five records went to the clipboard.
  for (const char* key : {"k1", "k2", "k3", "k4", "k5"})
    QVERIFY(f.m_host.m_strClipboard.find(std::string("{") + key + ",") != std::string::npos);
}

void TestBibList::cutAndPasteMoveARecordWithTheTextBeforeIt() {
  ListFixture f;
  // Text in front of a record is kept with that record as m_strLeading; text behind the last one
  // belongs to the database as m_strTrailingText.
  f.Open("@article{a, title={A}}\n% about b\n@article{b, title={B}}\n@article{c, title={C}}\n% end\n");
  f.SelectRows({1});
  f.List().CutRecords();
  QCOMPARE(f.Keys(), (Keys{"a", "c"}));
  f.FocusRow(0);
  f.List().PasteRecords();
  QCOMPARE(f.Keys(), (Keys{"b", "a", "c"}));
  // The comment went through the clipboard with b and is now in front of the first record.
  QCOMPARE(f.Db().RecordAt(0)->m_strLeading.str(), std::string("% about b"));
  // The text at the end belongs to no record, so the move leaves it where it was.
  QCOMPARE(f.Db().m_strTrailingText, std::string("% end"));
}

void TestBibList::pasteInsertsBeforeTheFocusedRecord() {
  ListFixture f;
  f.Open(kFiveRecords);
  f.m_host.m_strClipboard =
      "@book{p1, author={Paul}, title={Pasted one}, publisher={P}, year={1999}}\n"
      "@misc{p2, title={Pasted two}}\n";
  // Row 3 is k4. Two records go in before it, so k4 moves from number 4 to 6 and stays current, at
  // row 5, while the new ones take rows 3 and 4.
  f.FocusRow(3);

  f.List().ExecuteCommand(cmd::RecordPaste);
  QCOMPARE(f.Keys(), (Keys{"k1", "k2", "k3", "p1", "p2", "k4", "k5"}));
  QCOMPARE(f.RowKeys(), f.Keys());
  QCOMPARE(f.Db().m_nRecord, 6);
  QCOMPARE(f.Db().m_work.m_strKey, "k4");
  QCOMPARE(f.FocusedRow(), 5);
  QCOMPARE(f.SelectedRows(), (std::vector<int>{3, 4}));  // what came in
  QVERIFY(f.m_document->IsModified());
  QVERIFY(f.Db().m_bAppend);
  // A paste that works is told in the status text only, with no message to answer.
  QVERIFY(f.m_messages.m_entries.empty());
  QCOMPARE(f.m_messages.m_statuses, std::vector<std::string>{"Pasted 2 records."});
}

void TestBibList::pasteOfTextWithoutRecordsChangesNothing() {
  ListFixture f;
  f.Open(kFiveRecords);
  f.m_host.m_strClipboard = "just some words";
  f.FocusRow(1);
  f.List().PasteRecords();
  QCOMPARE(f.Keys(), (Keys{"k1", "k2", "k3", "k4", "k5"}));
  // Even a refused paste leaves the focused row's record current: row 1 is record 2.
  QCOMPARE(f.Db().m_nRecord, 2);
  QVERIFY(!f.m_document->IsModified());
  QCOMPARE(f.m_messages.Texts(),
           std::vector<std::string>{"The clipboard holds no BibTeX record to paste."});
}

void TestBibList::importIntoFreshDocumentDropsTheEmptyRecord() {
  ListFixture f;
  // This fill shows a new document, which holds one empty record.
  f.List().OnInitialUpdate();
  // The chooser hands out the answers queued here; with none queued it cancels.
  f.m_chooser.m_answers.push_back(f.WriteFile("import.bib",
                                              "@article{i1, title={I one}}\n"
                                              "@article{i2, title={I two}}\n"
                                              "@article{i3, title={I three}}\n"));
  f.List().ImportRecords();
  // The empty record would otherwise stay in the file as a fourth one.
  QCOMPARE(f.Keys(), (Keys{"i1", "i2", "i3"}));
  QCOMPARE(f.RowKeys(), f.Keys());
  QCOMPARE(f.Db().m_nRecord, 1);
  QCOMPARE(f.FocusedRow(), 0);
  QVERIFY(f.m_document->IsModified());
}

void TestBibList::importIntoNonEmptyDocumentKeepsTheCurrentRecord() {
  // The record that was current stays current at its new number, and the
  // focused row shows that record.
  ListFixture f;
  f.Open(kFiveRecords);
  f.FocusRow(2);
  f.m_chooser.m_answers.push_back(f.WriteFile("import.bib",
                                              "@article{i1, title={I one}}\n"
                                              "@article{i2, title={I two}}\n"));
  f.List().ImportRecords();
  // The import goes in before the focused row, so k3 moves from number 3 to 3 + 2 = 5.
  QCOMPARE(f.Keys(), (Keys{"k1", "k2", "i1", "i2", "k3", "k4", "k5"}));
  QCOMPARE(f.RowKeys(), f.Keys());
  QCOMPARE(f.Db().m_nRecord, 5);
  QCOMPARE(f.Db().m_work.m_strKey, "k3");
  QCOMPARE(f.FocusedRow(), 4);
}

void TestBibList::cancelledImportChangesNothing() {
  ListFixture f;
  f.List().OnInitialUpdate();
  f.List().ImportRecords();  // the chooser cancels
  // The one record is the empty one that a new document starts with.
  QCOMPARE(f.Db().GetCount(), 1);
  QCOMPARE(f.RowKeys(), Keys{""});
  QVERIFY(!f.m_document->IsModified());
}

namespace {

// Locale order puts lower case before upper case of the same letter and
// letters in alphabetical order; byte order would give Beta Zeta alpha b
// zeta.
constexpr char kUnsorted[] =
    "@misc{zeta, title={z lower}}\n"
    "@misc{Beta, title={B upper}}\n"
    "@misc{b, title={first b}}\n"
    "@misc{Zeta, title={Z upper}}\n"
    "@misc{alpha, title={a}}\n"
    "@misc{b, title={second b}}\n";
// Two records share the key b, so the keys alone cannot show whether a sort is stable; the sort
// test compares their titles for that.
const Keys kSortedKeys{"alpha", "b", "b", "Beta", "zeta", "Zeta"};

}  // namespace

void TestBibList::sortUsesLocaleOrderAndIsStable() {
  ListFixture f("[List Headings]\nField1=Author\nField2=Title\n");
  f.Open(kUnsorted);
  // Record 4, Zeta, is current and sorts to the end. Record Sort does not follow it there but goes
  // to record 1, unlike a click on a heading.
  f.FocusRow(3);
  f.List().SelectFocusedRecord();
  f.List().ExecuteCommand(cmd::RecordSort);
  QCOMPARE(f.Keys(), kSortedKeys);
  QCOMPARE(f.RowKeys(), kSortedKeys);
  QCOMPARE(f.RowTexts(1).at(2), QStringLiteral("first b"));
  QCOMPARE(f.RowTexts(2).at(2), QStringLiteral("second b"));
  QCOMPARE(f.Db().m_nRecord, 1);
  QCOMPARE(f.FocusedRow(), 0);
  QVERIFY(f.m_document->IsModified());
}

namespace {

// The click goes to the header's viewport, the widget that takes its mouse events, in coordinates
// that allow for scrolling. It aims at the middle of the section, since a press near an edge would
// start a resize.
void ClickHeading(CBibList& list, int column) {
  QHeaderView* header = list.horizontalHeader();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

void TestBibList::clickOnAHeadingSortsByThatColumn() {
  // "Year" names a field: its column sorts by the records' years as shown.
  ListFixture f("[List Headings]\nKey=Key\nField1=Author\nField2=Year\n");
  // The name in r3 starts with the two UTF-8 bytes of é. The escape ends at the m only because m
  // is not a hex digit; a name going on with a letter from a to f would need the literal split.
  f.Open("@article{r1, author={Zoe}, year=2003}\n"
         "@book{r2, author={bert}, year=2001}\n"
         "@article{r3, author={\xC3\xA9mile}, year=2002}\n"
         "@article{r4, author={adam}, year=2001}\n"
         "@article{r5, author={Bert}, year=2004}\n");
  CBibList& list = f.List();
  QHeaderView* header = list.horizontalHeader();
  // Before the first click there must be no arrow: either it is hidden or it has no section.
  QVERIFY(!header->isSortIndicatorShown() || header->sortIndicatorSection() < 0);
  // r2 and r3 are selected and r3 is made current, so that the sort has both a selection and a
  // current record to carry along.
  f.SelectRows({1, 2});
  f.FocusRow(2);
  list.SelectFocusedRecord();  // r3 is current

  ClickHeading(list, 1);
  QCOMPARE(f.Keys(), (Keys{"r4", "r2", "r5", "r3", "r1"}));  // adam bert Bert émile Zoe
  QCOMPARE(f.RowKeys(), f.Keys());
  QVERIFY(header->isSortIndicatorShown());
  QCOMPARE(header->sortIndicatorSection(), 1);
  QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
  // Only the order changed: the same records are current and selected.
  QCOMPARE(f.Db().m_work.m_strKey, "r3");
  QCOMPARE(f.FocusedRow(), 3);
  // r2 is still at row 1, while r3 went from row 2 to row 3.
  QCOMPARE(f.SelectedRows(), (std::vector<int>{1, 3}));
  QVERIFY(f.m_document->IsModified());

  ClickHeading(list, 1);  // the second click reverses
  QCOMPARE(f.Keys(), (Keys{"r1", "r3", "r5", "r2", "r4"}));
  QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

  // A new column starts ascending again. The order before was r1, r3, r5, r2, r4; r2 and r4 share
  // 2001, so r2 stays ahead of r4, and 2002, 2003 and 2004 follow.
  ClickHeading(list, 2);  // the records' years; equal ones keep their order
  QCOMPARE(f.Keys(), (Keys{"r2", "r4", "r3", "r1", "r5"}));
  QCOMPARE(header->sortIndicatorSection(), 2);
  QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

  // The first click sorts the keys upwards, the second downwards; r3 is still the current record
  // after all five clicks.
  ClickHeading(list, 0);
  ClickHeading(list, 0);
  QCOMPARE(f.Keys(), (Keys{"r5", "r4", "r3", "r2", "r1"}));
  QCOMPARE(f.RowKeys(), f.Keys());
  QCOMPARE(f.Db().m_work.m_strKey, "r3");

  // The arrow tells the order as long as it holds: Record Sort orders by
  // key; records pasted in end any order.
  list.ExecuteCommand(cmd::RecordSort);
  QCOMPARE(header->sortIndicatorSection(), 0);
  QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
  f.m_host.m_strClipboard = "@misc{p, note={P}}";
  list.ExecuteCommand(cmd::RecordPaste);
  // Section -1 is Qt's value for no arrow.
  QCOMPARE(header->sortIndicatorSection(), -1);
}

void TestBibList::saveSortsOnlyWithSortOnSave_data() {
  QTest::addColumn<QString>("sortOnSave");
  QTest::addColumn<bool>("sorted");
  QTest::newRow("TRUE") << QStringLiteral("TRUE") << true;
  // The setting is compared letter by letter, so another spelling counts as off.
  QTest::newRow("true is not TRUE") << QStringLiteral("true") << false;
  QTest::newRow("FALSE") << QStringLiteral("FALSE") << false;
}

void TestBibList::saveSortsOnlyWithSortOnSave() {
  QFETCH(QString, sortOnSave);
  QFETCH(bool, sorted);
  ListFixture f("[Files]\nSort on save=" + ToStdString(sortOnSave) + "\n");
  f.Open(kUnsorted);
  f.List().ExecuteCommand(cmd::FileSave);

  const Keys unsorted{"zeta", "Beta", "b", "Zeta", "alpha", "b"};
  QCOMPARE(f.Keys(), sorted ? kSortedKeys : unsorted);
  QCOMPARE(f.RowKeys(), f.Keys());
  // Sorting alone marks the document as modified, so it has to happen before the write that clears
  // the mark.
  QVERIFY(!f.m_document->IsModified());
  const std::string written = f.ReadFile("test.bib");
  // Each search starts just behind the last match, so a key that is out of order is not found, and
  // the second b has to be a second record.
  std::size_t last = 0;
  for (const std::string& key : f.Keys()) {  // the file holds the list's order
    const std::size_t at = written.find("{" + key + ",", last);
    QVERIFY2(at != std::string::npos, key.c_str());
    last = at + 1;
  }
}

// The sort comes before the question for a file name, and cancelling does not undo it: the list
// stays sorted while the file on disk keeps its old content.
void TestBibList::cancelledSaveAsStillSorts() {
  ListFixture f("[Files]\nSort on save=TRUE\n");
  f.Open(kUnsorted);
  const std::string before = f.ReadFile("test.bib");
  f.List().ExecuteCommand(cmd::FileSaveAs);  // the chooser cancels
  QCOMPARE(f.m_chooser.m_requests.size(), std::size_t{1});
  QCOMPARE(f.Keys(), kSortedKeys);
  QCOMPARE(f.RowKeys(), kSortedKeys);
  QCOMPARE(f.ReadFile("test.bib"), before);
}

// Only the exact word TRUE turns the setting on; a missing entry counts as off.
void TestBibList::editMenuFormsNeedListEdit_data() {
  QTest::addColumn<QString>("ini");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("TRUE") << QStringLiteral("[Settings]\nList Edit=TRUE\n") << true;
  QTest::newRow("True") << QStringLiteral("[Settings]\nList Edit=True\n") << false;
  QTest::newRow("FALSE") << QStringLiteral("[Settings]\nList Edit=FALSE\n") << false;
  QTest::newRow("missing") << QString() << false;
}

void TestBibList::editMenuFormsNeedListEdit() {
  QFETCH(QString, ini);
  QFETCH(bool, enabled);
  ListFixture f(ToStdString(ini));
  f.Open(kFiveRecords);
  CBibList& list = f.List();

  for (int id : {cmd::EditCopy, cmd::EditCut, cmd::EditPaste}) {
    CommandState state;
    // The return value says whether the list handles the command at all; whether it may run is
    // told apart from that in state.enabled.
    QVERIFY(list.QueryCommand(id, state));
    QCOMPARE(state.enabled, enabled);
  }
  for (int id : {cmd::RecordCopy, cmd::RecordCut, cmd::RecordPaste, cmd::Find,
                 cmd::EditSelectAll, cmd::RecordSort, cmd::FileSave, cmd::FileSaveAs}) {
    CommandState state;
    // Set to false first, so that the check below proves that the list itself turned it on.
    state.enabled = false;
    QVERIFY(list.QueryCommand(id, state));
    QVERIFY(state.enabled);
  }
  CommandState state;
  QVERIFY(!list.QueryCommand(cmd::ViewList, state));  // the frame's

  // Run anyway (an accelerator of a disabled command): only with List Edit.
  f.SelectRows({0});
  list.ExecuteCommand(cmd::EditCut);
  // With the setting off the cut does nothing, so all five records stay and nothing is written to
  // the clipboard.
  QCOMPARE(f.Db().GetCount(), enabled ? 4 : 5);
  list.ExecuteCommand(cmd::RecordCopy);
  // RecordCopy works with either setting. With "List Edit" on it is the second write after the
  // cut, otherwise the first.
  QCOMPARE(f.m_host.m_nPuts, enabled ? 2 : 1);
}

// The class has Q_OBJECT and stands in a .cpp file, so its moc output has to be included after it,
// or the program would not link.
QTEST_MAIN(TestBibList)
#include "tst_biblist.moc"
