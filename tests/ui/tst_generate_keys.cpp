// Generate Keys from the list, driven by keys and clicks: which lines start
// ticked, what the user's ticks apply, the renames list on the clipboard,
// crossrefs that follow a renamed key, and a pattern with an error.

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "dialog_driver.h"
#include "form_fixture.h"
#include "model/field_values.h"
#include "ui/bib_list.h"
#include "ui/generate_keys_dialog.h"
#include "undo_check.h"

namespace {

// Two records hold keys, one has none, and the last one's crossref names
// the second's key in another letter case.
constexpr char kRecords[] =
    "@article{smith99, author = {Anna Smith}, title = {One}, year = 1999}\n"
    "@book{jones01, author = {M{\\\"u}ller, Bert}, title = {Two}, year = 2001}\n"
    "@article{, author = {Carl Brown}, title = {Three}, year = 2003}\n"
    "@inproceedings{part, author = {Dora White}, crossref = {JONES01}, year = 2001}\n";

void SelectRows(CBibList& list, const std::vector<int>& rows) {
  list.selectionModel()->clearSelection();
  for (int row : rows)
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

/// Toggles a line's tick as a user does: to the line, then Space.
void ToggleLine(QTreeWidget* lines, int line) {
  lines->setFocus();
  QTest::keyClick(lines, Qt::Key_Home);
  for (int i = 0; i < line; ++i) QTest::keyClick(lines, Qt::Key_Down);
  QTest::keyClick(lines, Qt::Key_Space);
}

struct Line {
  QString oldKey;
  QString newKey;
  bool ticked;
  bool operator==(const Line&) const = default;
};

QList<Line> LinesOf(const CGenerateKeysDlg& dialog) {
  QList<Line> shown;
  QTreeWidget* lines = dialog.Lines();
  for (int i = 0; i < lines->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lines->topLevelItem(i);
    shown.append({item->text(1), item->text(2), item->checkState(0) == Qt::Checked});
  }
  return shown;
}

std::vector<std::string> Keys(CLitmarkDoc& doc) {
  std::vector<std::string> keys;
  for (int i = 0; i < doc.m_records.GetCount(); ++i)
    keys.push_back(doc.m_records.RecordAt(i)->m_strKey);
  return keys;
}

void PressGenerateKeys() {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace

class TestGenerateKeys : public QObject {
  Q_OBJECT

 private slots:
  void onlyTickedLinesChangeAndCrossrefsFollow();
  void cancelChangesNothing();
  void patternErrorIsShownAndBlocksOk();
  void recordWithoutKeyShowsItsGeneratedKeyInTheForm();
  void rightArrowTakesTheShownKey();
};

void TestGenerateKeys::onlyTickedLinesChangeAndCrossrefsFollow() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  SelectRows(*frame.ListView(), {0, 1, 2});
  const ShownDocument opened = ShownDocumentOf(fixture);
  QList<Line> before;
  QString renames;
  int runs = 0;
  frame.SetDialogRunner(DriveDialog<CGenerateKeysDlg>(
      [&](CGenerateKeysDlg& dialog) {
        before = LinesOf(dialog);
        ToggleLine(dialog.Lines(), 1);  // the user asks for jones01's new key
        Click(dialog.CopyButton());
        renames = QGuiApplication::clipboard()->text();
        Click(dialog.OkButton());
      },
      &runs));
  PressGenerateKeys();
  QCOMPARE(runs, 1);
  // Existing keys are offered but not ticked; the record without one is.
  const QList<Line> expected = {{QStringLiteral("smith99"), QStringLiteral("Smith1999"), false},
                                {QStringLiteral("jones01"), QStringLiteral("Muller2001"), false},
                                {QString(), QStringLiteral("Brown2003"), true}};
  QCOMPARE(before, expected);
  // The record that had no key is cited nowhere: only the rename is listed.
  QCOMPARE(renames, QStringLiteral("jones01 \u2192 Muller2001\n"));
  CLitmarkDoc& doc = fixture.Doc();
  QCOMPARE(Keys(doc), (std::vector<std::string>{"smith99", "Muller2001", "Brown2003", "part"}));
  QVERIFY(doc.IsModified());
  const CBibRecord& part = *doc.m_records.RecordAt(3);
  FieldSlots crossref(doc.m_records, "crossref");
  QCOMPARE(std::string(crossref.ValueOf(part)), std::string("Muller2001"));

  // One step: Undo takes back every key and the crossref that followed.
  QCOMPARE(doc.History().UndoName(), std::string("Generate 2 keys"));
  fixture.Activate();
  QTRY_VERIFY(frame.Action(cmd::EditUndo)->isEnabled());
  QTest::keyClick(frame.ListView(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Keys(doc), (std::vector<std::string>{"smith99", "jones01", "", "part"}));
  QCOMPARE(std::string(crossref.ValueOf(*doc.m_records.RecordAt(3))), std::string("JONES01"));
  QVERIFY(!doc.IsModified());
  // Redo makes the keys again, and the step goes back and forth whole.
  QCoreApplication::processEvents();
  PressCtrl(Qt::Key_Y);
  QCOMPARE(Keys(doc), (std::vector<std::string>{"smith99", "Muller2001", "Brown2003", "part"}));
  CheckOneUndoStep(fixture, opened, QStringLiteral("Generate 2 keys"));
}

void TestGenerateKeys::cancelChangesNothing() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  SelectRows(*frame.ListView(), {0, 1, 2, 3});
  frame.SetDialogRunner(DriveDialog<CGenerateKeysDlg>([](CGenerateKeysDlg& dialog) {
    ToggleLine(dialog.Lines(), 0);
    QTest::keyClick(dialog.Lines(), Qt::Key_Escape);
  }));
  PressGenerateKeys();
  QCOMPARE(Keys(fixture.Doc()), (std::vector<std::string>{"smith99", "jones01", "", "part"}));
  QVERIFY(!fixture.Doc().IsModified());
}

void TestGenerateKeys::patternErrorIsShownAndBlocksOk() {
  FrameFixture fixture("[Keys]\nFold=German\n");
  CMainFrame& frame = fixture.StartWith(kRecords);
  fixture.Activate();
  SelectRows(*frame.ListView(), {1});
  QString error;
  frame.SetDialogRunner(DriveDialog<CGenerateKeysDlg>([&](CGenerateKeysDlg& dialog) {
    QCOMPARE(dialog.PatternEdit()->text(), QStringLiteral("[auth][year]"));
    Type(dialog.PatternEdit(), QStringLiteral("[auth][nosuchfield]"));
    error = dialog.PatternError()->text();
    QVERIFY(!dialog.OkButton()->isEnabled());
    Type(dialog.PatternEdit(), QStringLiteral("[auth:lower]"));
    QVERIFY(dialog.PatternError()->text().isEmpty());
    ToggleLine(dialog.Lines(), 0);
    Click(dialog.OkButton());
  }));
  PressGenerateKeys();
  QVERIFY2(error.startsWith(QStringLiteral("At character 7:")), qPrintable(error));
  // The German folding, and the edited pattern kept for the next time.
  QCOMPARE(fixture.Doc().m_records.RecordAt(1)->m_strKey, std::string("mueller"));
  QCOMPARE(settings::Get(fixture.Settings(), settings::kKeyPattern), std::string("[auth:lower]"));
}

void TestGenerateKeys::recordWithoutKeyShowsItsGeneratedKeyInTheForm() {
  for (const int record : {3, 1}) {
    FormFixture fixture;
    fixture.OpenInForm(kRecords, record);
    auto* key = qobject_cast<QLineEdit*>(fixture.KeyWidget());
    QVERIFY(key != nullptr);
    // Offered, not given: the key stays empty until the user takes it.
    QCOMPARE(key->placeholderText(), record == 3 ? QStringLiteral("Brown2003") : QString());
    QCOMPARE(key->text(), record == 3 ? QString() : QStringLiteral("smith99"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // back to the list
    QCOMPARE(fixture.Db().RecordAt(2)->m_strKey, std::string());
    QVERIFY(!fixture.Doc().IsModified());
  }
}

void TestGenerateKeys::rightArrowTakesTheShownKey() {
  FormFixture fixture;
  fixture.OpenInForm(kRecords, 3);
  auto* key = qobject_cast<QLineEdit*>(fixture.KeyWidget());
  QVERIFY(key != nullptr);
  key->setFocus();
  QCOMPARE(QApplication::focusWidget(), key);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QCOMPARE(key->text(), QStringLiteral("Brown2003"));
  // In a box that holds a key, Right moves the caret as ever.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QCOMPARE(key->text(), QStringLiteral("Brown2003"));
  QCOMPARE(key->cursorPosition(), 1);
  // The key taken is stored as a typed one when the user leaves the record.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QCOMPARE(fixture.Db().RecordAt(2)->m_strKey, std::string("Brown2003"));
  // A record with a key shows none in grey, and Right in its emptied box
  // gives nothing.
  FormFixture other;
  other.OpenInForm(kRecords, 1);
  auto* keyed = qobject_cast<QLineEdit*>(other.KeyWidget());
  keyed->setFocus();
  QTest::keyClick(keyed, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(keyed, Qt::Key_Delete);
  QTest::keyClick(keyed, Qt::Key_Right);
  QCOMPARE(keyed->text(), QString());
}

QTEST_MAIN(TestGenerateKeys)
#include "tst_generate_keys.moc"
