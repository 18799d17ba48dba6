// File > Database Mode, chosen through the menus with the keyboard, and the
// mode a biblatex file opens in.

#include <QApplication>
#include <QMenu>
#include <QtTest>

#include <QPushButton>
#include <QTreeWidget>

#include "dialog_driver.h"
#include "dialog_focus.h"
#include "form_fixture.h"
#include "model/database_mapping.h"
#include "model/field_values.h"
#include "ui/command_ids.h"
#include "ui/mode_mapping_dialog.h"
#include "undo_check.h"

namespace {

// The expected status message names the entry type online, the first entry here, as the ground for
// biblatex mode. The thesis is there so that the record count must come to two.
const std::string kBiblatexFile =
    "@online{site, author={Ann Alder}, title={A Site}, url={https://example.org}, "
    "urldate={2024-03-15}}\n"
    "@thesis{th, author={Bob Baker}, title={A Thesis}, type={phdthesis}, institution={U}, "
    "date={2020}}\n";

// The journal field is what gives the switch to biblatex something to map, so the mapping dialog
// opens for this file.
const std::string kClassicFile =
    "@article{a, author={Ann Alder}, title={One}, journal={J}, year=2001}\n";

// The thesis brings out a type rename, an added field and two field renames, while its author,
// title and year give no line in the preview. The misc entry must pass through without a line of
// its own.
const std::string kClassicThesis =
    "@phdthesis{t, author={Cy Crane}, title={Two}, school={Fanstord}, address={Here}, year=1990}\n"
    "@misc{m, title={Nothing to map}}\n";

// The online entry puts the database in biblatex mode, yet the second entry keeps its classic type
// and its school field on loading. That leaves a mapping to be made when the form changes the
// type.
const std::string kBiblatexWithAlias =
    "@online{site, title={S}, url={https://x.org}, urldate={2024-01-01}}\n"
    "@phdthesis{t, author={Cy Crane}, title={Two}, school={Fanstord}, year=1990}\n";

/// Picks the type with that label in the form's type list, with the keys
/// a user presses.
void ChooseType(FormFixture& fixture, const QString& label) {
  QTest::keyClick(fixture.Focused(), Qt::Key_T, Qt::AltModifier);
  CTypeCombo* types = fixture.Form().TypeCombo();
  QCOMPARE(fixture.Focused(), static_cast<QWidget*>(types));
  QTest::keyClick(types, Qt::Key_Down, Qt::AltModifier);  // the list drops
  QTRY_VERIFY(types->view()->isVisible());
  // The list view's keyboard search makes the entry matching the typed label current, and Return
  // then picks it.
  QTest::keyClicks(types->view(), label);
  QTest::keyClick(types->view(), Qt::Key_Return);
}

/// The preview's change column, line by line.
QStringList ChangeLines(const CModeMappingDlg& dialog) {
  // Column 2 holds the change and column 1 the key of the entry. Only top-level items are read, in
  // the order shown.
  QStringList lines;
  for (int i = 0; i < dialog.Lines()->topLevelItemCount(); ++i)
    lines.append(dialog.Lines()->topLevelItem(i)->text(2));
  return lines;
}

// The index counts from zero and must name an existing record, since the result of RecordAt is
// dereferenced unchecked. The tests expect an empty string for a field whose value has moved to
// another name.
std::string Field(CLitmarkDoc& doc, int index, const char* name) {
  return std::string(FieldSlots(doc.m_records, name).ValueOf(*doc.m_records.RecordAt(index)));
}

/// Chooses File > Database Mode > item by its mnemonic, with the keys a
/// user presses.
void ChooseMode(Qt::Key mnemonic) {
  // The keys go to whichever widget has the focus, so the main window must be active before this
  // is called.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
  QWidget* file = QApplication::activePopupWidget();
  QVERIFY(file);
  QTest::keyClick(file, Qt::Key_M);
  QWidget* modes = QApplication::activePopupWidget();
  // The popup must be a different one from the File menu, or M has not opened the submenu and the
  // mnemonic would go to the wrong menu.
  QVERIFY(modes && modes != file);
  QTest::keyClick(modes, mnemonic);
  QTRY_VERIFY(!QApplication::activePopupWidget());
}

}  // namespace

// Each test builds its own fixture, so no state passes between them. Where the menu changes the
// mode, the dialog is answered through the frame's dialog runner. Where the form changes an entry
// type, it is answered through the fixture's m_dialogAnswer.
class TestDatabaseMode : public QObject {
  Q_OBJECT

