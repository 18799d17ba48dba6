#include "ui/bib_list.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <unordered_set>

#include "app/find_values.h"
#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "bibtex/bib_writer.h"
#include "model/messages.h"
#include "model/text.h"
#include "ui/command_ids.h"
#include "ui/find_list_dialog.h"
#include "ui/list_view_host.h"
#include "ui/qt_text.h"
#include "ui/record_table_model.h"

CBibList::CBibList(CLitmarkDoc& document, FindValues& findValues, ListViewHost& host,
                   QWidget* parent)
    : QTableView(parent),
      m_pDatabase(&document.m_records),
      m_document(document),
      m_findValues(findValues),
      m_host(host),
      m_pModel(new RecordTableModel(this)),
      m_runFindDialog([](CFindListDlg& dialog) { return dialog.exec() == QDialog::Accepted; }) {
  setModel(m_pModel);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setSortingEnabled(false);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // A click on a heading sorts by its column (the header has flipped its
  // arrow by then, which gives the direction).
  QHeaderView* columns = horizontalHeader();
  columns->setSectionsClickable(true);
  columns->setSortIndicatorShown(true);
  columns->setSortIndicator(-1, Qt::AscendingOrder);
  connect(columns, &QHeaderView::sectionClicked, this, [this](int column) {
    SortByColumn(column, horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder);
  });
  columns->setHighlightSections(false);
  columns->setSectionsMovable(false);
  // The last column fills the width (FitLastColumn) without Qt's stretch,
  // which would shrink it below its own width in a narrow window and lose
  // that width for the settings.
  columns->setStretchLastSection(false);
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(columns, &QHeaderView::sectionResized, this,
          [this](int column, int, int newWidth) { OnSectionResized(column, newWidth); });

  // Rows all have one height, so no row is ever measured: filling and
  // scrolling cost the same for ten records or a hundred thousand.
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  const int rowHeight = fontMetrics().height() + 4;
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(rowHeight);

  m_document.AddView(this);
}

CBibList::~CBibList() {
  // A column count of zero means that no widths were loaded, so there are none to write back.
  if (m_nColumns != 0) SaveColumnWidths();
  m_document.RemoveView(this);
}

QModelIndex CBibList::RowIndex(int row) const { return m_pModel->index(row, 0); }

int CBibList::CurrentRow() const { return m_pModel->RowOfRecord(m_pDatabase->m_nRecord - 1); }

