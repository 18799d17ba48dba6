/*
 * Builds the list of suggested names each time the dialog is shown, and checks the typed name
 * before OK may close it. The caller fills m_strName and m_astrTypeFields before showing the
 * dialog, because both are read at that moment, and reads m_strName back once the dialog is
 * accepted. A refused or cancelled name leaves m_strName as the caller set it.
 */
#include "ui/add_field_dialog.h"

#include <QLineEdit>
#include <algorithm>

#include "app/field_name_list.h"
#include "app/settings_keys.h"
#include "model/messages.h"
#include "model/record_checks.h"
#include "model/text.h"
#include "ui/qt_text.h"
#include "ui_add_field_dialog.h"

CAddFieldDlg::CAddFieldDlg(const CSettingsFile& settings, Messages& messages, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::AddFieldDialog>()),
      m_settings(settings),
      m_messages(messages) {
  m_ui->setupUi(this);
}

// Defined here, where Ui::AddFieldDialog is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
CAddFieldDlg::~CAddFieldDlg() = default;

void CAddFieldDlg::showEvent(QShowEvent* event) {
  // Must come before setEditText: FillNames puts back whatever text the box held, and m_strName
  // then replaces it.
  FillNames();
  m_ui->namesCombo->setEditText(ToQString(m_strName));
  m_ui->namesCombo->setFocus();
  QDialog::showEvent(event);
}

namespace {

/// Fields that records of any type often hold beyond those of its
/// definition: standard BibTeX fields and those of the common styles.
constexpr std::string_view kCommonFieldNames[] = {
    "abstract", "address",  "annote",   "author",    "booktitle", "chapter",      "crossref",
    "doi",      "edition",  "editor",   "eprint",    "howpublished", "institution", "isbn",
    "issn",     "journal",  "key",      "keywords",  "language",  "month",        "note",
    "number",   "organization", "pages", "publisher", "school",   "series",       "title",
    "type",     "url",      "urldate",  "volume",    "year"};

}  // namespace

void CAddFieldDlg::FillNames() {
  // Names differing only in case are one field: a field name is stored in
  // lower case.
  QStringList names;
  // The first spelling offered wins: if the setting gives "DOI", the later "doi" of the common
  // names is dropped.
  auto offer = [&names, this](std::string_view name) {
    const QString shown = ToQString(name);
    const auto same = [&shown](const QString& other) {
      return other.compare(shown, Qt::CaseInsensitive) == 0;
    };
    if (std::any_of(names.begin(), names.end(), same)) return;
    if (std::any_of(m_astrTypeFields.begin(), m_astrTypeFields.end(),
                    [&same](const std::string& field) { return same(ToQString(field)); }))
      return;
    names << shown;
  };
  for (const std::string& name : SplitFieldNameList(settings::Get(m_settings, settings::kAddFields)))
    offer(name);
  for (const std::string_view name : kCommonFieldNames) offer(name);
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  // Clearing and refilling the combo box changes its edit text, so the text is kept aside and put
  // back afterwards.
  const QString typed = m_ui->namesCombo->currentText();
  m_ui->namesCombo->clear();
  m_ui->namesCombo->addItems(names);
  m_ui->namesCombo->setEditText(typed);
}

void CAddFieldDlg::accept() {
  const std::string typed = ToStdString(m_ui->namesCombo->currentText());
  if (FindKeyError(typed)) {
    m_messages.Warning(std::string(kKeyCharactersMessage));
    return;
  }
  // The limit itself is allowed: 20 characters pass, 21 are refused.
  if (text::CharCount(typed) > static_cast<std::size_t>(kMaxNameLength)) {
    m_messages.Warning("Please enter no more than " + std::to_string(kMaxNameLength) +
                       " characters.");
    return;
  }
  // Stored only after both checks, and before the dialog closes, so that the caller finds the
  // accepted name.
  m_strName = typed;
  QDialog::accept();
}

QComboBox* CAddFieldDlg::NamesCombo() const { return m_ui->namesCombo; }
QPushButton* CAddFieldDlg::OkButton() const { return m_ui->okButton; }
QPushButton* CAddFieldDlg::CancelButton() const { return m_ui->cancelButton; }
