/*
 * Lists groups of probable duplicate records and, below them, the records of the group selected,
 * so that the user can pick one to merge. The constructor fills the upper list once; from then on
 * each change of its current row goes through ShowGroup, which refills the lower table from the
 * database. Nothing is merged here: the dialog only closes as accepted, and ChosenGroup then tells
 * which group was picked.
 */
#include "ui/find_duplicates_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/bib_database.h"
#include "model/field_values.h"
#include "ui/qt_text.h"

namespace {

QString GroupText(const DuplicateGroup& group) {
  QStringList reasons;
  for (const DuplicateReason reason : group.reasons) reasons.append(ToQString(ReasonText(reason)));
  return QStringLiteral("%1 records: %2")
      .arg(group.records.size())
      .arg(reasons.join(QStringLiteral(", ")));
}

}  // namespace

CFindDuplicatesDlg::CFindDuplicatesDlg(const CBibDatabase& records,
                                       std::vector<DuplicateGroup> groups, QWidget* parent)
    : QDialog(parent),
      m_records(records),
      m_groups(std::move(groups)),
      m_pGroups(new QListWidget(this)),
      m_pRecords(new QTreeWidget(this)),
      m_pMerge(new QPushButton(QStringLiteral("&Merge..."), this)) {
  setWindowTitle(QStringLiteral("Find Duplicates"));
  auto* groupsLabel = new QLabel(QStringLiteral("Records that are likely the same &work:"), this);
  groupsLabel->setBuddy(m_pGroups);
  // Rows are added in the order of m_groups, so a row number serves as the index of its group;
  // sorting the list would break that.
  for (const DuplicateGroup& group : m_groups) m_pGroups->addItem(GroupText(group));
  m_pRecords->setColumnCount(5);
  m_pRecords->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("Key"),
                               QStringLiteral("Author"), QStringLiteral("Title"),
                               QStringLiteral("Year")});
  m_pRecords->setRootIsDecorated(false);
  m_pRecords->setFocusPolicy(Qt::NoFocus);  // it only shows the group
  m_pRecords->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(m_pMerge, QDialogButtonBox::AcceptRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(groupsLabel);
  layout->addWidget(m_pGroups, 1);
  layout->addWidget(m_pRecords, 1);
  layout->addWidget(buttons);
  resize(640, 460);

  connect(m_pGroups, &QListWidget::currentRowChanged, this, [this](int row) { ShowGroup(row); });
  // Activating a group, as by a double-click, accepts the dialog just as Merge does.
  connect(m_pGroups, &QListWidget::itemActivated, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  if (!m_groups.empty()) m_pGroups->setCurrentRow(0);
  // With no groups no row change is signalled, so this call, with row -1, is what disables Merge.
  ShowGroup(m_pGroups->currentRow());
}

CFindDuplicatesDlg::~CFindDuplicatesDlg() = default;

// -1 when no row is current.
int CFindDuplicatesDlg::ChosenGroup() const { return m_pGroups->currentRow(); }

void CFindDuplicatesDlg::ShowGroup(int group) {
  m_pRecords->clear();
  m_pMerge->setEnabled(group >= 0);
  if (group < 0 || group >= static_cast<int>(m_groups.size())) return;
  const FieldSlots author(m_records, "author");
  const FieldSlots title(m_records, "title");
  const FieldSlots year(m_records, "year");
  for (const int index : m_groups[group].records) {
    const CBibRecord* record = m_records.RecordAt(index);
    // A group may thus show fewer rows than the count in its list text.
    if (!record) continue;
    const auto shown = [this, record](const FieldSlots& field) {
      // Line breaks and runs of blanks become single blanks, which keeps a value on one line.
      return ToQString(ExpandedValue(m_records, field.ValueOf(*record))).simplified();
    };
    auto* item = new QTreeWidgetItem(m_pRecords);
    // Indexes count from 0, shown numbers from 1: index 0 appears as 1.
    item->setText(0, QString::number(index + 1));
    item->setText(1, ToQString(record->m_strKey));
    item->setText(2, shown(author));
    item->setText(3, shown(title));
    item->setText(4, shown(year));
  }
}
