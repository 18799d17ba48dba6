#include "ui/app_commands.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/desktop_interfaces.h"
#include "ui/command_ids.h"
#include "ui/command_table.h"
#include "ui/main_frame.h"

namespace {
constexpr const char* kDocumentFilter = "BibTeX Files (*.bib)|*.bib|All Files (*.*)|*.*||";

bool IsReopenCommand(int id) { return id >= cmd::FileReopenUtf8 && id <= cmd::FileReopenKoi8r; }

// The menu item of each Reopen command names its code page.
text::Encoding ReopenEncoding(int id) {
  const std::string_view name = cmd::MenuItemText(*cmd::FindCommand(id));
  return text::Encoding::Named(name).value_or(text::Encoding::Utf8());
}
}  // namespace

AppCommands::AppCommands(CLitmarkApp& app, CMainFrame& frame, FileChooser& chooser)
    : m_app(app), m_frame(frame), m_chooser(chooser) {}

bool AppCommands::OnFileNew() {
  if (!m_app.FileNew()) return false;  // cancelled, or the document stays as it was
  m_frame.OnDocumentReloaded();
  return true;
}

bool AppCommands::OnFileOpen() {
  // The file dialog is asked here rather than through the application, so
  // that a cancelled Open leaves the views, and the rows selected, alone.
  if (!m_app.Document().SaveModified()) return false;
  FileChooser::Request request;
  request.filter = kDocumentFilter;
  request.defaultSuffix = ".bib";
  const std::optional<std::string> path = m_chooser.ChooseFileToOpen(request);
  if (!path || path->empty()) return false;
  return OpenDocumentFile(*path);
}

bool AppCommands::OpenRecentFile(int index) {
  // Asked here, as Open asks, so that a Cancel leaves the views alone.
  if (!m_app.Document().SaveModified()) return false;
  const bool opened = m_app.OpenRecentFile(index);
  if (!opened) m_frame.UpdateRecentFileMenu();
  m_frame.OnDocumentReloaded();
  return opened;
}

bool AppCommands::OpenDocumentFile(const std::string& path) {
  // A failed open either left the document as it was (with its path) or
  // made it a new, untitled one; the path needs no mending here.
  const bool ok = m_app.OpenDocumentFile(path);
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

bool AppCommands::QueryCommand(int id, CommandState& state) {
  switch (id) {
    case cmd::FileNew:
    case cmd::FileOpen:
    case cmd::AppExit:
    case cmd::AppAbout:
      return true;
    case cmd::FileMru1:
    case cmd::FileMru2:
    case cmd::FileMru3:
    case cmd::FileMru4:
      state.enabled = static_cast<std::size_t>(id - cmd::FileMru1) < m_app.RecentFiles().size();
      return true;
    default:
      if (!IsReopenCommand(id)) return false;
      state.enabled = !m_app.Document().GetPathName().empty();
      if (state.enabled) {
        // A UTF-8 file with stray bytes kept is still read as UTF-8.
        const text::Encoding& current = m_app.Document().m_records.m_encoding;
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
    case cmd::AppExit:
      m_frame.close();
      break;
    case cmd::AppAbout:
      OnAppAbout();
      break;
    default:
      if (IsReopenCommand(id) && m_app.Document().SaveModified()) {
        m_app.ReopenWithEncoding(ReopenEncoding(id));
        m_frame.OnDocumentReloaded();
      }
      break;
  }
}
