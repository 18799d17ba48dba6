/*
 * Feeds a table view from the bibliography database, fetching each cell's text when it is asked
 * for. Reset matches the headings to field names, and FieldText uses those names to find the slot
 * to read in each record. An optional ascending list, m_shown, narrows the rows to some of the
 * records, and RecordIndexOfRow and RowOfRecord translate between rows and record indexes. The row
 * and record counts are kept here and change only between Qt's begin and end calls, because the
 * database may already have changed by then.
 */
#include "ui/record_table_model.h"

#include <algorithm>
#include <string_view>

#include "model/bib_database.h"
#include "model/text.h"
#include "ui/qt_text.h"

namespace {

bool IsAscii(std::string_view s) {
  // Where char is signed, a byte of 0x80 or more is negative and would pass the test without the
  // cast.
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

/// Whether a field name is lowerName, whatever the case of its letters.
bool IsFieldNamed(std::string_view name, const std::string& lowerName) {
  if (!IsAscii(name)) return text::ToLower(name) == lowerName;
  // The sizes are compared first, as std::equal would otherwise read past a shorter lowerName.
  // Only name is folded, so lowerName must already be in lower case.
  return name.size() == lowerName.size() &&
         std::equal(name.begin(), name.end(), lowerName.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

/// Slot of the field named lowerName in an entry type; -1 when it has none.
int SlotOfField(const CBibRecord& type, const std::string& lowerName) {
  for (int slot = 0; slot < type.FieldCount(); ++slot)
    if (IsFieldNamed(type.FieldRef(slot), lowerName)) return slot;
  return -1;
}

/// lowerName when some entry type of types has a field of that name, else
/// empty.
std::string FieldNameOfHeading(const CBibDatabase* types, const QString& heading) {
  if (!types || heading.isEmpty()) return {};
  std::string lowerName = text::ToLower(ToStdString(heading.trimmed()));
  for (int i = 0; i < types->GetCount(); ++i)
    if (SlotOfField(*types->RecordAt(i), lowerName) >= 0) return lowerName;
  return {};
}

}  // namespace

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordTableModel::Reset(CBibDatabase* db, QStringList headings) {
  beginResetModel();
  m_pDatabase = db;
  m_headings = std::move(headings);
  // FieldText indexes this by column, so it needs one entry per heading; the loop below skips
  // column 0, whose name stays empty.
  m_fieldNames.assign(static_cast<std::size_t>(m_headings.size()), std::string());
  const CBibDatabase* types = db ? db->m_pTypes : nullptr;
  for (qsizetype column = 1; column < m_headings.size(); ++column)
    m_fieldNames[static_cast<std::size_t>(column)] = FieldNameOfHeading(types, m_headings[column]);
  TakeCounts();
  endResetModel();
}

void RecordTableModel::ResetAround(const std::function<void()>& change) {
  beginResetModel();
  change();
  TakeCounts();
  endResetModel();
}

void RecordTableModel::TakeCounts() {
  m_nRecords = m_pDatabase ? m_pDatabase->GetCount() : 0;
  m_nPendingRecord = -1;
  if (m_shown) {
    // Old indexes may no longer fit the changed records, so a filter in force is worked out anew;
    // with no refilter function it is dropped and all records show.
    m_shown = m_refilter ? m_refilter() : std::nullopt;
    if (m_shown) std::erase_if(*m_shown, [this](int index) { return index < 0 || index >= m_nRecords; });
  }
  m_nRows = m_shown ? static_cast<int>(m_shown->size()) : m_nRecords;
}

void RecordTableModel::ShowOnly(std::optional<std::vector<int>> records) {
  beginResetModel();
  m_shown = std::move(records);
  // An empty list shows no rows, while no list shows all records. The indexes must ascend, since
  // InsertRow and RowOfRecord use binary search on them.
  if (m_shown) std::erase_if(*m_shown, [this](int index) { return index < 0 || index >= m_nRecords; });
  m_nRows = m_shown ? static_cast<int>(m_shown->size()) : m_nRecords;
  endResetModel();
}

void RecordTableModel::InsertRow(int row) {
  // row is the new record's index; while the records are shown in part, it
  // is shown where its index places it among them.
  if (row < 0 || row > m_nRecords) return;
  int shownRow = row;
  if (m_shown) {
    const auto at = std::lower_bound(m_shown->begin(), m_shown->end(), row);
    shownRow = static_cast<int>(at - m_shown->begin());
  }
  // Views may read the old rows during beginInsertRows, though the database already holds the new
  // record. With records 1, 4 and 6 shown and a new record 4, shownRow is 1, and the pending index
  // makes old row 1 read record 5. The list is then shifted to 1, 5, 7 and becomes 1, 4, 5, 7.
  m_nPendingRecord = row;
  beginInsertRows(QModelIndex(), shownRow, shownRow);
  m_nPendingRecord = -1;
  if (m_shown) {
    for (int& index : *m_shown)
      if (index >= row) ++index;
    m_shown->insert(m_shown->begin() + shownRow, row);
  }
  ++m_nRecords;
  ++m_nRows;
  endInsertRows();
}

void RecordTableModel::RecordChanged(int index) {
  if (index < 0 || index >= m_nRecords) return;
  // RowChanged emits RecordEdited itself, so the signal goes out once whether the record is shown
  // or not.
  const int row = RowOfRecord(index);
  if (row >= 0)
    RowChanged(row);
  else
    emit RecordEdited(index);
}

void RecordTableModel::RowChanged(int row) {
  if (row < 0 || row >= m_nRows) return;
  emit RecordEdited(RecordIndexOfRow(row));
  // Without headings there is no last column to name in dataChanged.
  if (m_headings.isEmpty()) return;
  emit dataChanged(index(row, 0), index(row, static_cast<int>(m_headings.size()) - 1),
                   {Qt::DisplayRole});
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_nRows;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

bool RecordTableModel::MarkShownRecords() const {
  if (!m_shown || !m_pDatabase) return false;
  // All marks are cleared first, so that none from before stays on a record out of view.
  for (int index = 0; index < m_pDatabase->GetCount(); ++index)
    m_pDatabase->RecordAt(index)->m_bSelected = false;
  for (const int index : *m_shown)
    if (CBibRecord* record = m_pDatabase->RecordAt(index)) record->m_bSelected = true;
  return true;
}

int RecordTableModel::RecordIndexOfRow(int row) const {
  const int index = m_shown && row >= 0 && row < static_cast<int>(m_shown->size()) ? (*m_shown)[row] : row;
  return m_nPendingRecord >= 0 && index >= m_nPendingRecord ? index + 1 : index;
}

int RecordTableModel::RowOfRecord(int index) const {
  if (!m_shown) return index >= 0 && index < m_nRows ? index : -1;
  const auto at = std::lower_bound(m_shown->begin(), m_shown->end(), index);
  // lower_bound stops at the first index not below the one sought, so equality has to be checked:
  // for 5 among 1, 4 and 6 it stops at 6, and the result is -1.
  return at != m_shown->end() && *at == index ? static_cast<int>(at - m_shown->begin()) : -1;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !m_pDatabase || !index.isValid()) return {};
  if (index.row() >= m_nRows || index.column() >= columnCount()) return {};
  const CBibRecord* record = m_pDatabase->RecordAt(RecordIndexOfRow(index.row()));
  if (!record) return {};
  return ToQString(CellText(*record, index.column()));
}

std::string_view RecordTableModel::CellText(const CBibRecord& record, int column) const {
  if (column == 0) return record.m_strKey;
  if (column < 0 || column >= columnCount()) return {};
  std::string_view shown = FieldText(record, column);
  // A single mark is taken off, so "##a" shows as "#a"; a key in column 0 has already been
  // returned untouched.
  if (shown.starts_with('#')) shown.remove_prefix(1);
  return shown;
}

std::string_view RecordTableModel::FieldText(const CBibRecord& record, int column) const {
  const std::string& name = m_fieldNames[static_cast<std::size_t>(column)];
  // Column 0 is the key, so with no name column 3 reads slot 2. A name is set only when Reset got
  // a database with entry types, so m_pDatabase is not null below.
  if (name.empty()) return record.FieldRef(column - 1);
  // Looked up for every cell shown rather than remembered, so that a field
  // added to an entry type shows at once; an entry type has a few dozen
  // fields and only the visible cells are asked for.
  const CBibDatabase* types = m_pDatabase->m_pTypes;
  const CBibRecord* type = types ? types->RecordAt(record.m_nType) : nullptr;
  // The slot comes from the record's own entry type, as the same field may have another slot in
  // another type.
  const int slot = type ? SlotOfField(*type, name) : -1;
  return slot >= 0 ? record.FieldRef(slot) : std::string_view();
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return m_headings.at(section);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
