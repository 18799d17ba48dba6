// Pictures of Add from Identifier with the answers of a local server of
// recorded answers shown, and of the preview pane with a .bst style (and
// with a style bibtex cannot find), for looking at by eye. Not a test; run
// by scripts/form-screenshots.sh on a virtual display with a window manager.
// NAME.png shows the window alone, NAME-screen.png the whole screen.
//
//   identifier_screenshots OUTPUT_FOLDER

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

#include "app/desktop_interfaces.h"
#include "app/litmark_app.h"
#include "model/messages.h"
#include "recorded_answer_server.h"
#include "ui/command_ids.h"
#include "ui/identifier_dialog.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/main_frame.h"
#include "ui/preview_pane.h"
#include "ui/screen_fit.h"
#include "screenshot_pictures.h"

namespace {

// Runs the whole program on a two-record sample in a temporary home folder and saves a picture at
// each stage. The local server gets its answers, and litmark.ini its address, before the
// application object is made. The dialog runner is installed before the command that opens the
// dialog; it types the identifiers, waits for the lookup, takes the picture and hides the dialog.
// The same window then shows the preview pane, first with the style abbrv and then with a style
// name that is written into the settings while the program runs.
const char kSample[] =
    "@article{Lindqvist2019, author = {Lindqvist, {\\AA}sa}, title = {Ice}, journal = {J}, year = "
    "2019}\n"
    "@article{muller01, author = {J{\\\"u}rgen M{\\\"u}ller and Fran{\\c c}ois Dupr{\\'e}}, "
    "title = {Stra{\\ss}en und Pl{\\\"a}tze in {\\AA}rhus}, journal = {Z{\\\"u}rcher Hefte}, "
    "year = {2001}, volume = {3}, number = {2}, pages = {1--9}, month = mar}\n";

// True only when the file opened and took every byte, so a partial write counts as a failure.
// WriteOnly empties a file that already exists.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: identifier_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  pictures::Folder() = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(pictures::Folder());
  RecordedAnswerServer server;
  // The server compares the whole request target byte for byte, query included. The DOI
  // 10.9999/does-not-exist typed further down has no entry here, so it gets the server's own 404
  // answer.
  server.Play("/doi/10.1017/jog.2019.41", {200, "OK", "application/x-bibtex",
                                           RecordedAnswerServer::Recorded("doi-crossref.bib")});
  server.Play(
      "/arxiv/query?id_list=2103.04567&max_results=1",
      {200, "OK", "application/atom+xml", RecordedAnswerServer::Recorded("arxiv-found.xml")});
  // The number stands here without hyphens, although it is typed below as 978-0-262-51087-5.
  server.Play(
      "/books?bibkeys=ISBN:9780262510875&format=json&jscmd=data",
      {200, "OK", "application/json", RecordedAnswerServer::Recorded("openlibrary-found.json")});
  QTemporaryDir home;
  qputenv("LITMARK_HOME", home.path().toUtf8());
  const QString base = server.Base();
  // One arg() call fills in all three %1 marks. Base() ends without a slash, so each path brings
  // its own.
  const QString ini = QStringLiteral(
                          "[Identifiers]\nDOI Address=%1/doi/\narXiv Address=%1/arxiv/query\n"
                          "ISBN Address=%1/books\n[Preview]\nStyle=abbrv\n")
                          .arg(base);
  const QString file = QDir(home.path()).filePath(QStringLiteral("sample.bib"));
  if (!WriteFile(QDir(home.path()).filePath(QStringLiteral("litmark.ini")), ini.toUtf8()) ||
      !WriteFile(file, kSample))
    return 1;

  SilentMessages messages;
  pictures::NoChooser chooser;
  NoWaitCursor cursor;
  CLitmarkApp app(messages, chooser, cursor);
  std::unique_ptr<CMainFrame> frame =
      InitInstance(app, messages, chooser, {file}, CLitmarkView::Factory());
  if (!frame) return 1;
  // boundedTo takes the smaller width and the smaller height separately, so the window shrinks
  // below 900 by 620 only in the direction where the screen lacks room.
  frame->resize(QSize(900, 620).boundedTo(RoomForWindow(*frame).size()));
  frame->activateWindow();
  (void)QTest::qWaitForWindowActive(frame.get());

  // Any other dialog is turned down without being shown, so it cannot stop the run.
  frame->SetDialogRunner([](QDialog& shown) {
    auto* dialog = qobject_cast<CAddFromIdentifierDlg*>(&shown);
    if (!dialog) return false;
    dialog->show();
    dialog->activateWindow();
    (void)QTest::qWaitForWindowActive(dialog);
    QTest::keyClicks(dialog->Input(), QStringLiteral("https://doi.org/10.1017/jog.2019.41"));
    QTest::keyClick(dialog->Input(), Qt::Key_Return);
    QTest::keyClicks(dialog->Input(), QStringLiteral("arXiv:2103.04567"));
    QTest::keyClick(dialog->Input(), Qt::Key_Return);
    QTest::keyClicks(dialog->Input(), QStringLiteral("978-0-262-51087-5"));
    QTest::keyClick(dialog->Input(), Qt::Key_Return);
    QTest::keyClicks(dialog->Input(), QStringLiteral("10.9999/does-not-exist"));
    dialog->LookUpButton()->click();
    // Gives the lookup at most 100 waits of 50 ms, about 5 seconds; the picture is taken after
    // that in either case.
    for (int i = 0; i < 100 && dialog->LookingUp(); ++i) QTest::qWait(50);
    dialog->Results()->setFocus();
    pictures::Save(dialog, QStringLiteral("add-from-identifier"));
    dialog->hide();
    return false;
  });
  frame->RunCommand(cmd::RecordAddFromIdentifier);

  frame->RunCommand(cmd::ViewRecord);
  frame->RunCommand(cmd::LastRecord);
  frame->RunCommand(cmd::ViewPreview);
  auto* pane = frame->findChild<PreviewPane*>(QStringLiteral("previewPane"));
  // The first two waits happen whatever Typesetting() says, so that a run which starts a moment
  // after the command is not mistaken for one already finished. After those 100 ms the loop ends
  // as soon as typesetting does, or after about 5 seconds. Without a pane there is no wait, but
  // the picture is still taken.
  for (int i = 0; pane && i < 100 && (i < 2 || pane->Typesetting()); ++i) QTest::qWait(50);
  pictures::Save(frame.get(), QStringLiteral("preview-bst-abbrv"));
  (void)app.Settings().WriteProfileString("Preview", "Style", "nosuchstyle");
  frame->RunCommand(cmd::ViewList);
  for (int i = 0; pane && i < 100 && (i < 2 || pane->Typesetting()); ++i) QTest::qWait(50);
  pictures::Save(frame.get(), QStringLiteral("preview-bst-missing-style"));
  return 0;
}
