/*
 * Loads the search text and two options into the controls when shown, and stores them back when
 * Find is accepted. An empty text is stopped twice, by the disabled button and in accept.
 */
#include "ui/find_list_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/qt_text.h"
#include "ui_find_list_dialog.h"

CFindListDlg::CFindListDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FindListDialog>()) {
  m_ui->setupUi(this);
  // Find with no text would match every record, and a Cut right after it
  // would take them all.
  connect(m_ui->textEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_ui->findButton->setEnabled(!text.isEmpty()); });
  // The edit starts empty and has sent no textChanged yet, so the first state is set by hand.
  m_ui->findButton->setEnabled(false);
}

CFindListDlg::~CFindListDlg() = default;

void CFindListDlg::showEvent(QShowEvent* event) {
  // A text kept from an earlier search fires textChanged here, which enables Find.
  m_ui->textEdit->setText(ToQString(m_strText));
  m_ui->textEdit->selectAll();
  m_ui->textEdit->setFocus();
  m_ui->matchCaseCheck->setChecked(m_bMatchCase);
  m_ui->inSelectionCheck->setChecked(m_bInSelection);
  QDialog::showEvent(event);
}

void CFindListDlg::accept() {
  // The dialog stays open and the members keep their values.
  if (m_ui->textEdit->text().isEmpty()) return;  // Enter on the disabled Find
  m_strText = ToStdString(m_ui->textEdit->text());
  m_bMatchCase = m_ui->matchCaseCheck->isChecked();
  m_bInSelection = m_ui->inSelectionCheck->isChecked();
  QDialog::accept();
}

QLineEdit* CFindListDlg::TextEdit() const { return m_ui->textEdit; }
QCheckBox* CFindListDlg::MatchCaseBox() const { return m_ui->matchCaseCheck; }
QCheckBox* CFindListDlg::InSelectionBox() const { return m_ui->inSelectionCheck; }
QPushButton* CFindListDlg::FindButton() const { return m_ui->findButton; }
QPushButton* CFindListDlg::CancelButton() const { return m_ui->cancelButton; }
