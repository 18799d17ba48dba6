/*
 * Turns typed DOIs, arXiv ids and ISBNs into records that the user can inspect and tick. LookUp
 * reads the input into m_lines and starts m_lookup, whose callbacks OnResult and OnFinished fill
 * those lines in. Each of these steps ends up in ShowLines, which prepares the found records
 * afresh and rebuilds the tree. m_lines, m_prepared and the tree rows share one index, and the
 * handlers depend on it. Once the dialog is accepted, the caller takes the ticked records from
 * Chosen.
 */
#include "ui/identifier_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "exchange/formatted_reference.h"
#include "exchange/identifiers.h"
#include "model/text.h"
#include "ui/qt_text.h"

namespace {

enum Column { kIdentifierColumn, kKeyColumn, kRecordColumn };

// The record as BibTeX text, for the user to see before it is added.
std::string RecordText(const exchange::ExchangeRecord& record) {
  std::string text = "@" + record.type + "{" + record.key + ",\n";
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const exchange::Field& field = record.fields[i];
    // A leading '#' marks a value that is written without braces and without the mark: "#jan"
    // becomes jan, while "2019" becomes {2019}.
    const bool raw = !field.value.empty() && field.value.front() == '#';
    text += "  " + field.name + " = " + (raw ? field.value.substr(1) : "{" + field.value + "}");
    text += i + 1 < record.fields.size() ? ",\n" : "\n";
  }
  return text + "}\n";
}

}  // namespace

// One line of the input, in one of three states: waiting (not answered), found (record set) or
// failed (answered, no record, failure says why). A line that could not be read is failed from the
// start.
struct CAddFromIdentifierDlg::Line {
  std::string typed;
  std::optional<exchange::Identifier> identifier;
  // Kept apart from m_prepared because preparation runs again with each answer and must start from
  // the record as found, not from a key given in an earlier round.
  std::optional<exchange::ExchangeRecord> record;  // as found, before it is prepared
  std::string failure;
  bool answered = false;
  bool unticked = false;  // the user left the record out
};

CAddFromIdentifierDlg::CAddFromIdentifierDlg(exchange::HttpFetcher& fetcher,
                                             exchange::ServiceAddresses addresses,
                                             int timeoutSeconds, Prepare prepare, QWidget* parent)
    : QDialog(parent),
      m_lookup(fetcher, std::move(addresses), timeoutSeconds),
      m_prepare(std::move(prepare)),
      m_pInput(new QPlainTextEdit(this)),
      m_pLookUp(new QPushButton(QStringLiteral("&Look Up"), this)),
      m_pStatus(new QLabel(this)),
      m_pResults(new QTreeWidget(this)),
      m_pShown(new QPlainTextEdit(this)),
      m_pButtons(new QDialogButtonBox(this)) {
  setWindowTitle(QStringLiteral("Add from Identifier"));
  auto* inputLabel =
      new QLabel(QStringLiteral("&Identifiers, one per line (DOI, arXiv id or ISBN):"), this);
  inputLabel->setBuddy(m_pInput);
  m_pInput->setTabChangesFocus(true);
  m_pInput->setPlaceholderText(
      QStringLiteral("10.1017/jog.2019.41\narXiv:2103.04567\n978-0-262-51087-5"));
  m_pInput->setWhatsThis(QStringLiteral(
      "DOIs (also as doi.org links), arXiv ids (also after \"arXiv:\") and ISBNs, one per line. "
      "Look Up asks the services named in the settings; Ctrl+Enter does the same."));
  m_pLookUp->setToolTip(QStringLiteral("Ask the services about each identifier (Ctrl+Enter)"));
  auto* lookUpRow = new QHBoxLayout;
  lookUpRow->addWidget(m_pStatus, 1);
  lookUpRow->addWidget(m_pLookUp);
  m_pStatus->setWordWrap(true);

  m_pResults->setColumnCount(3);
  m_pResults->setHeaderLabels(
      {QStringLiteral("Identifier"), QStringLiteral("Key"), QStringLiteral("Record")});
  m_pResults->setRootIsDecorated(false);
  m_pResults->setUniformRowHeights(true);
  m_pResults->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_pResults->header()->setStretchLastSection(true);
  auto* resultsLabel =
      new QLabel(QStringLiteral("Records &found (the ticked ones are added):"), this);
  resultsLabel->setBuddy(m_pResults);

  m_pShown->setReadOnly(true);
  m_pShown->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_pShown->setTabChangesFocus(true);
  auto* shownLabel = new QLabel(QStringLiteral("&Record as it will be added:"), this);
  shownLabel->setBuddy(m_pShown);

  m_pAdd = m_pButtons->addButton(QStringLiteral("&Add"), QDialogButtonBox::AcceptRole);
  m_pButtons->addButton(QDialogButtonBox::Cancel);
  // Without auto-default, none of these buttons becomes the dialog's default merely by getting the
  // focus.
  AddButton()->setAutoDefault(false);
  CancelButton()->setAutoDefault(false);
  m_pLookUp->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(inputLabel);
  layout->addWidget(m_pInput, 1);
  layout->addLayout(lookUpRow);
  layout->addWidget(resultsLabel);
  layout->addWidget(m_pResults, 2);
  layout->addWidget(shownLabel);
  layout->addWidget(m_pShown, 2);
  layout->addWidget(m_pButtons);
  resize(640, 560);

  // Key_Return is the main key and Key_Enter the one on the keypad, so both need a shortcut.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, [this] { LookUp(); });
  }
  connect(m_pLookUp, &QPushButton::clicked, this, [this] { LookUp(); });
  connect(m_pInput, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(m_pResults, &QTreeWidget::currentItemChanged, this, [this] { ShowCurrent(); });
  // The choice is kept in the line, not just in the tree, since the rows are thrown away at each
  // rebuild. It lasts until the next LookUp clears the lines.
  connect(m_pResults, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    const int line = m_pResults->indexOfTopLevelItem(item);
    if (column != kIdentifierColumn || line < 0 || line >= static_cast<int>(m_lines.size())) return;
    m_lines[static_cast<std::size_t>(line)].unticked =
        item->checkState(kIdentifierColumn) == Qt::Unchecked;
    UpdateButtons();
  });
  connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &CAddFromIdentifierDlg::reject);
  m_pInput->setFocus();
  UpdateButtons();
}

