/*
 * Runs a find and replace dialog over the fields of a database it only reads. Find Next builds a
 * pattern from the controls, searches the chosen records from m_from and shows the hit in its
 * context; Replace works out a change for that hit, hands it to m_apply and searches on. Replace
 * All plans every change at once and hands them over together. Changing a text, an option or the
 * scope calls Restart, so m_hit belongs to the controls as they stand.
 */
#include "ui/replace_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/bib_database.h"
#include "model/text.h"
#include "ui/qt_text.h"

namespace {

// Characters of the field shown on either side of a match.
constexpr std::size_t kContext = 30;

// m_pMatch shows rich text, so a "<" or "&" from a field has to be escaped or it would be read as
// markup.
QString Escaped(std::string_view utf8) { return ToQString(utf8).toHtmlEscaped(); }

std::string FieldName(const CBibDatabase& records, const CBibRecord& record, int slot) {
  const CBibRecord* type = records.m_pTypes ? records.m_pTypes->RecordAt(record.m_nType) : nullptr;
  return type ? std::string(type->FieldRef(slot)) : std::string();
}

}  // namespace

CReplaceDlg::CReplaceDlg(const CBibDatabase& records, std::vector<int> selected,
                         const std::string& findText, bool matchCase, ApplyChanges apply,
                         ShowRecord show, QWidget* parent)
    : QDialog(parent),
      m_records(records),
      m_selected(std::move(selected)),
      m_apply(std::move(apply)),
      m_show(std::move(show)),
      m_pFind(new QLineEdit(ToQString(findText), this)),
      m_pReplace(new QLineEdit(this)),
      m_pMatchCase(new QCheckBox(QStringLiteral("&Match Case"), this)),
      m_pWholeWord(new QCheckBox(QStringLiteral("&Whole Word"), this)),
      m_pRegex(new QCheckBox(QStringLiteral("Regular e&xpression"), this)),
      m_pSelected(new QRadioButton(QStringLiteral("&Selected records"), this)),
      m_pAll(new QRadioButton(QStringLiteral("All &records"), this)),
      m_pMatch(new QLabel(this)),
      m_pStatus(new QLabel(this)),
      m_pFindNext(new QPushButton(QStringLiteral("&Find Next"), this)),
      m_pReplaceOne(new QPushButton(QStringLiteral("R&eplace"), this)),
      m_pReplaceAll(new QPushButton(QStringLiteral("Replace &All"), this)) {
  setWindowTitle(QStringLiteral("Replace"));
  auto* form = new QFormLayout;
  auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
  findLabel->setBuddy(m_pFind);
  form->addRow(findLabel, m_pFind);
  auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
  replaceLabel->setBuddy(m_pReplace);
  form->addRow(replaceLabel, m_pReplace);
  m_pMatchCase->setChecked(matchCase);

  auto* options = new QHBoxLayout;
  options->addWidget(m_pMatchCase);
  options->addWidget(m_pWholeWord);
  options->addWidget(m_pRegex);
  options->addStretch(1);
  auto* scope = new QGroupBox(QStringLiteral("Look in the fields of"), this);
  auto* scopeLayout = new QHBoxLayout(scope);
  scopeLayout->addWidget(m_pSelected);
  scopeLayout->addWidget(m_pAll);
  scopeLayout->addStretch(1);
  // As with Find, the selection is where to look when there is one.
  (m_selected.size() > 1 ? m_pSelected : m_pAll)->setChecked(true);
  // With one record selected, all records are preset but the selection can still be chosen; with
  // none it cannot.
  m_pSelected->setEnabled(!m_selected.empty());

  m_pMatch->setTextFormat(Qt::RichText);
  m_pMatch->setWordWrap(true);
  m_pMatch->setMinimumHeight(m_pMatch->fontMetrics().lineSpacing() * 3);
  m_pMatch->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_pStatus->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
  m_pFindNext->setDefault(true);
  // The action role leaves the dialog open after a click; Close has the reject role, which ends
  // it.
  buttons->addButton(m_pFindNext, QDialogButtonBox::ActionRole);
  buttons->addButton(m_pReplaceOne, QDialogButtonBox::ActionRole);
  buttons->addButton(m_pReplaceAll, QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);

  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addLayout(options);
  left->addWidget(scope);
  left->addWidget(m_pMatch);
  left->addWidget(m_pStatus);
  left->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addWidget(buttons);
  resize(560, 300);

  connect(m_pFindNext, &QPushButton::clicked, this, &CReplaceDlg::OnFindNext);
  connect(m_pReplaceOne, &QPushButton::clicked, this, &CReplaceDlg::OnReplace);
  connect(m_pReplaceAll, &QPushButton::clicked, this, &CReplaceDlg::OnReplaceAll);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // What to look for, or where, changed: a match shown is no longer one.
  for (QLineEdit* edit : {m_pFind, m_pReplace})
    connect(edit, &QLineEdit::textEdited, this, [this] { Restart(); });
  // m_pAll needs no connection: the two radio buttons exclude each other in their group box, so a
  // switch either way toggles m_pSelected.
  for (QAbstractButton* box :
       std::initializer_list<QAbstractButton*>{m_pMatchCase, m_pWholeWord, m_pRegex, m_pSelected})
    connect(box, &QAbstractButton::toggled, this, [this] { Restart(); });
  Restart();
}

CReplaceDlg::~CReplaceDlg() = default;

std::string CReplaceDlg::FindText() const { return ToStdString(m_pFind->text()); }

bool CReplaceDlg::MatchCase() const { return m_pMatchCase->isChecked(); }

