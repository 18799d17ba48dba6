#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class EditFieldDialog;
}

/// One field's text in a large box; Enter makes a new line. The caller sets
/// the field's name and text, runs the dialog and, after OK, reads the text.
class CEditFieldDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit CEditFieldDlg(QWidget* parent = nullptr);
  ~CEditFieldDlg() override;

  std::string m_strText;
  std::string m_strLabel;

  void accept() override;

  QLabel* FieldLabel() const;
  QPlainTextEdit* TextEdit() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::EditFieldDialog> m_ui;
};
