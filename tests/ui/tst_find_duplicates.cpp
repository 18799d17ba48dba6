// Find Duplicates from the Record menu, driven by keys and clicks: the
// groups with their reasons, the records of a group, and a merge in which
// the user picks the record kept and some fields' values.

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "model/field_values.h"
#include "ui/bib_list.h"
#include "ui/find_duplicates_dialog.h"
#include "ui/merge_records_dialog.h"
#include "undo_check.h"

namespace {

// 0 and 1 share a DOI written two ways; 2 names 0 by crossref; 3 is alone.
constexpr char kRecords[] =
    "@article{lee90, author = {Lee, K.}, title = {Sorting}, journal = {J. A}, year = 1990,"
    " doi = {10.1/abc}, note = {Mine}}\n"
    "@article{Lee1990, author = {Kim Lee}, title = {Sorting networks}, journal = {J. B}, year = "
    "1990,"
    " doi = {https://doi.org/10.1/ABC}, note = {Other}}\n"
    "@inproceedings{part, title = {Part}, crossref = {LEE90}}\n"
    "@misc{solo, title = {Alone}, year = 2000}\n";

constexpr char kNoneFound[] = "No records that are likely the same work were found.";

/// Record > Find Duplicates through the menu bar, as a user types it.
void OpenFindDuplicates() {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
  QWidget* menu = QApplication::activePopupWidget();
  QVERIFY(menu != nullptr);
  QTest::keyClick(menu, Qt::Key_D);
}

/// Moves the table's cursor to a cell by keys, and ticks or unticks it.
void ToggleCell(QTableWidget* table, const QString& field, int column) {
  int row = 0;
  while (row < table->rowCount() && table->verticalHeaderItem(row)->text() != field) ++row;
  QVERIFY2(row < table->rowCount(), qPrintable(field));
  table->setFocus();
  QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < row; ++i) QTest::keyClick(table, Qt::Key_Down);
  for (int i = 0; i < column; ++i) QTest::keyClick(table, Qt::Key_Right);
  QCOMPARE(table->currentRow(), row);
  QCOMPARE(table->currentColumn(), column);
  QTest::keyClick(table, Qt::Key_Space);
}

std::vector<std::string> Keys(CLitmarkDoc& doc) {
  std::vector<std::string> keys;
  for (int i = 0; i < doc.m_records.GetCount(); ++i)
    keys.push_back(doc.m_records.RecordAt(i)->m_strKey);
  return keys;
}

std::string Value(CLitmarkDoc& doc, int index, std::string_view field) {
  return std::string(FieldSlots(doc.m_records, field).ValueOf(*doc.m_records.RecordAt(index)));
}

/// Answers each dialog in turn with the next of answers; any further one
/// fails the test.
DialogRunner Answers(const std::vector<std::function<bool(QDialog&)>>& answers) {
  auto next = std::make_shared<std::size_t>(0);
  return [answers, next](QDialog& dialog) {
    if (*next >= answers.size()) {
      QTest::qFail("one dialog too many", __FILE__, __LINE__);
      return false;
    }
    return answers[(*next)++](dialog);
  };
}

}  // namespace

class TestFindDuplicates : public QObject {
  Q_OBJECT

 private slots:
  void mergeWithTheFieldsTheUserPicks();
  void nothingIsMergedWithoutTheMergeDialogsOk();
};

void TestFindDuplicates::mergeWithTheFieldsTheUserPicks() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  const ShownDocument before = ShownDocumentOf(fixture);
  QStringList groups;
  QStringList shownKeys;
  frame.SetDialogRunner(Answers({
      DriveDialog<CFindDuplicatesDlg>([&](CFindDuplicatesDlg& dialog) {
        for (int i = 0; i < dialog.Groups()->count(); ++i)
          groups.append(dialog.Groups()->item(i)->text());
        for (int i = 0; i < dialog.Records()->topLevelItemCount(); ++i)
          shownKeys.append(dialog.Records()->topLevelItem(i)->text(1));
        Click(dialog.MergeButton());
      }),
      DriveDialog<CMergeRecordsDlg>([](CMergeRecordsDlg& dialog) {
        // Keep the second record: its values become the ones ticked.
        dialog.KeptBox()->setFocus();
        QTest::keyClick(dialog.KeptBox(), Qt::Key_Down);
        QCOMPARE(dialog.Kept(), std::size_t{1});
        ToggleCell(dialog.Table(), QStringLiteral("author"), 0);   // the first record's author
        ToggleCell(dialog.Table(), QStringLiteral("journal"), 1);  // untick: no journal
        Click(dialog.OkButton());
      }),
  }));
  OpenFindDuplicates();
  QCOMPARE(groups, QStringList{QStringLiteral("2 records: Same DOI")});
  QCOMPARE(shownKeys, (QStringList{QStringLiteral("lee90"), QStringLiteral("Lee1990")}));

  CLitmarkDoc& doc = fixture.Doc();
  QCOMPARE(Keys(doc), (std::vector<std::string>{"Lee1990", "part", "solo"}));
  QCOMPARE(Value(doc, 0, "author"), std::string("Lee, K."));
  QCOMPARE(Value(doc, 0, "title"), std::string("Sorting networks"));
  QCOMPARE(Value(doc, 0, "journal"), std::string());
  QCOMPARE(Value(doc, 0, "note"), std::string("Mine\nOther"));  // both texts of a note
  QCOMPARE(Value(doc, 0, "doi"), std::string("https://doi.org/10.1/ABC"));
  QCOMPARE(Value(doc, 1, "crossref"), std::string("Lee1990"));
  QVERIFY(doc.IsModified());
  // The list was found again after the merge, and had nothing left.
  QCOMPARE(fixture.m_messages.m_entries.back().text, std::string(kNoneFound));
  QCOMPARE(frame.ListView()->model()->rowCount(), 3);
  // The merge and the crossref that followed it are one step.
  CheckOneUndoStep(fixture, before, QStringLiteral("Merge 2 records"));
  QCOMPARE(frame.ListView()->model()->rowCount(), 3);
}

void TestFindDuplicates::nothingIsMergedWithoutTheMergeDialogsOk() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  const auto escape = [](QDialog& dialog) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog,
                    Qt::Key_Escape);
  };
  frame.SetDialogRunner(Answers({
      DriveDialog<CFindDuplicatesDlg>([](CFindDuplicatesDlg& dialog) {
        dialog.Groups()->setFocus();
        QTest::keyClick(dialog.Groups(), Qt::Key_Return);  // merge the group at the cursor
      }),
      DriveDialog<CMergeRecordsDlg>([&](CMergeRecordsDlg& dialog) { escape(dialog); }),
      DriveDialog<CFindDuplicatesDlg>([&](CFindDuplicatesDlg& dialog) { escape(dialog); }),
  }));
  OpenFindDuplicates();
  QCOMPARE(Keys(fixture.Doc()), (std::vector<std::string>{"lee90", "Lee1990", "part", "solo"}));
  QVERIFY(!fixture.Doc().IsModified());
}

QTEST_MAIN(TestFindDuplicates)
#include "tst_find_duplicates.moc"
