#pragma once

#include <QStringList>
#include <memory>

#include "ui/record_form_view.h"

class CLitmarkApp;
class CMainFrame;
class FileChooser;
class Messages;

/// Start-up: the settings and definitions files in the program directory,
/// the recently used files, a new document with the main window, then the
/// file named by args (its first element; the rest is the search text).
/// Returns the shown main window, or nullptr when the program is to end
/// (the user has been told why).
std::unique_ptr<CMainFrame> InitInstance(CLitmarkApp& app, Messages& messages,
                                         FileChooser& chooser, const QStringList& args,
                                         RecordFormFactory formFactory = {});
