/*
 * Asks how the keys are to be cited. The members fill the controls when the dialog is shown and
 * are written back in accept, so callers set them before showing it and read the choice after
 * acceptance.
 */
#include "ui/copy_citation_dialog.h"

#include <QTextOption>

#include "ui/qt_text.h"
#include "ui_copy_citation_dialog.h"

namespace {
constexpr int kKeysLines = 3;
}

CCopyCitationDlg::CCopyCitationDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CopyCitationDialog>()) {
  m_ui->setupUi(this);
  // A long list of keys scrolls instead of growing the dialog.
  QPlainTextEdit* keys = m_ui->keysText;
  // Breaks inside a key when it is wider than the box.
  keys->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The margin counts twice, for top and bottom: a line spacing of 16 and a margin of 4 give 3 *
  // 16 + 2 * 4 = 56.
  keys->setFixedHeight(keys->fontMetrics().lineSpacing() * kKeysLines +
                       2 * static_cast<int>(keys->document()->documentMargin()));
  keys->viewport()->setAutoFillBackground(false);
  keys->setTextInteractionFlags(Qt::NoTextInteraction);
}

CCopyCitationDlg::~CCopyCitationDlg() = default;

void CCopyCitationDlg::showEvent(QShowEvent* event) {
  // A zero-width space after each comma lets long lists break between keys.
  QString keys = ToQString(m_strKeys);
  // Only the displayed copy gets the extra characters; m_strKeys stays as it was.
  keys.replace(QLatin1Char(','), QStringLiteral(",\u200B"));
  m_ui->keysText->setPlainText(keys);
  m_ui->remarkEdit->setText(ToQString(m_strRemark));
  // Nocite wins over the other flags, bibliography counts only without cite, and cite is the
  // fallback when no flag is set.
  if (m_bNocite)
    m_ui->nociteRadio->setChecked(true);
  else if (m_bBibliography && !m_bCite)
    m_ui->bibliographyRadio->setChecked(true);
  else
    m_ui->citeRadio->setChecked(true);
  m_ui->remarkEdit->setFocus();
  QDialog::showEvent(event);
}

void CCopyCitationDlg::accept() {
  m_strRemark = ToStdString(m_ui->remarkEdit->text());
  m_bCite = m_ui->citeRadio->isChecked() ? 1 : 0;
  m_bNocite = m_ui->nociteRadio->isChecked() ? 1 : 0;
  m_bBibliography = m_ui->bibliographyRadio->isChecked() ? 1 : 0;
  // Comes last, so the members are already up to date when the dialog closes.
  QDialog::accept();
}

QPlainTextEdit* CCopyCitationDlg::KeysText() const { return m_ui->keysText; }
QLineEdit* CCopyCitationDlg::RemarkEdit() const { return m_ui->remarkEdit; }
QRadioButton* CCopyCitationDlg::CiteButton() const { return m_ui->citeRadio; }
QRadioButton* CCopyCitationDlg::NociteButton() const { return m_ui->nociteRadio; }
QRadioButton* CCopyCitationDlg::BibliographyButton() const { return m_ui->bibliographyRadio; }
QPushButton* CCopyCitationDlg::OkButton() const { return m_ui->okButton; }
QPushButton* CCopyCitationDlg::CancelButton() const { return m_ui->cancelButton; }
