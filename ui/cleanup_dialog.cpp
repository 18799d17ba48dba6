/*
 * Shows what the ticked cleanup actions would do to the chosen records before anything is changed.
 * Every tick leads to UpdatePreview, which reads the boxes into a choice, works out the changes
 * afresh and rebuilds the list, the summary and the state of the Clean Up button. The dialog
 * itself only reads the database: the caller takes the stored changes once the dialog is accepted.
 * Those changes match the boxes only because each box is connected to UpdatePreview.
 */
#include "ui/cleanup_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "model/bib_database.h"
#include "ui/qt_text.h"

namespace {

// The order must match the header labels and the column count set in the constructor.
enum Column { kRecordColumn, kKeyColumn, kFieldColumn, kBeforeColumn, kAfterColumn };

/// A text of the preview on one line: its line breaks shown as a mark, and
/// the blanks a trim takes away (at either end, and runs of them) as dots,
/// so that the change shows.
QString OneLine(const std::string& text) {
  QString shown = ToQString(text);
  // The pair is replaced before the single line feed, so a Windows line break gives one mark and
  // leaves no carriage return behind.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\u21b5"));
  shown.replace(QLatin1Char('\n'), QStringLiteral("\u21b5"));
  // Out-of-range indexes count as not blank, so the neighbours of the first and last characters
  // can be asked about freely.
  const auto blank = [&](qsizetype i) {
    return i >= 0 && i < shown.size() &&
           (shown[i] == QLatin1Char(' ') || shown[i] == QLatin1Char('\t'));
  };
  // Dots go into a copy while the tests read the unmarked text. In "a  b" the second blank must
  // still see the first as a blank; had that already become a dot, the second would stay a plain
  // space.
  QString marked = shown;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (!blank(i)) continue;
    // The two end tests come first and keep the index inside the text for the neighbour tests
    // after them. A single blank between two words gets no dot.
    const bool atEnd = i == 0 || i == shown.size() - 1 || shown[i - 1] == QChar(0x21b5) ||
                       shown[i + 1] == QChar(0x21b5);
    if (atEnd || blank(i - 1) || blank(i + 1)) marked[i] = QChar(0x00b7);
  }
  return marked;
}

/// A raw value (a number, a macro or a concatenation) as the file has it.
QString ValueText(const std::string& value) {
  // A leading "#" marks a raw value and is not shown: "#jul" appears as "jul".
  if (!value.empty() && value.front() == '#') return OneLine(value.substr(1));
  return OneLine(value);
}

}  // namespace

