/*
 * Edits string macros held in two parallel vectors that belong to the caller. A macro travels from
 * the list into the two line edits through m_strName and m_strText, and back into the vectors on
 * update or add. m_nEditing remembers the position being changed, so storing and deleting keep it
 * in step before the list is filled again from the vectors.
 */
#include "ui/macro_dialog.h"

#include <QListWidget>

#include "ui/dialog_units.h"
#include "ui/qt_text.h"
#include "ui/tab_stop_delegate.h"
#include "ui_macro_dialog.h"

namespace {

QString ListLine(const std::string& name, const std::string& text) {
  const QString line = ToQString(name) + QLatin1Char('\t') + ToQString(text);
  // Counted and cut as code points, because cutting the UTF-16 string could split a surrogate
  // pair.
  const QList<uint> characters = line.toUcs4();
  if (characters.size() <= CMacroDlg::kMaxLineLength) return line;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                           CMacroDlg::kMaxLineLength);
}

}  // namespace

CMacroDlg::CMacroDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::MacroDialog>()) {
  m_ui->setupUi(this);
  const int tabStop = DialogUnits(m_ui->macroList->font()).X(kTabStopUnits);
  // The list does not take ownership of its delegate; the delegate is deleted as the list's child.
  m_ui->macroList->setItemDelegate(new TabStopDelegate(tabStop, m_ui->macroList));
  connect(m_ui->editButton, &QPushButton::clicked, this, &CMacroDlg::OnEdit);
  connect(m_ui->updateButton, &QPushButton::clicked, this, &CMacroDlg::OnUpdate);
  connect(m_ui->addButton, &QPushButton::clicked, this, &CMacroDlg::OnAdd);
  connect(m_ui->deleteButton, &QPushButton::clicked, this, &CMacroDlg::OnDelete);
  connect(m_ui->macroList, &QListWidget::itemDoubleClicked, this, &CMacroDlg::OnEdit);
}

// Defined here, where Ui::MacroDialog is a complete type, as the unique_ptr needs to delete it.
CMacroDlg::~CMacroDlg() = default;

void CMacroDlg::showEvent(QShowEvent* event) {
  LoadEdits();
  FillMacroList();
  QDialog::showEvent(event);
}

int CMacroDlg::MacroCount() const {
  if (!m_pNames || !m_pTexts) return 0;
  // The shorter list sets the count, so an index below it is valid in both.
  return static_cast<int>(std::min(m_pNames->size(), m_pTexts->size()));
}

void CMacroDlg::FillMacroList() {
  QListWidget* list = m_ui->macroList;
  list->clear();
  for (int i = 0; i < MacroCount(); ++i) list->addItem(ListLine((*m_pNames)[i], (*m_pTexts)[i]));
  if (list->count() > 0) list->setCurrentRow(0);
}

void CMacroDlg::LoadEdits() {
  m_ui->nameEdit->setText(ToQString(m_strName));
  m_ui->textEdit->setText(ToQString(m_strText));
}

void CMacroDlg::StoreEdits() {
  m_strName = ToStdString(m_ui->nameEdit->text());
  m_strText = ToStdString(m_ui->textEdit->text());
}

void CMacroDlg::OnEdit() {
  const int line = m_ui->macroList->currentRow();
  // The current row can be unselected, and then nothing is taken into the edits.
  if (line < 0 || line >= MacroCount() || !m_ui->macroList->currentItem()->isSelected()) return;
  m_strName = (*m_pNames)[line];
  m_strText = (*m_pTexts)[line];
  m_nEditing = line;
  LoadEdits();
}

void CMacroDlg::OnUpdate() {
  StoreEdits();
  if (m_nEditing >= 0 && m_nEditing < MacroCount()) {
    (*m_pNames)[m_nEditing] = m_strName;
    (*m_pTexts)[m_nEditing] = m_strText;
  }
  m_strName.clear();
  m_strText.clear();
  m_nEditing = -1;
  FillMacroList();
  LoadEdits();
}

void CMacroDlg::OnAdd() {
  StoreEdits();
  // An incomplete macro is not added, and its texts stay in the edits to be finished.
  if (!m_strName.empty() && !m_strText.empty() && m_pNames && m_pTexts) {
    m_pNames->push_back(m_strName);
    m_pTexts->push_back(m_strText);
    m_nEditing = -1;
    m_strName.clear();
    m_strText.clear();
  }
  FillMacroList();
  LoadEdits();
}

void CMacroDlg::OnDelete() {
  QListWidget* list = m_ui->macroList;
  int position = 0;
  // line counts the rows shown, position the macros still left, and a deletion advances only line.
  // With rows 0 and 1 of three selected, both deletions happen at position 0, and row 2 then
  // stands at position 1.
  for (int line = 0; line < list->count(); ++line) {
    if (!list->item(line)->isSelected() || position >= MacroCount()) {
      ++position;
      continue;
    }
    m_pNames->erase(m_pNames->begin() + position);
    m_pTexts->erase(m_pTexts->begin() + position);
    // The macro taken by Edit must stay the one Update changes: a deleted
    // one is no longer being edited, and those after a deleted one move up.
    if (position == m_nEditing) {
      m_nEditing = -1;
      m_strName.clear();
      m_strText.clear();
    } else if (position < m_nEditing) {
      --m_nEditing;
    }
  }
  FillMacroList();
  LoadEdits();
}

void CMacroDlg::accept() {
  StoreEdits();
  // With either edit empty nothing is stored, and the dialog still closes.
  if (!m_strName.empty() && !m_strText.empty()) {
    if (m_nEditing >= 0)
      OnUpdate();
    else
      OnAdd();
  }
  QDialog::accept();
}

QLineEdit* CMacroDlg::NameEdit() const { return m_ui->nameEdit; }
QLineEdit* CMacroDlg::TextEdit() const { return m_ui->textEdit; }
QListWidget* CMacroDlg::MacroList() const { return m_ui->macroList; }
QPushButton* CMacroDlg::DoneButton() const { return m_ui->doneButton; }
QPushButton* CMacroDlg::EditButton() const { return m_ui->editButton; }
QPushButton* CMacroDlg::UpdateButton() const { return m_ui->updateButton; }
QPushButton* CMacroDlg::AddButton() const { return m_ui->addButton; }
QPushButton* CMacroDlg::DeleteButton() const { return m_ui->deleteButton; }