 private slots:
  void aBiblatexFileOpensInBiblatexModeAndSaysSo();
  void choosingTheModeWritesItIntoTheFile();
  void theMappingIsShownFirstAndMadeAsShown();
  void cancellingTheMappingKeepsModeAndFields();
  void theFormsTypeChangeShowsItsMappingFirst();
};

void TestDatabaseMode::aBiblatexFileOpensInBiblatexModeAndSaysSo() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kBiblatexFile);
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBiblatex);
  QVERIFY2(
      frame.PaneText(CMainFrame::kMessagePane)
          .contains(QStringLiteral("test.bib opened in biblatex mode (the entry type online).")),
      qPrintable(frame.PaneText(CMainFrame::kMessagePane)));
  QCOMPARE(fixture.Doc().m_records.GetCount(), 2);  // both are records, none kept as text
  // The check marks are brought up to date here, before they are read.
  frame.UpdateCommandStates();
  QVERIFY(frame.Action(cmd::FileModeBiblatex)->isChecked());
  QVERIFY(!frame.Action(cmd::FileModeBibtex)->isChecked());
  // Finding the mode from the content must not count as an edit.
  QVERIFY(!fixture.Doc().IsModified());
}

void TestDatabaseMode::choosingTheModeWritesItIntoTheFile() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kClassicFile);
  const std::string path = fixture.Doc().GetPathName();
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBibTeX);
  fixture.Activate();

  int runs = 0;
  // The runner has to be in place before the menu is used, because the dialog opens while the
  // command is being carried out. The counter shows how often that happened.
  frame.SetDialogRunner(DriveDialog<CModeMappingDlg>(
      [](CModeMappingDlg& dialog) { QVERIFY(PressIn(dialog, Qt::Key_Return)); }, &runs));
  ChooseMode(Qt::Key_L);
  QCOMPARE(runs, 1);   // journal becomes journaltitle
  fixture.Activate();  // the window manager's part when the dialog closes
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBiblatex);
  QVERIFY(fixture.Doc().IsModified());
  frame.UpdateCommandStates();
  QVERIFY(frame.Action(cmd::FileModeBiblatex)->isChecked());
  QCOMPARE(frame.PaneText(CMainFrame::kMessagePane),
           QStringLiteral("The database is in biblatex mode now."));
  QVERIFY(fixture.Doc().OnSaveDocument(path));
  QFile file(ToQString(path));
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The mode line must be the very start of the file, ahead of the first entry.
  QVERIFY(file.readAll().startsWith("@comment{litmark-mode: biblatex}"));
  file.close();

  // The mode it is in already changes nothing.
  QVERIFY(!fixture.Doc().IsModified());
  ChooseMode(Qt::Key_L);
  QVERIFY(!fixture.Doc().IsModified());
  ChooseMode(Qt::Key_B);
  // The count was 1 after the first switch and stayed there when L chose the current mode again,
  // so 2 means that only the real changes opened a dialog.
  QCOMPARE(runs, 2);  // and back
  QCOMPARE(fixture.Doc().Mode(), DatabaseMode::kBibTeX);
  QVERIFY(fixture.Doc().IsModified());
  // The way back maps too: J moves from journaltitle to journal, and journaltitle is left empty.
  QCOMPARE(Field(fixture.Doc(), 0, "journal"), std::string("J"));
  QCOMPARE(Field(fixture.Doc(), 0, "journaltitle"), std::string());
}

void TestDatabaseMode::theMappingIsShownFirstAndMadeAsShown() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kClassicThesis);
  fixture.Activate();
  // Taken before the change, as the state that a single undo has to bring back.
  const ShownDocument before = ShownDocumentOf(fixture);
  QStringList shown;
  frame.SetDialogRunner(DriveDialog<CModeMappingDlg>([&](CModeMappingDlg& dialog) {
    // The lines are copied while the dialog is open, before Return closes it.
    shown = ChangeLines(dialog);
    QCOMPARE(dialog.Lines()->topLevelItem(0)->text(1), QStringLiteral("t"));
    QVERIFY(PressIn(dialog, Qt::Key_Return));
  }));
  ChooseMode(Qt::Key_L);
  // The type change comes first, then the field it adds, then the renames. Here address precedes
  // school, although the file has them the other way round.
  QCOMPARE(shown,
           (QStringList{QStringLiteral("@phdthesis -> @thesis"),
                        QStringLiteral("+ type = phdthesis"), QStringLiteral("address -> location"),
                        QStringLiteral("school -> institution")}));
  CLitmarkDoc& doc = fixture.Doc();
  QCOMPARE(doc.Mode(), DatabaseMode::kBiblatex);
  QCOMPARE(doc.m_records.GetCount(), 2);
  QCOMPARE(TypeNameOf(doc.m_records, *doc.m_records.RecordAt(0)), std::string("thesis"));
  QCOMPARE(Field(doc, 0, "type"), std::string("phdthesis"));
  QCOMPARE(Field(doc, 0, "institution"), std::string("Fanstord"));
  QCOMPARE(Field(doc, 0, "location"), std::string("Here"));
  QCOMPARE(Field(doc, 0, "school"), std::string());
  QCOMPARE(Field(doc, 0, "address"), std::string());
  QCOMPARE(Field(doc, 1, "title"), std::string("Nothing to map"));
  // The mode, the types and every mapped field come back at once.
  CheckOneUndoStep(fixture, before, QStringLiteral("Change to biblatex mode"));
}

