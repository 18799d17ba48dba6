/*
 * Builds one main window for one document: its menus, tool bar, status bar and views, and the path
 * a command takes through them. The command table yields one QAction per command id; triggering it
 * calls RunCommand, which hands the id to the router, and the router works on the targets listed
 * by Route. The list, form and source views are made when first shown and share the document's
 * current record, so a view's unsaved text has to be stored before another view or record is
 * shown. Enabling, panes, title and preview are recomputed after each command and by the input
 * watcher, not pushed by the code that changes them. The window also handles closing, saved
 * placement, dropped files and the check of the file on disk when it becomes active.
 */
#include "ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QToolBar>
#include <QWhatsThis>
#include <algorithm>
#include <chrono>
#include <exception>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "bibtex/bib_writer.h"
#include "model/messages.h"
#include "model/text.h"
#include "ui/app_commands.h"
#include "ui/bib_list.h"
#include "ui/clipboard_text.h"
#include "ui/command_ids.h"
#include "ui/command_keys.h"
#include "ui/command_table.h"
#include "ui/context_menu.h"
#include "ui/database_check_commands.h"
#include "ui/database_mode_commands.h"
#include "ui/desktop_services.h"
#include "ui/document_commands.h"
#include "ui/filter_bar.h"
#include "ui/help_window.h"
#include "ui/input_watcher.h"
#include "ui/lock_keys.h"
#include "ui/menu_path.h"
#include "ui/identifier_commands.h"
#include "ui/preview_pane.h"
#include "ui/record_edit_commands.h"
#include "ui/record_key_commands.h"
#include "ui/record_table_model.h"
#include "ui/qt_text.h"
#include "ui/record_source_view.h"
#include "ui/screen_fit.h"
#include "ui/status_pane.h"
#include "ui/window_list.h"

namespace {

// Shown in the message pane at start, and again when ShowLoadedCount is called with false.
const QString kIdlePrompt = QStringLiteral("For Help, press F1");
/// How often the document is told the time for its autosave.
constexpr int kAutosaveTickMs = 1000;
// The size the window keeps when no saved placement can be read.
constexpr QSize kDefaultSize(900, 620);

// Gives the base name of a command's icon, from which CreateActions forms the resource path:
// "save" becomes ":/icons/save.svg". An id without a case gives an empty string, and its action
// then gets no icon.
QString ToolBarIcon(int id) {
  switch (id) {
    case cmd::FileNew: return QStringLiteral("new");
    case cmd::FileOpen: return QStringLiteral("open");
    case cmd::FileSave: return QStringLiteral("save");
    case cmd::EditCut: return QStringLiteral("cut");
    case cmd::EditCopy: return QStringLiteral("copy");
    case cmd::EditPaste: return QStringLiteral("paste");
    case cmd::Find: return QStringLiteral("find");
    case cmd::EditField: return QStringLiteral("edit-field");
    case cmd::FirstRecord: return QStringLiteral("first");
    case cmd::PrevRecord: return QStringLiteral("previous");
    case cmd::NextRecord: return QStringLiteral("next");
    case cmd::LastRecord: return QStringLiteral("last");
    case cmd::RecordAdd: return QStringLiteral("add-record");
    case cmd::RecordCut: return QStringLiteral("cut-record");
    case cmd::ViewList: return QStringLiteral("list");
    case cmd::ViewRecord: return QStringLiteral("record");
    case cmd::EditMacro: return QStringLiteral("macro");
    case cmd::HelpTopics: return QStringLiteral("help");
    case cmd::ContextHelp: return QStringLiteral("context-help");
    default: return {};
  }
}

// Names the commands whose actions show a check mark; UpdateCommandStates sets the mark only on
// these. The encoding and window tests are ranges, so those ids must stay consecutive, and an id
// placed between their ends becomes checkable too.
bool IsCheckable(int id) {
  return id == cmd::ViewToolbar || id == cmd::ViewStatusBar || id == cmd::ViewList ||
         id == cmd::ViewRecord || id == cmd::ViewFilter || id == cmd::ViewRecordSource ||
         id == cmd::ViewPreview || id == cmd::EditLabels ||
         (id >= cmd::FileReopenUtf8 && id <= cmd::FileReopenKoi8r) || id == cmd::FileModeBibtex ||
         id == cmd::FileModeBiblatex || (id >= cmd::Window1 && id <= cmd::Window9);
}

/// Every pane of the bar is a StatusPane.
void SetPaneText(QLabel& pane, const QString& text) { static_cast<StatusPane&>(pane).Show(text); }

// Counts the windows made since the program started: 1, 2, 3 and so on. The count never goes down,
// so the number of a closed window is not given out again.
int NextWindowNumber() {
  static int made = 0;
  return ++made;
}

/// The first local .bib file among dropped data; empty when there is none.
QString DroppedBibFile(const QMimeData* data) {
  // Dragged text or an image has no URLs and ends here.
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    // Only a local file has a path to open, so a web address ending in .bib is passed over and the
    // search goes on to the next URL.
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    // suffix() is the part after the last dot, compared without regard to case: "refs.BIB"
    // matches, "refs.bib.bak" does not.
    if (QFileInfo(path).suffix().compare(QStringLiteral("bib"), Qt::CaseInsensitive) == 0)
      return path;
  }
  // An empty path tells dragEnterEvent and dropEvent to leave the drag unaccepted.
  return {};
}

}  // namespace

