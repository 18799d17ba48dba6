// Pictures of the record form and its dialogs as a user sees them, for
// looking at the layout by eye: the form on an article, on a book after Add
// Field, in the edit-labels mode, each of its dialogs, the dialogs of the
// window's own commands (macros, preamble, options on both pages, Copy
// Citation, Print File, the list's Find), the list, the help window, a
// message box and the file dialog; then a biblatex database's @online and
// @thesis records, Check Database, Clean Up and the fields a change of mode
// maps. Each picture NAME.png shows the window
// alone; NAME-screen.png the whole screen with the window on it, as the
// window manager placed and framed it. Not a test; run by
// scripts/form-screenshots.sh on a virtual display.
//
//   form_screenshots OUTPUT_FOLDER

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/desktop_interfaces.h"
#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "model/messages.h"
#include "ui/add_field_dialog.h"
#include "ui/bib_list.h"
#include "ui/check_database_dialog.h"
#include "ui/cleanup_dialog.h"
#include "ui/mode_mapping_dialog.h"
#include "ui/command_ids.h"
#include "ui/desktop_services.h"
#include "ui/edit_field_dialog.h"
#include "ui/find_list_dialog.h"
#include "ui/find_record_dialog.h"
#include "ui/help_window.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/main_frame.h"
#include "ui/options_dialog.h"
#include "ui/screen_fit.h"
#include "screenshot_pictures.h"
#include "ui/select_record_dialog.h"

namespace {

const char kSample[] =
    "@string{jacm = {Journal of the ACM}}\n"
    "@article{knuth74, author = {Donald E. Knuth}, title = {Computer Programming as an Art}, "
    "journal = {Communications of the ACM}, year = {1974}, month = dec, volume = {17}, "
    "number = {12}, pages = {667--673}, abstract = {The author discusses the art of "
    "programming.}}\n"
    "@book{lamport94, author = {Leslie Lamport}, title = {{\\LaTeX}: A Document Preparation "
    "System}, publisher = {Addison-Wesley}, year = {1994}, edition = {2nd}, "
    "address = {Reading, Mass.}}\n"
    "@inproceedings{dijkstra68, author = {Edsger W. Dijkstra}, title = {Go To Statement "
    "Considered Harmful}, booktitle = {Letters}, year = {1968}, organization = {ACM}}\n"
    "@misc{web01, author = {W3C}, title = {Home page}, howpublished = {online}}\n";

/// Resizes the main window as far as its screen has room.
void Resize(QWidget& window, int width, int height) {
  window.resize(QSize(width, height).boundedTo(RoomForWindow(window).size()));
}

/// Pictures the modal window that opens next, then closes it.
void SaveNextModal(const QString& name) {
  QTimer::singleShot(0, [name] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      std::fprintf(stderr, "no window opened for %s\n", qPrintable(name));
      return;
    }
    pictures::Save(modal, name);
    modal->close();
  });
}

// A biblatex database: an online source and a thesis to see in the form,
// and records with faults for Check Database and Clean Up to show.
const char kBiblatexSample[] =
    "@online{ctan, author = {{CTAN Team}}, title = {The Comprehensive {TeX} Archive Network}, "
    "subtitle = {Mirrors and packages}, organization = {TeX Users Group}, date = {2024}, "
    "url = {https://www.ctan.org}, urldate = {2024-03-15}, note = {Visited from the list of "
    "mirrors}}\n"
    "@thesis{baker2020, author = {Bob Baker}, title = {Lattices in {Winnebago}}, "
    "type = {phdthesis}, institution = {University of Winnebago}, location = {Winnebago, MN}, "
    "date = {2020-05}, pagetotal = {212}, doi = {10.1000/thesis.42}}\n"
    "@article{alder19, author = {Ann Alder and Carl Brown}, title = {Using DNA in Practice}, "
    "journaltitle = {Journal of Lattices}, date = {2019}, month = {July}, pages = {12-14}, "
    "doi = {https://doi.org/10.1000/xyz}, isbn = {0-306-40615-3}}\n"
    "@book{nobody, title = {An Untitled Book}, publisher = {Press}, date = {198x}, "
    "location = {  Berlin }}\n";