// The callbacks given to m_lookup hold this, so the lookup is stopped while the members still
// exist.
CAddFromIdentifierDlg::~CAddFromIdentifierDlg() { m_lookup.Cancel(); }

QPushButton* CAddFromIdentifierDlg::AddButton() const { return m_pAdd; }

QPushButton* CAddFromIdentifierDlg::CancelButton() const {
  return m_pButtons->button(QDialogButtonBox::Cancel);
}

// During a lookup, Cancel or Esc stops it and leaves the dialog open with the answers so far; a
// further press closes the dialog.
void CAddFromIdentifierDlg::reject() {
  if (m_lookup.Running()) {
    m_lookup.Cancel();
    return;
  }
  QDialog::reject();
}

// Takes the prepared copies, so the keys are those shown. Unticked records were prepared along
// with the rest, so leaving one out does not change the keys of the others.
std::vector<exchange::ExchangeRecord> CAddFromIdentifierDlg::Chosen() const {
  std::vector<exchange::ExchangeRecord> chosen;
  for (std::size_t i = 0; i < m_lines.size() && i < m_prepared.size(); ++i)
    if (m_lines[i].record && !m_lines[i].unticked) chosen.push_back(m_prepared[i]);
  return chosen;
}

void CAddFromIdentifierDlg::LookUp() {
  // The shortcuts still get here while the button is disabled.
  if (m_lookup.Running()) return;
  m_lines.clear();
  std::vector<exchange::Identifier> identifiers;
  for (exchange::IdentifierLine& read :
       exchange::ReadIdentifiers(ToStdString(m_pInput->toPlainText()))) {
    Line line;
    line.typed = read.typed;
    line.identifier = read.identifier;
    if (read.identifier) {
      identifiers.push_back(*read.identifier);
    } else {
      // The failure starts with the typed text and ": ", a form that ShowLines relies on to cut
      // the prefix off. Being answered already, the line is not shown as waiting.
      line.failure = read.typed + ": " + read.problem;
      line.answered = true;
    }
    m_lines.push_back(std::move(line));
  }
  m_asked = 0;
  // The rows are in place before the lookup starts, so they read as waiting and a result finds its
  // line however soon it comes.
  ShowLines();
  if (identifiers.empty()) {
    m_pStatus->setText(m_lines.empty()
                           ? QStringLiteral("Type or paste an identifier first.")
                           : QStringLiteral("No line holds a DOI, an arXiv id or an ISBN."));
    UpdateButtons();
    return;
  }
  // Taken before the identifiers are moved into Start.
  const int count = static_cast<int>(identifiers.size());
  m_pStatus->setText(QStringLiteral("Looking up %1 of %2\u2026").arg(1).arg(count));
  m_lookup.Start(
      std::move(identifiers), [this](const exchange::LookupResult& result) { OnResult(result); },
      [this](bool cancelled) { OnFinished(cancelled); });
  // Comes after Start so that Running already tells of the new lookup, which locks the input and
  // Look Up.
  UpdateButtons();
}

void CAddFromIdentifierDlg::OnResult(const exchange::LookupResult& result) {
  // The answer goes to the first waiting line with this identifier, and the loop stops there. With
  // the same DOI on two lines, the first answer fills the upper line and a second one the lower.
  for (Line& line : m_lines) {
    if (line.answered || !line.identifier || !(*line.identifier == result.identifier)) continue;
    line.answered = true;
    line.record = result.record;
    line.failure = result.failure;
    break;
  }
  ++m_asked;
  // Unreadable lines are not counted. With three identifiers, the first answer makes m_asked 1 and
  // the text "Looking up 2 of 3"; after the third the text is left for OnFinished to replace.
  int count = 0;
  for (const Line& line : m_lines) count += line.identifier ? 1 : 0;
  if (m_asked < count)
    m_pStatus->setText(QStringLiteral("Looking up %1 of %2\u2026").arg(m_asked + 1).arg(count));
  ShowLines();
}

