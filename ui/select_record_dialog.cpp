/*
 * Builds one text line per record when the dialog is constructed, and turns the selected line back
 * into a record number when it is accepted. A line's position is its only link to the record, so
 * the list has to stay in database order.
 */
#include "ui/select_record_dialog.h"

#include <QListWidget>

#include "model/bib_database.h"
#include "model/text.h"
#include "ui/dialog_units.h"
#include "ui/qt_text.h"
#include "ui/tab_stop_delegate.h"
#include "ui_select_record_dialog.h"

namespace {

constexpr int kTabStopUnits = 80;

}  // namespace

CSelectRecordDlg::CSelectRecordDlg(CBibDatabase& db, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SelectRecordDialog>()), m_pDatabase(&db) {
  m_ui->setupUi(this);
  QListWidget* list = m_ui->recordList;
  // The list does not take ownership of its delegate, so the list is also passed as its parent to
  // have it deleted.
  list->setItemDelegate(
      new TabStopDelegate(DialogUnits(list->font()).X(kTabStopUnits), list));
  // The records are read where they lie: the cursor and the working record
  // stay as they are.
  QStringList lines;
  lines.reserve(db.GetCount());
  for (int i = 0; i < db.GetCount(); ++i) lines << ToQString(RecordLine(*db.RecordAt(i)));
  list->addItems(lines);
  // Preselects the first line, so OK without a click chooses record 1.
  if (list->count() > 0) list->setCurrentRow(0);
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

CSelectRecordDlg::~CSelectRecordDlg() = default;

std::string CSelectRecordDlg::RecordLine(const CBibRecord& record) {
  std::string line(text::CutChars(record.m_strKey, kPartLength));
  line += '\t';
  line += text::CutChars(record.FieldRef(0), kPartLength);
  line += '\t';
  line += text::CutChars(record.FieldRef(1), kPartLength);
  return line;
}

// A double click arrives here too. Row 4 gives number 5; no selection, as with an empty list,
// gives 1.
void CSelectRecordDlg::accept() {
  const QList<QListWidgetItem*> selected = m_ui->recordList->selectedItems();
  m_nRecord = selected.isEmpty() ? 1 : m_ui->recordList->row(selected.first()) + 1;
  QDialog::accept();
}

QListWidget* CSelectRecordDlg::RecordList() const { return m_ui->recordList; }
QPushButton* CSelectRecordDlg::OkButton() const { return m_ui->okButton; }
QPushButton* CSelectRecordDlg::CancelButton() const { return m_ui->cancelButton; }
