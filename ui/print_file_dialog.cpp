/*
 * Moves the user's choices between m_choice and the form's controls, and checks the file name on
 * OK. Showing the dialog fills the controls from m_choice; both Browse handlers store the
 * controls, let the chooser replace one member and load them back; OK stores them a last time,
 * once the name is usable. After Cancel m_choice may therefore hold what a Browse has stored.
 */
#include "ui/print_file_dialog.h"

#include <QFileInfo>
#include <QMessageBox>

#include "app/desktop_interfaces.h"
#include "model/messages.h"
#include "ui/qt_text.h"
#include "ui_print_file_dialog.h"

namespace {
constexpr const char* kStyleFilter = "BibTeX Files (*.bst)|*.bst|All Files (*.*)|*.*||";
constexpr const char* kLaTeXFilter = "LaTeX Files (*.tex)|*.tex|All Files (*.*)|*.*||";
constexpr const char* kLaTeXSuffix = ".tex";

/// name, or name with ".tex" when its file name has no extension.
QString WithLaTeXSuffix(const QString& name) {
  // Only the part after the last dot of the file name counts: "paper" becomes "paper.tex", while
  // "paper.txt" and "paper.v2" stay as they are.
  if (!QFileInfo(name).suffix().isEmpty()) return name;
  return name + QLatin1String(kLaTeXSuffix);
}

}  // namespace

CPrintFileDlg::CPrintFileDlg(FileChooser& chooser, Messages& messages, QWidget* parent)
    : CPrintFileDlg(chooser, parent) {
  m_pMessages = &messages;
}

CPrintFileDlg::CPrintFileDlg(FileChooser& chooser, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::PrintFileDialog>()),
      m_chooser(chooser),
      m_pMessages(nullptr) {
  // Creates the buttons that the connections below refer to, so it has to come first.
  m_ui->setupUi(this);
  connect(m_ui->browseButton, &QPushButton::clicked, this, &CPrintFileDlg::OnBrowse);
  connect(m_ui->fileBrowseButton, &QPushButton::clicked, this, &CPrintFileDlg::OnBrowseFile);
}

CPrintFileDlg::~CPrintFileDlg() = default;

void CPrintFileDlg::showEvent(QShowEvent* event) {
  LoadControls();
  m_ui->fileNameEdit->setFocus();
  QDialog::showEvent(event);
}

void CPrintFileDlg::LoadControls() {
  m_ui->fileNameEdit->setText(ToQString(m_choice.m_strFileName));
  m_ui->styleEdit->setText(ToQString(m_choice.m_strStyle));
  m_ui->selectedOnlyCheck->setChecked(m_choice.m_bSelectedOnly);
}

void CPrintFileDlg::StoreControls() {
  m_choice.m_strFileName = ToStdString(m_ui->fileNameEdit->text());
  m_choice.m_strStyle = ToStdString(m_ui->styleEdit->text());
  m_choice.m_bSelectedOnly = m_ui->selectedOnlyCheck->isChecked();
}

void CPrintFileDlg::OnBrowse() {
  // LoadControls below rewrites every control, so typed text has to be in m_choice first, even if
  // the chooser is then cancelled.
  StoreControls();
  FileChooser::Request request;
  request.title = "Specify Name for BibTeX File";
  request.filter = kStyleFilter;
  request.defaultSuffix = ".bst";
  request.initialPath = m_choice.m_strBibTeXDir;
  if (const std::optional<std::string> path = m_chooser.ChooseFileToOpen(request))
    m_choice.m_strStyle = *path;
  LoadControls();
}

void CPrintFileDlg::OnBrowseFile() {
  // Besides keeping the other boxes, this puts the name typed so far into m_choice, where the
  // request takes its starting path from.
  StoreControls();
  FileChooser::Request request;
  request.title = "Name of the Print File";
  request.filter = kLaTeXFilter;
  request.defaultSuffix = kLaTeXSuffix;
  request.initialPath = m_choice.m_strFileName;
  if (const std::optional<std::string> path = m_chooser.ChooseFileToSave(request))
    m_choice.m_strFileName = *path;
  LoadControls();
}

void CPrintFileDlg::accept() {
  const QString name = m_ui->fileNameEdit->text().trimmed();
  if (name.isEmpty()) {
    const char* const why = "Enter the name of the print file to write.";
    if (m_pMessages)
      m_pMessages->Warning(why);
    else
      QMessageBox::warning(this, QStringLiteral("Litmark"), QString::fromUtf8(why));
    // Returning without QDialog::accept keeps the dialog open, with m_choice untouched by this OK.
    m_ui->fileNameEdit->setFocus();
    return;
  }
  // The trimmed and completed name goes back into the edit because StoreControls reads it from
  // there; " paper " is stored as "paper.tex".
  m_ui->fileNameEdit->setText(WithLaTeXSuffix(name));
  StoreControls();
  QDialog::accept();
}

QLineEdit* CPrintFileDlg::FileNameEdit() const { return m_ui->fileNameEdit; }
QPushButton* CPrintFileDlg::FileBrowseButton() const { return m_ui->fileBrowseButton; }
QLineEdit* CPrintFileDlg::StyleEdit() const { return m_ui->styleEdit; }
QPushButton* CPrintFileDlg::BrowseButton() const { return m_ui->browseButton; }
QCheckBox* CPrintFileDlg::SelectedOnlyBox() const { return m_ui->selectedOnlyCheck; }
QPushButton* CPrintFileDlg::OkButton() const { return m_ui->okButton; }
QPushButton* CPrintFileDlg::CancelButton() const { return m_ui->cancelButton; }
