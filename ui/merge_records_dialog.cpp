/*
 * Lets the user settle field by field what a merged record keeps, without changing a record
 * itself. The constructor fills the table and ticks a default in each row through PickDefault.
 * From then on m_picks holds the ticked column of each row, and the check boxes only mirror it. A
 * tick by the user reaches Pick through itemChanged and marks the row as touched; choosing another
 * record to keep renews the defaults of untouched rows only. Once the dialog is accepted, Kept and
 * Chosen give the caller the result.
 */
#include "ui/merge_records_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/bib_database.h"
#include "model/field_values.h"
#include "ui/qt_text.h"

namespace {

// A value as its text (a number or macro expression expanded), on one line
// as a cell shows it; the tooltip has it whole.
QString CellText(const CBibDatabase& records, const std::string& value) {
  return ToQString(ExpandedValue(records, value)).simplified();
}

// The joined text earns a column only when it offers something new: if it equals one record's
// value, that record's own column already gives the same result. An empty joined text has nothing
// to tick.
bool HasBothColumn(const MergeField& field, std::string_view lineBreak) {
  if (!field.notes) return false;
  const std::string both = BothTexts(field.values, lineBreak);
  return !both.empty() &&
         std::find(field.values.begin(), field.values.end(), both) == field.values.end();
}

}  // namespace

