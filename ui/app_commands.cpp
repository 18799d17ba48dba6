/*
 * Carries out the application-wide commands for one main window and reports whether each is
 * enabled or checked in the menu. An open first settles whether the file goes to a new window or
 * replaces this window's document, and a window that already has the file is usually brought
 * forward instead. Before this window's document is replaced, the user is asked about unsaved
 * changes; afterwards the frame is told to bring its views up to date.
 */
#include "ui/app_commands.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/desktop_interfaces.h"
#include "ui/command_ids.h"
#include "ui/command_table.h"
#include "ui/main_frame.h"
#include "ui/window_list.h"

namespace {
constexpr const char* kDocumentFilter = "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||";

// Relies on the Reopen ids being consecutive; an id added outside these two ends would not be
// handled as a Reopen command.
bool IsReopenCommand(int id) { return id >= cmd::FileReopenUtf8 && id <= cmd::FileReopenKoi8r; }

// The menu item of each Reopen command names its code page.
text::Encoding ReopenEncoding(int id) {
  // The id must be in the command table, since the found entry is dereferenced at once.
  const std::string_view name = cmd::MenuItemText(*cmd::FindCommand(id));
  return text::Encoding::Named(name).value_or(text::Encoding::Utf8());
}
}  // namespace

AppCommands::AppCommands(CLitmarkApp& app, CMainFrame& frame, FileChooser& chooser)
    : m_app(app), m_frame(frame), m_chooser(chooser) {}

// Replaces the document in this window, where FileNewWindow opens another. Returns false, with the
// views untouched, if the user cancels or no new document can be made.
bool AppCommands::OnFileNew() {
  CLitmarkDoc& document = m_frame.Document();
  if (!document.SaveModified()) return false;
  if (!document.OnNewDocument()) return false;  // the document stays as it was
  m_frame.OnDocumentReloaded();
  return true;
}

bool AppCommands::OnFileOpen() {
  // The file dialog is asked here rather than through the application, so
  // that a cancelled Open leaves the views, and the rows selected, alone.
  const bool newWindow = m_app.OpensInNewWindow(m_frame.Document());
  // A new window leaves this document in place, so there is nothing to ask about. Otherwise the
  // question comes before the file dialog, and a Cancel here means no file is asked for.
  if (!newWindow && !m_frame.Document().SaveModified()) return false;
  FileChooser::Request request;
  request.filter = kDocumentFilter;
  request.defaultSuffix = ".bib";
  const std::optional<std::string> path = m_chooser.ChooseFileToOpen(request);
  if (!path || path->empty()) return false;
  // The last argument says that the question about unsaved changes has been put, so that OpenFile
  // does not ask a second time.
  return OpenFile(*path, newWindow, true);
}

bool AppCommands::OpenRecentFile(int index) {
  // The index counts from zero: with two recent files, 0 and 1 pass and 2 is refused.
  if (index < 0 || static_cast<std::size_t>(index) >= m_app.RecentFiles().size()) return false;
  const bool newWindow = m_app.OpensInNewWindow(m_frame.Document());
  // Another window that holds the file is always preferred. If this window holds it, it is merely
  // activated when a new window would have been used; when documents replace each other here, the
  // code goes on and opens the file again.
  if (CMainFrame* holder = windows::WindowWithFile(m_frame, m_app.RecentFiles()[index]);
      holder && (holder != &m_frame || newWindow)) {
    windows::Activate(*holder);
    return true;
  }
  if (newWindow) {
    // The callback loads the file into the new window's document; a null result counts as a failed
    // open.
    const bool opened = windows::OpenInNewWindow(m_frame, [&](CLitmarkDoc& document) {
                          return m_app.OpenRecentFile(document, index);
                        }) != nullptr;
    m_frame.UpdateRecentFileMenu();
    return opened;
  }
  // Asked here, as Open asks, so that a Cancel leaves the views alone.
  if (!m_frame.Document().SaveModified()) return false;
  const bool opened = m_app.OpenRecentFile(m_frame.Document(), index);
  if (!opened) m_frame.UpdateRecentFileMenu();
  // Done after a failure too, because a failed open can leave a new, untitled document that the
  // views must then show.
  m_frame.OnDocumentReloaded();
  return opened;
}

