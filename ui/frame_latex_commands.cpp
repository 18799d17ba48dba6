// The frame's commands that put LaTeX texts on the clipboard or in a file,
// and Options, which edits the settings they read.

#include "ui/main_frame.h"

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/settings_keys.h"
#include "app/user_options.h"
#include "latex/citation.h"
#include "model/messages.h"
#include "ui/bib_list.h"
#include "ui/copy_citation_dialog.h"
#include "ui/options_dialog.h"
#include "ui/record_source_view.h"

namespace {

CitationKind KindOf(const CCopyCitationDlg& dialog) {
  if (dialog.m_bNocite) return CitationKind::Nocite;
  if (dialog.m_bCite) return CitationKind::Cite;
  return CitationKind::Bibliography;
}

}  // namespace

void CMainFrame::OnCopyCitation() {
  std::string keys;
  if (IsListViewActive()) {
    m_pListView->GetSelectedKeys(keys);
  } else if (m_nActiveView == kSourceViewId && m_pSourceView) {
    // The text is read back first, as when moving on: the form behind it
    // may still hold another record. A text that does not read says why.
    if (m_pSourceView->Leave()) keys = Document().m_records.m_work.m_strKey;
  } else if (m_pFormView) {
    m_pFormView->GetCurrentKey(keys);
  }
  if (keys.empty()) {
    m_messages.Message("Could not copy citation. The current record does not have a key.");
    return;
  }

  CCopyCitationDlg dialog(this);
  dialog.m_strKeys = keys;
  if (!m_runDialog(dialog)) return;

  const CSettingsFile& file = m_app.Settings();
  const bool tci = settings::IsSet(file, settings::kTciClipboard);
  const CitationRequest request{KindOf(dialog), dialog.m_strRemark, keys,
                                Document().GetBibliographyName()};
  PutClipboardText(CitationText(file, request, tci), tci);
}

void CMainFrame::OnOptions() {
  // The dialog shows the widths the columns have now, and the list then
  // takes the ones written instead of writing its own back over them.
  if (m_pListView) m_pListView->SaveColumnWidths();
  CSettingsFile& file = m_app.Settings();
  COptionsDlg dialog(file, m_chooser, this);
  dialog.m_options = ReadUserOptions(file);
  const std::vector<ListColumn> columns = dialog.m_options.m_listColumns;
  if (!m_runDialog(dialog)) return;
  if (!WriteUserOptions(file, dialog.m_options) || dialog.m_bSettingsWriteFailed)
    TellOfFailedSettingsWrite(file, m_messages);
  // Rebuilding the columns loses the selected rows; only new columns do.
  if (m_pListView && ReadUserOptions(file).m_listColumns != columns) m_pListView->ReloadColumns();
}

void CMainFrame::OnPrintFile() {
  // The list's selection names the records, so the list is shown for the
  // time of the command.
  const bool formWasActive = !IsListViewActive();
  if (formWasActive) OnViewList();
  m_pListView->CreatePrintFile(m_chooser, m_runDialog);
  if (formWasActive) OnViewRecord();
}
