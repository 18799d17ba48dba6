/*
 * Carries one field's text from the caller's member into a multi-line edit when the dialog is
 * shown, and back on OK. Cancel writes nothing back.
 */
#include "ui/edit_field_dialog.h"

#include <QTextDocument>

#include "ui/qt_text.h"
#include "ui_edit_field_dialog.h"

CEditFieldDlg::CEditFieldDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::EditFieldDialog>()) {
  m_ui->setupUi(this);
}

CEditFieldDlg::~CEditFieldDlg() = default;

void CEditFieldDlg::showEvent(QShowEvent* event) {
  m_ui->fieldLabel->setText(ToQString(m_strLabel));
  // setPlainText also clears the document's modified flag, so in accept that flag tells of changes
  // made after loading, not of the loading itself.
  m_ui->textEdit->setPlainText(ToQString(m_strText));
  m_ui->textEdit->setFocus();
  QDialog::showEvent(event);
}

void CEditFieldDlg::accept() {
  // An untouched text goes back as it came, line ends and all.
  if (m_ui->textEdit->document()->isModified())
    m_strText = ToStdString(m_ui->textEdit->toPlainText());
  QDialog::accept();
}

QLabel* CEditFieldDlg::FieldLabel() const { return m_ui->fieldLabel; }
QPlainTextEdit* CEditFieldDlg::TextEdit() const { return m_ui->textEdit; }
QPushButton* CEditFieldDlg::OkButton() const { return m_ui->okButton; }
QPushButton* CEditFieldDlg::CancelButton() const { return m_ui->cancelButton; }
