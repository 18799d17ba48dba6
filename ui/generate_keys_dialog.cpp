/*
 * Lets the user look over new record keys made from an editable pattern and pick the ones to
 * apply. A change of the pattern runs Propose, which makes the proposals again and rebuilds the
 * tree. The tree's check boxes write into m_ticked and m_tickedByUser, and Chosen combines those
 * ticks with the proposals. Tree rows, m_indexes and both tick vectors share one line number, and
 * m_proposals follows it too but is empty while the pattern has an error. The records are read
 * here and not changed.
 */
#include "ui/generate_keys_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/bib_database.h"
#include "model/text.h"
#include "ui/qt_text.h"

namespace {

enum Column { kRecordColumn, kOldKeyColumn, kNewKeyColumn };

// An empty new key means the pattern gave nothing. Old "Smith90" with new "Smith90" is no change,
// while an empty old key with new "Smith90" is one.
bool ChangesKey(const KeyProposal& proposal) {
  return !proposal.newKey.empty() && proposal.newKey != proposal.oldKey;
}

}  // namespace

// The tick vectors take their size from m_indexes, not from the parameter, which has been moved
// from by then. This relies on m_indexes being declared before them in the class.
CGenerateKeysDlg::CGenerateKeysDlg(const CBibDatabase& records, std::vector<int> indexes,
                                   const std::string& pattern, KeyFolding folding, QWidget* parent)
    : QDialog(parent),
      m_records(records),
      m_indexes(std::move(indexes)),
      m_folding(folding),
      m_ticked(m_indexes.size(), 0),
      m_tickedByUser(m_indexes.size(), 0),
      m_pPattern(new QLineEdit(ToQString(pattern), this)),
      m_pError(new QLabel(this)),
      m_pLines(new QTreeWidget(this)),
      m_pCopy(new QPushButton(QStringLiteral("&Copy list of renames"), this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
  setWindowTitle(QStringLiteral("Generate Keys"));
  auto* form = new QFormLayout;
  auto* patternLabel = new QLabel(QStringLiteral("&Pattern:"), this);
  patternLabel->setBuddy(m_pPattern);
  form->addRow(patternLabel, m_pPattern);
  m_pError->setWordWrap(true);
  form->addRow(QString(), m_pError);
  m_pLines->setColumnCount(3);
  m_pLines->setHeaderLabels(
      {QStringLiteral("Record"), QStringLiteral("Key"), QStringLiteral("New key")});
  m_pLines->setRootIsDecorated(false);
  m_pLines->setUniformRowHeights(true);
  m_pLines->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_pLines->header()->setStretchLastSection(true);
  m_pButtons->addButton(m_pCopy, QDialogButtonBox::ActionRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_pLines, 1);
  layout->addWidget(m_pButtons);
  resize(560, 420);

  connect(m_pPattern, &QLineEdit::textChanged, this, [this] { Propose(); });
  // Only the first column carries a box. The user's mark stays set even when the box is put back
  // as it was, so a later proposal no longer applies the default tick to that line.
  connect(m_pLines, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    const int line = m_pLines->indexOfTopLevelItem(item);
    if (column != kRecordColumn || line < 0) return;
    m_ticked[line] = static_cast<char>(item->checkState(kRecordColumn) == Qt::Checked);
    m_tickedByUser[line] = 1;
  });
  connect(m_pCopy, &QPushButton::clicked, this, [this] {
    // Records that had no key are cited nowhere yet: only renames matter
    // to the user's LaTeX files.
    std::vector<KeyProposal> renames;
    for (const KeyProposal& p : Chosen())
      if (!p.oldKey.empty()) renames.push_back(p);
    QApplication::clipboard()->setText(ToQString(RenameList(renames)));
  });
  connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The pattern edit had its text before textChanged was connected, so the first proposals need
  // this call.
  Propose();
}

CGenerateKeysDlg::~CGenerateKeysDlg() = default;

QPushButton* CGenerateKeysDlg::OkButton() const { return m_pButtons->button(QDialogButtonBox::Ok); }

std::string CGenerateKeysDlg::Pattern() const { return ToStdString(m_pPattern->text()); }

// Walking m_proposals makes the result empty while the pattern has an error. ChangesKey is asked
// again because a tick outlives the pattern it was made for: the line may now get its old key or
// none.
std::vector<KeyProposal> CGenerateKeysDlg::Chosen() const {
  std::vector<KeyProposal> chosen;
  for (std::size_t line = 0; line < m_proposals.size(); ++line)
    if (m_ticked[line] && ChangesKey(m_proposals[line])) chosen.push_back(m_proposals[line]);
  return chosen;
}

void CGenerateKeysDlg::Propose() {
  const KeyGenerator generator(m_records, Pattern(), m_folding);
  if (const auto& error = generator.Error()) {
    // The position counts from 0 and the message from 1, so an error at position 0 is reported at
    // character 1.
    m_pError->setText(ToQString(text::FillIn(
        "At character %1: %2", {std::to_string(error->position + 1), error->message})));
    m_proposals.clear();
  } else {
    m_pError->clear();
    m_proposals = ProposeKeys(m_records, m_indexes, generator);
  }
  OkButton()->setEnabled(!generator.Error());

  // Filling the first column would otherwise reach the itemChanged handler, which would mark the
  // lines as ticked by the user and so freeze the default ticks.
  const QSignalBlocker quiet(m_pLines);
  m_pLines->clear();
  for (std::size_t line = 0; line < m_indexes.size(); ++line) {
    const int record = m_indexes[line];
    const std::string& oldKey = m_records.RecordAt(record)->m_strKey;
    // Null for the lines without a proposal, which is how they all stand after an error cleared
    // m_proposals.
    const KeyProposal* proposal = line < m_proposals.size() ? &m_proposals[line] : nullptr;
    auto* item = new QTreeWidgetItem(m_pLines);
    item->setText(kRecordColumn, QString::number(record + 1));
    item->setText(kOldKeyColumn, ToQString(oldKey));
    if (!proposal || !ChangesKey(*proposal)) {
      item->setText(kNewKeyColumn, proposal && !proposal->newKey.empty()
                                       ? QStringLiteral("(unchanged)")
                                       : QStringLiteral("(nothing to make a key from)"));
      // The row gets no box, but its m_ticked entry is left alone, so the user's choice comes back
      // when a later pattern changes this key again.
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable & ~Qt::ItemIsEnabled);
      continue;
    }
    item->setText(kNewKeyColumn, ToQString(proposal->newKey));
    // A key the user may have cited changes only when asked for.
    if (!m_tickedByUser[line]) m_ticked[line] = static_cast<char>(oldKey.empty());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(kRecordColumn, m_ticked[line] ? Qt::Checked : Qt::Unchecked);
  }
}
