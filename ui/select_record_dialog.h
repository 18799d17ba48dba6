#pragma once

#include <QDialog>
#include <memory>
#include <string>

class CBibDatabase;
class CBibRecord;
class QListWidget;
class QPushButton;

namespace Ui {
class SelectRecordDialog;
}

/// Every record of a database as one line (key, first field, second field,
/// each cut to kPartLength characters, between tab stops), in list order;
/// OK or a double click on a line chooses that record.
class CSelectRecordDlg final : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::size_t kPartLength = 18;

  /// Fills the list from db; the cursor and working record of db are as
  /// they were afterwards.
  CSelectRecordDlg(CBibDatabase& db, QWidget* parent = nullptr);
  ~CSelectRecordDlg() override;

  /// A record's line: key, tab, field slot 0, tab, field slot 1.
  static std::string RecordLine(const CBibRecord& record);

  /// The chosen record's number, counted from 1; set by OK.
  int m_nRecord = 1;

  void accept() override;

  QListWidget* RecordList() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 private:
  std::unique_ptr<Ui::SelectRecordDialog> m_ui;
  CBibDatabase* m_pDatabase;  // not owned
};
