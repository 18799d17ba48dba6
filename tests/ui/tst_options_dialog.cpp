// Options: the settings it shows and writes, its style browser, and the
// second page with the list's columns and backups.

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/options_dialog.h"

namespace {

/// Starts with three records open and settings that hold the definitions
/// file (so that this is not a first start) and then more.
CMainFrame& StartWithSettings(FrameFixture& fixture, const std::string& more = {}) {
  // The settings file has to be there before the frame starts. The text in more follows straight
  // after a [Files] key, so keys given before any section header belong to [Files]: "Style
  // Directory=/start" lands there, while "[Settings]\nTranslate=TRUE" opens a section of its own.
  fixture.WriteFile("litmark.ini",
                    "[Files]\nField Definitions=" + fixture.Path("Litmark.bib") + "\n" + more);
  return fixture.StartWith(kThreeRecords);
}

/// Types into a cell of the columns table as a user does: F2, the text,
/// Enter.
void TypeInCell(QTableWidget* table, int row, int column, const QString& text) {
  table->setFocus();
  table->setCurrentCell(row, column);
  QTest::keyClick(table, Qt::Key_F2);
  // The open editor is the viewport's visible child; closed ones linger
  // hidden until they are deleted.
  QWidget* editor = nullptr;
  for (QWidget* child : table->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible()) editor = child;
  QVERIFY2(editor, "no cell editor");
  // The old content is removed before typing, so the cell ends up with text alone. With an empty
  // text nothing is typed and Return commits an empty cell, which is how a heading is erased.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the view commits the editor's data queued
}

}  // namespace

// Each test builds its own fixture, gives the frame a runner for COptionsDlg and only then
// triggers the command that opens the dialog. The lambda works on the open dialog; a check that
// fails in it skips the rest of the lambda, the closing click included, but does not end the test
// function.
class TestOptionsDialog : public QObject {
  Q_OBJECT

 private slots:
  void missingKeysShowDefaultsAndOkWritesAllEight();
  void flagsShowOnlyExactTrueAndOkRewritesThem();
  void everyControlRoundTrips();
  void cancelWritesNothing();
  void browseTakesTheStyleNameAndStoresItsFolderAtOnce_data();
  void browseTakesTheStyleNameAndStoresItsFolderAtOnce();
  void browseCancelledKeepsWhatWasTyped();
  void listColumnsChangeTheListAtOnce();
  void everyOptionExplainsItselfAndHasAKeyOfItsOwn();
  void accentsAndVerbatimFieldsAreChosenByKeyAndWritten();
  void noTwoControlsOfAPageOverlap();
};

// The settings hold nothing but the definitions file, so what the dialog shows are defaults. OK,
// pressed without touching a control, must write them out as explicit values and not leave the
// keys absent.
void TestOptionsDialog::missingKeysShowDefaultsAndOkWritesAllEight() {
  FrameFixture fixture;
  CMainFrame& frame = StartWithSettings(fixture);
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    QCOMPARE(dialog.StyleEdit()->text(), QStringLiteral("abbrv"));
    QCOMPARE(dialog.AddFieldsEdit()->text(), QStringLiteral("Crossref"));
    for (QCheckBox* box : {dialog.TranslateBox(), dialog.SortOnSaveBox(), dialog.TciClipboardBox(),
                           dialog.ListEditBox()})
      QVERIFY2(!box->isChecked(), qPrintable(box->text()));
    QVERIFY(dialog.BackupBox()->isChecked());
    QCOMPARE(dialog.Pages()->currentIndex(), 0);
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditOptions);

  const CSettingsFile& s = fixture.Settings();
  // A null value stands for the path of the definitions file, known only at run time; the loop
  // fills it in. It is distinct from the empty string expected for BibTeX Directory.
  const std::vector<std::tuple<const char*, const char*, const char*>> written = {
      {"Files", "Field Definitions", nullptr},
      {"Files", "Sort on save", "FALSE"},
      {"Files", "BibTeX Directory", ""},
      {"Files", "Default Style", "abbrv"},
      {"Settings", "List Edit", "FALSE"},
      {"Settings", "TCI Clipboard", "FALSE"},
      {"Settings", "Translate", "FALSE"},
      {"Settings", "Add Fields", "Crossref"},
      {"Files", "Backup", "TRUE"},
  };
  // The fallback "missing" separates a key that was not written from one written empty. If BibTeX
  // Directory were absent, the call would give "missing" instead of the empty string and the
  // comparison would fail.
  for (const auto& [section, key, value] : written)
    QCOMPARE(s.GetProfileString(section, key, "missing"),
             value ? std::string(value) : fixture.Path("Litmark.bib"));
}