std::optional<TextPattern> CReplaceDlg::Pattern() {
  TextPattern pattern(
      FindText(), ToStdString(m_pReplace->text()),
      PatternOptions{m_pRegex->isChecked(), m_pMatchCase->isChecked(), m_pWholeWord->isChecked()});
  // On an error the callers return at once, so the hit shown and the search position stay as they
  // were.
  if (const auto& error = pattern.Error()) {
    m_pStatus->setText(ToQString(DescribePatternError(*error)));
    return std::nullopt;
  }
  return pattern;
}

std::vector<int> CReplaceDlg::Scope() const {
  if (m_pSelected->isChecked()) return m_selected;
  // The records are counted at each call, so the list follows a database that has grown or shrunk
  // while the dialog is open.
  std::vector<int> all(static_cast<std::size_t>(m_records.GetCount()));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return all;
}

void CReplaceDlg::Restart() {
  m_hit.reset();
  const std::vector<int> scope = Scope();
  // The search starts at the first record in scope, or at 0 when the scope is empty. The status
  // text is not touched here, so callers set their own message.
  m_from = TextHit{scope.empty() ? 0 : scope.front(), 0, 0, 0};
  m_bFromStart = true;
  m_pMatch->clear();
  m_pReplaceOne->setEnabled(false);
}

void CReplaceDlg::OnFindNext() {
  const std::optional<TextPattern> pattern = Pattern();
  if (!pattern) return;
  m_hit = FindNextMatch(m_records, *pattern, Scope(), m_from);
  if (!m_hit) {
    // Read before Restart, which sets m_bFromStart to true again; otherwise the end of a search
    // that had found matches would be reported as a text not found.
    const bool anywhere = !m_bFromStart;
    Restart();
    m_pStatus->setText(
        anywhere ? QStringLiteral(
                       "There are no more matches; Find Next starts again at the first record.")
                 : QStringLiteral("The text was not found."));
    return;
  }
  m_from = *m_hit;
  // The next search starts past this match: a hit at 5 of length 3 goes on at 8. The step is at
  // least 1, since an empty match, which a regular expression can give, would otherwise be found
  // at the same place again.
  m_from.start += std::max<std::size_t>(m_hit->length, 1);
  m_bFromStart = false;
  m_pStatus->clear();
  ShowHit();
  // Calling an empty std::function would throw, so the caller may leave this one out.
  if (m_show) m_show(m_hit->record);
}

// Needs m_hit to be set, as it is read without a test.
void CReplaceDlg::ShowHit() {
  const CBibRecord& record = *m_records.RecordAt(m_hit->record);
  const std::string_view value = record.FieldRef(m_hit->slot);
  const std::size_t from = m_hit->start > kContext ? m_hit->start - kContext : 0;
  // Hits count characters but substr counts bytes, so each bound is converted. A hit at 40 of
  // length 5 shows characters 10 up to 75; one at 12 starts from 0 and gets no leading ellipsis.
  const auto at = [value](std::size_t chars) { return text::ByteOffsetOfChar(value, chars); };
  const std::size_t begin = at(from);
  const std::size_t start = at(m_hit->start);
  const std::size_t end = at(m_hit->start + m_hit->length);
  const std::size_t last = at(m_hit->start + m_hit->length + kContext);
  const QString where = ToQString(
      text::FillIn("Record %1 (%2), %3:", {std::to_string(m_hit->record + 1), record.m_strKey,
                                           FieldName(m_records, record, m_hit->slot)}));
  m_pMatch->setText(where.toHtmlEscaped() + QStringLiteral("<br>") +
                    (begin > 0 ? QStringLiteral("…") : QString()) +
                    Escaped(value.substr(begin, start - begin)) + QStringLiteral("<b><u>") +
                    Escaped(value.substr(start, end - start)) + QStringLiteral("</u></b>") +
                    Escaped(value.substr(end, last - end)) +
                    (last < value.size() ? QStringLiteral("…") : QString()));
  m_pReplaceOne->setEnabled(true);
}

void CReplaceDlg::OnReplace() {
  const std::optional<TextPattern> pattern = Pattern();
  if (!pattern) return;
  // With no match shown, the first press only finds one, so that the user sees it before it is
  // changed.
  if (!m_hit) {
    OnFindNext();
    return;
  }
  const HitReplacement replaced = ReplaceMatch(m_records, *pattern, *m_hit);
  QString said;
  if (replaced.change) {
    // ReplaceMatch only works out the change; m_apply makes it. Until now m_from counts in the old
    // text: with "cat" at 5 replaced by "horse" it is 8, inside a word that now ends at 10, so
    // replaced.next takes its place. When nothing is changed, m_from stays past the match and the
    // search skips it.
    m_apply("Replace", {*replaced.change});
    m_from = replaced.next;
  } else if (replaced.outcome == ReplacedValue::Outcome::kUnbalanced) {
    said = QStringLiteral(
        "That match was left as it was: the braces or quotes would no longer match.");
  }
  OnFindNext();
  // OnFindNext clears or overwrites the status, so the notice is put in front of its text
  // afterwards.
  if (!said.isEmpty()) m_pStatus->setText(said + QLatin1Char(' ') + m_pStatus->text());
}

void CReplaceDlg::OnReplaceAll() {
  const std::optional<TextPattern> pattern = Pattern();
  if (!pattern) return;
  const ReplacePlan plan = PlanReplaceAll(m_records, *pattern, Scope());
  // All changes go over in one call and so make one step; when there are none, no empty step is
  // made.
  if (!plan.changes.empty()) m_apply("Replace All", plan.changes);
  // The hit shown and m_from may point into values that have just changed, so both are dropped.
  Restart();
  m_pStatus->setText(ToQString(DescribeReplaceAll(plan)));
}