// Two records found from three readable lines and one unreadable line give "Found 2 of 3."
void CAddFromIdentifierDlg::OnFinished(bool cancelled) {
  int found = 0;
  int asked = 0;
  for (Line& line : m_lines) {
    if (!line.identifier) continue;
    ++asked;
    found += line.record ? 1 : 0;
    // A line without an answer would otherwise go on saying that it waits.
    if (!line.answered) {
      line.answered = true;
      line.failure = line.typed + ": not looked up (cancelled)";
    }
  }
  QString status = QStringLiteral("Found %1 of %2.").arg(found).arg(asked);
  if (cancelled) status = QStringLiteral("Cancelled. ") + status;
  m_pStatus->setText(status);
  ShowLines();
  UpdateButtons();
}

void CAddFromIdentifierDlg::ShowLines() {
  // Keys depend on every record found: each new answer may take a key that
  // an earlier one would otherwise have had, so all are prepared again.
  std::vector<exchange::ExchangeRecord> found;
  for (const Line& line : m_lines)
    if (line.record) found.push_back(*line.record);
  // Without a prepare function the records are shown and added as found.
  if (m_prepare) found = m_prepare(std::move(found));
  m_prepared.assign(m_lines.size(), exchange::ExchangeRecord{});
  std::size_t next = 0;
  for (std::size_t i = 0; i < m_lines.size(); ++i)
    if (m_lines[i].record && next < found.size()) m_prepared[i] = found[next++];

  // Setting the text of the first column would otherwise run the itemChanged handler before the
  // box has its state; it would read Unchecked and mark the record as left out.
  const QSignalBlocker block(m_pResults);
  // Read before clear removes the item. It is -1 when no row is current, which the clamp below
  // turns into row 0.
  const int current = m_pResults->indexOfTopLevelItem(m_pResults->currentItem());
  m_pResults->clear();
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const Line& line = m_lines[i];
    auto* item = new QTreeWidgetItem(m_pResults);
    item->setText(kIdentifierColumn, ToQString(line.typed));
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    if (line.record) {
      const exchange::ExchangeRecord& record = m_prepared[i];
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(kIdentifierColumn, line.unticked ? Qt::Unchecked : Qt::Checked);
      item->setText(kKeyColumn, ToQString(record.key));
      item->setText(kRecordColumn, ToQString(exchange::FormatReference(record).text));
    } else if (!line.answered) {
      item->setText(kRecordColumn, QStringLiteral("Waiting for an answer\u2026"));
    } else {
      // The identifier is named in the first column; the reason says why.
      const std::string& failure = line.failure;
      // A failure "abc: not found" for the typed text "abc" is shown as "not found"; the tool tip
      // keeps the whole text.
      const std::string named = line.typed + ": ";
      item->setText(kRecordColumn,
                    ToQString(failure.starts_with(named) ? failure.substr(named.size()) : failure));
      item->setForeground(kRecordColumn, QBrush(QColor(0xB0, 0x00, 0x20)));
      item->setToolTip(kRecordColumn, ToQString(failure));
    }
  }
  if (m_pResults->topLevelItemCount() > 0)
    m_pResults->setCurrentItem(
        m_pResults->topLevelItem(std::clamp(current, 0, m_pResults->topLevelItemCount() - 1)));
  // Signals are still blocked, so the change of current row does not update the text by itself.
  ShowCurrent();
  UpdateButtons();
}

void CAddFromIdentifierDlg::ShowCurrent() {
  const int line = m_pResults->indexOfTopLevelItem(m_pResults->currentItem());
  // No row is current when the tree is empty.
  if (line < 0 || line >= static_cast<int>(m_lines.size())) {
    m_pShown->clear();
    return;
  }
  const Line& shown = m_lines[static_cast<std::size_t>(line)];
  if (shown.record)
    m_pShown->setPlainText(ToQString(RecordText(m_prepared[static_cast<std::size_t>(line)])));
  else
    m_pShown->setPlainText(
        ToQString(shown.answered ? shown.failure : shown.typed + ": waiting for an answer"));
}

void CAddFromIdentifierDlg::UpdateButtons() {
  const bool running = m_lookup.Running();
  m_pLookUp->setEnabled(!running && !m_pInput->toPlainText().trimmed().isEmpty());
  m_pInput->setReadOnly(running);
  // Add waits for the end of the lookup because a further answer can still change the keys of
  // records already listed.
  AddButton()->setEnabled(!running && !Chosen().empty());
  // The two tips match the two things reject does.
  CancelButton()->setToolTip(running ? QStringLiteral("Stop looking up; the dialog stays open")
                                     : QStringLiteral("Close without adding anything"));
}