// The command helpers get callbacks into this frame instead of the views themselves, because the
// views do not exist yet and may be made much later. The router likewise gets a function, so that
// it can ask for the route after the active view has changed. The body depends on its order:
// actions before the menus and bars that look them up, and the context menu before the first view,
// which attaches it.
CMainFrame::CMainFrame(CLitmarkApp& app, CLitmarkDoc& document, Messages& messages,
                       FileChooser& chooser, RecordFormFactory formFactory, QWidget* parent)
    : QMainWindow(parent),
      m_app(app),
      m_document(document),
      m_messages(messages),
      m_chooser(chooser),
      m_formFactory(std::move(formFactory)),
      m_pAppCommands(std::make_unique<AppCommands>(app, *this, chooser)),
      m_pDocumentCommands(std::make_unique<DocumentCommands>(document, *this, m_runDialog)),
      m_pModeCommands(std::make_unique<DatabaseModeCommands>(*this, m_runDialog)),
      m_pDocumentTarget(m_pDocumentCommands.get()),
      m_pKeyCommands(std::make_unique<RecordKeyCommands>(
          document, app.Settings(), messages, *this, m_runDialog,
          [this] { return ChosenRecords(); },
          [this](const std::function<void()>& change) { ChangeRecords(change); })),
      m_pIdentifierCommands(std::make_unique<IdentifierCommands>(
          document, app.Settings(), messages, *this, m_runDialog,
          [this] { static_cast<void>(ChosenRecords()); },
          [this](const std::function<void()>& change) { ChangeRecords(change); })),
      m_pCheckCommands(std::make_unique<DatabaseCheckCommands>(
          document, messages, *this, m_runDialog, [this] { return ChosenRecords(); },
          [this](const std::function<void()>& change) { ChangeRecords(change); },
          [this](int index, const std::string& field) { ShowField(index, field); })),
      m_pEditCommands(std::make_unique<RecordEditCommands>(
          document, messages, app.m_findValues, *this, m_runDialog,
          [this] { return ChosenRecords(); },
          [this](const std::function<void()>& change) { ChangeRecords(change); },
          [this](int index) { ShowRecordAt(index); })),
      m_router([this] { return Route(); }),
      m_pClientArea(new QStackedWidget(this)),
      m_pAutosaveTimer(new QTimer(this)),
      m_pDesktopLinks(std::make_unique<QtLinkOpener>()),
      m_pLinkOpener(m_pDesktopLinks.get()),
      m_nWindowNumber(NextWindowNumber()) {
  // The icons and the manual are compiled into this static library, whose
  // resources a program must ask for.
  Q_INIT_RESOURCE(litmark);
  setWindowIcon(QIcon(QStringLiteral(":/icons/litmark.svg")));
  // The filter bar, made with the list, goes above the views.
  auto* central = new QWidget(this);
  // SwitchToView later inserts the filter bar at position 0 of this layout, so the pointer is
  // kept.
  m_pCentralLayout = new QVBoxLayout(central);
  m_pCentralLayout->setContentsMargins(0, 0, 0, 0);
  m_pCentralLayout->setSpacing(0);
  // The stretch of 1 gives the views the height that the filter bar does not use.
  m_pCentralLayout->addWidget(m_pClientArea, 1);
  setCentralWidget(central);
  // Has to come before the menus and the tool bar, which fetch their entries with Action(id) and
  // would otherwise get null pointers.
  CreateActions();
  new CommandKeys(*this);  // the commands' keys win over the focused control's own
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  m_pContextMenu = new ContextMenu([this](int id) { return Action(id); },
                                   [this] { UpdateCommandStates(); }, this);
  // Without this Qt delivers no drag or drop events to the window.
  setAcceptDrops(true);
  resize(kDefaultSize);
  new ScreenFitter(this);  // every window and dialog opens within its screen

  // The form is the first view when a factory was given, otherwise the list. The other views wait
  // until they are asked for.
  SwitchToView(m_formFactory ? kFormViewId : kListViewId);
  // Text typed into the record form counts before anything asks whether the
  // document holds changes.
  Document().SetEditsCollector([this] {
    // Only the view on screen is asked. A form hidden behind another view may hold older text,
    // which must not overwrite the record.
    if (m_pFormView && m_nActiveView == kFormViewId) m_pFormView->UpdateRecord(true);
    // A text that does not read stays on the screen, its message with it.
    if (m_nActiveView == kSourceViewId) static_cast<void>(m_pSourceView->Leave());
  });
  // The first update is made by hand, so the window is right before any input or command has
  // triggered one.
  UpdateTitle();
  UpdateRecentFileMenu();
  UpdateCommandStates();
  UpdateStatusPanes();

  // The idle-time updates (panes, title, and the enabling that the tool bar
  // and the keys follow) run once the user's input has been handled, and
  // after every command (menus are brought up to date again as they open).
  m_pInputWatcher = new InputWatcher(
      [this] {
        UpdateCommandStates();
        UpdateStatusPanes();
        UpdateTitle();
        UpdatePreview();
      },
      this);

  // The document decides when its recovery file is due; the ticks only
  // give it the time.
  connect(m_pAutosaveTimer, &QTimer::timeout, this,
          [this] { Document().OnAutosaveTimer(std::chrono::steady_clock::now()); });
  m_pAutosaveTimer->start(kAutosaveTickMs);
}

// The frame holds the document by reference and goes before it, so everything that ties the two
// together is undone here while both exist.
CMainFrame::~CMainFrame() {
  // The collector captures this frame; left in place, the document could call into a destroyed
  // window.
  Document().SetEditsCollector(nullptr);
  m_pAutosaveTimer->stop();
  // The views go first: the list saves its column widths and leaves the
  // document while the frame's members still stand.
  delete m_pListView;
  // Cleared at once, because methods of the frame test this pointer to learn whether a list
  // exists.
  m_pListView = nullptr;
  if (m_pFormView) delete m_pFormView->Widget();
  m_pFormView = nullptr;
}

CLitmarkDoc& CMainFrame::Document() { return m_document; }

// ---------------------------------------------------------------------------
// Menus, tool bar, status bar

