// The record list's part in the LaTeX commands: the keys Copy Citation
// cites and the records Print File prints come from its row selection, and
// from the rows a filter shows.

#include "ui/bib_list.h"

#include <algorithm>
#include <optional>

#include "app/litmark_doc.h"
#include "latex/print_file.h"
#include "model/messages.h"
#include "ui/print_file_dialog.h"
#include "ui/record_table_model.h"

namespace {

// Uses the row number as the record's position in the database. A selected row without a record or
// key still gives an empty string, so the result has one entry per selected row.
std::vector<std::string> KeysOfRows(const CBibDatabase& db, const std::vector<char>& selected) {
  std::vector<std::string> keys;
  for (std::size_t row = 0; row < selected.size(); ++row) {
    if (!selected[row]) continue;
    const CBibRecord* record = db.RecordAt(static_cast<int>(row));
    keys.push_back(record ? record->m_strKey : std::string());
  }
  return keys;
}

}  // namespace

void CBibList::GetSelectedKeys(std::string& keys) {
  const std::vector<char> selected = SelectedRowMask();
  if (std::find(selected.begin(), selected.end(), 1) == selected.end()) {
    m_document.GetMessages().Warning("Select which records to cite first");
    return;
  }
  // Keys are appended to what the caller passed in: "a" with rows b and c selected becomes
  // "a,b,c".
  for (const std::string& key : KeysOfRows(*m_pDatabase, selected)) {
    if (key.empty()) continue;
    if (!keys.empty()) keys += ',';
    keys += key;
  }
}

void CBibList::CreatePrintFile(FileChooser& chooser, const DialogRunner& runDialog) {
  m_document.History().TakePendingEdits();
  m_pDatabase->StoreRecord();
  const std::vector<std::string> keys = KeysOfRows(*m_pDatabase, SelectedRowMask());
  // While a filter hides records, "all records" are the rows shown.
  std::optional<std::vector<std::string>> shownKeys;
  if (m_pModel->IsFiltered()) {
    shownKeys.emplace();
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
      const CBibRecord* record = m_pDatabase->RecordAt(m_pModel->RecordIndexOfRow(row));
      shownKeys->push_back(record ? record->m_strKey : std::string());
    }
  }
  const auto dialog = [&](PrintFileChoice& choice) {
    CPrintFileDlg dialog(chooser, m_document.GetMessages(), this);
    dialog.m_choice = choice;
    if (!runDialog(dialog)) return false;
    choice = dialog.m_choice;
    return true;
  };
  ::CreatePrintFile(m_document, keys, dialog, shownKeys ? &*shownKeys : nullptr);
}
