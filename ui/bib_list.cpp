#include "ui/bib_list.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "app/find_values.h"
#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "bibtex/bib_reader.h"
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

  // The headings are labels, not buttons: clicking them does nothing.
  QHeaderView* columns = horizontalHeader();
  columns->setSectionsClickable(false);
  columns->setHighlightSections(false);
  columns->setSectionsMovable(false);
  columns->setStretchLastSection(false);
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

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
  if (m_nColumns != 0) SaveColumnWidths();
  m_document.RemoveView(this);
}

QModelIndex CBibList::RowIndex(int row) const { return m_pModel->index(row, 0); }

int CBibList::CurrentRow() const { return m_pModel->RowOfRecord(m_pDatabase->m_nRecord - 1); }

void CBibList::OnInitialUpdate() {
  m_pDatabase = &m_document.m_records;
  if (m_nColumns != 0) SaveColumnWidths();
  LoadColumns();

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
    widths.push_back(file.GetProfileInt(settings::kListHeadings, settings::FieldLengthKey(n),
                                        settings::kDefaultFieldLength));
  }

  m_pModel->Reset(m_pDatabase, headings);
  m_nColumns = static_cast<int>(headings.size());
  for (int column = 0; column < m_nColumns; ++column)
    horizontalHeader()->resizeSection(column, std::max(0, widths[column]));
}

void CBibList::OnUpdate(DocumentView* /*sender*/) {
  const int row = CurrentRow();
  if (row < 0) return;
  m_pModel->RowChanged(row);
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
  SelectFocusedRecord();
  ShowCurrentRow();
  m_document.UpdateAllViews(this);
}

void CBibList::CutRecords() {
  const int number = m_pDatabase->m_nRecord;
  std::string text;
  TakeSelectedRecords(text, false);
  m_document.SetModifiedFlag();
  m_pDatabase->GoToNumber(number, true);  // the first record when fewer remain
  ShowCurrentRow();
  m_document.UpdateAllViews(this);
}

void CBibList::PasteRecords() {
  SelectFocusedRecord();
  CBibDatabase& db = *m_pDatabase;
  // The records come in before the current one, from its index on.
  const int firstNew = std::max(db.m_posCurrent, 0);
  const int countBefore = db.GetCount();
  db.m_bAppend = false;
  const std::string text = m_host.GetClipboardText();
  ParseRecords(db, text);  // a text without records inserts nothing
  db.m_bAppend = true;
  db.ReportFirstSharedKey(firstNew, firstNew + db.GetCount() - countBefore);
  m_document.SetModifiedFlag();
  OnInitialUpdate();
  ShowCurrentRow();
}

void CBibList::ImportRecords() {
  SelectFocusedRecord();
  CBibDatabase& db = *m_pDatabase;
  const bool fresh = db.GetCount() == 1 && IsEmptyRecord(db);
  // The import inserts before the current record; remembering the record
  // itself rather than its number finds it again behind the new ones.
  const CBibRecord* before = db.GetCurrent();
  const int numberBefore = db.m_nRecord;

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
  dialog.m_bInSelection = std::count(selected.begin(), selected.end(), 1) > 1;
  if (!m_runFindDialog(dialog)) return;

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

  ClearSelection();
  m_findValues.m_strText = dialog.m_strText;
  m_findValues.m_bMatchCase = dialog.m_bMatchCase;
  const std::string pattern =
      dialog.m_bMatchCase ? dialog.m_strText : text::ToLower(dialog.m_strText);

  int field = 0;
  int position = 0;
  if (!db.Find(field, position, pattern, true, false, dialog.m_bMatchCase,
               dialog.m_bInSelection || onlyShown, true)) {
    m_document.GetMessages().Warning("Search text not found");
    return;
  }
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
  db.StoreRecord();
  db.SortByKey();
  db.GoFirst(true);
  m_document.SetModifiedFlag();
  OnInitialUpdate();
}

void CBibList::SortForSave() {
  if (!settings::IsSet(m_document.Settings(), settings::kSortOnSave)) return;
  CBibDatabase& db = *m_pDatabase;
  db.StoreRecord();
  db.SortByKey();
  db.GoFirst(true);
}

void CBibList::SaveRecords(bool saveAs) {
  SortForSave();
  if (saveAs)
    m_document.SaveDocumentAs();
  else
    m_document.SaveDocument();
  OnInitialUpdate();
}

void CBibList::SaveColumnWidths() {
  CSettingsFile& file = m_document.Settings();
  const int columns = std::min(m_nColumns, horizontalHeader()->count());
  if (columns < 1) return;
  file.WriteProfileInt(settings::kKeyLength.section, settings::kKeyLength.key,
                       horizontalHeader()->sectionSize(0));
  for (int k = 1; k < columns; ++k)
    file.WriteProfileInt(settings::kListHeadings, settings::FieldLengthKey(k),
                         horizontalHeader()->sectionSize(k));
}

bool CBibList::ListEditEnabled() const {
  return settings::IsSet(m_document.Settings(), settings::kListEdit);
}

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
    ExecuteCommand(cmd::RecordCut);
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
      return m_pModel->index(m_pModel->rowCount() - 1, column);
    case MoveLeft:
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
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
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  m_host.ShowLoadedCount(false);
  m_host.OnViewRecord();
}
