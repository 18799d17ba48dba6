/*
 * Carries the user's options between m_options and the controls of the options form. LoadControls
 * fills the controls when the dialog is shown, and StoreControls reads them back when it is
 * accepted; the two mirror each other option by option. Browsing for a style uses both, storing
 * first and loading afterwards, so that the other entries survive. The settings file is touched
 * here only for the folder of the last style chosen; the options themselves stay in m_options for
 * the caller.
 */
#include "ui/options_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <array>

#include "app/desktop_interfaces.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "ui/qt_text.h"
#include "ui_options_dialog.h"

namespace {

// Pairs of a description and a pattern, separated by bars and closed by two bars.
constexpr const char* kStyleFilter = "BibTeX Files (*.bst)|*.bst|All Files (*.*)|*.*||";
constexpr int kHeadingColumn = 0;
constexpr int kWidthColumn = 1;
// The items of the accents box, as the form lists them.
constexpr int kAccentsAsTeXIndex = 0;
constexpr int kAccentsAsUtf8Index = 1;

// The preview's choice that needs no bibtex, and the styles every TeX
// installation has, offered first.
constexpr char kBuiltInStyle[] = "Built-in";
// The size is written out, so adding a name means raising it too. A size larger than the list
// would leave null entries, which would show up as blank items.
constexpr std::array<const char*, 8> kCommonStyles = {"plain",  "abbrv", "alpha",   "unsrt",
                                                      "ieeetr", "acm",   "apalike", "siam"};

// Storing the width as an int under the edit role makes the table edit it with a spin box, and
// lets StoreControls read it back with toInt.
QTableWidgetItem* WidthItem(int width) {
  auto* item = new QTableWidgetItem;
  item->setData(Qt::EditRole, width);
  return item;
}

}  // namespace

COptionsDlg::COptionsDlg(CSettingsFile& settings, FileChooser& chooser, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::OptionsDialog>()),
      m_settings(settings),
      m_chooser(chooser) {
  // This creates the widgets that m_ui points to, so it must come before anything below uses them.
  m_ui->setupUi(this);
  connect(m_ui->browseButton, &QPushButton::clicked, this, &COptionsDlg::OnBrowse);
  // A box explains itself as its label does, wherever the pointer rests.
  m_ui->styleEdit->setToolTip(m_ui->styleLabel->toolTip());
  m_ui->addFieldsEdit->setToolTip(m_ui->addFieldsLabel->toolTip());
  m_ui->accentsCombo->setToolTip(m_ui->accentsLabel->toolTip());
  m_ui->verbatimEdit->setToolTip(m_ui->verbatimLabel->toolTip());
  // With accents written as UTF-8 the file's TeX accents are never shown as
  // letters, whatever the box says.
  connect(m_ui->accentsCombo, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_ui->translateCheck->setEnabled(index != kAccentsAsUtf8Index); });

  QTableWidget* table = m_ui->columnsTable;
  table->setColumnCount(2);
  // Row 0 is the key's column in the record list; the rows after it are the field columns, up to
  // the maximum.
  table->setRowCount(1 + settings::kMaxFieldColumns);
  table->setHorizontalHeaderLabels({QStringLiteral("Heading"), QStringLiteral("Width")});
  QStringList rows{QStringLiteral("Key")};
  for (int n = 1; n <= settings::kMaxFieldColumns; ++n) rows << QStringLiteral("Field %1").arg(n);
  table->setVerticalHeaderLabels(rows);
  table->horizontalHeader()->setSectionResizeMode(kHeadingColumn, QHeaderView::Stretch);
  table->horizontalHeader()->setSectionResizeMode(kWidthColumn, QHeaderView::ResizeToContents);
  // The row height follows the font, with 8 pixels to spare.
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
  // Needs the page and layout made by setupUi, and must run before the first LoadControls, which
  // writes to the box made here.
  AddPreviewStyleRow();
}

