#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "ui/command_router.h"
#include "ui/command_target.h"
#include "ui/dialog_runner.h"
#include "ui/list_view_host.h"
#include "ui/record_form_view.h"
#include "ui/window_placement.h"

class AppCommands;
class CBibList;
class CLitmarkApp;
class CLitmarkDoc;
class ContextMenu;
class DocumentCommands;
class DatabaseModeCommands;
class DatabaseCheckCommands;
class FileChooser;
class FilterBar;
class HelpWindow;
class Messages;
class QAction;
class QLabel;
class QStackedWidget;
class PreviewPane;
class QTimer;
class RecordKeyCommands;
class RecordEditCommands;
class IdentifierCommands;
class InputWatcher;
class LinkOpener;
class QToolBar;
class QVBoxLayout;
class RecordSourceView;

/// The main window: menus, tool bar and status bar built from the command
/// table, and a client area showing one of the document's two views, the
/// record list or the record form. Commands go to the active view, the
/// document, the frame and the application, in that order.
class CMainFrame : public QMainWindow, public CommandTarget, public ListViewHost {
  Q_OBJECT

 public:
  /// View ids: the ids a hidden view keeps.
  static constexpr int kFormViewId = 1;
  static constexpr int kListViewId = 2;
  static constexpr int kSourceViewId = 3;

  /// Status bar panes, left to right.
  enum Pane { kMessagePane, kRecordPane, kTypePane, kEncodingPane, kCapsPane, kNumPane, kScrollPane, kPaneCount };

