#include "ui/document_commands.h"

#include "app/litmark_doc.h"
#include "app/undo_history.h"
#include "ui/command_ids.h"
#include "ui/macro_dialog.h"
#include "ui/preamble_dialog.h"

namespace {

/// The step's name for what the macro dialog did: one macro defined, deleted
/// or changed is named ("Define macro jacm"), more are "Change macros".
std::string MacroStepName(const std::vector<std::string>& namesBefore,
                          const std::vector<std::string>& textsBefore,
                          const std::vector<std::string>& names,
                          const std::vector<std::string>& texts) {
  auto textOf = [](const std::vector<std::string>& keys, const std::vector<std::string>& values,
                   const std::string& key) -> const std::string* {
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
      if (keys[i] == key) return &values[i];
    return nullptr;
  };
  std::vector<std::string> defined, deleted, changed;
  for (const std::string& name : names) {
    const std::string* before = textOf(namesBefore, textsBefore, name);
    if (!before)
      defined.push_back(name);
    else if (*before != *textOf(names, texts, name))
      changed.push_back(name);
  }
  for (const std::string& name : namesBefore)
    if (!textOf(names, texts, name)) deleted.push_back(name);
  const std::size_t kinds = defined.size() + deleted.size() + changed.size();
  if (kinds != 1) return "Change macros";
  if (!defined.empty()) return "Define macro " + defined.front();
  if (!deleted.empty()) return "Delete macro " + deleted.front();
  return "Change macro " + changed.front();
}

}  // namespace

DocumentCommands::DocumentCommands(CLitmarkDoc& document, QWidget& parent,
                                   const DialogRunner& runDialog)
    : m_document(document), m_parent(parent), m_runDialog(runDialog) {}

void DocumentCommands::OnEditMacro() {
  CBibDatabase& db = m_document.m_records;
  const std::vector<std::string> names = db.m_astrMacroNames;
  const std::vector<std::string> texts = db.m_astrMacroValues;
  StepRecorder step(m_document, StepScope::kCurrentRecord, "Change macros");
  CMacroDlg dialog(&m_parent);
  dialog.m_pNames = &db.m_astrMacroNames;
  dialog.m_pTexts = &db.m_astrMacroValues;
  m_runDialog(dialog);  // Cancel keeps what Add, Update and Delete did
  step.SetName(MacroStepName(names, texts, db.m_astrMacroNames, db.m_astrMacroValues));
  step.Finish();
}

void DocumentCommands::OnEditPreamble() {
  CBibDatabase& db = m_document.m_records;
  // There is no OEM code page here to convert from; the text is shown as
  // it was read.
  CPreambleDlg dialog(&m_parent);
  dialog.m_strPreamble = db.m_strPreamble;
  if (!m_runDialog(dialog) || dialog.m_strPreamble == db.m_strPreamble) return;
  // Lines typed in the dialog break as the rest of the file does.
  StepRecorder step(m_document, StepScope::kCurrentRecord, "Change preamble");
  db.m_strPreamble = db.WithLineBreaks(dialog.m_strPreamble);
  step.Finish();
}

bool DocumentCommands::QueryCommand(int id, CommandState& state) {
  switch (id) {
    case cmd::EditMacro:
    case cmd::EditPreamble:
      state = CommandState{};
      return true;
    default:
      return false;
  }
}

void DocumentCommands::ExecuteCommand(int id) {
  switch (id) {
    case cmd::EditMacro:
      OnEditMacro();
      break;
    case cmd::EditPreamble:
      OnEditPreamble();
      break;
    default:
      break;
  }
}
