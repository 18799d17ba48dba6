#pragma once

#include <QTableView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/document_base.h"
#include "ui/command_target.h"
#include "ui/dialog_runner.h"

class CBibDatabase;
class CFindListDlg;
class CLitmarkDoc;
class FileChooser;
class ListViewHost;
class RecordTableModel;
struct FindValues;

/// The record list view: every record of the document's records database as
/// one row, the key first and then the first fields of the record's entry
/// type under the headings of the "List Headings" settings.
///
/// Qt's row selection is the set of selected records (what record Copy, Cut,
/// Copy Citation and Print File work on); Qt's current index is the focused
/// row, whose record becomes current whenever the user clicks or types in
/// the list, and the current record's row is focused whenever the list is
/// filled or shown.
class CBibList : public QTableView, public CommandTarget, public DocumentView {
  Q_OBJECT

 public:
  /// Runs the Find dialog with its members set; true when it was closed with
  /// Find (the members then hold the user's choices).
  using FindDialogRunner = std::function<bool(CFindListDlg& dialog)>;

  /// Attaches itself to document's views; the list is empty until the first
  /// OnInitialUpdate.
  CBibList(CLitmarkDoc& document, FindValues& findValues, ListViewHost& host,
           QWidget* parent = nullptr);
  /// Saves the column widths and detaches from the document.
  ~CBibList() override;

  /// Full fill: columns from the settings, one row per record, the current
  /// record's row selected and focused; then the document's new-document and
  /// just-opened marks are answered.
  void OnInitialUpdate();
  /// Rewrites the current record's row, focuses it and scrolls it into view.
  void OnUpdate(DocumentView* sender) override;

  /// Makes the focused row's record current (loaded with its entry type);
  /// the first record, and false, when no row is focused.
  bool SelectFocusedRecord();
  /// Focuses the current record's row without changing the selection.
  void FocusCurrentRow();
  /// Unselects every row; the focus stays.
  void ClearSelection();
  void RedrawAllRows();
  /// Shows a row for the record just added or inserted at the current
  /// position.
  void InsertCurrentRow();
  /// The document's Import around the focused row's record.
  void ImportRecords();
  /// Inserts the clipboard's records before the focused row's record.
  void PasteRecords();
  /// Removes the selected records onto the clipboard; with no row selected
  /// nothing happens and the clipboard keeps what it holds.
  void CutRecords();
  /// CutRecords, then the row that followed the last one removed is selected
  /// and its record made current, so that the user sees where the list
  /// stands.
  void DeleteRecords();
  void CopyRecords();
  /// Puts the BibTeX text of the selected rows' records, in list order, on
  /// the clipboard and into text; unless keep, removes those records and
  /// rows. Returns the text.
  std::string TakeSelectedRecords(std::string& text, bool keep);
  /// Focuses the current record's row, scrolls it into view and repaints.
  void ShowCurrentRow();
  /// Writes the column widths to the "List Headings" settings.
  void SaveColumnWidths();
  /// Selects the rows of the records that carry the search mark and makes
  /// the first of them current.
  void SelectMarkedRecords();
  /// Shows only the records at these indexes (ascending), or all of them.
  /// When the current record is no longer shown, the first row shown
  /// becomes current.
  void ShowOnly(std::optional<std::vector<int>> records);
  /// Rebuilds the columns from the settings as they are now, without
  /// writing the current widths back first.
  void ReloadColumns();

  /// The keys of the selected rows in list order, joined by ","; rows
  /// without a key are left out. With no row selected, warns and leaves
  /// keys as it was.
  void GetSelectedKeys(std::string& keys);
  /// Print File for all records or the selected ones.
  void CreatePrintFile(FileChooser& chooser, const DialogRunner& runDialog);

  // The list's commands.
  void FindRecords();
  void SelectAllRows();
  void SortRecords();
  /// Sorts the records by the texts of a column in locale order: ascending
  /// on the first click of its heading, reversed on the next. Only the order
  /// changes: the current record and the selected ones stay so.
  void SortByColumn(int column, bool descending);
  /// Sorts by the headings "Settings"/"Sort Columns" names, the last one
  /// clicked first, as after those clicks (headings the list does not show
  /// are passed over). The document stays unmodified: the file keeps its
  /// order until a save writes the one shown.
  void RestoreSortColumns();
  void SaveRecords(bool saveAs);

  bool QueryCommand(int id, CommandState& state) override;
  void ExecuteCommand(int id) override;

  /// Replaces how the Find dialog is run (tests answer without a modal loop).
  void SetFindDialogRunner(FindDialogRunner runner) { m_runFindDialog = std::move(runner); }

  RecordTableModel& Model() const { return *m_pModel; }
  /// One flag per record, by index: whether its row is shown and selected.
  std::vector<char> SelectedRowMask() const;

  CBibDatabase* m_pDatabase = nullptr;  // not owned; set by every full fill
  int m_nColumns = 0;                   // the key column included

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  QModelIndex RowIndex(int row) const;
  int CurrentRow() const;
  /// Columns, headings and widths from the "List Headings" settings.
  void LoadColumns();
  bool ListEditEnabled() const;
  bool HasSelectedRow() const;
  /// Widens the last column over the width the others leave, never making
  /// it narrower than its own width.
  void FitLastColumn();
  void OnSectionResized(int column, int newWidth);
  /// Puts the heading's sort first in "Settings"/"Sort Columns".
  void RememberSortColumn(int column, bool descending);
  /// The name "Sort Columns" gives the column: its heading ("Key" for a
  /// key column without one).
  std::string SortHeading(int column) const;
  /// With "Sort on save": sorts by key; true when it did.
  bool SortForSave();
  /// The heading's arrow: on column, or on none for a column below 0.
  void ShowSortOrder(int column, bool descending);

  CLitmarkDoc& m_document;
  FindValues& m_findValues;
  ListViewHost& m_host;
  RecordTableModel* m_pModel;  // owned by the view as its child
  FindDialogRunner m_runFindDialog;
  /// The last column's own width, from the settings or as the user dragged
  /// it; what it is shown with may be wider.
  int m_nLastColumnWidth = 0;
  bool m_bFittingLastColumn = false;
  /// "Search Only in Selection" as the user left it in the last Find.
  bool m_bFindInSelection = false;
};