// Only the exact spelling TRUE counts as on. The settings hold "true", "TRUE" and "True", and only
// the second gives a ticked box. OK then writes the state of the boxes, so the other two become
// FALSE in the file.
void TestOptionsDialog::flagsShowOnlyExactTrueAndOkRewritesThem() {
  FrameFixture fixture;
  CMainFrame& frame =
      StartWithSettings(fixture, "Sort on save=true\n[Settings]\nTranslate=TRUE\nList Edit=True\n");
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    QVERIFY(!dialog.SortOnSaveBox()->isChecked());
    QVERIFY(dialog.TranslateBox()->isChecked());
    QVERIFY(!dialog.ListEditBox()->isChecked());
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditOptions);
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Sort on save"), std::string("FALSE"));
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "Translate"), std::string("TRUE"));
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "List Edit"), std::string("FALSE"));
}

// Changes the controls, presses OK and checks the stored values, then opens the dialog again to
// see that it reads them back. A key spelt differently for writing and for reading would show up
// here.
void TestOptionsDialog::everyControlRoundTrips() {
  FrameFixture fixture;
  CMainFrame& frame = StartWithSettings(fixture);
  CBibList* list = frame.ListView();
  // Row 1 is selected beforehand so that there is a selection to lose: a reset of the list's model
  // on OK would clear it.
  list->selectionModel()->select(list->model()->index(1, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    Type(dialog.StyleEdit(), QStringLiteral("plain"));
    Type(dialog.AddFieldsEdit(), QStringLiteral("isbn, url doi"));
    // A click flips a box, so the expected values follow from the defaults: the first four go from
    // off to TRUE, and Backup goes from on to FALSE.
    for (QCheckBox* box : {dialog.TranslateBox(), dialog.SortOnSaveBox(), dialog.TciClipboardBox(),
                           dialog.ListEditBox(), dialog.BackupBox()})
      Click(box);
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditOptions);

  const CSettingsFile& s = fixture.Settings();
  QCOMPARE(s.GetProfileString("Files", "Default Style"), std::string("plain"));
  QCOMPARE(s.GetProfileString("Settings", "Add Fields"), std::string("isbn, url doi"));
  for (const auto& [section, key] : std::vector<std::pair<const char*, const char*>>{
           {"Settings", "Translate"}, {"Files", "Sort on save"}, {"Settings", "TCI Clipboard"},
           {"Settings", "List Edit"}})
    QCOMPARE(s.GetProfileString(section, key), std::string("TRUE"));
  QCOMPARE(s.GetProfileString("Files", "Backup"), std::string("FALSE"));
  // The columns stayed as they were, and so did the rows selected.
  QCOMPARE(list->SelectedRowMask(), std::vector<char>({0, 1, 0}));
  // List Edit takes effect at once: Edit Copy is enabled in the list.
  frame.UpdateCommandStates();
  QVERIFY(frame.Action(cmd::EditCopy)->isEnabled());

  // Opened again, the dialog shows what was written.
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    QCOMPARE(dialog.StyleEdit()->text(), QStringLiteral("plain"));
    QCOMPARE(dialog.AddFieldsEdit()->text(), QStringLiteral("isbn, url doi"));
    QVERIFY(dialog.TranslateBox()->isChecked() && dialog.SortOnSaveBox()->isChecked() &&
            dialog.TciClipboardBox()->isChecked() && dialog.ListEditBox()->isChecked());
    QVERIFY(!dialog.BackupBox()->isChecked());
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::EditOptions);
}

void TestOptionsDialog::cancelWritesNothing() {
  FrameFixture fixture;
  CMainFrame& frame = StartWithSettings(fixture);
  // Has the column widths written before the snapshot is taken, so that a later write of the same
  // widths makes no difference to the comparison.
  fixture.Frame().ListView()->SaveColumnWidths();
  const std::string before = fixture.ReadFile("litmark.ini");
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    Type(dialog.StyleEdit(), QStringLiteral("plain"));
    Click(dialog.TranslateBox());
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::EditOptions);
  QCOMPARE(fixture.ReadFile("litmark.ini"), before);
}

