#include "ui/preamble_dialog.h"

#include "ui/qt_text.h"
#include "ui_preamble_dialog.h"

CPreambleDlg::CPreambleDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PreambleDialog>()) {
  m_ui->setupUi(this);
}

CPreambleDlg::~CPreambleDlg() = default;

void CPreambleDlg::showEvent(QShowEvent* event) {
  QString text = ToQString(m_strPreamble);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_ui->preambleEdit->setPlainText(text);
  // What the edit made of it (a lone CR is a line break there too) is what
  // "unchanged" is measured against.
  m_shown = m_ui->preambleEdit->toPlainText();
  m_ui->preambleEdit->setFocus();
  QDialog::showEvent(event);
}

void CPreambleDlg::accept() {
  QString text = m_ui->preambleEdit->toPlainText();
  if (text != m_shown) {
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_strPreamble = ToStdString(text);
  }
  QDialog::accept();
}

QPlainTextEdit* CPreambleDlg::PreambleEdit() const { return m_ui->preambleEdit; }
QPushButton* CPreambleDlg::OkButton() const { return m_ui->okButton; }
QPushButton* CPreambleDlg::CancelButton() const { return m_ui->cancelButton; }