void CMainFrame::CreateActions() {
  // One action is made for each command in the table, and menus, tool bar and keys share it. A
  // change to its enabling, check mark or text therefore shows in all of these places.
  for (const cmd::CommandInfo& info : cmd::Commands()) {
    auto* action = new QAction(this);
    const QList<QKeySequence> keys = cmd::KeySequences(info.accelerators);
    QString text = ToQString(cmd::MenuItemText(info));
    // Qt shows an action's first key after its text; where the menu is to
    // show something else (keys handled by a view, "Enter" for Return), the
    // text carries it after a tab, which Qt then shows instead.
    const QString shown = ToQString(cmd::ShownShortcut(info));
    // Only the first key is compared, since that is the one Qt would print. If the first key
    // prints as "Return" and the table wants "Enter", the text gains a tab and "Enter"; if both
    // are the same, the text stays as it is.
    const QString qtShown =
        keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::NativeText);
    if (shown != qtShown) text += QLatin1Char('\t') + shown;
    action->setText(text);
    action->setShortcuts(keys);
    const QString prompt = ToQString(info.prompt);
    action->setStatusTip(prompt);
    action->setWhatsThis(prompt);
    QString plainName = ToQString(cmd::MenuItemText(info));
    // "&" marks the mnemonic in a menu text but would appear as a character in a tool tip, so
    // "&Open" becomes "Open".
    plainName.remove(QLatin1Char('&'));
    action->setToolTip(prompt.isEmpty() ? plainName : prompt);
    action->setData(info.id);
    action->setCheckable(IsCheckable(info.id));
    const QString icon = ToolBarIcon(info.id);
    if (!icon.isEmpty())
      action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    // Copied so that the lambda holds the number itself and not a reference to the loop's table
    // entry.
    const int id = info.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    addAction(action);  // its keys work whether or not a menu shows it
    // emplace keeps the first action if an id occurs twice in the table, so ids there have to be
    // unique for Action to find each one.
    m_actions.emplace(id, action);
  }
}

void CMainFrame::CreateMenus() {
  // The layout is a list of ids in which 0 means a separator. Four ids stand for whole groups: the
  // first recent file, first window, first encoding and first mode each expand to all members of
  // their group, so the layout needs to name only the first.
  for (const cmd::PopupLayout& popup : cmd::Popups()) {
    QMenu* menu = menuBar()->addMenu(ToQString(popup.title));
    // Connected before the File and Window slots below. Qt calls slots in the order of connection,
    // so those two run after the general update and have the last word on their entries.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    for (const int id : popup.items) {
      if (id == 0) {
        menu->addSeparator();
      } else if (id == cmd::FileMru1) {
        // All four entries are added now, even with no recent files; UpdateRecentFileMenu later
        // only changes their texts and hides the unused ones.
        for (int mru = cmd::FileMru1; mru <= cmd::FileMru4; ++mru) menu->addAction(Action(mru));
      } else if (id == cmd::Window1) {
        for (int window = cmd::Window1; window <= cmd::Window9; ++window)
          menu->addAction(Action(window));
      } else if (id == cmd::FileReopenUtf8) {
        QMenu* encodings = menu->addMenu(QStringLiteral("Reopen with &Encoding"));
        // A submenu sends its own aboutToShow, so it is connected separately to have its check
        // marks current when it opens.
        connect(encodings, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        for (int reopen = cmd::FileReopenUtf8; reopen <= cmd::FileReopenKoi8r; ++reopen)
          encodings->addAction(Action(reopen));
      } else if (id == cmd::FileModeBibtex) {
        QMenu* modes = menu->addMenu(QStringLiteral("Database &Mode"));
        connect(modes, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        modes->addAction(Action(cmd::FileModeBibtex));
        modes->addAction(Action(cmd::FileModeBiblatex));
      } else {
        menu->addAction(Action(id));
      }
    }
    if (popup.name == "File")  // Save As changes the recent files too, not only Open
      connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
    if (popup.name == "Window")
      connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowMenu);
  }
}

void CMainFrame::CreateToolBar() {
  m_pToolBar = addToolBar(QStringLiteral("Toolbar"));
  m_pToolBar->setObjectName(QStringLiteral("toolBar"));
  m_pToolBar->setFloatable(false);
  m_pToolBar->setIconSize(QSize(20, 20));
  // As in the menu layouts, 0 stands for a separator.
  for (const int id : cmd::ToolBarSlots()) {
    if (id == 0)
      m_pToolBar->addSeparator();
    else
      m_pToolBar->addAction(Action(id));
  }
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  m_panes[kMessagePane] = new StatusPane(
      bar, QString(),
      QStringLiteral("Menu prompts, the number of records loaded, or how to get help."));
  SetPaneText(*m_panes[kMessagePane], kIdlePrompt);
  // The message pane takes the spare width. Widgets added with addWidget are covered while Qt
  // shows a temporary message such as a menu prompt; the permanent ones added below stay visible.
  bar->addWidget(m_panes[kMessagePane], 1);
  m_panes[kRecordPane] = new StatusPane(
      bar, QStringLiteral("Record: 0000 of 0000"),
      QStringLiteral("The current record's number and the number of records."));
  m_panes[kTypePane] = new StatusPane(bar, QStringLiteral("inproceedings  "),
                                      QStringLiteral("The BibTeX entry type of the current record."));
  m_panes[kEncodingPane] =
      new StatusPane(bar, QStringLiteral("ISO-8859-15"),
                     QStringLiteral("The code page the file is read and saved in."));
  m_panes[kCapsPane] =
      new StatusPane(bar, QStringLiteral("CAP"), QStringLiteral("Caps Lock is on."));
  m_panes[kNumPane] = new StatusPane(bar, QStringLiteral("NUM"), QStringLiteral("Num Lock is on."));
  m_panes[kScrollPane] =
      new StatusPane(bar, QStringLiteral("SCRL"), QStringLiteral("Scroll Lock is on."));
  // Relies on the pane constants being consecutive, with the message pane before kRecordPane and
  // kPaneCount last. A new pane must be created above before this loop reaches it.
  for (int pane = kRecordPane; pane < kPaneCount; ++pane)
    bar->addPermanentWidget(m_panes[pane]);
}

