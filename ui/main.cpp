// litmark [--] [PATH [SEARCH TEXT...]]: the BibTeX editor. A path opens that
// file; words after it are a text to look for, whose first record is shown.
// After "--" nothing is taken for an option.

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <cstdio>
#include <vector>

#include "app/file_bytes.h"
#include "app/litmark_app.h"
#include "cli/heap_growth.h"
#include "ui/command_line.h"
#include "ui/desktop_services.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/main_frame.h"
#include "ui/qt_text.h"
#include "ui/window_list.h"

#ifndef LITMARK_VERSION
#define LITMARK_VERSION "0"
#endif

int main(int argc, char** argv) {
  GrowHeapsInLargeSteps();
  // Before any thread starts (a failure only costs the mapping of files).
  static_cast<void>(GuardMappedFiles());
  // Qt is given no argument of the command line: it would take a file
  // named like one of its options (-reverse, -style ...) for that option.
  // Its settings come from its environment variables instead.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Litmark"));
  QApplication::setApplicationVersion(QStringLiteral(LITMARK_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("litmark"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/litmark.svg")));

  const CommandLine line = ReadCommandLine(argc, argv);
  if (line.request == CommandLine::Request::Help) {
    std::puts("Usage: litmark [--] [FILE.bib [SEARCH TEXT...]]\n"
              "Opens FILE.bib; with a search text, the first record containing it is shown.\n"
              "After -- every argument is the file name or the search text, never an option.");
    return 0;
  }
  if (line.request == CommandLine::Request::Version) {
    std::puts("litmark " LITMARK_VERSION);
    return 0;
  }
  const QStringList& args = line.files;

  QtMessages messages;
  QtFileChooser chooser;
  QtWaitCursor waitCursor;
  CLitmarkApp app(messages, chooser, waitCursor);
  std::unique_ptr<CMainFrame> frame =
      InitInstance(app, messages, chooser, args, CLitmarkView::Factory());
  if (!frame) return 1;
  // Boxes and file dialogs go to the window the user works in, and so do
  // the documents' status texts.
  messages.SetStatusSink([](const std::string& text) {
    if (CMainFrame* window = windows::Current()) window->ShowStatusText(ToQString(text));
  });
  // Every window, the first too, goes with its document when it closes;
  // the program ends with the last one.
  frame->CloseDocumentWithWindow();
  static_cast<void>(frame.release());
  const int status = application.exec();
  messages.SetStatusSink({});
  // The windows closed last may still wait to be destroyed; the list views
  // save their column widths on the way out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::vector<QPointer<CMainFrame>> left;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* frame = qobject_cast<CMainFrame*>(window)) left.emplace_back(frame);
  for (const QPointer<CMainFrame>& window : left) delete window.data();
  app.SaveRecentFiles();
  return status;
}
