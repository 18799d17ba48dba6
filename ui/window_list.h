#pragma once

#include <functional>
#include <string>
#include <vector>

class CLitmarkDoc;
class CMainFrame;

// The program's main windows. Each shows a document of its own; they share
// the application (settings, recent files, Find values). The list is the
// windows Qt holds, so nothing has to be kept in step with them.
namespace windows {

/// The shown main windows, in the order they were made.
std::vector<CMainFrame*> OpenWindows();

/// The shown window whose document is the file at path, or nullptr.
CMainFrame* WindowWithFile(CMainFrame& any, const std::string& path);

/// A new window with a new untitled document, shown and active, placed a
/// little below and to the right of from. Its document goes when it
/// closes. nullptr when New fails (the definitions cannot be read; the
/// user has been told).
CMainFrame* OpenNewWindow(CMainFrame& from);
/// A window as OpenNewWindow makes it, for the file open reads into its new
/// document first: when open fails (it has said why), the document goes and
/// no window opens. nullptr then.
CMainFrame* OpenInNewWindow(CMainFrame& from, const std::function<bool(CLitmarkDoc&)>& open);

/// Brings window to the front and gives it the keyboard.
void Activate(CMainFrame& window);

/// Closes every window, the active one first, each asking about its own
/// changes; stops at the first that stays open (Cancel). True when all
/// closed.
bool CloseAll();

/// The main window the user works in: the active one, else the one shown
/// last made; nullptr when none is shown.
CMainFrame* Current();

}  // namespace windows
