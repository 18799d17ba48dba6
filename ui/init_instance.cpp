#include "ui/init_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <string>
#include <vector>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "ui/main_frame.h"
#include "ui/qt_text.h"
#include "ui/window_list.h"

std::unique_ptr<CMainFrame> InitInstance(CLitmarkApp& app, Messages& messages,
                                         FileChooser& chooser, const QStringList& args,
                                         RecordFormFactory formFactory) {
  const std::string executableDir =
      ToStdString(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                  QDir::separator());
  if (!app.InitSettings(CLitmarkApp::FindProgramDirectory(executableDir))) return nullptr;
  app.LoadRecentFiles();

  if (!app.CreateDocument().OnNewDocument()) return nullptr;
  auto frame =
      std::make_unique<CMainFrame>(app, app.Document(), messages, chooser, std::move(formFactory));
  frame->RestoreWindowPlacement();
  if (args.isEmpty()) {
    // Text an untitled document of a crashed program left is offered only
    // when no file was asked for.
    if (!app.Document().RecoverUntitled()) return frame;
    frame->OnDocumentReloaded();
    // Each untitled window of that program left a text of its own; each
    // gets a window again, as long as the user takes them.
    while (app.Document().HasUntitledRecovery()) {
      CMainFrame* window = windows::OpenNewWindow(*frame);
      if (!window) break;
      if (!window->Document().RecoverUntitled()) {
        window->close();
        break;
      }
      window->OnDocumentReloaded();
    }
    return frame;
  }

  std::vector<std::string> arguments;
  for (const QString& arg : args) arguments.push_back(ToStdString(arg));
  app.OpenCommandLine(arguments);  // a file that cannot be read leaves an untitled document
  frame->OnDocumentReloaded();
  return frame;
}