// Builds the label and box for the preview style in code and puts them where the general page's
// spacer was, moving the spacer below them.
void COptionsDlg::AddPreviewStyleRow() {
  m_pPreviewStyle = new QComboBox(m_ui->generalPage);
  m_pPreviewStyle->setObjectName(QStringLiteral("previewStyleBox"));
  m_pPreviewStyle->setEditable(true);
  // The user may type a name or path that isn't in the list; this policy keeps Enter from adding
  // it as a new item.
  m_pPreviewStyle->setInsertPolicy(QComboBox::NoInsert);
  m_pPreviewStyle->addItem(QString::fromLatin1(kBuiltInStyle));
  for (const char* style : kCommonStyles) m_pPreviewStyle->addItem(QString::fromLatin1(style));
  auto* label =
      new QLabel(QStringLiteral("Preview pane's st&yle (a .bst style needs bibtex on the PATH)"),
                 m_ui->generalPage);
  label->setObjectName(QStringLiteral("previewStyleLabel"));
  // The buddy makes the label's shortcut, Alt+Y, put the cursor in the box.
  label->setBuddy(m_pPreviewStyle);
  const QString tip = QStringLiteral(
      "Built-in shows the record in the program's own style. The name of a BibTeX style (abbrv) or "
      "the path of a .bst file shows the record as bibtex typesets it with that style.");
  label->setToolTip(tip);
  m_pPreviewStyle->setToolTip(tip);
  // Below the other rows, above the space that fills the page.
  QGridLayout* layout = m_ui->generalLayout;
  int row = 0;
  int column = 0;
  int rowSpan = 0;
  int columnSpan = 0;
  // The position must be read while the spacer is still in the layout, since indexOf wouldn't find
  // it later. If the spacer is in row 5, the label goes to row 5, the box to row 6 and the spacer
  // to row 7. The call fills all four variables, but only row is used.
  layout->getItemPosition(layout->indexOf(m_ui->generalSpacer), &row, &column, &rowSpan,
                          &columnSpan);
  // Removing the item doesn't delete it, so the same spacer can be added again below, where the
  // layout takes it back.
  layout->removeItem(m_ui->generalSpacer);
  layout->addWidget(label, row, 0, 1, 2);
  layout->addWidget(m_pPreviewStyle, row + 1, 0);
  layout->addItem(m_ui->generalSpacer, row + 2, 0, 1, 2);
}

// Defined here because destroying m_ui needs the complete Ui::OptionsDialog, which the generated
// header included above provides.
COptionsDlg::~COptionsDlg() = default;

// Loading waits until the dialog is shown, so options put into m_options after construction still
// reach the controls.
void COptionsDlg::showEvent(QShowEvent* event) {
  LoadControls();
  QDialog::showEvent(event);
}

// The counterpart of StoreControls: a new option needs a line in both, or it would be shown
// without being stored, or overwritten by a control that never received it.
void COptionsDlg::LoadControls() {
  const UserOptions& o = m_options;
  m_ui->styleEdit->setText(ToQString(o.m_strDefaultStyle));
  m_ui->addFieldsEdit->setText(ToQString(o.m_strAddFields));
  m_ui->translateCheck->setChecked(o.m_bTranslate);
  m_ui->sortOnSaveCheck->setChecked(o.m_bSortOnSave);
  m_ui->tciClipboardCheck->setChecked(o.m_bTciClipboard);
  m_ui->listEditCheck->setChecked(o.m_bListEdit);
  m_ui->backupCheck->setChecked(o.m_bBackup);
  m_ui->accentsCombo->setCurrentIndex(o.m_bAccentsAsUtf8 ? kAccentsAsUtf8Index
                                                         : kAccentsAsTeXIndex);
  // Set directly because currentIndexChanged isn't emitted when the index stays the same. The
  // disabled box keeps its check mark, so the stored choice isn't lost while accents are written
  // as UTF-8.
  m_ui->translateCheck->setEnabled(!o.m_bAccentsAsUtf8);
  m_ui->verbatimEdit->setText(ToQString(o.m_strVerbatimFields));
  // An empty style stands for the built-in one and is shown by its name. Other text is placed in
  // the edit field even when the list has no such item.
  m_pPreviewStyle->setEditText(o.m_strPreviewStyle.empty() ? QString::fromLatin1(kBuiltInStyle)
                                                           : ToQString(o.m_strPreviewStyle));
  m_ui->keepLayoutCheck->setChecked(o.m_bKeepLayout);

  QTableWidget* table = m_ui->columnsTable;
  for (int row = 0; row < table->rowCount(); ++row) {
    // Rows beyond the stored columns get an empty heading and a default width. With three stored
    // columns, rows 0 to 2 show them and row 3 is the first blank one. The key's row has a default
    // of its own, used when no columns are stored.
    const bool shown = row < static_cast<int>(o.m_listColumns.size());
    const ListColumn column =
        shown ? o.m_listColumns[static_cast<std::size_t>(row)]
              : ListColumn{std::string(), row == 0 ? settings::kKeyLength.def : settings::kDefaultFieldLength};
    // The table owns its items and deletes the one it replaces, so loading repeatedly leaves none
    // behind.
    table->setItem(row, kHeadingColumn, new QTableWidgetItem(ToQString(column.heading)));
    table->setItem(row, kWidthColumn, WidthItem(column.width));
  }
}

