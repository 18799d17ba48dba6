// The main frame's Undo and Redo: the document's history, from whichever
// view is shown, and the menu items that name its next steps.

#include <QAction>
#include <QApplication>
#include <QString>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/undo_history.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"
#include "ui/filter_bar.h"
#include "ui/main_frame.h"
#include "ui/qt_text.h"
#include "ui/record_form_view.h"

namespace {

/// A step's name in a menu item: an ampersand is shown, not a mnemonic.
QString MenuText(const char* command, const std::string& step) {
  QString text = QString::fromLatin1(command);
  if (!step.empty())
    text += QLatin1Char(' ') + ToQString(step).replace(QLatin1Char('&'), QStringLiteral("&&"));
  return text;
}

}  // namespace

bool CMainFrame::EndsTypingRun(int id) {
  switch (id) {
    // These edit the text in the field, or put the stored record back.
    case cmd::EditCut:
    case cmd::EditCopy:
    case cmd::EditPaste:
    case cmd::RecordRestore:
    case cmd::ContextHelp:
      return false;
    default:
      return true;
  }
}

bool CMainFrame::UndoEnabled(bool redo) const {
  // The filter's box keeps its own Undo and Redo for the text typed in it.
  if (m_pFilterBar && m_pFilterBar->isAncestorOf(QApplication::focusWidget())) return false;
  UndoHistory& history = m_app.Document().History();
  if (redo) return history.CanRedo();
  const bool formActive = m_pFormView != nullptr && m_nActiveView == kFormViewId;
  return history.CanUndo() || (formActive && !m_pFormView->TypingRunName().empty());
}

void CMainFrame::OnUndo(bool redo) {
  CLitmarkDoc& document = Document();
  const std::vector<std::string> types = document.m_records.TypeLabels();
  const bool done = redo ? RedoDocumentStep(document) : UndoDocumentStep(document);
  if (!done) return;
  if (document.m_records.TypeLabels() != types) {
    // A change of mode came or went: the views are built again, as after it.
    OnDocumentReloaded();
    return;
  }
  // The records may have come, gone or moved: the views show them afresh,
  // the current record where the step left it.
  if (m_pListView) {
    m_pListView->OnInitialUpdate();
    m_pListView->ShowCurrentRow();
  }
  if (m_pFormView) m_pFormView->OnRecordRestore();
  UpdateTitle();
  UpdateCommandStates();
}

void CMainFrame::UpdateUndoTexts() {
  UndoHistory& history = Document().History();
  const bool formActive = m_pFormView != nullptr && m_nActiveView == kFormViewId;
  // The record's source takes back its own typing: no step is named then.
  const bool named = m_nActiveView != kSourceViewId;
  const std::string typing = formActive ? m_pFormView->TypingRunName() : std::string();
  if (QAction* undo = Action(cmd::EditUndo)) {
    const QString text = MenuText("&Undo", !named           ? std::string()
                                           : typing.empty() ? history.UndoName()
                                                            : typing);
    if (undo->text() != text) undo->setText(text);
  }
  if (QAction* redo = Action(cmd::EditRedo)) {
    const QString text = MenuText("Re&do", named ? history.RedoName() : std::string());
    if (redo->text() != text) redo->setText(text);
  }
}
