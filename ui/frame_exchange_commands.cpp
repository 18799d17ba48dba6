// The frame's commands that take records out in other formats, and the
// preview of the current record as a formatted reference.

#include "ui/main_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "app/litmark_app.h"
#include "app/litmark_doc.h"
#include "app/record_export.h"
#include "model/messages.h"
#include "ui/bib_list.h"
#include "ui/preview_pane.h"
#include "ui/qt_text.h"
#include "ui/record_form_view.h"

void CMainFrame::OnExport() {
  // The edits of the record shown are part of what is written.
  CBibDatabase& db = Document().m_records;
  Document().History().TakePendingEdits();
  db.StoreRecord();
  std::vector<int> indexes;
  if (IsListViewActive() && m_pListView) {
    const std::vector<char> selected = m_pListView->SelectedRowMask();
    for (std::size_t i = 0; i < selected.size(); ++i)
      if (selected[i]) indexes.push_back(static_cast<int>(i));
  }
  ExportRecords(db, indexes, m_chooser, m_messages);
}

void CMainFrame::OnViewPreview() {
  if (!m_pPreview) {
    m_pPreview = new PreviewPane(m_app.Settings(), this);
    m_pCentralLayout->addWidget(m_pPreview);
    m_pPreview->hide();
  }
  m_pPreview->setVisible(m_pPreview->isHidden());
  UpdatePreview();
}

void CMainFrame::UpdatePreview() {
  if (m_pPreview && m_pPreview->isVisible()) m_pPreview->Follow(Document().m_records);
}

void CMainFrame::OnCopyFormattedReference() {
  if (m_pFormView && !IsListViewActive()) m_pFormView->UpdateRecord(true);
  const std::optional<exchange::FormattedReference> reference =
      CurrentReference(Document().m_records);
  if (!reference) {
    m_messages.Message("Could not copy the formatted reference. The current record is empty.");
    return;
  }
  auto* data = new QMimeData;
  data->setHtml(ToQString(reference->html));
  data->setText(ToQString(reference->text));
  QApplication::clipboard()->setMimeData(data);  // the clipboard owns the data from here on
}
