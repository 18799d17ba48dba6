#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CBibDatabase;
class CBibRecord;

/// The records of a database as the record list's table: row r is record
/// number r + 1 and column 0 its key. A field column whose heading is the
/// name of a field (letter case aside) shows that field of each record,
/// empty where the record's entry type has no such field; under any other
/// heading column k shows the record's field slot k - 1, as settings files
/// written for that rule expect. A value kept raw (its leading "#") is shown
/// without the "#".
///
/// Cells are read from the records when Qt asks for them; the model keeps
/// nothing of a record, so a full fill costs no more than a reset.
///
/// The model keeps its own row count, changed only through the operations
/// below, so that Qt sees every change of the row set between the matching
/// begin and end notifications even though the list view changes the
/// records first and tells the model afterwards.
class RecordTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RecordTableModel(QObject* parent = nullptr);

  /// Shows db (not owned; may be null) under these column headings, the key
  /// column's first. A model reset.
  void Reset(CBibDatabase* db, QStringList headings);
  /// Runs change, which may add, remove and reorder records at will, inside
  /// one model reset, and takes the database's record count afterwards.
  void ResetAround(const std::function<void()>& change);
  /// The database has just gained the record at row; shows it as a new row.
  void InsertRow(int row);
  /// The record at row has new texts.
  void RowChanged(int row);
  /// The record at index has new texts, or will have once the working
  /// record is stored; it need not be shown.
  void RecordChanged(int index);

  /// Shows only the records at these indexes (ascending), or every record
  /// when none are given. A model reset.
  void ShowOnly(std::optional<std::vector<int>> records);
  /// While records are shown only in part, what to show after a change of
  /// the records (Reset, ResetAround): the new indexes, or nothing for all.
  void SetRefilter(std::function<std::optional<std::vector<int>>()> refilter) {
    m_refilter = std::move(refilter);
  }
  bool IsFiltered() const { return m_shown.has_value(); }
  /// While records are shown only in part, sets the search mark of each
  /// record of the database to whether it is shown, for a search of the
  /// rows shown alone; false, the marks untouched, while all are shown.
  bool MarkShownRecords() const;
  /// The number of records the database holds, shown or not.
  int RecordCount() const { return m_nRecords; }
  /// The index of the record row shows.
  int RecordIndexOfRow(int row) const;
  /// The row that shows the record at index; -1 when it is not shown.
  int RowOfRecord(int index) const;

  CBibDatabase* Database() const { return m_pDatabase; }
  /// The text record shows in column: its key in column 0, else the field's
  /// value without the "#" of a value kept raw. Valid until the record
  /// changes.
  std::string_view CellText(const CBibRecord& record, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  /// RowChanged or RecordChanged for the record at index.
  void RecordEdited(int index);

 private:
  /// The text of field column column (from 1) of record.
  std::string_view FieldText(const CBibRecord& record, int column) const;

  CBibDatabase* m_pDatabase = nullptr;
  QStringList m_headings;
  /// Per column: the heading as a field name, empty when it names no field
  /// of any entry type (the slot rule then holds). The key column's is empty.
  std::vector<std::string> m_fieldNames;
  int m_nRows = 0;
  int m_nRecords = 0;
  /// The indexes of the records shown, when not all of them are.
  std::optional<std::vector<int>> m_shown;
  std::function<std::optional<std::vector<int>>()> m_refilter;
  /// While InsertRow announces a row, the record already in the database at
  /// this index is hidden, so the rows look as they did before it came.
  int m_nPendingRecord = -1;

  /// Takes the database's record count and the rows to show after a change.
  void TakeCounts();
};
