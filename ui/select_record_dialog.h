#pragma once

#include <QDialog>
#include <memory>
#include <string>

class CBibDatabase;
class QPushButton;
class QTreeView;

namespace Ui {
class SelectRecordDialog;
}

/// Every record of a database as one line under three headed columns (key,
/// field slot 0, field slot 1), in list order, with the current record's
/// line chosen; OK or a double click on a line chooses that record. A text
/// wider than its column ends in "…".
class CSelectRecordDlg final : public QDialog {
  Q_OBJECT

 public:
  /// Lists db's records where they lie: the cursor and the working record of
  /// db stay as they are.
  CSelectRecordDlg(CBibDatabase& db, QWidget* parent = nullptr);
  ~CSelectRecordDlg() override;

  /// The chosen record's number, counted from 1; set by OK.
  int m_nRecord = 1;

  void accept() override;

  QTreeView* RecordList() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 private:
  std::unique_ptr<Ui::SelectRecordDialog> m_ui;
};
