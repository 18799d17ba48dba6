// Pictures of the preview pane as a user sees it, for looking at by eye: on
// an article, a book and a record with accents and italics, under the form
// and under the list. Not a test; run on a virtual display with a window
// manager.
//
//   preview_screenshots OUTPUT_FOLDER

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/desktop_interfaces.h"
#include "app/litmark_app.h"
#include "model/messages.h"
#include "ui/command_ids.h"
#include "ui/desktop_services.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/main_frame.h"

namespace {

// Opens three sample records in a temporary home folder and pictures the main window with the
// preview pane under the form, once for each record, and then under the list. One window serves
// for all four pictures, so each depends on the commands run before it. The picture names follow
// the order of the records here: article, book, accents.
const char kSample[] =
    "@article{knuth74, author = {Donald E. Knuth}, title = {Computer Programming as an Art}, "
    "journal = {Communications of the ACM}, year = {1974}, volume = {17}, number = {12}, "
    "pages = {667--673}}\n"
    "@book{lamport94, author = {Leslie Lamport}, title = {{\\LaTeX}: A Document Preparation "
    "System}, publisher = {Addison-Wesley}, year = {1994}, edition = {2nd}, "
    "address = {Reading, Mass.}}\n"
    "@article{muller01, author = {J{\\\"u}rgen M{\\\"u}ller and Fran{\\c c}ois Dupr{\\'e}}, "
    "title = {{\\em Stra{\\ss}en} und Pl{\\\"a}tze in {\\AA}rhus}, journal = {Z{\\\"u}rcher "
    "Hefte}, "
    "year = {2001}, volume = {3}, pages = {1--9}}\n";

// Answers both requests with no file name, so that no prompt can hold up the run waiting for a
// user.
class NoChooser final : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const Request&) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToSave(const Request&) override { return std::nullopt; }
};

// Handles the pending events and then pauses for a fixed 300 ms, so that the effects of the last
// command can reach the screen before the grab. A picture that cannot be written is reported on
// stderr and the run goes on.
void Save(QWidget* widget, const QString& folder, const QString& name) {
  QApplication::processEvents();
  QTest::qWait(300);
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  if (!widget->grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: preview_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  QTemporaryDir home;
  // Set before the application object is made, so that the program starts in the temporary folder.
  qputenv("LITMARK_HOME", home.path().toUtf8());
  const QString file = QDir(home.path()).filePath(QStringLiteral("sample.bib"));
  {
    // The end of this block destroys the QFile, which flushes and closes it before InitInstance is
    // given the path.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(kSample);
  }
  SilentMessages messages;
  NoChooser chooser;
  NoWaitCursor cursor;
  CLitmarkApp app(messages, chooser, cursor);
  std::unique_ptr<CMainFrame> frame =
      InitInstance(app, messages, chooser, {file}, CLitmarkView::Factory());
  if (!frame) return 1;
  frame->resize(760, 600);
  frame->activateWindow();
  (void)QTest::qWaitForWindowActive(frame.get());
  frame->RunCommand(cmd::ViewRecord);
  frame->RunCommand(cmd::ViewPreview);
  Save(frame.get(), folder, QStringLiteral("preview-article"));
  // One step leads from knuth74 to lamport94, and the next one to muller01; reordering kSample
  // would put the wrong record under a picture's name.
  frame->RunCommand(cmd::NextRecord);
  Save(frame.get(), folder, QStringLiteral("preview-book"));
  frame->RunCommand(cmd::NextRecord);
  Save(frame.get(), folder, QStringLiteral("preview-accents"));
  frame->RunCommand(cmd::ViewList);
  Save(frame.get(), folder, QStringLiteral("preview-list"));
  return 0;
}