  /// Builds the window for one of the application's documents (New has
  /// run) with its first view: the record form when formFactory is given,
  /// else the record list. The window is shown by RestoreWindowPlacement.
  CMainFrame(CLitmarkApp& app, CLitmarkDoc& document, Messages& messages, FileChooser& chooser,
             RecordFormFactory formFactory = {}, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Views.
  void SwitchToView(int viewId);
  void OnViewList();
  /// Opens the filter bar above the list (switching to the list first).
  void OnViewFilter();
  FilterBar* GetFilterBar() const { return m_pFilterBar; }
  void OnViewRecord() override;
  /// Shows the current record's BibTeX text in the form's place, or, from
  /// there, the form again once the text is stored.
  void OnViewRecordSource();
  /// The record source view, or nullptr before it was first shown.
  RecordSourceView* SourceView() const { return m_pSourceView; }
  bool IsListViewActive() const;
  /// The list view, or nullptr before it was first shown.
  CBibList* ListView() const { return m_pListView; }
  RecordFormView* FormView() const { return m_pFormView; }
  /// The document was emptied and refilled (New, Open, a failed Open): every
  /// view runs its initial update, the title and the recent files follow.
  void OnDocumentReloaded();
  /// What is typed in the form or the record's source goes into the
  /// record list, as before a command that reads the records.
  void StorePendingEdits();

  // Commands.
  CommandState QueryRoute(int id) const { return m_router.Query(id); }
  /// Runs a command along the route when it is enabled; false otherwise.
  bool RunCommand(int id);
  /// The command's action (for a recent file: its entry's action).
  QAction* Action(int id) const;
  /// Enabling and check marks of every action, as the route decides them.
  void UpdateCommandStates();
  /// The document's command target on the route (nullptr: none yet).
  void SetDocumentTarget(CommandTarget* target) { m_pDocumentTarget = target; }
  AppCommands& Application() { return *m_pAppCommands; }
  /// Replaces how the frame's and the document's dialogs are run (tests
  /// drive their widgets instead of a modal loop).
  void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

  // Status bar.
  void ShowLoadedCount(bool show) override;
  /// A text in the message pane (pane 0) until the next one.
  void ShowStatusText(const QString& text);
  /// Record position, entry type and lock keys, as the idle time shows them.
  void UpdateStatusPanes();
  QString PaneText(int pane) const;

  // Clipboard.
  void PutClipboardText(const std::string& text, bool citation) override;
  std::string GetClipboardText() override;

  // Window placement ("Settings"/"WindowPos").
  bool ReadWindowPlacement(WindowPlacement& placement) const;
  void WriteWindowPlacement(const WindowPlacement& placement);
  /// Shows the window with the stored placement, or normally at its default
  /// size when none is stored.
  void RestoreWindowPlacement();

  /// Rebuilds the recently used files of the File menu.
  void UpdateRecentFileMenu();
  /// "title - Litmark".
  void UpdateTitle();
  /// The menu of Edit and Record commands that right-clicks on the views
  /// open.
  ContextMenu* ViewContextMenu() const { return m_pContextMenu; }
  /// Opens a file dropped on the window, after asking to save a modified
  /// document as Open does.
  void OpenDroppedFile(const std::string& path);

  /// The help window at a topic of the manual (empty: the contents).
  void ShowHelp(const QString& topic);
  HelpWindow* Help() const;

  /// Replaces the desktop's browser and viewers for the record's links
  /// (tests record what would be opened); opener must outlive the frame.
  void SetLinkOpener(LinkOpener& opener) { m_pLinkOpener = &opener; }

  CLitmarkApp& App() { return m_app; }
  CLitmarkDoc& Document();
  Messages& GetMessages() { return m_messages; }

  // Several windows.
  FileChooser& Chooser() { return m_chooser; }
  const RecordFormFactory& FormFactory() const { return m_formFactory; }
  /// Tells windows apart in the order they were made (from 1).
  int WindowNumber() const { return m_nWindowNumber; }
  /// Once the window has closed, it is destroyed and its document with it
  /// (every window of the desktop program, each with a document of its own).
  void CloseDocumentWithWindow() { m_bCloseDocumentWithWindow = true; }
  /// Names the Window menu's entries after the open windows.
  void UpdateWindowMenu();

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  /// Activation looks for changes another program made to the file.
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  CommandTarget* ActiveView() const;
  std::vector<CommandTarget*> Route() const;
  QWidget* ViewWidget(int viewId) const;

  // The frame's record commands.
  // The undo history (frame_undo_commands.cpp).
  void OnUndo(bool redo);
  void UpdateUndoTexts();
  bool UndoEnabled(bool redo) const;
  /// Whether command id ends the run of typing under way before it runs:
  /// all but those that edit the text in the field (or take it back).
  static bool EndsTypingRun(int id);

  void OnRecordAdd(bool insert);
  void OnRecordCut();
  void OnRecordCopy();
  void OnRecordPaste();
  void OnImport();
  /// The window became the active one: a reload the document asks for.
  void OnActivated();

  // The frame's LaTeX commands and Options.
  void OnCopyCitation();
  void OnOptions();
  void OnPrintFile();

  // The record's links: its DOI or URL, and the documents of its file field.
  void OnOpenLink();
  void OnOpenFile();
  void OnAttachFile();
  /// The enabling of those commands for the current record.
  bool LinkCommandEnabled(int id);

  // The frame's commands that take records out in other formats.
  void OnExport();
  void OnViewPreview();
  void OnCopyFormattedReference();
  /// Brings the preview pane, when shown, to the current record.
  void UpdatePreview();

  CLitmarkApp& m_app;
  CLitmarkDoc& m_document;
  Messages& m_messages;
  FileChooser& m_chooser;
  RecordFormFactory m_formFactory;
  DialogRunner m_runDialog = RunModalDialog;
  std::unique_ptr<AppCommands> m_pAppCommands;
  std::unique_ptr<DocumentCommands> m_pDocumentCommands;
  std::unique_ptr<DatabaseModeCommands> m_pModeCommands;
  CommandTarget* m_pDocumentTarget = nullptr;
  std::unique_ptr<RecordKeyCommands> m_pKeyCommands;
  std::unique_ptr<IdentifierCommands> m_pIdentifierCommands;
  std::unique_ptr<DatabaseCheckCommands> m_pCheckCommands;
  /// Shows the field (empty: the key) of the record at index in the form.
  void ShowField(int index, const std::string& field);
  /// The selected records in the list, or else the current one, with the
  /// views' pending edits stored.
  std::vector<int> ChosenRecords();
  /// Runs change, which may add, remove and change records, with the views
  /// following it.
  void ChangeRecords(const std::function<void()>& change);
  std::unique_ptr<RecordEditCommands> m_pEditCommands;
  /// Makes the record at index current and shows it in the view shown.
  void ShowRecordAt(int index);
  CommandRouter m_router;

  QStackedWidget* m_pClientArea;
  CBibList* m_pListView = nullptr;        // child of the client area
  FilterBar* m_pFilterBar = nullptr;      // above the client area, made with the list
  QVBoxLayout* m_pCentralLayout = nullptr;
  PreviewPane* m_pPreview = nullptr;      // made when first shown
  RecordFormView* m_pFormView = nullptr;  // its widget is a child of the client area
  RecordSourceView* m_pSourceView = nullptr;  // child of the client area
  int m_nActiveView = 0;                      // kFormViewId, kListViewId or kSourceViewId
  bool m_bListViewCreated = false;

  std::map<int, QAction*> m_actions;
  QToolBar* m_pToolBar = nullptr;
  ContextMenu* m_pContextMenu = nullptr;
  QLabel* m_panes[kPaneCount] = {};
  std::string m_strTypePane;
  InputWatcher* m_pInputWatcher = nullptr;
  QTimer* m_pAutosaveTimer;
  bool m_bCheckingFile = false;  // the activation check's question is open
  QPointer<HelpWindow> m_pHelpWindow;
  WindowPlacement m_placementRead;  // keeps the minimized/maximized positions
  std::unique_ptr<LinkOpener> m_pDesktopLinks;
  LinkOpener* m_pLinkOpener;  // the desktop's, unless a test gave another
  int m_nWindowNumber;
  bool m_bCloseDocumentWithWindow = false;
};