// Only a reference to the database is kept, while the indexes are the dialog's own copy and stay
// fixed, so each preview covers the same records.
CCleanupDlg::CCleanupDlg(const CBibDatabase& records, std::vector<int> indexes, DatabaseMode mode,
                         QWidget* parent)
    : QDialog(parent),
      m_records(records),
      m_indexes(std::move(indexes)),
      m_mode(mode),
      m_pToCharacters(
          new QCheckBox(QStringLiteral("Accent forms to &characters ({\\\"u} to \u00fc)"), this)),
      m_pToAccents(
          new QCheckBox(QStringLiteral("Characters to accent f&orms (\u00fc to {\\\"u})"), this)),
      m_pPreview(new QTreeWidget(this)),
      m_pSummary(new QLabel(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
  setWindowTitle(QStringLiteral("Clean Up Selected Records"));
  // Here the mode only picks the label of the months action; the preview is given the mode
  // separately.
  const bool biblatex = mode == DatabaseMode::kBiblatex;
  const std::vector<std::pair<CleanupAction, QString>> actions = {
      {CleanupAction::kPageRanges, QStringLiteral("&Page ranges with -- (12-14 to 12--14)")},
      {CleanupAction::kMonths, biblatex ? QStringLiteral("&Months as numbers (July to 7)")
                                        : QStringLiteral("&Months as macros (July to jul)")},
      {CleanupAction::kNameOrder, QStringLiteral("&Names in \"Last, First\" order")},
      {CleanupAction::kRemoveEmpty, QStringLiteral("Remove &empty fields")},
      {CleanupAction::kTrimWhiteSpace, QStringLiteral("&Trim white space")},
      {CleanupAction::kDoiFromLink, QStringLiteral("DOI &links to bare DOIs")},
  };
  auto* box = new QGroupBox(QStringLiteral("Actions"), this);
  auto* grid = new QGridLayout(box);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    auto* check = new QCheckBox(actions[i].second, box);
    // The two lists grow in step, so that Choice can turn a ticked box into its action by index.
    m_actions.push_back(actions[i].first);
    m_actionBoxes.push_back(check);
    // Four rows to a column: the sixth action, i = 5, lands in row 1 of column 1. That leaves rows
    // 2 and 3 of that column for the accent boxes, so a seventh action would collide with them.
    grid->addWidget(check, static_cast<int>(i % 4), static_cast<int>(i / 4));
    connect(check, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  }
  grid->addWidget(m_pToCharacters, 2, 1);
  grid->addWidget(m_pToAccents, 3, 1);
  // The two accent actions undo each other: one at a time.
  connect(m_pToCharacters, &QCheckBox::toggled, this, [this](bool on) {
    // Unticking the other box runs its own handler with on false, so the two do not call each
    // other endlessly. If that box was not ticked no signal comes, which is why the preview is
    // also updated here.
    if (on) m_pToAccents->setChecked(false);
    UpdatePreview();
  });
  connect(m_pToAccents, &QCheckBox::toggled, this, [this](bool on) {
    if (on) m_pToCharacters->setChecked(false);
    UpdatePreview();
  });

  m_pPreview->setColumnCount(5);
  m_pPreview->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("Key"),
                               QStringLiteral("Field"), QStringLiteral("Now"),
                               QStringLiteral("After")});
  m_pPreview->setRootIsDecorated(false);
  m_pPreview->setUniformRowHeights(true);
  m_pPreview->setWordWrap(false);
  m_pPreview->header()->setStretchLastSection(true);
  m_pPreview->setColumnWidth(kRecordColumn, 60);
  m_pPreview->setColumnWidth(kKeyColumn, 110);
  m_pPreview->setColumnWidth(kFieldColumn, 90);
  m_pPreview->setColumnWidth(kBeforeColumn, 260);

  CleanUpButton()->setText(QStringLiteral("Clean &Up"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addWidget(m_pSummary);
  layout->addWidget(m_pPreview, 1);
  layout->addWidget(m_pButtons);
  resize(820, 520);
  connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Fills the summary and sets the Clean Up button for the opening state, since no box has been
  // toggled yet.
  UpdatePreview();
  m_actionBoxes.front()->setFocus();
}

CCleanupDlg::~CCleanupDlg() = default;

QPushButton* CCleanupDlg::CleanUpButton() const { return m_pButtons->button(QDialogButtonBox::Ok); }

// The accent boxes are not in the action list and set a separate member. Their handlers keep at
// most one ticked, so the order of the two tests does not matter.
CleanupChoice CCleanupDlg::Choice() const {
  CleanupChoice choice;
  for (std::size_t i = 0; i < m_actionBoxes.size(); ++i)
    if (m_actionBoxes[i]->isChecked()) choice.actions.push_back(m_actions[i]);
  if (m_pToCharacters->isChecked()) choice.accents = AccentCleanup::kToCharacters;
  if (m_pToAccents->isChecked()) choice.accents = AccentCleanup::kToAccents;
  return choice;
}

void CCleanupDlg::UpdatePreview() {
  const CleanupChoice choice = Choice();
  // The changes are kept as a member because they are what the caller carries out; the tree is
  // only a view of them.
  m_changes = PreviewChosenCleanup(m_records, choice, m_mode, m_indexes);
  m_pPreview->clear();
  // One record can have several changes, so the set counts records: five changes spread over three
  // of eight selected records read "5 fields change in 3 of the 8 selected records."
  std::set<int> records;
  for (const CleanupChange& change : m_changes) {
    records.insert(change.record);
    auto* item = new QTreeWidgetItem(m_pPreview);
    item->setText(kRecordColumn, QString::number(change.record));
    item->setText(kKeyColumn, ToQString(change.key));
    item->setText(kFieldColumn, ToQString(change.field));
    item->setText(kBeforeColumn, ValueText(change.before));
    // An empty text after the cleanup means that the field goes away, so the cell says so and does
    // not stay blank.
    item->setText(kAfterColumn,
                  change.after.empty() ? QStringLiteral("(removed)") : ValueText(change.after));
    // The tooltips give the text as stored, with its real line breaks and without the marks used
    // in the cells.
    item->setToolTip(kBeforeColumn, ToQString(change.before));
    item->setToolTip(kAfterColumn, ToQString(change.after));
  }
  const QString of = QStringLiteral(" of the %1 selected records").arg(m_indexes.size());
  // Nothing ticked is told apart from ticks that change nothing, since both leave the list empty.
  if (choice.Empty())
    m_pSummary->setText(
        QStringLiteral("Tick the actions to run; each change is shown here first."));
  else if (m_changes.empty())
    m_pSummary->setText(
        QStringLiteral("The ticked actions change nothing in the %1 selected records.")
            .arg(m_indexes.size()));
  else
    m_pSummary->setText(
        QStringLiteral("%1 fields change in %2").arg(m_changes.size()).arg(records.size()) + of +
        QLatin1Char('.'));
  // With no changes there is nothing to accept, so the button is off when the dialog opens and
  // whenever the ticked actions find nothing.
  CleanUpButton()->setEnabled(!m_changes.empty());
}
