/*
 * Copies the search text and three options from the members into the controls when the dialog is
 * shown, and back when it is accepted. An empty text is stored like any other, so the caller must
 * be ready for one.
 */
#include "ui/find_record_dialog.h"

#include "ui/qt_text.h"
#include "ui_find_record_dialog.h"

CFindRecordDlg::CFindRecordDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FindRecordDialog>()) {
  m_ui->setupUi(this);
}

CFindRecordDlg::~CFindRecordDlg() = default;

void CFindRecordDlg::showEvent(QShowEvent* event) {
  m_ui->textEdit->setText(ToQString(m_strText));
  // With the old text selected, typing replaces it at once.
  m_ui->textEdit->selectAll();
  m_ui->textEdit->setFocus();
  m_ui->matchCaseCheck->setChecked(m_bMatchCase);
  m_ui->backwardCheck->setChecked(m_bBackward);
  m_ui->fromBeginningCheck->setChecked(m_bFromBeginning);
  QDialog::showEvent(event);
}

void CFindRecordDlg::accept() {
  // The members are written before QDialog::accept, which emits accepted, so code reacting to that
  // signal already reads the new values.
  m_strText = ToStdString(m_ui->textEdit->text());
  m_bMatchCase = m_ui->matchCaseCheck->isChecked();
  m_bBackward = m_ui->backwardCheck->isChecked();
  m_bFromBeginning = m_ui->fromBeginningCheck->isChecked();
  QDialog::accept();
}

QLineEdit* CFindRecordDlg::TextEdit() const { return m_ui->textEdit; }
QCheckBox* CFindRecordDlg::MatchCaseBox() const { return m_ui->matchCaseCheck; }
QCheckBox* CFindRecordDlg::BackwardBox() const { return m_ui->backwardCheck; }
QCheckBox* CFindRecordDlg::FromBeginningBox() const { return m_ui->fromBeginningCheck; }
QPushButton* CFindRecordDlg::FindButton() const { return m_ui->findButton; }
QPushButton* CFindRecordDlg::CancelButton() const { return m_ui->cancelButton; }