// The caller decides newWindow beforehand. The asked flag matters only when this window's document
// is to be replaced: false makes this method offer to save the changes first.
bool AppCommands::OpenFile(const std::string& path, bool newWindow, bool asked) {
  // A file opened twice would be two documents of one file, each saving
  // over the other's changes.
  if (CMainFrame* holder = windows::WindowWithFile(m_frame, path);
      holder && (holder != &m_frame || newWindow)) {
    windows::Activate(*holder);
    return true;
  }
  if (newWindow) {
    return windows::OpenInNewWindow(m_frame, [&](CLitmarkDoc& document) {
             return m_app.OpenDocumentFile(document, path);
           }) != nullptr;
  }
  if (!asked && !m_frame.Document().SaveModified()) return false;
  return OpenDocumentFile(path);
}

bool AppCommands::OpenDocumentFile(const std::string& path) {
  // A failed open either left the document as it was (with its path) or
  // made it a new, untitled one; the path needs no mending here.
  const bool ok = m_app.OpenDocumentFile(m_frame.Document(), path);
  m_frame.OnDocumentReloaded();
  return ok;
}

void AppCommands::OnAppAbout() {
  QMessageBox::about(
      &m_frame, QStringLiteral("About Litmark"),
      QStringLiteral("<h3>Litmark %1</h3>"
                     "<p>An editor for BibTeX bibliography databases.</p>"
                     "<p>Browse the records of a <tt>.bib</tt> file in a list, edit one record "
                     "at a time, and put citations for LaTeX on the clipboard.</p>")
          .arg(QCoreApplication::applicationVersion()));
}

// Returns true for the commands handled here and false for any other id, leaving state alone in
// that case. The commands that are always available also leave state as it came in.
bool AppCommands::QueryCommand(int id, CommandState& state) {
  switch (id) {
    case cmd::FileNew:
    case cmd::FileNewWindow:
    case cmd::FileOpen:
    case cmd::AppExit:
    case cmd::AppAbout:
      return true;
    case cmd::FileMru1:
    case cmd::FileMru2:
    case cmd::FileMru3:
    case cmd::FileMru4:
      // The difference of the ids is the position in the list: with two recent files, FileMru2
      // gives 1 and is enabled, FileMru3 gives 2 and is not.
      state.enabled = static_cast<std::size_t>(id - cmd::FileMru1) < m_app.RecentFiles().size();
      return true;
    default:
      if (id >= cmd::Window1 && id <= cmd::Window9) {
        const std::vector<CMainFrame*> open = windows::OpenWindows();
        const std::size_t index = static_cast<std::size_t>(id - cmd::Window1);
        state.enabled = index < open.size();
        // Testing enabled first keeps the index within the list. With three windows open, Window4
        // gives index 3, so it is neither enabled nor checked.
        state.checked = state.enabled && open[index] == &m_frame;
        return true;
      }
      if (!IsReopenCommand(id)) return false;
      // Reopening reads the file again, so an untitled document, which has no path, cannot offer
      // it.
      state.enabled = !m_frame.Document().GetPathName().empty();
      if (state.enabled) {
        // A UTF-8 file with stray bytes kept is still read as UTF-8.
        const text::Encoding& current = m_frame.Document().m_records.m_encoding;
        const text::Encoding item = ReopenEncoding(id);
        state.checked = current.IsUtf8() ? item.IsUtf8() : current == item;
      }
      return true;
  }
}

void AppCommands::ExecuteCommand(int id) {
  switch (id) {
    case cmd::FileNew:
      OnFileNew();
      break;
    case cmd::FileOpen:
      OnFileOpen();
      break;
    case cmd::FileMru1:
    case cmd::FileMru2:
    case cmd::FileMru3:
    case cmd::FileMru4:
      OpenRecentFile(id - cmd::FileMru1);
      break;
    case cmd::FileNewWindow:
      windows::OpenNewWindow(m_frame);
      break;
    case cmd::AppExit:
      windows::CloseAll();
      break;
    case cmd::AppAbout:
      OnAppAbout();
      break;
    default:
      if (id >= cmd::Window1 && id <= cmd::Window9) {
        // The list is fetched afresh, as windows may have opened or closed since the menu was last
        // updated; a position past its end does nothing.
        const std::vector<CMainFrame*> open = windows::OpenWindows();
        const std::size_t index = static_cast<std::size_t>(id - cmd::Window1);
        if (index < open.size()) windows::Activate(*open[index]);
      } else if (IsReopenCommand(id) && m_frame.Document().SaveModified()) {
        // Reached only once SaveModified has agreed, since reading the file again replaces what
        // the document holds. A Cancel there leaves both document and views as they were.
        m_app.ReopenWithEncoding(m_frame.Document(), ReopenEncoding(id));
        m_frame.OnDocumentReloaded();
      }
      break;
  }
}