void TestDatabaseMode::cancellingTheMappingKeepsModeAndFields() {
  FrameFixture fixture;
  CMainFrame& frame = fixture.StartWith(kClassicThesis);
  fixture.Activate();
  frame.SetDialogRunner(DriveDialog<CModeMappingDlg>(
      [](CModeMappingDlg& dialog) { QVERIFY(PressIn(dialog, Qt::Key_Escape)); }));
  ChooseMode(Qt::Key_L);
  CLitmarkDoc& doc = fixture.Doc();
  QCOMPARE(doc.Mode(), DatabaseMode::kBibTeX);
  // Escape must hold back the mode as well as the fields, and leave nothing to save.
  QVERIFY(!doc.IsModified());
  QCOMPARE(TypeNameOf(doc.m_records, *doc.m_records.RecordAt(0)), std::string("phdthesis"));
  QCOMPARE(Field(doc, 0, "school"), std::string("Fanstord"));
}

void TestDatabaseMode::theFormsTypeChangeShowsItsMappingFirst() {
  // Declining and accepting run the same steps on a fresh fixture each, so the second pass starts
  // from an unchanged file.
  for (const bool accept : {false, true}) {
    FormFixture fixture;
    fixture.OpenInForm(kBiblatexWithAlias, 2);
    CLitmarkDoc& doc = fixture.Doc();
    QCOMPARE(doc.Mode(), DatabaseMode::kBiblatex);
    const ShownDocument before = ShownDocumentOf(fixture);
    QStringList shown;
    // The answer is true only for an accepted mapping dialog, and another kind of dialog gets
    // false. The key must be pressed before the result is read, because the key is what sets it.
    fixture.m_dialogAnswer = [&](QDialog& dialog) {
      auto* mapping = qobject_cast<CModeMappingDlg*>(&dialog);
      if (!mapping) return false;
      shown = ChangeLines(*mapping);
      return PressIn(dialog, accept ? Qt::Key_Return : Qt::Key_Escape) &&
             dialog.result() == QDialog::Accepted;
    };
    ChooseType(fixture, QStringLiteral("Thesis"));
    QCOMPARE(fixture.m_nDialogs, 1);
    QCOMPARE(shown, (QStringList{QStringLiteral("@phdthesis -> @thesis"),
                                 QStringLiteral("+ type = phdthesis"),
                                 QStringLiteral("school -> institution")}));
    fixture.Activate();
    // The form shows the record as it is now, stored either way.
    QCOMPARE(fixture.Form().TypeCombo()->currentText(),
             accept ? QStringLiteral("Thesis") : QStringLiteral("PhDThesis"));
    QCOMPARE(TypeNameOf(doc.m_records, *doc.m_records.RecordAt(1)),
             std::string(accept ? "thesis" : "phdthesis"));
    QCOMPARE(Field(doc, 1, "institution"), std::string(accept ? "Fanstord" : ""));
    QCOMPARE(Field(doc, 1, "school"), std::string(accept ? "" : "Fanstord"));
    QCOMPARE(Field(doc, 1, "type"), std::string(accept ? "phdthesis" : ""));
    // The form has an institution row in both cases. Only its text differs, being empty while the
    // value still sits in school.
    const int row = fixture.Row("institution");
    QVERIFY(row >= 0);
    QCOMPARE(fixture.Text(row), accept ? QStringLiteral("Fanstord") : QString());
    QCOMPARE(doc.IsModified(), accept);
    if (accept) CheckOneUndoStep(fixture, before, QStringLiteral("Change type to thesis"));
  }
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included below.
QTEST_MAIN(TestDatabaseMode)
#include "tst_database_mode.moc"
