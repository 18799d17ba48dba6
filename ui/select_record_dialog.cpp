/*
 * Lets the user pick a record from a list: a read-only table model reads the database in place, a
 * tree view shows it, and the chosen row becomes a record number. Headings are worked out once, as
 * the model is built, while cell texts are fetched at each request, so the database has to outlive
 * the dialog. The current record's line is selected at the start, and a double click goes through
 * accept(), which stores the number.
 */
#include "ui/select_record_dialog.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTreeView>
#include <vector>

#include "model/bib_database.h"
#include "ui/dialog_units.h"
#include "ui/qt_text.h"
#include "ui_select_record_dialog.h"

namespace {

constexpr int kColumnUnits = 80;
constexpr int kFieldColumns = 2;

/// The field name of slot in the entry types the records use, capitalised,
/// in the order the records first use them: "Author", or "Author / Editor"
/// where entry types differ. "Field n" when no entry type names it.
QString SlotHeading(const CBibDatabase& db, int slot) {
  QStringList names;
  if (const CBibDatabase* types = db.m_pTypes) {
    std::vector<char> seen(static_cast<std::size_t>(types->GetCount()), 0);
    for (int i = 0; i < db.GetCount(); ++i) {
      const int type = db.RecordAt(i)->m_nType;
      // Type numbers outside the type list are skipped, and each type is looked at once, however
      // many records share it.
      if (type < 0 || type >= types->GetCount() || seen[static_cast<std::size_t>(type)]) continue;
      seen[static_cast<std::size_t>(type)] = 1;
      QString name = ToQString(types->RecordAt(type)->FieldRef(slot));
      if (name.isEmpty()) continue;
      name[0] = name[0].toUpper();
      // Two types that both call the slot "author" add one "Author", not two.
      if (!names.contains(name)) names << name;
    }
  }
  if (names.isEmpty()) return QStringLiteral("Field %1").arg(slot + 1);
  return names.join(QStringLiteral(" / "));
}

/// The records as the dialog's lines, read when the view asks for them.
class RecordLinesModel final : public QAbstractTableModel {
 public:
  RecordLinesModel(const CBibDatabase& db, QObject* parent)
      : QAbstractTableModel(parent), m_db(db) {
    m_headings << QStringLiteral("Key");
    for (int slot = 0; slot < kFieldColumns; ++slot) m_headings << SlotHeading(db, slot);
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : m_db.GetCount();
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : 1 + kFieldColumns;
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const CBibRecord* record = m_db.RecordAt(index.row());
    if (!record) return {};
    if (index.column() == 0) return ToQString(record->m_strKey);
    // Column 0 is the key, so column 1 shows slot 0 and column 2 shows slot 1.
    std::string_view text = record->FieldRef(index.column() - 1);
    if (text.starts_with('#')) text.remove_prefix(1);  // a value kept raw
    return ToQString(text);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_headings.size())
      return {};
    return m_headings.at(section);
  }

 private:
  const CBibDatabase& m_db;
  QStringList m_headings;
};

}  // namespace

CSelectRecordDlg::CSelectRecordDlg(CBibDatabase& db, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SelectRecordDialog>()) {
  m_ui->setupUi(this);
  QTreeView* list = m_ui->recordList;
  // setModel() takes no ownership; the list, as the model's parent, deletes it.
  list->setModel(new RecordLinesModel(db, list));
  const int columnWidth = DialogUnits(list->font()).X(kColumnUnits);
  for (int column = 0; column < kFieldColumns; ++column)
    list->header()->resizeSection(column, columnWidth);
  // Ctrl+G then Enter stays on the record one is at.
  const int current = db.IsOnRecord() ? db.m_posCurrent : 0;
  // A position past the last record is brought back to it; an empty database has no line to
  // choose.
  if (db.GetCount() > 0) {
    const QModelIndex line = list->model()->index(std::min(current, db.GetCount() - 1), 0);
    list->setCurrentIndex(line);
    list->scrollTo(line, QAbstractItemView::PositionAtCenter);
  }
  connect(list, &QTreeView::doubleClicked, this, [this] { accept(); });
}

// Defined here, where Ui::SelectRecordDialog is complete, since unique_ptr needs the full type to
// delete it.
CSelectRecordDlg::~CSelectRecordDlg() = default;

void CSelectRecordDlg::accept() {
  const QModelIndexList selected = m_ui->recordList->selectionModel()->selectedRows();
  // Rows count from 0 and records from 1, so row 4 gives 5; with no line selected the number is 1.
  // Set before QDialog::accept(), which closes the dialog and signals the result.
  m_nRecord = selected.isEmpty() ? 1 : selected.first().row() + 1;
  QDialog::accept();
}

QTreeView* CSelectRecordDlg::RecordList() const { return m_ui->recordList; }
QPushButton* CSelectRecordDlg::OkButton() const { return m_ui->okButton; }
QPushButton* CSelectRecordDlg::CancelButton() const { return m_ui->cancelButton; }
