#include "ui/document_commands.h"

#include "app/litmark_doc.h"
#include "ui/command_ids.h"
#include "ui/macro_dialog.h"
#include "ui/preamble_dialog.h"

DocumentCommands::DocumentCommands(CLitmarkDoc& document, QWidget& parent,
                                   const DialogRunner& runDialog)
    : m_document(document), m_parent(parent), m_runDialog(runDialog) {}

void DocumentCommands::OnEditMacro() {
  CBibDatabase& db = m_document.m_records;
  const std::vector<std::string> names = db.m_astrMacroNames;
  const std::vector<std::string> texts = db.m_astrMacroValues;
  CMacroDlg dialog(&m_parent);
  dialog.m_pNames = &db.m_astrMacroNames;
  dialog.m_pTexts = &db.m_astrMacroValues;
  m_runDialog(dialog);  // Cancel keeps what Add, Update and Delete did
  if (db.m_astrMacroNames != names || db.m_astrMacroValues != texts) m_document.SetModifiedFlag();
}

void DocumentCommands::OnEditPreamble() {
  CBibDatabase& db = m_document.m_records;
  // There is no OEM code page here to convert from; the text is shown as
  // it was read.
  CPreambleDlg dialog(&m_parent);
  dialog.m_strPreamble = db.m_strPreamble;
  if (!m_runDialog(dialog) || dialog.m_strPreamble == db.m_strPreamble) return;
  // Lines typed in the dialog break as the rest of the file does.
  db.m_strPreamble = db.WithLineBreaks(dialog.m_strPreamble);
  m_document.SetModifiedFlag();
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