// Gives null for an id that is not in the command table.
QAction* CMainFrame::Action(int id) const {
  const auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

// Fits the recent files onto the fixed set of four actions. With two files the first two entries
// read "&1 ..." and "&2 ..." and the other two are hidden; a fifth file in the list is not shown.
void CMainFrame::UpdateRecentFileMenu() {
  const std::vector<std::string>& files = m_app.RecentFiles();
  for (int id = cmd::FileMru1; id <= cmd::FileMru4; ++id) {
    QAction* action = Action(id);
    const std::size_t index = static_cast<std::size_t>(id - cmd::FileMru1);
    if (index < files.size()) {
      const QString path = ToQString(files[index]);
      // A menu text takes "&" as the mark of the next letter's mnemonic; an
      // "&" in a file name must stay a character of the name.
      QString shown = AbbreviatedPath(path);
      shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
      // The number is filled in first and the path last, so a "%1" or "%2" within a file name is
      // not taken for a placeholder.
      action->setText(QStringLiteral("&%1 %2").arg(index + 1).arg(shown));
      // The menu text may be shortened, so the tool tip carries the full path.
      action->setToolTip(path);
      action->setVisible(true);
    } else {
      // With no file yet the first entry stands, disabled, as "Recent File".
      action->setText(ToQString(cmd::MenuItemText(*cmd::FindCommand(id))));
      action->setVisible(index == 0 && files.empty());
    }
  }
}

// Numbers the open windows from 1 in the order OpenWindows gives them. Only nine actions exist, so
// a tenth window gets no entry.
void CMainFrame::UpdateWindowMenu() {
  const std::vector<CMainFrame*> open = windows::OpenWindows();
  for (int id = cmd::Window1; id <= cmd::Window9; ++id) {
    QAction* action = Action(id);
    const std::size_t index = static_cast<std::size_t>(id - cmd::Window1);
    action->setVisible(index < open.size());
    // The entry has just been hidden; going on would read past the end of the list.
    if (index >= open.size()) continue;
    CLitmarkDoc& document = open[index]->Document();
    QString name = ToQString(document.GetTitle());
    // Doubled so that an "&" in the title shows as a character instead of underlining the next
    // letter.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (document.IsModified()) name += QLatin1Char('*');
    action->setText(QStringLiteral("&%1 %2").arg(index + 1).arg(name));
    action->setToolTip(ToQString(document.GetPathName()));
    // This slot runs after UpdateCommandStates when the menu opens, so the mark set here is the
    // one the user sees.
    action->setChecked(open[index] == this);
  }
}

void CMainFrame::UpdateTitle() {
  // "[*]" is where Qt marks unsaved changes; one in the file name itself
  // must stay text.
  QString name = ToQString(Document().GetTitle());
  // Qt shows a doubled "[*][*]" as a plain "[*]", so a file named "a[*].bib" keeps its name and
  // only the marker added below reacts to changes.
  name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  const QString title = name + QStringLiteral("[*] - Litmark");
  if (windowTitle() != title) setWindowTitle(title);
  // Turns the single "[*]" in the title into the platform's sign for unsaved changes, or removes
  // it.
  setWindowModified(Document().IsModified());
}

// ---------------------------------------------------------------------------
// Command route

namespace {
constexpr std::string_view kCommandStopped =
    "An internal error stopped this command: %1. Your document is unchanged; save it under a "
    "new name if in doubt.";
}  // namespace

// The result is null before the first view is shown, so whoever uses the route has to allow for an
// empty first entry.
CommandTarget* CMainFrame::ActiveView() const {
  if (m_nActiveView == kListViewId) return m_pListView;
  if (m_nActiveView == kFormViewId) return m_pFormView;
  if (m_nActiveView == kSourceViewId) return m_pSourceView;
  return nullptr;
}

// Lists the targets from the nearest to the widest: the active view, the document and record
// helpers, the frame, and last the application. It is built anew on each call, so it follows a
// change of view at once. The cast is needed because the frame is itself a target while this
// method is const.
std::vector<CommandTarget*> CMainFrame::Route() const {
  return {ActiveView(),           m_pDocumentTarget,
          m_pKeyCommands.get(),   m_pIdentifierCommands.get(),
          m_pEditCommands.get(),  m_pModeCommands.get(),
          m_pCheckCommands.get(), const_cast<CMainFrame*>(this),
          m_pAppCommands.get()};
}

// Runs one command and returns what the router reports; after an exception the result is false and
// the user gets a warning. The refresh is queued in either case, since a command may have changed
// something before it failed.
bool CMainFrame::RunCommand(int id) {
  // The last guard: an exception must never reach Qt's event loop, which
  // would end the program with the user's unsaved work.
  bool ran = false;
  try {
    // Typing not yet recorded goes into the undo history before the command acts, so the typing
    // and the command's own change do not merge into one undo step.
    if (EndsTypingRun(id)) Document().History().TakePendingEdits();
    ran = m_router.Execute(id);
  } catch (const std::exception& error) {
    m_messages.Warning(text::FillIn(kCommandStopped, {error.what()}));
  } catch (...) {
    m_messages.Warning(text::FillIn(kCommandStopped, {"an unknown error"}));
  }
  // What the command changed shows at once, not at the next idle tick.
  QTimer::singleShot(0, this, [this] {
    // This runs from the event loop after the command has returned. The timer is bound to the
    // frame, so nothing happens if the window is destroyed first.
    UpdateCommandStates();
    UpdateStatusPanes();
    UpdateTitle();
    UpdatePreview();
  });
  return ran;
}

// Asks the router about each action and copies the answer to it. States are pulled this way
// because they depend on the view, the selection and the document, which change in many places.
void CMainFrame::UpdateCommandStates() {
  for (const auto& [id, action] : m_actions) {
    const CommandState state = m_router.Query(id);
    if (action->isEnabled() != state.enabled) action->setEnabled(state.enabled);
    // setChecked does not emit triggered, the signal connected to RunCommand, so correcting a mark
    // here never runs the command.
    if (action->isCheckable() && action->isChecked() != state.checked)
      action->setChecked(state.checked);
  }
  UpdateUndoTexts();
}

// Returning true claims the command for the frame; false leaves it to the other targets. Cases
// that set nothing, or only the check mark, leave the remaining fields as the caller passed them
// in. A command handled in ExecuteCommand needs a case here as well.
bool CMainFrame::QueryCommand(int id, CommandState& state) {
  const bool formActive = m_pFormView != nullptr && m_nActiveView == kFormViewId;
  switch (id) {
    case cmd::EditUndo:
    case cmd::EditRedo:
      state.enabled = UndoEnabled(id == cmd::EditRedo);
      return true;
    case cmd::FileImport:
    case cmd::RecordPaste:
    case cmd::EditCopyCitation:
    case cmd::EditOptions:
    case cmd::PrintFile:
    case cmd::FileExport:
    case cmd::EditCopyFormattedReference:
    case cmd::HelpTopics:
    case cmd::HelpContents:
    case cmd::Help:
    case cmd::ContextHelp:
      return true;
    case cmd::RecordAdd:
    case cmd::RecordInsert:
      // A new record is filled in on the form, so without a form factory neither command is
      // offered.
      state.enabled = static_cast<bool>(m_formFactory);
      return true;
    case cmd::RecordCut:
    case cmd::RecordCopy:
      // Both act on the record shown in the form. In the other views the frame does not enable
      // them.
      state.enabled = formActive;
      return true;
    case cmd::RecordOpenLink:
    case cmd::RecordOpenFile:
    case cmd::RecordAttachFile:
      state.enabled = LinkCommandEnabled(id);
      return true;
    case cmd::ViewList:
      state.checked = IsListViewActive();
      return true;
    case cmd::ViewRecord:
      state.enabled = static_cast<bool>(m_formFactory);
      state.checked = formActive;
      return true;
    case cmd::ViewFilter:
      // Asks whether the bar is open, not whether it is visible: SwitchToView hides an open bar
      // while another view is shown, and the mark stays for the return to the list.
      state.checked = m_pFilterBar && m_pFilterBar->IsOpen();
      return true;
    case cmd::ViewRecordSource:
      state.checked = m_nActiveView == kSourceViewId;
      return true;
    case cmd::ViewPreview:
      state.checked = m_pPreview && m_pPreview->isVisible();
      return true;
    case cmd::ViewToolbar:
      // isHidden is true only for a widget hidden on purpose. isVisible would also be false while
      // the whole window is not shown yet, and the mark would be wrong then.
      state.checked = !m_pToolBar->isHidden();
      return true;
    case cmd::ViewStatusBar:
      state.checked = !statusBar()->isHidden();
      return true;
    default:
      return false;
  }
}

// Runs the commands that QueryCommand claims. An id that is not listed does nothing.
void CMainFrame::ExecuteCommand(int id) {
  switch (id) {
    case cmd::EditUndo:
      OnUndo(false);
      break;
    case cmd::EditRedo:
      OnUndo(true);
      break;
    case cmd::FileImport: OnImport(); break;
    case cmd::RecordAdd: OnRecordAdd(false); break;
    case cmd::RecordInsert: OnRecordAdd(true); break;
    case cmd::RecordCut: OnRecordCut(); break;
    case cmd::RecordCopy: OnRecordCopy(); break;
    case cmd::RecordPaste: OnRecordPaste(); break;
    case cmd::EditCopyCitation: OnCopyCitation(); break;
    case cmd::RecordOpenLink:
      OnOpenLink();
      break;
    case cmd::RecordOpenFile:
      OnOpenFile();
      break;
    case cmd::RecordAttachFile:
      OnAttachFile();
      break;
    case cmd::EditOptions: OnOptions(); break;
    case cmd::PrintFile: OnPrintFile(); break;
    case cmd::FileExport:
      OnExport();
      break;
    case cmd::ViewPreview:
      OnViewPreview();
      break;
    case cmd::EditCopyFormattedReference:
      OnCopyFormattedReference();
      break;
    case cmd::ViewList: OnViewList(); break;
    case cmd::ViewRecord: OnViewRecord(); break;
    case cmd::ViewFilter: OnViewFilter(); break;
    case cmd::ViewRecordSource:
      OnViewRecordSource();
      break;
    // isHidden gives the new visibility directly: a hidden bar is shown and a shown one is hidden.
    case cmd::ViewToolbar: m_pToolBar->setVisible(m_pToolBar->isHidden()); break;
    case cmd::ViewStatusBar: statusBar()->setVisible(statusBar()->isHidden()); break;
    case cmd::HelpTopics:
    case cmd::HelpContents: ShowHelp({}); break;
    // The source view gets the form's help topic too, since only the list is told apart here.
    case cmd::Help: ShowHelp(IsListViewActive() ? QStringLiteral("list") : QStringLiteral("form")); break;
    case cmd::ContextHelp: QWhatsThis::enterWhatsThisMode(); break;
    default: break;
  }
}

// Returns zero-based record numbers in ascending order. With the list active and a row mask of
// 0,1,0,1 the result is 1 and 3; with nothing selected, or in another view, it is the current
// record alone; when there is no current record it is empty. Callers must allow for the empty
// case.
std::vector<int> CMainFrame::ChosenRecords() {
  CBibDatabase& db = Document().m_records;
  if (!IsListViewActive() && m_pFormView) m_pFormView->UpdateRecord(true);
  // Pending edits enter the history before the working record is stored, the same order as in the
  // other methods that leave a record.
  Document().History().TakePendingEdits();
  db.StoreRecordCheckingKey();
  std::vector<int> chosen;
  if (IsListViewActive() && m_pListView) {
    // Row i of the mask stands for record i, so the index is used as the record number without
    // conversion.
    const std::vector<char> mask = m_pListView->SelectedRowMask();
    for (std::size_t i = 0; i < mask.size(); ++i)
      if (mask[i]) chosen.push_back(static_cast<int>(i));
  }
  if (chosen.empty() && db.IsOnRecord()) chosen.push_back(db.m_posCurrent);
  return chosen;
}

// The one way for the command helpers to change records while views are showing them. Once a list
// exists the change goes through its model, even when another view is in front, because a hidden
// list would otherwise keep rows that no longer fit the data.
void CMainFrame::ChangeRecords(const std::function<void()>& change) {
  if (m_pListView) {
    m_pListView->Model().ResetAround(change);
    m_pListView->ShowCurrentRow();
  } else {
    change();
  }
  // The form holds its own copy of the record's texts and has to read them again, or its next
  // UpdateRecord could write the old ones back.
  if (m_pFormView) m_pFormView->OnRecordRestore();
}

void CMainFrame::ShowRecordAt(int index) {
  // Callers count records from 0 and GoToNumber from 1, so index 0 asks for record 1.
  Document().m_records.GoToNumber(index + 1, true);
  if (m_pListView) m_pListView->ShowCurrentRow();
  if (m_pFormView) m_pFormView->OnRecordRestore();
}

// Moves typed text to the document in three steps: from the active view to the working record,
// then into the undo history, then into the stored records. Reversing them would store the record
// without the latest typing.
void CMainFrame::StorePendingEdits() {
  if (m_pFormView && m_nActiveView == kFormViewId) m_pFormView->UpdateRecord(true);
  // A text that does not read stays on the screen, its message with it.
  if (m_nActiveView == kSourceViewId) static_cast<void>(m_pSourceView->Leave());
  Document().History().TakePendingEdits();
  Document().m_records.StoreRecordCheckingKey();
}

// Goes to one record and puts the cursor in one of its fields. The text in the active view belongs
// to the record being left, so it is stored before the move; if it is not accepted, the jump is
// dropped and the user stays with that text.
void CMainFrame::ShowField(int index, const std::string& field) {
  CBibDatabase& db = Document().m_records;
  // With five records the valid indexes are 0 to 4; any other index is ignored.
  if (index < 0 || index >= db.GetCount()) return;
  if (m_nActiveView == kSourceViewId && !m_pSourceView->Leave()) return;
  if (m_nActiveView == kFormViewId && m_pFormView && !m_pFormView->UpdateRecord(true)) return;
  Document().History().TakePendingEdits();
  db.StoreRecordCheckingKey();
  db.GoToNumber(index + 1, true);
  // The list follows even when it is hidden, so it has the right row when the user returns to it.
  if (m_pListView) m_pListView->ShowCurrentRow();
  if (!m_formFactory) return;  // without the form, the list shows the record
  if (m_nActiveView != kFormViewId) SwitchToView(kFormViewId);
  if (!m_pFormView) return;
  // An existing form still shows the previous record until it is told to read the new one.
  m_pFormView->OnRecordRestore();
  m_pFormView->FocusField(field);
}

// ---------------------------------------------------------------------------
// Views

bool CMainFrame::IsListViewActive() const { return m_nActiveView == kListViewId; }

// Gives null for a view that has not been made yet.
QWidget* CMainFrame::ViewWidget(int viewId) const {
  if (viewId == kListViewId) return m_pListView;
  if (viewId == kFormViewId && m_pFormView) return m_pFormView->Widget();
  if (viewId == kSourceViewId) return m_pSourceView;
  return nullptr;
}

// Makes the view on first use, then brings it to the front and gives it the focus. It stores
// nothing from the view being left: callers must first take over that text, with Leave for the
// source view or UpdateRecord for the form.
void CMainFrame::SwitchToView(int viewId) {
  if (viewId == kSourceViewId && !m_pSourceView) {
    m_pSourceView = new RecordSourceView(Document(), m_pClientArea);
    m_pClientArea->addWidget(m_pSourceView);
  }
  if (viewId == kFormViewId && !m_pFormView) {
    // The active view stays as it was, so a caller cannot assume that the form exists afterwards.
    if (!m_formFactory) return;  // this build has no record form
    m_pFormView = m_formFactory(Document(), m_pClientArea);
    // The field edits pass their right-clicks on to the form.
    m_pContextMenu->AttachTo(*m_pFormView->Widget());
    m_pClientArea->addWidget(m_pFormView->Widget());
    // Runs only when the view is made. For a later visit the callers use OnRecordRestore to load
    // the current record.
    m_pFormView->OnInitialUpdate();
  } else if (viewId == kListViewId && !m_pListView) {
    m_pListView = new CBibList(Document(), m_app.m_findValues, *this, m_pClientArea);
    m_pListView->setWhatsThis(QStringLiteral(
        "The records of the open file, one per row. Click a row to make its record current; "
        "Ctrl or Shift with a click selects several records."));
    m_bListViewCreated = true;
    m_pContextMenu->AttachTo(*m_pListView, [this] { m_pListView->SelectFocusedRecord(); });
    m_pClientArea->addWidget(m_pListView);
    m_pFilterBar = new FilterBar(*m_pListView, this);
    // Position 0 is above the client area, which the constructor put into this layout first.
    m_pCentralLayout->insertWidget(0, m_pFilterBar);
    connect(m_pFilterBar, &FilterBar::RowsShown, this, [this](int shown, int total) {
      const std::string counts =
          text::FillIn("%1 of %2 records", {std::to_string(shown), std::to_string(total)});
      // With 12 of 340 rows left by the filter, the message pane reads "12 of 340 records".
      ShowStatusText(ToQString(counts));
    });
    m_pListView->OnInitialUpdate();
  }
  const int id = viewId == kFormViewId || viewId == kSourceViewId ? viewId : kListViewId;
  QWidget* view = ViewWidget(id);
  m_nActiveView = id;
  // The bar is shown only above the list. Its open state is kept apart from its visibility, so a
  // filter left open comes back with the list.
  if (m_pFilterBar) m_pFilterBar->setVisible(id == kListViewId && m_pFilterBar->IsOpen());
  m_pClientArea->setCurrentWidget(view);
  view->setFocus();
}

void CMainFrame::OnViewFilter() {
  if (!IsListViewActive()) OnViewList();
  // The view is tested again because OnViewList stays on the source view when its text does not
  // read.
  if (m_pFilterBar && IsListViewActive()) m_pFilterBar->Open();
}

// Does one of three things: closes the filter bar if the focus is inside it, clears the selection
// if the list is already active, or else stores the current edits and switches to the list.
void CMainFrame::OnViewList() {
  // Esc in the filter bar shows every record again and closes the bar.
  if (IsListViewActive() && m_pFilterBar && m_pFilterBar->isVisible() &&
      m_pFilterBar->isAncestorOf(QApplication::focusWidget())) {
    m_pFilterBar->Close();
    return;
  }
  if (IsListViewActive()) {
    m_pListView->ClearSelection();
    m_pListView->RedrawAllRows();
    return;
  }
  // Text that cannot be read as a record would be lost by switching, so the source view stays in
  // front.
  if (m_nActiveView == kSourceViewId && !m_pSourceView->Leave()) return;
  if (m_pFormView && m_nActiveView == kFormViewId)
    m_pFormView->UpdateRecord(true);  // its texts are taken even when invalid
  Document().History().TakePendingEdits();
  Document().m_records.StoreRecordCheckingKey();
  SwitchToView(kListViewId);
  // SwitchToView has made the list by now, if it did not exist. The current row is set first
  // because the selection below is taken from currentIndex.
  m_pListView->FocusCurrentRow();
  // Selected, not only outlined: the list's record commands act on the
  // record the user has just left.
  m_pListView->selectionModel()->select(
      m_pListView->currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  m_pListView->RedrawAllRows();
}

void CMainFrame::OnViewRecord() {
  if (m_nActiveView == kSourceViewId && m_formFactory) {
    if (!m_pSourceView->Leave()) return;
    SwitchToView(kFormViewId);
    m_pFormView->OnRecordRestore();
    return;
  }
  // On the form there is nothing to switch, and without a factory there is nothing to switch to.
  if (!IsListViewActive() || !m_formFactory) return;
  if (!m_pListView->SelectFocusedRecord()) m_messages.Message("This should not happen, contact me!");
  SwitchToView(kFormViewId);
  // The form may have been made earlier for another record, so it is loaded again after the
  // switch.
  m_pFormView->OnRecordRestore();
}

// Works as a toggle. From the source view it goes back to the form, or to the list when there is
// no form; from any other view it opens the source of the current record.
void CMainFrame::OnViewRecordSource() {
  if (m_nActiveView == kSourceViewId) {
    // The method called next asks Leave once more, because the source view is still the active one
    // until the switch.
    if (!m_pSourceView->Leave()) return;
    if (m_formFactory) {
      OnViewRecord();
    } else {
      OnViewList();
    }
    return;
  }
  CLitmarkDoc& doc = Document();
  if (IsListViewActive()) {
    // The source view shows the working record, so the focused row has to become the current
    // record first.
    m_pListView->SelectFocusedRecord();
  } else if (m_pFormView) {
    if (!m_pFormView->UpdateRecord(true)) return;  // the form has said what is wrong
    doc.History().TakePendingEdits();
    doc.m_records.StoreRecordCheckingKey();
  }
  SwitchToView(kSourceViewId);
  // Called after the switch, since the source view may only just have been made, and on each
  // visit, because the record may have changed since the last one.
  m_pSourceView->ShowWorkingRecord();
}

// Brings the window in line with a document whose contents were replaced. No text is collected
// from the views first: it belongs to the old contents and would overwrite the new ones.
void CMainFrame::OnDocumentReloaded() {
  CLitmarkDoc& doc = Document();
  // The text of a record of the document that went has no place any more.
  if (m_nActiveView == kSourceViewId) SwitchToView(m_formFactory ? kFormViewId : kListViewId);
  // Without the record form, the list shows the record a command-line search
  // text finds.
  if (!m_pFormView && doc.m_bJustOpened && !m_app.m_strGoToText.empty()) {
    // Copied before the member is cleared. Clearing it makes the search happen once, and not again
    // at the next reload.
    const std::string text = m_app.m_strGoToText;
    m_app.m_strGoToText.clear();
    doc.GoToText(text);
  }
  // Only views that exist are refreshed; one made later loads the document itself in SwitchToView.
  const bool listExisted = m_pListView != nullptr;
  if (m_pFormView) m_pFormView->OnInitialUpdate();
  if (listExisted) m_pListView->OnInitialUpdate();
  UpdateTitle();
  UpdateRecentFileMenu();
  UpdateCommandStates();
  UpdateStatusPanes();
}

// ---------------------------------------------------------------------------
// The frame's record commands

void CMainFrame::OnRecordAdd(bool insert) {
  // Records are added on the form, so a list in front gives way to it first.
  OnViewRecord();
  // If the list is still active, there was no form to switch to and nothing is added.
  if (!m_pFormView || IsListViewActive()) return;
  const bool added = insert ? m_pFormView->InsertNewRecord() : m_pFormView->AddNewRecord();
  // The list gets a row only when a record was really added, and only if it was ever made; a list
  // made later reads all records anyway.
  if (added && m_bListViewCreated) m_pListView->InsertCurrentRow();
}

void CMainFrame::OnRecordCut() {
  if (!m_pFormView) return;
  m_pFormView->CutCurrentRecord();
  // The record's row must go from the list as well, so the list is loaded again even if it is
  // hidden.
  if (m_bListViewCreated) m_pListView->OnInitialUpdate();
}

void CMainFrame::OnRecordCopy() {
  if (m_pFormView) m_pFormView->CopyCurrentRecord();
}

void CMainFrame::OnRecordPaste() {
  OnViewList();
  m_pListView->PasteRecords();
}

void CMainFrame::OnImport() {
  OnViewList();
  m_pListView->ImportRecords();
}

// ---------------------------------------------------------------------------
// Status bar

void CMainFrame::ShowLoadedCount(bool show) {
  ShowStatusText(show ? ToQString(Document().LoadedCountText()) : kIdlePrompt);
}

void CMainFrame::ShowStatusText(const QString& text) {
  // A temporary message covers the pane, so it is removed for the new text to be seen.
  statusBar()->clearMessage();
  SetPaneText(*m_panes[kMessagePane], text);
  // Painted at once and not through the event loop, so the text appears even if the caller goes on
  // with long work.
  m_panes[kMessagePane]->repaint();
}

// Reads everything afresh from the database and the keyboard. The lock panes are blank while their
// key is off.
void CMainFrame::UpdateStatusPanes() {
  CBibDatabase& db = Document().m_records;
  SetPaneText(*m_panes[kRecordPane], ToQString(db.StatusText()));
  m_strTypePane = db.TypeName();
  SetPaneText(*m_panes[kTypePane], ToQString(m_strTypePane));
  SetPaneText(*m_panes[kEncodingPane], ToQString(db.m_encoding.DisplayName()));
  const LockKeyState locks = QueryLockKeys();
  SetPaneText(*m_panes[kCapsPane], locks.caps ? QStringLiteral("CAP") : QString());
  SetPaneText(*m_panes[kNumPane], locks.num ? QStringLiteral("NUM") : QString());
  SetPaneText(*m_panes[kScrollPane], locks.scroll ? QStringLiteral("SCRL") : QString());
}

QString CMainFrame::PaneText(int pane) const {
  if (pane < 0 || pane >= kPaneCount) return {};
  if (pane == kMessagePane) {
    // While a menu prompt is displayed it covers the message pane, so the prompt is what the user
    // sees and what is returned.
    const QString prompt = statusBar()->currentMessage();
    if (!prompt.isEmpty()) return prompt;
  }
  return m_panes[pane]->text();
}

// ---------------------------------------------------------------------------
// Clipboard

void CMainFrame::PutClipboardText(const std::string& text, bool citation) {
  std::string format = settings::Get(m_app.Settings(), settings::kTciClipboardFormat);
  if (format.empty()) format = settings::kTciClipboardFormat.def;  // no format has no name
  ::PutClipboardText(*QGuiApplication::clipboard(), text, citation, ToQString(format));
}

std::string CMainFrame::GetClipboardText() {
  // The leading :: picks the free function, since the plain name would find this method.
  return ::GetClipboardText(*QGuiApplication::clipboard());
}

// ---------------------------------------------------------------------------
// Window placement and closing

bool CMainFrame::ReadWindowPlacement(WindowPlacement& placement) const {
  const std::string text = settings::Get(m_app.Settings(), settings::kWindowPos);
  if (text.empty()) return false;
  const std::optional<WindowPlacement> read = ParseWindowPlacement(text);
  // Neither a missing nor an unreadable setting touches the caller's placement; only a true result
  // fills it.
  if (!read) return false;
  placement = *read;
  return true;
}

void CMainFrame::WriteWindowPlacement(const WindowPlacement& placement) {
  if (!m_app.Settings().WriteProfileString(settings::kWindowPos.section, settings::kWindowPos.key,
                                           FormatWindowPlacement(placement)))
    TellOfFailedSettingsWrite(m_app.Settings(), m_messages);
}

void CMainFrame::RestoreWindowPlacement() {
  WindowPlacement placement;
  if (!ReadWindowPlacement(placement)) {
    show();
    return;
  }
  // Kept for closeEvent, which passes it along when it works out the placement to save.
  m_placementRead = placement;
  // The first run's placement is a small window in a corner; until the user
  // has left the window somewhere, it opens at a size that suits the screen.
  if (settings::Get(m_app.Settings(), settings::kWindowPos) == settings::kFirstRunWindowPos) {
    // Without a primary screen the size set by the constructor remains.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      setGeometry(FirstStartGeometry(screen->availableGeometry()));
    show();
    return;
  }
  ApplyWindowPlacement(*this, placement);
}

// Both checks that can refuse the close come first, the source text and then the offer to save.
// Only after them is the help window closed and the event accepted, so a cancelled close leaves
// the windows as they were.
void CMainFrame::closeEvent(QCloseEvent* event) {
  // Written even when the user then cancels the close.
  WriteWindowPlacement(CurrentWindowPlacement(*this, m_placementRead));
  // A record text that does not read keeps the window open with its message.
  if (m_nActiveView == kSourceViewId && !m_pSourceView->Leave()) {
    event->ignore();
    return;
  }
  if (!Document().SaveModified()) {
    event->ignore();
    return;
  }
  if (m_pHelpWindow) m_pHelpWindow->close();
  event->accept();
  if (m_bCloseDocumentWithWindow) {
    // Destroyed once the close is over, and the document after every view
    // of it; the application outlives its windows.
    QTimer::singleShot(0, QCoreApplication::instance(), [frame = QPointer<CMainFrame>(this)] {
      if (!frame) return;  // destroyed by its owner, who closes the documents too
      // Both references are fetched before the delete, because the frame cannot be asked for them
      // afterwards.
      CLitmarkApp& app = frame->App();
      const CLitmarkDoc& document = frame->Document();
      delete frame.data();
      app.CloseDocument(document);
    });
  }
}

// Reacts only to gaining the activation; losing it sends the same event type, but isActiveWindow
// is then false.
void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Asked once the activation is over, not from inside its event.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    QTimer::singleShot(0, this, &CMainFrame::OnActivated);
}

void CMainFrame::OnActivated() {
  // The lock keys and whatever else may have changed while another program
  // had the keyboard.
  UpdateStatusPanes();
  // The question's own box gives the activation back when it closes.
  if (m_bCheckingFile || !isActiveWindow()) return;
  // Set for the whole check. A question asked meanwhile can change the activation and bring a
  // second call here, which then stops at the test above instead of asking twice.
  m_bCheckingFile = true;
  const bool reloaded = Document().CheckFileOnDisk();
  m_bCheckingFile = false;
  // The views are loaded again only if the document really read the file anew, so an ordinary
  // return to the window leaves the user's place alone.
  if (reloaded) OnDocumentReloaded();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Unless the enter event is accepted Qt sends no drop, so the pointer shows at once that other
  // data is not taken.
  if (!DroppedBibFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QString path = DroppedBibFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  // The desktop's drag ends first: a question asked inside the drop would
  // hold the dragging program until it is answered.
  QTimer::singleShot(0, this, [this, file = ToStdString(path)] { OpenDroppedFile(file); });
}

void CMainFrame::OpenDroppedFile(const std::string& path) {
  // Whether the file goes into a new window is asked now and not at the drop, so the answer fits
  // the document as it is when the file opens.
  m_pAppCommands->OpenFile(path, m_app.OpensInNewWindow(Document()), false);
}

// ---------------------------------------------------------------------------
// Help

void CMainFrame::ShowHelp(const QString& topic) {
  // Made at the first request and used again for later topics.
  if (!m_pHelpWindow) m_pHelpWindow = new HelpWindow(this);
  m_pHelpWindow->ShowTopic(topic);
}

// Null until help has been asked for in this window.
HelpWindow* CMainFrame::Help() const { return m_pHelpWindow; }