// The style is the file name without its last suffix, and the folder is what stands before the
// last slash. "my.thesis.bst" gives "my.thesis", since only the part from the last dot on is cut;
// "ieee" has no dot and is taken whole.
void TestOptionsDialog::browseTakesTheStyleNameAndStoresItsFolderAtOnce_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("style");
  QTest::addColumn<QString>("folder");
  QTest::newRow("one dot") << QStringLiteral("/usr/share/bst/plain.bst") << QStringLiteral("plain")
                           << QStringLiteral("/usr/share/bst");
  QTest::newRow("two dots") << QStringLiteral("/home/me/styles/my.thesis.bst")
                            << QStringLiteral("my.thesis") << QStringLiteral("/home/me/styles");
  QTest::newRow("no dot") << QStringLiteral("/styles/ieee") << QStringLiteral("ieee")
                          << QStringLiteral("/styles");
}

void TestOptionsDialog::browseTakesTheStyleNameAndStoresItsFolderAtOnce() {
  QFETCH(QString, chosen);
  QFETCH(QString, style);
  QFETCH(QString, folder);
  FrameFixture fixture;
  CMainFrame& frame = StartWithSettings(fixture, "Style Directory=/start\n");
  fixture.m_chooser.m_answers.push_back(ToStdString(chosen));
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([&](COptionsDlg& dialog) {
    Click(dialog.BrowseButton());
    QCOMPARE(dialog.StyleEdit()->text(), style);
    // Read while the dialog is still open and before any OK: the folder is stored by Browse
    // itself.
    QCOMPARE(fixture.Settings().GetProfileString("Files", "Style Directory"), ToStdString(folder));
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::EditOptions);

  QCOMPARE(fixture.m_chooser.m_requests.size(), std::size_t(1));
  const FileChooser::Request& request = fixture.m_chooser.m_requests[0];
  QCOMPARE(request.title, std::string("Specify BibTeX Style"));
  QCOMPARE(request.filter, std::string("BibTeX Files (*.bst)|*.bst|All Files (*.*)|*.*||"));
  QCOMPARE(request.defaultSuffix, std::string(".bst"));
  // The chooser starts in the folder stored beforehand, not in the one the settings hold by now.
  QCOMPARE(request.initialPath, std::string("/start"));
  // Kept although the dialog was cancelled; the style itself was not stored.
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Style Directory"), ToStdString(folder));
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Default Style", "missing"),
           std::string("missing"));
}

// No answer is queued in the chooser, so Browse comes back without a file. What was typed and
// ticked must survive that and be stored by OK, while Style Directory stays absent because no
// folder was chosen.
void TestOptionsDialog::browseCancelledKeepsWhatWasTyped() {
  FrameFixture fixture;
  CMainFrame& frame = StartWithSettings(fixture);
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    Type(dialog.StyleEdit(), QStringLiteral("alpha"));
    Type(dialog.AddFieldsEdit(), QStringLiteral("doi"));
    Click(dialog.SortOnSaveBox());
    Click(dialog.BrowseButton());  // the chooser is cancelled
    QCOMPARE(dialog.StyleEdit()->text(), QStringLiteral("alpha"));
    QCOMPARE(dialog.AddFieldsEdit()->text(), QStringLiteral("doi"));
    QVERIFY(dialog.SortOnSaveBox()->isChecked());
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditOptions);
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Default Style"), std::string("alpha"));
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Style Directory", "missing"),
           std::string("missing"));
}

