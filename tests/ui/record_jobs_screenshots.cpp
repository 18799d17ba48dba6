// Pictures of the dialogs of the jobs on many records, for looking at their
// layout by eye: Generate Keys, Find Duplicates with the merge of a group,
// Edit Selected Records (a set and a find and replace) and Replace with a
// match shown and after Replace All. Each picture NAME.png shows the dialog
// alone; NAME-screen.png the whole screen with it, as the window manager
// placed and framed it. Not a test; run by scripts/form-screenshots.sh on a
// virtual display.
//
//   record_jobs_screenshots OUTPUT_FOLDER

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/desktop_interfaces.h"
#include "app/litmark_app.h"
#include "model/messages.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/edit_records_dialog.h"
#include "ui/find_duplicates_dialog.h"
#include "ui/generate_keys_dialog.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/main_frame.h"
#include "ui/merge_records_dialog.h"
#include "ui/replace_dialog.h"
#include "ui/screen_fit.h"
#include "screenshot_pictures.h"

namespace {

// Two records share a DOI; one has no key.
const char kSample[] =
    "@article{lee90, author = {Lee, Kim}, title = {Sorting Networks and Their Applications}, "
    "journal = {J. ACM}, year = 1990, doi = {10.1145/321}, note = {Read twice}}\n"
    "@article{Lee1990, author = {Kim Lee}, title = {Sorting networks and their applications}, "
    "journal = {Journal of the ACM}, year = 1990, doi = {https://doi.org/10.1145/321}}\n"
    "@book{knuth98, author = {Donald E. Knuth}, title = {Sorting and Searching}, "
    "publisher = {Addison-Wesley}, year = 1998, edition = {2nd}}\n"
    "@inproceedings{, author = {Edsger W. Dijkstra}, title = {Cooperating Sequential Processes}, "
    "booktitle = {Programming Languages}, year = 1968}\n"
    "@misc{web01, author = {{W3C}}, title = {Sorting in style sheets}, howpublished = {online}}\n";

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Pictures each dialog of the jobs as it opens; the merge dialog's group is
// the first one listed.
bool Picture(QDialog& dialog) {
  dialog.show();
  if (qobject_cast<CGenerateKeysDlg*>(&dialog)) {
    pictures::Save(&dialog, QStringLiteral("dialog-generate-keys"));
  } else if (auto* duplicates = qobject_cast<CFindDuplicatesDlg*>(&dialog)) {
    static bool merged = false;
    if (merged) return false;
    merged = true;
    duplicates->Groups()->setCurrentRow(0);
    pictures::Save(&dialog, QStringLiteral("dialog-find-duplicates"));
    return true;
  } else if (qobject_cast<CMergeRecordsDlg*>(&dialog)) {
    pictures::Save(&dialog, QStringLiteral("dialog-merge-records"));
  } else if (auto* edit = qobject_cast<CEditRecordsDlg*>(&dialog)) {
    Type(edit->FieldCombo()->lineEdit(), QStringLiteral("keywords"));
    Type(edit->TextEdit(), QStringLiteral("sorting"));
    pictures::Save(&dialog, QStringLiteral("dialog-edit-records-set"));
    edit->ActionCombo()->setCurrentIndex(3);
    Type(edit->FieldsEdit(), QStringLiteral("title"));
    edit->RegexBox()->setChecked(true);
    Type(edit->FindEdit(), QStringLiteral("^Sorting (\\w+)"));
    Type(edit->ReplaceEdit(), QStringLiteral("Ordering $1"));
    pictures::Save(&dialog, QStringLiteral("dialog-edit-records-replace"));
    Type(edit->FindEdit(), QStringLiteral("^Sorting (\\w+"));
    pictures::Save(&dialog, QStringLiteral("dialog-edit-records-error"));
  } else if (auto* replace = qobject_cast<CReplaceDlg*>(&dialog)) {
    Type(replace->FindEdit(), QStringLiteral("sorting"));
    Type(replace->ReplaceEdit(), QStringLiteral("ordering"));
    QTest::mouseClick(replace->FindNextButton(), Qt::LeftButton);
    pictures::Save(&dialog, QStringLiteral("dialog-replace-match"));
    QTest::mouseClick(replace->ReplaceAllButton(), Qt::LeftButton);
    pictures::Save(&dialog, QStringLiteral("dialog-replace-all"));
  }
  dialog.reject();
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: record_jobs_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  pictures::Folder() = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(pictures::Folder());
  QTemporaryDir home;
  qputenv("LITMARK_HOME", home.path().toUtf8());
  const QString file = QDir(home.path()).filePath(QStringLiteral("sample.bib"));
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(kSample);
  }

  SilentMessages messages;
  pictures::NoChooser chooser;
  NoWaitCursor cursor;
  CLitmarkApp app(messages, chooser, cursor);
  std::unique_ptr<CMainFrame> frame =
      InitInstance(app, messages, chooser, {file}, CLitmarkView::Factory());
  if (!frame) return 1;
  frame->resize(QSize(760, 560).boundedTo(RoomForWindow(*frame).size()));
  frame->activateWindow();
  if (!QTest::qWaitForWindowActive(frame.get()))
    std::fprintf(stderr, "the window did not become active; focus may be off in the pictures\n");
  frame->SetDialogRunner(Picture);
  frame->RunCommand(cmd::ViewList);
  frame->RunCommand(cmd::EditSelectAll);
  frame->RunCommand(cmd::GenerateKeys);
  frame->RunCommand(cmd::FindDuplicates);
  frame->RunCommand(cmd::EditSelectedRecords);
  frame->RunCommand(cmd::EditReplace);
  frame.reset();
  return 0;
}
