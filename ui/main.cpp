// litmark [--] [PATH [SEARCH TEXT...]]: the BibTeX editor. A path opens that
// file; words after it are a text to look for, whose first record is shown.
// After "--" nothing is taken for an option.

#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "app/file_bytes.h"
#include "app/litmark_app.h"
#include "cli/heap_growth.h"
#include "ui/command_line.h"
#include "ui/desktop_services.h"
#include "ui/init_instance.h"
#include "ui/litmark_view.h"
#include "ui/main_frame.h"
#include "ui/qt_text.h"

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
  messages.SetParent(frame.get());
  messages.SetStatusSink(
      [window = frame.get()](const std::string& text) { window->ShowStatusText(ToQString(text)); });
  chooser.SetParent(frame.get());
  const int status = application.exec();
  messages.SetStatusSink({});
  frame.reset();  // the list view saves its column widths on the way out
  app.SaveRecentFiles();
  return status;
}