// Follows a change of columns through the list, a second visit to the dialog and the closing of
// the window. Each row of the table describes one column of the list: its heading in cell 0 and
// its width in cell 1.
void TestOptionsDialog::listColumnsChangeTheListAtOnce() {
  FrameFixture fixture;  // first start: Key, Author and Title columns
  CMainFrame& frame = fixture.StartWith(kThreeRecords);
  CBibList* list = frame.ListView();
  QCOMPARE(list->model()->columnCount(), 3);
  // The width is changed in the list's own header and not through the dialog. The table must still
  // show it, and OK must not put an older width back.
  list->horizontalHeader()->resizeSection(1, 250);  // the user drags a column wider

  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    QTabWidget* pages = dialog.Pages();
    QTest::keyClick(pages->tabBar(), Qt::Key_Right);
    QCOMPARE(pages->currentIndex(), 1);
    QTableWidget* table = dialog.ColumnsTable();
    QCOMPARE(table->rowCount(), 30);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Key"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Author"));
    QCOMPARE(table->item(1, 1)->data(Qt::EditRole).toInt(), 250);  // as shown now
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("Title"));
    QVERIFY(table->item(3, 0)->text().isEmpty());
    TypeInCell(table, 0, 0, QStringLiteral("Citation key"));
    TypeInCell(table, 2, 0, QStringLiteral("Name"));
    TypeInCell(table, 2, 1, QStringLiteral("60"));
    TypeInCell(table, 3, 0, QStringLiteral("Journal"));
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditOptions);

  const QStringList headings = {QStringLiteral("Citation key"), QStringLiteral("Author"),
                                QStringLiteral("Name"), QStringLiteral("Journal")};
  QCOMPARE(list->model()->columnCount(), 4);
  for (int column = 0; column < 4; ++column)
    QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), headings[column]);
  QCOMPARE(list->horizontalHeader()->sectionSize(1), 250);
  QCOMPARE(list->horizontalHeader()->sectionSize(2), 60);
  // The last column has its own width, or fills the list where it is wider.
  const int others = list->horizontalHeader()->sectionSize(0) + 250 + 60;
  // Suppose the first column is 120 wide: the three before the last take 120 + 250 + 60 = 430. A
  // viewport of 800 leaves 370, and the last column is stretched to that; a viewport of 500 leaves
  // only 70, and it keeps its own 100.
  QCOMPARE(list->horizontalHeader()->sectionSize(3), std::max(100, list->viewport()->width() - others));

  // An emptied heading ends the columns there.
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    QTest::keyClick(dialog.Pages()->tabBar(), Qt::Key_Right);
    // Row 2 is emptied while row 3 still says Journal. The list drops both and goes from four
    // columns to two.
    TypeInCell(dialog.ColumnsTable(), 2, 0, QString());
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditOptions);
  QCOMPARE(list->model()->columnCount(), 2);

  // Closing writes the widths the list shows, which are the ones chosen.
  fixture.Destroy();
  // The numbers in these keys count from 0, so FieldLength1 is the Author column and Field3 the
  // fourth row of the table. Field3 is still stored although the list no longer shows it: an empty
  // heading hides what follows but does not erase it.
  QCOMPARE(fixture.Settings().GetProfileInt("List Headings", "FieldLength1", 0), 250);
  QCOMPARE(fixture.Settings().GetProfileInt("List Headings", "FieldLength2", 0), 60);
  QCOMPARE(fixture.Settings().GetProfileString("List Headings", "Field3"), std::string("Journal"));
}

// A setting named in the program's own terms ("Translate Extended Ascii")
// tells a user nothing: every option says in its tool tip what it does. Two
// controls of one page with the same Alt key make that key reach only one
// of them, so each has its own.
void TestOptionsDialog::everyOptionExplainsItselfAndHasAKeyOfItsOwn() {
  FrameFixture fixture;
  CMainFrame& frame = StartWithSettings(fixture);
  int pagesSeen = 0;
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([&](COptionsDlg& dialog) {
    for (int index = 0; index < dialog.Pages()->count(); ++index) {
      dialog.Pages()->setCurrentIndex(index);
      QWidget* page = dialog.Pages()->widget(index);
      ++pagesSeen;
      // The keys are collected anew for each page, since two pages are never in front together and
      // may use the same letter. The push buttons of the whole dialog are entered every time, so
      // no page may reuse a letter of theirs.
      QHash<QChar, QString> keys;
      const auto takeKey = [&](const QString& text) {
        // In Qt the letter after & is the Alt key: "&Sort" gives s. A text without &, or with one
        // at its very end, is passed over. Letters are compared in lower case, so "&Sort" and
        // "Cro&ssref" would clash.
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size()) return;
        const QChar key = text.at(at + 1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(QStringLiteral("Alt+%1: \"%2\" and \"%3\"")
                                                     .arg(key, keys.value(key), text)));
        keys.insert(key, text);
      };
      for (QPushButton* button : dialog.findChildren<QPushButton*>()) takeKey(button->text());
      for (QAbstractButton* box : page->findChildren<QCheckBox*>()) {
        QVERIFY2(!box->toolTip().isEmpty(), qPrintable(box->text()));
        takeKey(box->text());
      }
      for (QLabel* label : page->findChildren<QLabel*>()) {
        takeKey(label->text());
        // A label's buddy is the control its Alt key leads to. The mouse may rest on the label or
        // on the edit, so both need the tool tip; labels without a line edit as buddy are checked
        // for their key only.
        if (auto* edit = qobject_cast<QLineEdit*>(label->buddy())) {
          QVERIFY2(!label->toolTip().isEmpty(), qPrintable(label->text()));
          QVERIFY2(!edit->toolTip().isEmpty(), qPrintable(label->text()));
        }
      }
    }
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::EditOptions);
  // Without this count the test would pass if the dialog did not open or had no pages, because
  // none of the checks in the loops would run.
  QCOMPARE(pagesSeen, 2);
}