/// The biblatex records in the form, then Check Database, Clean Up and the
/// mapping shown before a change of mode, each pictured as it opens.
void PictureBiblatex(CLitmarkApp& app, CMainFrame& frame, const QString& folder) {
  const QString file = QDir(folder).filePath(QStringLiteral("biblatex.bib"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return;
  out.write(kBiblatexSample);
  out.close();
  if (!app.OpenFile(file.toStdString())) return;
  frame.OnDocumentReloaded();
  Resize(frame, 760, 640);
  CBibList& list = *frame.ListView();
  for (const auto& [row, name] : {std::pair{0, QStringLiteral("form-biblatex-online")},
                                  std::pair{1, QStringLiteral("form-biblatex-thesis")}}) {
    frame.RunCommand(cmd::ViewList);
    list.setCurrentIndex(list.model()->index(row, 0));
    frame.RunCommand(cmd::ViewRecord);
    pictures::Save(&frame, name);
  }
  frame.RunCommand(cmd::ViewList);
  frame.SetDialogRunner([](QDialog& dialog) {
    dialog.show();
    if (qobject_cast<CCheckDatabaseDlg*>(&dialog)) {
      pictures::Save(&dialog, QStringLiteral("dialog-check-database"));
    } else if (auto* cleanup = qobject_cast<CCleanupDlg*>(&dialog)) {
      for (const int box : {0, 1, 2, 4, 5})
        cleanup->ActionBoxes()[static_cast<std::size_t>(box)]->setChecked(true);
      pictures::Save(&dialog, QStringLiteral("dialog-cleanup"));
    } else if (qobject_cast<CModeMappingDlg*>(&dialog)) {
      pictures::Save(&dialog, QStringLiteral("dialog-mode-mapping"));
    }
    dialog.reject();
    return false;
  });
  frame.RunCommand(cmd::CheckDatabase);
  frame.RunCommand(cmd::EditSelectAll);
  frame.RunCommand(cmd::CleanupRecords);
  frame.RunCommand(cmd::FileModeBibtex);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: form_screenshots OUTPUT_FOLDER\n");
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
    // Taller rows for the second and the tenth field (an article's abstract).
    QFile ini(QDir(home.path()).filePath(QStringLiteral("litmark.ini")));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write("[Field Heights]\nField2=2\nField10=5\n");
  }

  SilentMessages messages;
  pictures::NoChooser chooser;
  NoWaitCursor cursor;
  CLitmarkApp app(messages, chooser, cursor);
  std::unique_ptr<CMainFrame> frame =
      InitInstance(app, messages, chooser, {file}, CLitmarkView::Factory());
  if (!frame) return 1;
  Resize(*frame, 760, 560);
  frame->activateWindow();  // focus changes reach only the active window
  if (!QTest::qWaitForWindowActive(frame.get()))
    std::fprintf(stderr, "the window did not become active; focus may be off in the pictures\n");
  frame->RunCommand(cmd::ViewRecord);
  auto& form = *static_cast<CLitmarkView*>(frame->FormView());
  pictures::Save(frame.get(), QStringLiteral("form-article"));

  // Each dialog is pictured as it opens, then answered.
  form.SetDialogRunner([](QDialog& dialog) {
    dialog.show();
    if (auto* find = qobject_cast<CFindRecordDlg*>(&dialog)) {
      QTest::keyClicks(find->TextEdit(), QStringLiteral("lamport"));
      pictures::Save(&dialog, QStringLiteral("dialog-find"));
      QTest::mouseClick(find->CancelButton(), Qt::LeftButton);
    } else if (auto* add = qobject_cast<CAddFieldDlg*>(&dialog)) {
      QTest::keyClicks(add->NamesCombo()->lineEdit(), QStringLiteral("isbn"));
      pictures::Save(&dialog, QStringLiteral("dialog-add-field"));
      QTest::mouseClick(add->OkButton(), Qt::LeftButton);
    } else if (auto* edit = qobject_cast<CEditFieldDlg*>(&dialog)) {
      pictures::Save(&dialog, QStringLiteral("dialog-edit-field"));
      QTest::mouseClick(edit->CancelButton(), Qt::LeftButton);
    } else if (auto* select = qobject_cast<CSelectRecordDlg*>(&dialog)) {
      pictures::Save(&dialog, QStringLiteral("dialog-select-record"));
      QTest::mouseClick(select->CancelButton(), Qt::LeftButton);
    }
    return dialog.result() == QDialog::Accepted;
  });
  frame->RunCommand(cmd::Find);
  frame->activateWindow();  // back from the dialog: focus reaches only the active window
  (void)QTest::qWaitForWindowActive(frame.get());
  QWidget* abstract = form.FieldEdit(9)->Widget();
  form.ensureWidgetVisible(abstract);
  abstract->setFocus(Qt::MouseFocusReason);  // Edit Field edits the field last focused
  QTest::mouseClick(abstract, Qt::LeftButton);
  frame->RunCommand(cmd::EditField);
  frame->RunCommand(cmd::SelectRecord);

  frame->RunCommand(cmd::NextRecord);  // the book
  frame->RunCommand(cmd::EditAddField);
  pictures::Save(frame.get(), QStringLiteral("form-book-after-add-field"));

  frame->RunCommand(cmd::EditLabels);
  pictures::Save(frame.get(), QStringLiteral("form-edit-labels"));
  frame->RunCommand(cmd::EditLabels);

  // The longest labels and names of the default types.
  frame->RunCommand(cmd::LastRecord);
  pictures::Save(frame.get(), QStringLiteral("form-misc"));
  frame->RunCommand(cmd::PrevRecord);
  frame->RunCommand(cmd::EditLabels);
  pictures::Save(frame.get(), QStringLiteral("form-inproceedings-edit-labels"));
  frame->RunCommand(cmd::EditLabels);
  frame->RunCommand(cmd::FirstRecord);
  frame->RunCommand(cmd::NextRecord);

  // A window too low for the book's rows: the form scrolls.
  Resize(*frame, 760, 380);
  pictures::Save(frame.get(), QStringLiteral("form-book-scrolling"));
  Resize(*frame, 760, 560);

  // The window's own dialogs, each pictured as it opens and then cancelled.
  frame->SetDialogRunner([](QDialog& dialog) {
    dialog.show();
    static const QHash<QString, QString> kNames = {
        {QStringLiteral("CMacroDlg"), QStringLiteral("dialog-macros")},
        {QStringLiteral("CPreambleDlg"), QStringLiteral("dialog-preamble")},
        {QStringLiteral("COptionsDlg"), QStringLiteral("dialog-options")},
        {QStringLiteral("CCopyCitationDlg"), QStringLiteral("dialog-copy-citation")},
        {QStringLiteral("CPrintFileDlg"), QStringLiteral("dialog-print-file")}};
    const QString name = kNames.value(QString::fromLatin1(dialog.metaObject()->className()),
                                      QStringLiteral("dialog-other"));
    pictures::Save(&dialog, name);
    if (auto* options = qobject_cast<COptionsDlg*>(&dialog)) {
      options->Pages()->setCurrentIndex(1);
      pictures::Save(&dialog, name + QStringLiteral("-page2"));
    }
    dialog.reject();
    return false;
  });
  frame->RunCommand(cmd::EditMacro);
  frame->RunCommand(cmd::EditPreamble);
  frame->RunCommand(cmd::EditOptions);
  frame->RunCommand(cmd::EditCopyCitation);
  frame->RunCommand(cmd::PrintFile);
  frame->RunCommand(cmd::ViewList);
  frame->ListView()->SetFindDialogRunner([](CFindListDlg& dialog) {
    dialog.show();
    QTest::keyClicks(dialog.TextEdit(), QStringLiteral("Knuth"));
    pictures::Save(&dialog, QStringLiteral("dialog-find-list"));
    dialog.reject();
    return false;
  });
  frame->RunCommand(cmd::Find);
  pictures::Save(frame.get(), QStringLiteral("list"));

  // The most the status bar has to show, in a window as wide as the screen.
  frame->showMaximized();
  frame->ShowStatusText(
      QStringLiteral("/home/someone/Documents/Research/Bibliographies/Shared with the group/"
                     "2026/Long titled collection of references.bib does not exist yet; it "
                     "will be created when you save."));
  pictures::Save(frame.get(), QStringLiteral("list-maximized-long-status"));
  frame->showNormal();

  frame->ShowHelp({});
  pictures::Save(frame->Help(), QStringLiteral("help"));
  frame->Help()->close();

  // Qt's own windows, opened as the program opens them.
  QtMessages boxes;
  boxes.SetParent(frame.get());
  SaveNextModal(QStringLiteral("message-box"));
  boxes.Warning(
      "/home/someone/Documents/Research/Bibliographies/Shared-with-the-group/2026/"
      "A-long-titled-collection-of-references-kept-for-the-group.bib cannot be written: "
      "Permission denied. Choose another name or folder.");
  QtFileChooser files;
  files.SetParent(frame.get());
  SaveNextModal(QStringLiteral("file-dialog"));
  (void)files.ChooseFileToOpen({"Open", "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||",
                                ".bib", home.path().toStdString()});
  PictureBiblatex(app, *frame, home.path());
  frame.reset();
  return 0;
}
