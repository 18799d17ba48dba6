/*
 * Lists the findings of a database check and lets the user apply their suggested fixes or pick one
 * to visit. A finding, its tree line and its applied mark share one index, so the lines must stay
 * in the order of the findings. Selecting a line updates the buttons; applying a fix goes through
 * the caller's function and moves on to the next line. Going to a field stores the index and
 * accepts the dialog, after which the caller asks for the chosen finding.
 */
#include "ui/check_database_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "ui/qt_text.h"

namespace {

// The order must match the header labels and the column count set in the constructor.
enum Column { kRecordColumn, kKeyColumn, kFieldColumn, kProblemColumn, kFixColumn };

// A finding without a fix gives a blank cell, while a fix that is present but empty means that the
// field is to be removed.
QString FixText(const Finding& finding) {
  if (!finding.fix) return {};
  if (finding.fix->empty()) return QStringLiteral("(remove the field)");
  return ToQString(*finding.fix);
}

// A finding on a record that names no field concerns its key; one with record 0 belongs to no
// record and leaves the cell blank.
QString FieldText(const Finding& finding) {
  if (!finding.field.empty()) return ToQString(finding.field);
  return finding.record > 0 ? QStringLiteral("(key)") : QString();
}

// Each record counts once, and findings without a record add only to the first number. Three
// findings in record 4 and one without a record, among 20 records, give "4 findings in 1 of 20
// records."
QString SummaryText(const std::vector<Finding>& findings, int recordCount) {
  std::set<int> records;
  for (const Finding& finding : findings)
    if (finding.record > 0) records.insert(finding.record);
  return QStringLiteral("%1 findings in %2 of %3 records.")
      .arg(findings.size())
      .arg(records.size())
      .arg(recordCount);
}

}  // namespace

// The members are initialised in the order the class declares them, so m_findings is filled before
// m_applied takes its size and the summary reads it. The parameter has been moved from by then and
// must not be used in its place.
CCheckDatabaseDlg::CCheckDatabaseDlg(std::vector<Finding> findings, int recordCount, ApplyFix apply,
                                     QWidget* parent)
    : QDialog(parent),
      m_findings(std::move(findings)),
      m_applied(m_findings.size(), 0),
      m_apply(std::move(apply)),
      m_pSummary(new QLabel(SummaryText(m_findings, recordCount), this)),
      m_pLines(new QTreeWidget(this)),
      m_pApply(new QPushButton(QStringLiteral("&Apply Fix"), this)),
      m_pGoTo(new QPushButton(QStringLiteral("&Go to Field"), this)) {
  setWindowTitle(QStringLiteral("Check Database"));
  m_pLines->setColumnCount(5);
  m_pLines->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("Key"),
                             QStringLiteral("Field"), QStringLiteral("What is wrong"),
                             QStringLiteral("Suggested fix")});
  m_pLines->setRootIsDecorated(false);
  m_pLines->setUniformRowHeights(true);
  m_pLines->setWordWrap(false);
  m_pLines->header()->setSectionResizeMode(QHeaderView::Interactive);
  m_pLines->header()->setStretchLastSection(true);
  for (const Finding& finding : m_findings) {
    // Constructing the item with the tree as parent appends it, which keeps line numbers equal to
    // indexes in m_findings. Sorting the tree would break that.
    auto* item = new QTreeWidgetItem(m_pLines);
    item->setText(kRecordColumn, finding.record > 0 ? QString::number(finding.record) : QString());
    item->setText(kKeyColumn, ToQString(finding.key));
    item->setText(kFieldColumn, FieldText(finding));
    item->setText(kProblemColumn, ToQString(finding.problem));
    item->setToolTip(kProblemColumn, ToQString(finding.problem));
    item->setText(kFixColumn, FixText(finding));
  }
  for (const int column : {kRecordColumn, kKeyColumn, kFieldColumn})
    m_pLines->resizeColumnToContents(column);
  m_pLines->setColumnWidth(kProblemColumn, 460);
  if (!m_findings.empty())
    m_pLines->setCurrentItem(m_pLines->topLevelItem(0), 0, QItemSelectionModel::ClearAndSelect);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->addButton(m_pApply, QDialogButtonBox::ActionRole);
  buttons->addButton(m_pGoTo, QDialogButtonBox::ActionRole);
  // Enter on a line goes to its field; no button takes it first.
  for (QAbstractButton* button : buttons->buttons())
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pSummary);
  layout->addWidget(m_pLines, 1);
  layout->addWidget(buttons);
  resize(940, 440);

  // The first line was made current before this connection existed, so the constructor calls
  // UpdateButtons itself at the end.
  connect(m_pLines, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  connect(m_pLines, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { OnGoTo(m_pLines->indexOfTopLevelItem(item)); });
  connect(m_pApply, &QPushButton::clicked, this, [this] { OnApply(); });
  connect(m_pGoTo, &QPushButton::clicked, this, [this] { OnGoTo(CurrentLine()); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  UpdateButtons();
  m_pLines->setFocus();
}

CCheckDatabaseDlg::~CCheckDatabaseDlg() = default;

// The pointer leads into m_findings and is good only while the dialog lives. The index stays -1
// unless OnGoTo accepted a line.
const Finding* CCheckDatabaseDlg::ChosenFinding() const {
  return m_nChosen >= 0 ? &m_findings[static_cast<std::size_t>(m_nChosen)] : nullptr;
}

int CCheckDatabaseDlg::CurrentLine() const {
  QTreeWidgetItem* item = m_pLines->currentItem();
  return item ? m_pLines->indexOfTopLevelItem(item) : -1;
}

// A fix can be applied once per line, and a field can be visited only if the finding has a record.
// With no current line both buttons are off.
void CCheckDatabaseDlg::UpdateButtons() {
  const int line = CurrentLine();
  const Finding* finding = line >= 0 ? &m_findings[static_cast<std::size_t>(line)] : nullptr;
  m_pApply->setEnabled(finding && finding->fix && !m_applied[static_cast<std::size_t>(line)]);
  m_pGoTo->setEnabled(finding && finding->record > 0);
}

void CCheckDatabaseDlg::OnApply() {
  const int line = CurrentLine();
  if (line < 0 || !m_pApply->isEnabled()) return;
  const Finding& finding = m_findings[static_cast<std::size_t>(line)];
  QTreeWidgetItem* item = m_pLines->topLevelItem(line);
  if (m_apply && m_apply(finding)) {
    m_applied[static_cast<std::size_t>(line)] = 1;
    ++m_nFixed;
    item->setText(kFixColumn, FixText(finding) + QStringLiteral(" (applied)"));
    for (int column = 0; column < m_pLines->columnCount(); ++column)
      item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
    // On to the next line, as a user mending one after the other expects.
    if (line + 1 < m_pLines->topLevelItemCount())
      m_pLines->setCurrentItem(m_pLines->topLevelItem(line + 1));
  } else {
    // A refused fix is marked as dealt with too, so it cannot be tried again, but it is not
    // counted in m_nFixed. The selection stays here so that the user sees the reason.
    item->setText(kFixColumn, QStringLiteral("(the field has changed since the check)"));
    m_applied[static_cast<std::size_t>(line)] = 1;
  }
  // Needed even though a change of line updates the buttons: after the last line, or a refused
  // fix, the current line stays the same.
  UpdateButtons();
}

// Activating a line by double click or Enter gets here without passing the button, so the record
// is tested again.
void CCheckDatabaseDlg::OnGoTo(int line) {
  if (line < 0 || m_findings[static_cast<std::size_t>(line)].record <= 0) return;
  m_nChosen = line;
  accept();
}
