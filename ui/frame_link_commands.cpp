// The frame's commands on the current record's links, from either view:
// Open Link, Open File and Attach File.

#include "ui/main_frame.h"

#include "app/litmark_doc.h"
#include "app/record_links.h"
#include "ui/bib_list.h"
#include "ui/command_ids.h"

namespace {

RecordLinks LinksOf(CLitmarkDoc& document, Messages& messages, LinkOpener& opener) {
  return RecordLinks(document.m_records, document.GetPathName(), messages, opener);
}

}  // namespace

bool CMainFrame::LinkCommandEnabled(int id) {
  // The working record is the current record in both views: the list loads
  // the focused row's, the form keeps what is typed in it.
  const RecordLinks links = LinksOf(Document(), m_messages, *m_pLinkOpener);
  switch (id) {
    case cmd::RecordOpenLink:
      return links.HasLink();
    case cmd::RecordOpenFile:
      return links.HasFiles();
    default:
      return true;
  }
}

void CMainFrame::OnOpenLink() { LinksOf(Document(), m_messages, *m_pLinkOpener).OpenLink(); }

void CMainFrame::OnOpenFile() { LinksOf(Document(), m_messages, *m_pLinkOpener).OpenFiles(); }

void CMainFrame::OnAttachFile() {
  CLitmarkDoc& document = Document();
  CBibDatabase& records = document.m_records;
  const bool formActive = m_pFormView != nullptr && !IsListViewActive();
  // The field is added to the record as it stands: the form's texts first,
  // checked as every command that changes the record checks them.
  if (formActive) {
    if (!m_pFormView->UpdateRecord(true)) return;
    document.History().TakePendingEdits();
    records.StoreRecordCheckingKey();
  } else if (m_pListView) {
    m_pListView->SelectFocusedRecord();
  }
  {
    StepRecorder step(document, StepScope::kCurrentRecord, "Attach file");
    if (!LinksOf(document, m_messages, *m_pLinkOpener).AttachFile(m_chooser)) return;
    records.StoreRecord();
    step.Finish();
  }
  if (formActive) {
    m_pFormView->OnRecordRestore();  // shows the field, a new row too
    document.UpdateAllViews(m_pFormView);
  } else {
    document.UpdateAllViews(nullptr);
  }
}