void COptionsDlg::StoreControls() {
  UserOptions& o = m_options;
  o.m_strDefaultStyle = ToStdString(m_ui->styleEdit->text());
  o.m_strAddFields = ToStdString(m_ui->addFieldsEdit->text());
  o.m_bTranslate = m_ui->translateCheck->isChecked();
  o.m_bSortOnSave = m_ui->sortOnSaveCheck->isChecked();
  o.m_bTciClipboard = m_ui->tciClipboardCheck->isChecked();
  o.m_bListEdit = m_ui->listEditCheck->isChecked();
  o.m_bBackup = m_ui->backupCheck->isChecked();
  // Any index other than the UTF-8 item counts as TeX, including -1 for no selection.
  o.m_bAccentsAsUtf8 = m_ui->accentsCombo->currentIndex() == kAccentsAsUtf8Index;
  o.m_strVerbatimFields = ToStdString(m_ui->verbatimEdit->text());
  const QString style = m_pPreviewStyle->currentText().trimmed();
  // Typing " built-in " stores an empty string, because the text is trimmed and compared without
  // regard to case. A cleared box also ends up empty and so means the built-in style as well;
  // "abbrv" is stored as typed.
  o.m_strPreviewStyle = style.compare(QString::fromLatin1(kBuiltInStyle), Qt::CaseInsensitive) == 0
                            ? std::string()
                            : ToStdString(style);
  o.m_bKeepLayout = m_ui->keepLayoutCheck->isChecked();

  // Every row is kept, headings or not; writing leaves the empty ones out.
  QTableWidget* table = m_ui->columnsTable;
  // The list is rebuilt from the rows in order, so the key's column stays at index 0, where
  // LoadControls expects it.
  o.m_listColumns.clear();
  for (int row = 0; row < table->rowCount(); ++row) {
    const QTableWidgetItem* heading = table->item(row, kHeadingColumn);
    const QTableWidgetItem* width = table->item(row, kWidthColumn);
    // A missing cell counts as an empty heading or a width of 0, and toInt also gives 0 for a
    // value that isn't a number.
    o.m_listColumns.push_back({heading ? ToStdString(heading->text().trimmed()) : std::string(),
                               width ? width->data(Qt::EditRole).toInt() : 0});
  }
}

// Storing first is what keeps unsaved typing: LoadControls at the end rewrites every control from
// m_options, and would otherwise bring back the old values. If no file is chosen, that reload
// shows the same entries again.
void COptionsDlg::OnBrowse() {
  StoreControls();
  FileChooser::Request request;
  request.title = "Specify BibTeX Style";
  request.filter = kStyleFilter;
  request.defaultSuffix = ".bst";
  // The chooser opens in the folder remembered from the last style picked.
  request.initialPath = settings::Get(m_settings, settings::kStyleDirectory);
  if (const std::optional<std::string> path = m_chooser.ChooseFileToOpen(request)) {
    // The option receives the result of StyleNameOfFile, while the folder goes to the settings
    // separately, at once and without waiting for OK.
    m_options.m_strDefaultStyle = StyleNameOfFile(*path);
    if (!m_settings.WriteProfileString(settings::kStyleDirectory.section, settings::kStyleDirectory.key,
                                       FolderOfFile(*path)))
      m_bSettingsWriteFailed = true;
  }
  LoadControls();
}

// The controls must be stored before the base call, which closes the dialog and emits accepted;
// code that reacts to that then finds the new values in m_options.
void COptionsDlg::accept() {
  StoreControls();
  QDialog::accept();
}

// These accessors hand out widgets that belong to the dialog, so the pointers are valid only as
// long as it exists. Changing a control through them reaches m_options at the next StoreControls,
// and a LoadControls before that overwrites the change.
QLineEdit* COptionsDlg::StyleEdit() const { return m_ui->styleEdit; }
QPushButton* COptionsDlg::BrowseButton() const { return m_ui->browseButton; }
QLineEdit* COptionsDlg::AddFieldsEdit() const { return m_ui->addFieldsEdit; }
QCheckBox* COptionsDlg::TranslateBox() const { return m_ui->translateCheck; }
QCheckBox* COptionsDlg::SortOnSaveBox() const { return m_ui->sortOnSaveCheck; }
QCheckBox* COptionsDlg::TciClipboardBox() const { return m_ui->tciClipboardCheck; }
QCheckBox* COptionsDlg::ListEditBox() const { return m_ui->listEditCheck; }
QTableWidget* COptionsDlg::ColumnsTable() const { return m_ui->columnsTable; }
QCheckBox* COptionsDlg::BackupBox() const { return m_ui->backupCheck; }
QComboBox* COptionsDlg::AccentsBox() const { return m_ui->accentsCombo; }
QLineEdit* COptionsDlg::VerbatimFieldsEdit() const { return m_ui->verbatimEdit; }
QCheckBox* COptionsDlg::KeepLayoutBox() const { return m_ui->keepLayoutCheck; }
QTabWidget* COptionsDlg::Pages() const { return m_ui->pages; }
QPushButton* COptionsDlg::OkButton() const { return m_ui->okButton; }
QPushButton* COptionsDlg::CancelButton() const { return m_ui->cancelButton; }