// The accents box is reached by its Alt key and set with the arrow keys.
// While it says UTF-8 the Translate box is greyed: the file's TeX accents
// then stay as they are, whatever it says.
void TestOptionsDialog::accentsAndVerbatimFieldsAreChosenByKeyAndWritten() {
  FrameFixture fixture;
  CMainFrame& frame = StartWithSettings(fixture, "[Settings]\nTranslate=TRUE\n");
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    QCOMPARE(dialog.AccentsBox()->currentText(), QStringLiteral("TeX"));
    QCOMPARE(
        dialog.VerbatimFieldsEdit()->text(),
        QStringLiteral("url, doi, eprint, file, pdf, urldate, isbn, issn, verba, verbb, verbc"));
    QVERIFY(dialog.TranslateBox()->isEnabled());
    // Alt keys and focus need an active window, so the test waits for that first. Without the wait
    // QApplication::focusWidget() may be null or belong to another window.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.StyleEdit()->setFocus();
    QCOMPARE(QApplication::focusWidget(), dialog.StyleEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog.AccentsBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(dialog.AccentsBox()->currentText(), QStringLiteral("UTF-8"));
    QVERIFY(!dialog.TranslateBox()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog.VerbatimFieldsEdit());
    Type(dialog.VerbatimFieldsEdit(), QStringLiteral("url doi"));
    Click(dialog.OkButton());
  }));
  fixture.Trigger(cmd::EditOptions);
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Write Accents As"), std::string("UTF-8"));
  QCOMPARE(fixture.Settings().GetProfileString("Files", "Verbatim Fields"), std::string("url doi"));
  // The Translate setting itself stays as it was.
  QCOMPARE(fixture.Settings().GetProfileString("Settings", "Translate"), std::string("TRUE"));

  frame.SetDialogRunner(DriveDialog<COptionsDlg>([](COptionsDlg& dialog) {
    QCOMPARE(dialog.AccentsBox()->currentText(), QStringLiteral("UTF-8"));
    QVERIFY(!dialog.TranslateBox()->isEnabled());
    // Greyed but still ticked: the choice of UTF-8 disables the box without clearing it, so OK
    // writes the same Translate value back.
    QVERIFY(dialog.TranslateBox()->isChecked());
    QCOMPARE(dialog.VerbatimFieldsEdit()->text(), QStringLiteral("url doi"));
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::EditOptions);
}

// Rows added to a page in code must not land on rows the form already fills:
// two controls drawn over each other cannot be read or clicked.
void TestOptionsDialog::noTwoControlsOfAPageOverlap() {
  FrameFixture fixture;
  CMainFrame& frame = StartWithSettings(fixture);
  int pagesSeen = 0;
  frame.SetDialogRunner(DriveDialog<COptionsDlg>([&](COptionsDlg& dialog) {
    for (int index = 0; index < dialog.Pages()->count(); ++index) {
      dialog.Pages()->setCurrentIndex(index);
      QWidget* page = dialog.Pages()->widget(index);
      // Pending events are handled after the page change so that the layout has placed the
      // controls; geometry read earlier could be out of date.
      QCoreApplication::processEvents();
      ++pagesSeen;
      QList<QWidget*> controls;
      // Direct children share the coordinates of the page, so their rectangles can be compared;
      // the inner parts of a control have coordinates of their own. Hidden children are left out
      // because they cover nothing.
      for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) controls << child;
      // Starting j at i + 1 takes each pair once and no control with itself: three controls give
      // 0-1, 0-2 and 1-2. Controls that merely touch pass, as QRect(0, 0, 10, 10) ends at pixel 9
      // and does not meet one starting at 10.
      for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
          QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                   qPrintable(QStringLiteral("%1 and %2 overlap")
                                  .arg(controls[i]->objectName(), controls[j]->objectName())));
    }
    Click(dialog.CancelButton());
  }));
  fixture.Trigger(cmd::EditOptions);
  QCOMPARE(pagesSeen, 2);
}

QTEST_MAIN(TestOptionsDialog)
#include "tst_options_dialog.moc"