// The initializers rely on the member order: m_fields takes over the list first, and the sizes
// after it are read from m_fields because the parameter has been moved from. Each field needs one
// value per record of the group, in group order, since the table indexes values by column.
CMergeRecordsDlg::CMergeRecordsDlg(const CBibDatabase& records, const std::vector<int>& group,
                                   std::vector<MergeField> fields, QWidget* parent)
    : QDialog(parent),
      m_fields(std::move(fields)),
      m_lineBreak(records.LineBreak()),
      m_nRecords(static_cast<int>(group.size())),
      m_picks(m_fields.size(), -1),
      m_touched(m_fields.size(), 0),
      m_pKept(new QComboBox(this)),
      m_pTable(new QTableWidget(static_cast<int>(m_fields.size()), m_nRecords + 1, this)) {
  setWindowTitle(QStringLiteral("Merge Records"));
  QStringList headings;
  for (const int index : group) {
    const CBibRecord* record = records.RecordAt(index);
    const QString key = record ? ToQString(record->m_strKey) : QString();
    // A record without a key goes by its number counted from 1: index 4 without a key becomes
    // "record 5". Items are added in group order, so the box's index is also the record's table
    // column.
    const QString name = key.isEmpty() ? QStringLiteral("record %1").arg(index + 1) : key;
    headings.append(name);
    m_pKept->addItem(QStringLiteral("%1 (record %2)").arg(name).arg(index + 1));
  }
  headings.append(QStringLiteral("Both texts"));
  m_pTable->setHorizontalHeaderLabels(headings);
  QStringList names;
  for (const MergeField& field : m_fields) names.append(ToQString(field.name));
  m_pTable->setVerticalHeaderLabels(names);
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

  for (int row = 0; row < static_cast<int>(m_fields.size()); ++row) {
    const MergeField& field = m_fields[row];
    // The loop runs one past the records: column m_nRecords is the one for both texts.
    for (int column = 0; column <= m_nRecords; ++column) {
      auto* item = new QTableWidgetItem;
      const bool both = column == m_nRecords;
      const std::string value =
          both ? (HasBothColumn(field, m_lineBreak) ? BothTexts(field.values, m_lineBreak)
                                                    : std::string())
               : field.values[column];
      // An empty value stays without the checkable flag, so it can't be ticked, and Pick uses the
      // same flag to pass over the cell.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (!value.empty()) {
        item->setText(CellText(records, value));
        item->setToolTip(ToQString(value));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once a check state is set; the flag alone shows none.
        item->setCheckState(Qt::Unchecked);
      }
      m_pTable->setItem(row, column, item);
    }
    // The row's items must exist by now, as Pick sets their check states.
    PickDefault(row);
  }
  // The column is hidden and not removed, so m_nRecords stays a valid column number in Pick and
  // PickDefault.
  if (!HasBothColumnAnywhere()) m_pTable->hideColumn(m_nRecords);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_pOk = buttons->button(QDialogButtonBox::Ok);
  m_pOk->setText(QStringLiteral("&Merge"));
  auto* form = new QFormLayout;
  auto* keptLabel = new QLabel(QStringLiteral("&Keep the record:"), this);
  keptLabel->setBuddy(m_pKept);
  form->addRow(keptLabel, m_pKept);
  auto* hint = new QLabel(
      QStringLiteral(
          "Tick the value each field keeps (Space ticks the field at the cursor); a field "
          "without a tick is left out. The other records are removed, and crossrefs to "
          "them name the kept record."),
      this);
  hint->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(hint);
  layout->addWidget(m_pTable, 1);
  layout->addWidget(buttons);
  resize(760, 480);

  // Connected after the table is filled, so that filling it marks no row as touched. Ticking
  // column 2 while column 0 is picked moves the tick; unticking the picked column leaves the row
  // at -1, which drops the field. Unticking another column changes no pick.
  connect(m_pTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    const int row = item->row();
    const int column = item->column();
    m_touched[row] = 1;
    if (item->checkState() == Qt::Checked)
      Pick(row, column);
    else if (m_picks[row] == column)
      m_picks[row] = -1;
  });
  // Touched rows keep what the user decided, including a field left without a tick on purpose.
  connect(m_pKept, &QComboBox::currentIndexChanged, this, [this] {
    for (int row = 0; row < static_cast<int>(m_fields.size()); ++row)
      if (!m_touched[row]) PickDefault(row);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CMergeRecordsDlg::~CMergeRecordsDlg() = default;

bool CMergeRecordsDlg::HasBothColumnAnywhere() const {
  return std::any_of(m_fields.begin(), m_fields.end(),
                     [this](const MergeField& field) { return HasBothColumn(field, m_lineBreak); });
}

// A box without a current item reports -1, which becomes 0 here. PickDefault therefore still
// compares the result with m_nRecords before using it as an index.
std::size_t CMergeRecordsDlg::Kept() const {
  return static_cast<std::size_t>(std::max(0, m_pKept->currentIndex()));
}

// The result runs parallel to Fields(). It takes the values as stored, not the expanded one-line
// text of the cells. With two records, pick 1 gives the second record's value, pick 2 the joined
// text and -1 an empty string.
std::vector<std::string> CMergeRecordsDlg::Chosen() const {
  std::vector<std::string> chosen;
  for (std::size_t f = 0; f < m_fields.size(); ++f) {
    const int pick = m_picks[f];
    if (pick < 0)
      chosen.emplace_back();
    else if (pick == m_nRecords)
      chosen.push_back(BothTexts(m_fields[f].values, m_lineBreak));
    else
      chosen.push_back(m_fields[f].values[pick]);
  }
  return chosen;
}

void CMergeRecordsDlg::PickDefault(int row) {
  const MergeField& field = m_fields[row];
  if (HasBothColumn(field, m_lineBreak)) {
    Pick(row, m_nRecords);
    return;
  }
  const int kept = static_cast<int>(Kept());
  // With values "", "1984", "1985" and the first record kept, pick starts at -1 and the loop stops
  // at column 1. With the third record kept, pick is 2 at once and the loop doesn't run. If all
  // values are empty it stays -1.
  int pick = kept < m_nRecords && !field.values[kept].empty() ? kept : -1;
  for (int column = 0; column < m_nRecords && pick < 0; ++column)
    if (!field.values[column].empty()) pick = column;
  Pick(row, pick);
}

// Makes the boxes of a row exclusive: column gets the tick and the others lose theirs; -1 clears
// them all.
void CMergeRecordsDlg::Pick(int row, int column) {
  m_picks[row] = column;
  // Without the blocker each setCheckState would come back through itemChanged and mark the row as
  // touched, so defaults would no longer follow the kept record.
  const QSignalBlocker quiet(m_pTable);
  for (int c = 0; c <= m_nRecords; ++c) {
    QTableWidgetItem* item = m_pTable->item(row, c);
    if (item && (item->flags() & Qt::ItemIsUserCheckable))
      item->setCheckState(c == column ? Qt::Checked : Qt::Unchecked);
  }
}
