#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace Ui {
class PreambleDialog;
}

/// Edit Preamble: the text before the first record, in one multi-line edit.
/// The caller sets m_strPreamble and, after OK, reads it back. The text
/// keeps the file's CR LF line breaks; the edit shows them as line breaks.
class CPreambleDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit CPreambleDlg(QWidget* parent = nullptr);
  ~CPreambleDlg() override;

  std::string m_strPreamble;

  /// Stores the edit into m_strPreamble, unless its text is still the one
  /// shown, which leaves m_strPreamble as it was to the byte.
  void accept() override;

  QPlainTextEdit* PreambleEdit() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::PreambleDialog> m_ui;
  QString m_shown;
};