void CBibList::OnInitialUpdate() {
  m_pDatabase = &m_document.m_records;
  ShowSortOrder(-1, false);  // records changed in other ways than by sorting
  if (m_nColumns != 0) SaveColumnWidths();
  LoadColumns();
  // With the layout kept, a save writes the records in the list's order: a
  // remembered sort would move every record of a file its user never sorted.
  if (m_document.m_bJustOpened && !m_pDatabase->m_bKeepLayout) RestoreSortColumns();

  const int row = CurrentRow();
  if (row >= 0) {
    selectionModel()->setCurrentIndex(RowIndex(row), QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    scrollTo(RowIndex(row));
  }

  if (m_document.m_bNewDocument) m_host.OnViewRecord();
  if (m_document.m_bJustOpened) {
    m_host.ShowLoadedCount(true);
    m_document.m_bJustOpened = false;
  }
}

// Unlike OnInitialUpdate, this does not save the widths on screen first, so the widths in the
// settings win.
void CBibList::ReloadColumns() {
  LoadColumns();
  ShowCurrentRow();
}

void CBibList::LoadColumns() {
  const CSettingsFile& file = m_document.Settings();
  QStringList headings{ToQString(settings::Get(file, settings::kKeyHeading))};
  std::vector<int> widths{settings::Get(file, settings::kKeyLength)};
  for (int n = 1; n <= settings::kMaxFieldColumns; ++n) {
    const std::string heading =
        file.GetProfileString(settings::kListHeadings, settings::FieldHeadingKey(n));
    if (heading.empty()) break;
    headings << ToQString(heading);
    widths.push_back(settings::FieldLength(file, n));
  }

  m_pModel->Reset(m_pDatabase, headings);
  m_nColumns = static_cast<int>(headings.size());
  // No column is wider than the screen: its right edge could not be
  // reached to narrow it again.
  const int widest = screen() ? screen()->availableGeometry().width() : settings::kMaxColumnWidth;
  for (int& width : widths) width = std::clamp(width, 0, widest);
  m_nLastColumnWidth = widths.back();
  m_bFittingLastColumn = true;
  for (int column = 0; column < m_nColumns; ++column)
    horizontalHeader()->resizeSection(column, widths[column]);
  m_bFittingLastColumn = false;
  FitLastColumn();
}

void CBibList::FitLastColumn() {
  QHeaderView* columns = horizontalHeader();
  const int last = std::min(m_nColumns, columns->count()) - 1;
  if (last < 0) return;
  int others = 0;
  for (int column = 0; column < last; ++column) others += columns->sectionSize(column);
  const int width = std::max(m_nLastColumnWidth, viewport()->width() - others);
  if (columns->sectionSize(last) == width) return;
  m_bFittingLastColumn = true;
  columns->resizeSection(last, width);
  m_bFittingLastColumn = false;
}

void CBibList::OnSectionResized(int column, int newWidth) {
  if (m_bFittingLastColumn || m_nColumns == 0) return;
  if (column == m_nColumns - 1)
    m_nLastColumnWidth = newWidth;  // dragged by the user
  else
    FitLastColumn();
}

bool CBibList::viewportEvent(QEvent* event) {
  const bool handled = QTableView::viewportEvent(event);
  if (event->type() == QEvent::Resize) FitLastColumn();
  return handled;
}

void CBibList::OnUpdate(DocumentView* /*sender*/) {
  // Told even when the row is hidden, so that a filter finds the new texts.
  m_pModel->RecordChanged(m_pDatabase->m_nRecord - 1);
  const int row = CurrentRow();
  if (row < 0) return;
  // Keeping the focus on the current record's row means the list and the
  // record form agree on the current record whichever is shown next.
  selectionModel()->setCurrentIndex(RowIndex(row), QItemSelectionModel::NoUpdate);
  scrollTo(RowIndex(row));
}

bool CBibList::SelectFocusedRecord() {
  const QModelIndex focused = currentIndex();
  if (focused.isValid()) {
    m_pDatabase->GoToNumber(m_pModel->RecordIndexOfRow(focused.row()) + 1, true);
    return true;
  }
  m_pDatabase->GoFirst(true);
  return false;
}

// The opposite direction to SelectFocusedRecord: the database decides and the focus follows.
// NoUpdate leaves a selection of several rows intact.
void CBibList::FocusCurrentRow() {
  const int row = CurrentRow();
  if (row >= 0) selectionModel()->setCurrentIndex(RowIndex(row), QItemSelectionModel::NoUpdate);
}

void CBibList::ShowCurrentRow() {
  FocusCurrentRow();
  const int row = CurrentRow();
  if (row >= 0) scrollTo(RowIndex(row));
  viewport()->repaint();
}

void CBibList::ShowOnly(std::optional<std::vector<int>> records) {
  m_pModel->ShowOnly(std::move(records));
  if (CurrentRow() < 0 && m_pModel->rowCount() > 0) {
    selectionModel()->setCurrentIndex(RowIndex(0), QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    SelectFocusedRecord();
    m_document.UpdateAllViews(this);
  } else if (CurrentRow() >= 0) {
    // The reset took the selection: the current record's row is marked
    // again, as a full fill marks it.
    selectionModel()->setCurrentIndex(
        RowIndex(CurrentRow()), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  ShowCurrentRow();
}

void CBibList::ClearSelection() { selectionModel()->clearSelection(); }

void CBibList::RedrawAllRows() {
  update();
  viewport()->repaint();
}

void CBibList::InsertCurrentRow() {
  const int row = m_pDatabase->m_nRecord - 1;
  if (row < 0 || m_pModel->RecordCount() >= m_pDatabase->GetCount()) return;
  m_pModel->InsertRow(row);
  ShowCurrentRow();
}

std::vector<char> CBibList::SelectedRowMask() const {
  std::vector<char> mask(static_cast<std::size_t>(m_pModel->RecordCount()), 0);
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (!range.isValid()) continue;
    const int bottom = std::min(range.bottom(), m_pModel->rowCount() - 1);
    for (int row = std::max(0, range.top()); row <= bottom; ++row) {
      const int index = m_pModel->RecordIndexOfRow(row);
      if (index >= 0 && index < static_cast<int>(mask.size())) mask[static_cast<std::size_t>(index)] = 1;
    }
  }
  return mask;
}

std::string CBibList::TakeSelectedRecords(std::string& text, bool keep) {
  text.clear();
  const std::vector<char> selected = SelectedRowMask();
  CBibDatabase& db = *m_pDatabase;

  // Row r shows record index r less the rows already cut before it.
  auto walk = [&] {
    int index = 0;
    for (const char isSelected : selected) {
      if (!isSelected) {
        ++index;
        continue;
      }
      if (index >= db.GetCount()) break;
      db.GoToNumber(index + 1, true);
      // The free text before a record is its own: it goes along, so that a
      // Cut and a Paste move the two together.
      if (const std::string& leading = db.GetCurrent()->m_strLeading; !leading.empty()) {
        text += leading;
        text += db.LineBreak();
        text += db.LineBreak();
      }
      text += RecordText(db);
      if (keep)
        ++index;
      else
        db.DeleteRecord();  // the list is never left empty: see DeleteRecord
    }
  };

  if (keep)
    walk();
  else
    m_pModel->ResetAround(walk);  // one reset instead of a removal per row

  m_host.PutClipboardText(text, false);
  return text;
}

void CBibList::CopyRecords() {
  std::string text;
  TakeSelectedRecords(text, true);
  // The focus did not move during the walk, so it still tells which record to make current again.
  SelectFocusedRecord();
  ShowCurrentRow();
  m_document.UpdateAllViews(this);
}

bool CBibList::HasSelectedRow() const {
  const std::vector<char> selected = SelectedRowMask();
  return std::find(selected.begin(), selected.end(), 1) != selected.end();
}

void CBibList::CutRecords() {
  // A cut of nothing would put an empty text over what the user copied.
  if (!HasSelectedRow()) return;
  const int number = m_pDatabase->m_nRecord;
  std::string text;
  {
    const std::vector<char> selected = SelectedRowMask();
    StepRecorder step(m_document, StepScope::kRecordList,
                      "Cut " + text::Counted(std::count(selected.begin(), selected.end(), 1),
                                             "record", "records"));
    TakeSelectedRecords(text, false);
    step.Finish();
  }
  m_pDatabase->GoToNumber(number, true);  // the first record when fewer remain
  ShowCurrentRow();
  m_document.UpdateAllViews(this);
}

void CBibList::DeleteRecords() {
  const std::vector<char> selected = SelectedRowMask();
  const auto last = std::find(selected.rbegin(), selected.rend(), 1);
  if (last == selected.rend()) return;
  // The row after the last selected one, numbered as it will be once the
  // selected rows are gone.
  const auto removed = std::count(selected.begin(), selected.end(), 1);
  const int next = static_cast<int>((selected.rend() - last) - removed);
  std::string text;
  {
    StepRecorder step(m_document, StepScope::kRecordList,
                      "Delete " + text::Counted(removed, "record", "records"));
    TakeSelectedRecords(text, false);
    step.Finish();
  }
  const int row = std::min(next, m_pModel->rowCount() - 1);
  m_pDatabase->GoToNumber(row + 1, true);
  selectionModel()->setCurrentIndex(RowIndex(row), QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
  ShowCurrentRow();
  m_document.UpdateAllViews(this);
}

void CBibList::PasteRecords() {
  SelectFocusedRecord();
  // The records come in before the current one, from its index on.
  const int firstNew = std::max(m_pDatabase->m_posCurrent, 0);
  const int pasted = m_document.PasteText(m_host.GetClipboardText());
  if (pasted == 0) return;  // the document has said why; nothing changed
  OnInitialUpdate();
  ShowCurrentRow();
  // What came in is selected, to be seen and, if it was the wrong text, cut
  // again at once.
  const int lastColumn = std::max(0, m_pModel->columnCount() - 1);
  selectionModel()->select(QItemSelection(m_pModel->index(firstNew, 0),
                                          m_pModel->index(firstNew + pasted - 1, lastColumn)),
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(RowIndex(firstNew));
}

void CBibList::ImportRecords() {
  SelectFocusedRecord();
  CBibDatabase& db = *m_pDatabase;
  const bool fresh = db.GetCount() == 1 && IsEmptyRecord(db);
  // The import inserts before the current record; remembering the record
  // itself rather than its number finds it again behind the new ones.
  const CBibRecord* before = db.GetCurrent();
  const int numberBefore = db.m_nRecord;
  const int countBefore = db.GetCount();
  // The import and the fresh document's empty record it replaces are one
  // step.
  StepRecorder step(m_document, StepScope::kRecordList, "Import");

  m_document.ImportFile();

  int indexBefore = -1;
  for (int i = 0; i < db.GetCount(); ++i) {
    if (db.RecordAt(i) == before) {
      indexBefore = i;
      break;
    }
  }
  if (fresh) {
    // The fresh document's empty record is not one of the user's records.
    if (indexBefore >= 0 && db.GetCount() > 1) {
      db.GoToNumber(indexBefore + 1, false);
      db.DeleteRecord();
    }
    db.GoFirst(true);
  } else {
    db.GoToNumber(indexBefore >= 0 ? indexBefore + 1 : numberBefore, true);
  }
  const int imported = db.GetCount() - countBefore + (fresh && indexBefore >= 0 ? 1 : 0);
  step.SetName("Import " + text::Counted(imported, "record", "records"));
  step.Finish();
  OnInitialUpdate();
  ShowCurrentRow();
}

void CBibList::SelectMarkedRecords() {
  const CBibDatabase& db = *m_pDatabase;
  const int rows = m_pModel->rowCount();
  const int lastColumn = std::max(0, m_pModel->columnCount() - 1);
  auto marked = [&](int row) {
    const CBibRecord* record = db.RecordAt(m_pModel->RecordIndexOfRow(row));
    return record && record->m_bSelected;
  };

  QItemSelection selection;
  int first = -1;
  for (int row = 0; row < rows; ++row) {
    if (!marked(row)) continue;
    int last = row;
    while (last + 1 < rows && marked(last + 1)) ++last;
    selection.append(QItemSelectionRange(m_pModel->index(row, 0), m_pModel->index(last, lastColumn)));
    if (first < 0) first = row;
    row = last;
  }
  if (first < 0) return;
  selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  m_pDatabase->GoToNumber(m_pModel->RecordIndexOfRow(first) + 1, true);
  scrollTo(RowIndex(first));
  selectionModel()->setCurrentIndex(RowIndex(first), QItemSelectionModel::NoUpdate);
}

void CBibList::FindRecords() {
  const std::vector<char> selected = SelectedRowMask();
  CFindListDlg dialog(this);
  dialog.m_strText = m_findValues.m_strText;
  dialog.m_bMatchCase = m_findValues.m_bMatchCase;
  // The user's own choice: the rows a search selects are no reason to
  // search only in them next time.
  dialog.m_bInSelection = m_bFindInSelection;
  if (!m_runFindDialog(dialog)) return;
  m_bFindInSelection = dialog.m_bInSelection;

  // "Only in selection" means the rows selected now. The search reads the
  // records' search marks, which otherwise still hold the last search's
  // result whatever the user selected since.
  // While the list shows only the records of a filter, the search looks in
  // those alone.
  CBibDatabase& db = *m_pDatabase;
  const bool onlyShown = m_pModel->IsFiltered();
  if (dialog.m_bInSelection || onlyShown) {
    for (int row = 0; row < db.GetCount(); ++row) {
      CBibRecord* record = db.RecordAt(row);
      const bool isSelected = row < static_cast<int>(selected.size()) && selected[row];
      record->m_bSelected = dialog.m_bInSelection ? isSelected : m_pModel->RowOfRecord(row) >= 0;
    }
  }

  m_findValues.m_strText = dialog.m_strText;
  m_findValues.m_bMatchCase = dialog.m_bMatchCase;
  const std::string pattern =
      dialog.m_bMatchCase ? dialog.m_strText : text::ToLower(dialog.m_strText);

  int field = 0;
  int position = 0;
  if (!db.Find(field, position, pattern, true, false, dialog.m_bMatchCase,
               dialog.m_bInSelection || onlyShown, true)) {
    m_document.GetMessages().Warning("Search text not found");
    return;  // the rows the user selected stay selected
  }
  ClearSelection();
  SelectMarkedRecords();
  const std::vector<char> found = SelectedRowMask();
  m_document.GetMessages().Status(
      text::Counted(std::count(found.begin(), found.end(), 1), "record", "records") + " found.");
}

void CBibList::SelectAllRows() {
  // Qt keeps the current index, so the focused row stays the current
  // record's and View Record goes on working after Select All.
  selectAll();
}

void CBibList::SortRecords() {
  CBibDatabase& db = *m_pDatabase;
  StepRecorder step(m_document, StepScope::kRecordList, "Sort");
  db.StoreRecord();
  db.SortByKey();
  db.GoFirst(true);
  step.Finish();
  OnInitialUpdate();
  ShowSortOrder(0, false);
  RememberSortColumn(0, false);
}

void CBibList::SortByColumn(int column, bool descending) {
  if (column < 0 || column >= m_pModel->columnCount()) return;
  CBibDatabase& db = *m_pDatabase;
  // One step, the heading click's sort.
  StepRecorder step(m_document, StepScope::kRecordList, "Sort");
  db.StoreRecord();
  const CBibRecord* current = db.GetCurrent();
  std::unordered_set<const CBibRecord*> selected;
  const std::vector<char> mask = SelectedRowMask();
  for (std::size_t row = 0; row < mask.size(); ++row)
    if (mask[row]) selected.insert(db.RecordAt(static_cast<int>(row)));

  m_pModel->ResetAround([&] {
    db.SortByText([&](const CBibRecord& record) { return m_pModel->CellText(record, column); },
                  descending);
  });
  const int lastColumn = std::max(0, m_pModel->columnCount() - 1);
  QItemSelection rows;
  const int count = db.GetCount();
  for (int row = 0; row < count; ++row) {
    if (db.RecordAt(row) == current) db.GoToNumber(row + 1, true);
    if (!selected.contains(db.RecordAt(row))) continue;
    // One range for each run of selected rows.
    int last = row;
    while (last + 1 < count && selected.contains(db.RecordAt(last + 1))) {
      ++last;
      if (db.RecordAt(last) == current) db.GoToNumber(last + 1, true);
    }
    rows.append(QItemSelectionRange(m_pModel->index(row, 0), m_pModel->index(last, lastColumn)));
    row = last;
  }
  selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  step.Finish();
  ShowCurrentRow();
  ShowSortOrder(column, descending);
  RememberSortColumn(column, descending);
  m_document.UpdateAllViews(this);
}

void CBibList::ShowSortOrder(int column, bool descending) {
  horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool CBibList::SortForSave() {
  if (!settings::IsSet(m_document.Settings(), settings::kSortOnSave)) return false;
  CBibDatabase& db = *m_pDatabase;
  StepRecorder step(m_document, StepScope::kRecordList, "Sort");
  db.StoreRecord();
  db.SortByKey();
  db.GoFirst(true);
  step.Finish();
  return true;
}

void CBibList::SaveRecords(bool saveAs) {
  QHeaderView* columns = horizontalHeader();
  int sortColumn = columns->sortIndicatorSection();
  bool descending = columns->sortIndicatorOrder() == Qt::DescendingOrder;
  if (SortForSave()) {
    sortColumn = 0;
    descending = false;
  }
  // A save that fails has said why; the list shows the records either way.
  if (saveAs)
    static_cast<void>(m_document.SaveDocumentAs());
  else
    static_cast<void>(m_document.SaveDocument());
  OnInitialUpdate();
  ShowSortOrder(sortColumn, descending);  // a save leaves the order as it was
}

void CBibList::SaveColumnWidths() {
  CSettingsFile& file = m_document.Settings();
  const int columns = std::min(m_nColumns, horizontalHeader()->count());
  if (columns < 1) return;
  // The last column is kept at its own width, not at the width it was
  // widened to.
  auto width = [&](int column) {
    return column == m_nColumns - 1 ? m_nLastColumnWidth : horizontalHeader()->sectionSize(column);
  };
  bool written = file.WriteProfileInt(settings::kKeyLength.section, settings::kKeyLength.key, width(0));
  for (int k = 1; k < columns; ++k)
    written &= file.WriteProfileInt(settings::kListHeadings, settings::FieldLengthKey(k), width(k));
  if (!written) TellOfFailedSettingsWrite(file, m_document.GetMessages());
}

bool CBibList::ListEditEnabled() const {
  return settings::IsSet(m_document.Settings(), settings::kListEdit);
}

// The Record commands are always enabled, while their Edit counterparts depend on the list-edit
// setting. False means that the command is not one the list handles.
bool CBibList::QueryCommand(int id, CommandState& state) {
  switch (id) {
    case cmd::Find:
    case cmd::EditSelectAll:
    case cmd::RecordSort:
    case cmd::FileSave:
    case cmd::FileSaveAs:
    case cmd::RecordCopy:
    case cmd::RecordCut:
    case cmd::RecordPaste:
      state = CommandState{};
      return true;
    case cmd::EditCopy:
    case cmd::EditCut:
    case cmd::EditPaste:
      state = CommandState{};
      state.enabled = ListEditEnabled();
      return true;
    default:
      return false;
  }
}

// The first switch finishes the commands without a twin and stops Edit commands while list editing
// is off; the second lets each Edit command share the code of its Record command.
void CBibList::ExecuteCommand(int id) {
  switch (id) {
    case cmd::Find:
      FindRecords();
      return;
    case cmd::EditSelectAll:
      SelectAllRows();
      return;
    case cmd::RecordSort:
      SortRecords();
      return;
    case cmd::FileSave:
      SaveRecords(false);
      return;
    case cmd::FileSaveAs:
      SaveRecords(true);
      return;
    case cmd::EditCopy:
    case cmd::EditCut:
    case cmd::EditPaste:
      if (!ListEditEnabled()) return;
      break;
    default:
      break;
  }
  switch (id) {
    case cmd::RecordCopy:
    case cmd::EditCopy:
      CopyRecords();
      return;
    case cmd::RecordCut:
    case cmd::EditCut:
      CutRecords();
      return;
    case cmd::RecordPaste:
    case cmd::EditPaste:
      PasteRecords();
      return;
    default:
      return;
  }
}

void CBibList::keyPressEvent(QKeyEvent* event) {
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (enter) {
    m_host.OnViewRecord();
    event->accept();
  } else if (event->key() == Qt::Key_Delete &&
             (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    DeleteRecords();
    event->accept();
  } else if (event->matches(QKeySequence::Copy)) {
    // Qt's views copy the focused cell's text on Ctrl+C; in this list Copy
    // is a command of its own, which may be disabled.
    event->accept();
  } else {
    QTableView::keyPressEvent(event);
  }
  SelectFocusedRecord();
  m_host.ShowLoadedCount(false);
}

QModelIndex CBibList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Rows are what the list moves between: Home and End go to the first and
  // the last row, left and right scroll the columns.
  const QModelIndex current = currentIndex();
  const int column = current.isValid() ? current.column() : 0;
  switch (action) {
    case MoveHome:
      return m_pModel->index(0, column);
    case MoveEnd:
      // In an empty table this asks for row -1, which gives an invalid index.
      return m_pModel->index(m_pModel->rowCount() - 1, column);
    case MoveLeft:
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      // Returning the current index scrolls the view without moving the focus.
      return current;
    case MoveRight:
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return current;
    default:
      return QTableView::moveCursor(action, modifiers);
  }
}

void CBibList::mouseReleaseEvent(QMouseEvent* event) {
  // Any button moves Qt's focus, so any click makes the record current.
  QTableView::mouseReleaseEvent(event);
  SelectFocusedRecord();
  ShowCurrentRow();
}

void CBibList::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class handles every button, but only a left double click opens the record.
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  m_host.ShowLoadedCount(false);
  m_host.OnViewRecord();
}
