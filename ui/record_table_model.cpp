#include "ui/record_table_model.h"

#include "model/bib_database.h"
#include "ui/qt_text.h"

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordTableModel::Reset(CBibDatabase* db, QStringList headings) {
  beginResetModel();
  m_pDatabase = db;
  m_headings = std::move(headings);
  m_nRows = db ? db->GetCount() : 0;
  m_nPendingRow = -1;
  endResetModel();
}

void RecordTableModel::ResetAround(const std::function<void()>& change) {
  beginResetModel();
  change();
  m_nRows = m_pDatabase ? m_pDatabase->GetCount() : 0;
  m_nPendingRow = -1;
  endResetModel();
}

void RecordTableModel::InsertRow(int row) {
  if (row < 0 || row > m_nRows) return;
  m_nPendingRow = row;
  beginInsertRows(QModelIndex(), row, row);
  m_nPendingRow = -1;
  ++m_nRows;
  endInsertRows();
}

void RecordTableModel::RowChanged(int row) {
  if (row < 0 || row >= m_nRows || m_headings.isEmpty()) return;
  emit dataChanged(index(row, 0), index(row, static_cast<int>(m_headings.size()) - 1),
                   {Qt::DisplayRole});
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_nRows;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

int RecordTableModel::RecordIndexOfRow(int row) const {
  return m_nPendingRow >= 0 && row >= m_nPendingRow ? row + 1 : row;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !m_pDatabase || !index.isValid()) return {};
  if (index.row() >= m_nRows || index.column() >= columnCount()) return {};
  const CBibRecord* record = m_pDatabase->RecordAt(RecordIndexOfRow(index.row()));
  if (!record) return {};
  if (index.column() == 0) return ToQString(record->m_strKey);
  return ToQString(record->FieldRef(index.column() - 1));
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
