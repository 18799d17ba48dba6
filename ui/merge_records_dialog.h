#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "bibtex/record_merge.h"

class CBibDatabase;
class QComboBox;
class QPushButton;
class QTableWidget;

/// Merge Records: the records of a group side by side, one row per field
/// and one column per record, a tick on the value each field keeps; in a
/// notes field the last column keeps both texts. A field with no tick is
/// left out. The record chosen to be kept gives the key and entry type; the
/// others are removed when the caller merges.
class CMergeRecordsDlg final : public QDialog {
  Q_OBJECT

 public:
  /// group: indexes in records, which must outlive the dialog; fields:
  /// MergeFieldsOf the group.
  CMergeRecordsDlg(const CBibDatabase& records, const std::vector<int>& group,
                   std::vector<MergeField> fields, QWidget* parent = nullptr);
  ~CMergeRecordsDlg() override;

  /// The record kept, as an index in the group.
  std::size_t Kept() const;
  /// The fields shown, and the value each keeps (empty: left out).
  const std::vector<MergeField>& Fields() const { return m_fields; }
  std::vector<std::string> Chosen() const;

  QComboBox* KeptBox() const { return m_pKept; }
  QTableWidget* Table() const { return m_pTable; }
  QPushButton* OkButton() const { return m_pOk; }

 private:
  void Pick(int row, int column);
  /// Ticks the kept record's value, or the first there is; both texts of
  /// notes, since a note is the user's own writing.
  void PickDefault(int row);
  bool HasBothColumnAnywhere() const;

  const std::vector<MergeField> m_fields;
  const std::string m_lineBreak;
  int m_nRecords;
  std::vector<int> m_picks;     // by field: the column ticked, or -1
  std::vector<char> m_touched;  // by field: the user ticked or unticked
  QComboBox* m_pKept;
  QTableWidget* m_pTable;
  QPushButton* m_pOk = nullptr;
};
