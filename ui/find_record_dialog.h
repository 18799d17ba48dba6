#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class FindRecordDialog;
}

/// The record form's Find dialog. The caller sets the four members, runs
/// the dialog and, when it was closed with Find, reads them back: showing
/// the dialog loads the members into the controls, Find stores the controls
/// into the members, Cancel leaves the members alone.
class CFindRecordDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit CFindRecordDlg(QWidget* parent = nullptr);
  ~CFindRecordDlg() override;

  std::string m_strText;
  bool m_bMatchCase = false;
  bool m_bFromBeginning = false;
  bool m_bBackward = false;

  /// Stores the controls into the members and closes with Accepted.
  void accept() override;

  QLineEdit* TextEdit() const;
  QCheckBox* MatchCaseBox() const;
  QCheckBox* BackwardBox() const;
  QCheckBox* FromBeginningBox() const;
  QPushButton* FindButton() const;
  QPushButton* CancelButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::FindRecordDialog> m_ui;
};
