#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class CopyCitationDialog;
}

/// Copy Citation: shows the keys to cite and asks for the kind of command
/// and a remark. Exactly one of the three kinds is chosen; the caller sets
/// the members and reads them back after OK.
class CCopyCitationDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit CCopyCitationDlg(QWidget* parent = nullptr);
  ~CCopyCitationDlg() override;

  int m_bCite = 1;
  int m_bNocite = 0;
  int m_bBibliography = 0;
  std::string m_strRemark;
  std::string m_strKeys;

  void accept() override;

  QPlainTextEdit* KeysText() const;
  QLineEdit* RemarkEdit() const;
  QRadioButton* CiteButton() const;
  QRadioButton* NociteButton() const;
  QRadioButton* BibliographyButton() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::CopyCitationDialog> m_ui;
};
