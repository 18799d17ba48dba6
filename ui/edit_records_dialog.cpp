/*
 * Lets the user describe one batch edit of the chosen records and shows beforehand what it would
 * change. A change in the widgets leads to Replan, directly or by way of RequestPlan, which puts
 * it off when there are many records. Replan reads the widgets through Edit, has PlanBatchEdit
 * work out m_plan and fills the summary, the list and the state of the OK button from it. The
 * records are only read here; the changes exist only in the plan.
 */
#include "ui/edit_records_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "model/bib_database.h"
#include "model/text.h"
#include "ui/qt_text.h"

namespace {

// In the order of BatchAction.
constexpr BatchAction kActions[] = {BatchAction::kSet, BatchAction::kClear, BatchAction::kRename,
                                    BatchAction::kReplace};

enum Column { kRecordColumn, kFieldColumn, kBeforeColumn, kAfterColumn };

// The names of the fields the records hold, in lower case and in order.
QStringList FieldNamesOf(const CBibDatabase& records, const std::vector<int>& indexes) {
  // A record holds only its values; their names stand at the same positions in the record of its
  // type. The set sorts them and drops repeats, so "Title" in one type and "title" in another are
  // offered once.
  std::set<std::string> names;
  const CBibDatabase* types = records.m_pTypes;
  for (const int index : indexes) {
    const CBibRecord* record = records.RecordAt(index);
    const CBibRecord* type = record && types ? types->RecordAt(record->m_nType) : nullptr;
    // An index without a record, or a record without a known type, adds no names.
    if (!type) continue;
    // The first empty name ends the type's fields, so the positions after it are not looked at.
    for (int i = 0;
         i < record->FieldCount() && i < type->FieldCount() && !type->FieldRef(i).empty(); ++i)
      if (!record->FieldRef(i).empty()) names.insert(text::ToLower(type->FieldRef(i)));
  }
  QStringList shown;
  for (const std::string& name : names) shown << ToQString(name);
  return shown;
}

// A field's text on one line of the list.
QString OneLine(std::string_view value) {
  // Each break character becomes a space of its own, so a CR LF pair shows as two spaces.
  QString shown = ToQString(value);
  shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return shown;
}

}  // namespace

CEditRecordsDlg::CEditRecordsDlg(const CBibDatabase& records, std::vector<int> indexes,
                                 QWidget* parent)
    : QDialog(parent),
      m_records(records),
      m_indexes(std::move(indexes)),
      m_pAction(new QComboBox(this)),
      m_pPages(new QStackedWidget(this)),
      m_pField(new QComboBox(this)),
      m_pTextLabel(new QLabel(QStringLiteral("&Text:"), this)),
      m_pText(new QLineEdit(this)),
      m_pFields(new QLineEdit(this)),
      m_pFind(new QLineEdit(this)),
      m_pReplace(new QLineEdit(this)),
      m_pRegex(new QCheckBox(QStringLiteral("Regular e&xpression"), this)),
      m_pMatchCase(new QCheckBox(QStringLiteral("&Match Case"), this)),
      m_pWholeWord(new QCheckBox(QStringLiteral("&Whole Word"), this)),
      m_pSummary(new QLabel(this)),
      m_pChanges(new QTreeWidget(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_pPlanTimer(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Edit Selected Records"));
  // The entries must stand in the order of kActions, where the chosen index is looked up: entry 2,
  // "Rename a field", is kActions[2], kRename.
  m_pAction->addItems({QStringLiteral("Set a field to a text"), QStringLiteral("Clear a field"),
                       QStringLiteral("Rename a field"), QStringLiteral("Find and replace")});
  auto* top = new QFormLayout;
  auto* actionLabel = new QLabel(QStringLiteral("&Edit:"), this);
  actionLabel->setBuddy(m_pAction);
  top->addRow(actionLabel, m_pAction);

  auto* fieldPage = new QWidget(m_pPages);
  auto* fieldForm = new QFormLayout(fieldPage);
  fieldForm->setContentsMargins(0, 0, 0, 0);
  // Editable, so that a field none of the records has yet can be typed; NoInsert keeps typed names
  // out of the list.
  m_pField->setEditable(true);
  m_pField->setInsertPolicy(QComboBox::NoInsert);
  // Uses m_indexes, because the parameter has been moved from by now.
  m_pField->addItems(FieldNamesOf(records, m_indexes));
  // Adding the items selected the first one; this takes it back, so that no field is preset.
  m_pField->setCurrentIndex(-1);
  auto* fieldLabel = new QLabel(QStringLiteral("&Field:"), fieldPage);
  fieldLabel->setBuddy(m_pField);
  fieldForm->addRow(fieldLabel, m_pField);
  m_pTextLabel->setBuddy(m_pText);
  fieldForm->addRow(m_pTextLabel, m_pText);
  // The order of the two addWidget calls counts: the action's handler shows this page as 0 and the
  // replace page as 1.
  m_pPages->addWidget(fieldPage);

  auto* replacePage = new QWidget(m_pPages);
  auto* replaceForm = new QFormLayout(replacePage);
  replaceForm->setContentsMargins(0, 0, 0, 0);
  m_pFields->setPlaceholderText(QStringLiteral("every field, or names such as title, note"));
  const auto addRow = [replacePage, replaceForm](const QString& label, QWidget* field) {
    auto* shown = new QLabel(label, replacePage);
    shown->setBuddy(field);
    replaceForm->addRow(shown, field);
  };
  addRow(QStringLiteral("In fie&lds:"), m_pFields);
  addRow(QStringLiteral("Fin&d what:"), m_pFind);
  addRow(QStringLiteral("Re&place with:"), m_pReplace);
  auto* options = new QHBoxLayout;
  options->addWidget(m_pRegex);
  options->addWidget(m_pMatchCase);
  options->addWidget(m_pWholeWord);
  options->addStretch(1);
  replaceForm->addRow(QString(), options);
  m_pPages->addWidget(replacePage);

  m_pSummary->setWordWrap(true);
  m_pChanges->setColumnCount(4);
  m_pChanges->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("Field"),
                               QStringLiteral("Now"), QStringLiteral("Afterwards")});
  m_pChanges->setRootIsDecorated(false);
  m_pChanges->setUniformRowHeights(true);
  m_pChanges->header()->setSectionResizeMode(kRecordColumn, QHeaderView::ResizeToContents);
  m_pChanges->header()->setSectionResizeMode(kFieldColumn, QHeaderView::ResizeToContents);
  m_pChanges->header()->setSectionResizeMode(kBeforeColumn, QHeaderView::Stretch);
  m_pChanges->header()->setSectionResizeMode(kAfterColumn, QHeaderView::Stretch);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_pPages);
  layout->addWidget(m_pSummary);
  layout->addWidget(m_pChanges, 1);
  layout->addWidget(m_pButtons);
  resize(640, 440);

  // Connected only now, since filling the boxes above sends these signals too and would plan with
  // a half-built dialog.
  connect(m_pAction, &QComboBox::currentIndexChanged, this, [this, fieldForm](int action) {
    const bool replace = kActions[action] == BatchAction::kReplace;
    m_pPages->setCurrentIndex(replace ? 1 : 0);
    // The box is as high as the page shown, not as the highest page.
    for (int page = 0; page < m_pPages->count(); ++page)
      m_pPages->widget(page)->setSizePolicy(QSizePolicy::Preferred, page == m_pPages->currentIndex()
                                                                        ? QSizePolicy::Preferred
                                                                        : QSizePolicy::Ignored);
    // Clearing needs no text, so the row goes, label included. Renaming uses the same box for the
    // new name and changes its label instead.
    fieldForm->setRowVisible(m_pText, kActions[action] != BatchAction::kClear);
    m_pTextLabel->setText(kActions[action] == BatchAction::kRename ? QStringLiteral("New &name:")
                                                                   : QStringLiteral("&Text:"));
    Replan();
  });
  // The handler above does not run for the action shown first, so the hidden replace page is taken
  // out of the height here.
  replacePage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  connect(m_pField, &QComboBox::currentTextChanged, this, [this] { Replan(); });
  for (QLineEdit* edit : {m_pText, m_pFields, m_pFind, m_pReplace})
    connect(edit, &QLineEdit::textChanged, this, [this] { RequestPlan(); });
  for (QCheckBox* box : {m_pRegex, m_pMatchCase, m_pWholeWord})
    connect(box, &QCheckBox::toggled, this, [this] { RequestPlan(); });
  // Starting a running timer begins its 300 ms anew, so a burst of typing is planned once, after
  // the last key.
  m_pPlanTimer->setSingleShot(true);
  m_pPlanTimer->setInterval(300);
  connect(m_pPlanTimer, &QTimer::timeout, this, [this] { Replan(); });
  connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The first plan, so that the summary and the OK button are right before anything is entered.
  Replan();
}

CEditRecordsDlg::~CEditRecordsDlg() = default;

QPushButton* CEditRecordsDlg::OkButton() const { return m_pButtons->button(QDialogButtonBox::Ok); }

BatchEdit CEditRecordsDlg::Edit() const {
  BatchEdit edit;
  // A box without a selection has index -1, which would read before the array; it counts as the
  // first action.
  edit.action = kActions[std::max(0, m_pAction->currentIndex())];
  edit.field = ToStdString(m_pField->currentText().trimmed());
  // A new name loses the spaces around it, while a field's text keeps them, as they may be meant.
  edit.text = ToStdString(edit.action == BatchAction::kRename ? m_pText->text().trimmed()
                                                              : m_pText->text());
  // "title, , note" gives title and note. A box left empty gives an empty list, which the
  // placeholder describes as every field.
  for (const QString& name : m_pFields->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!name.trimmed().isEmpty()) edit.fields.push_back(ToStdString(name.trimmed()));
  edit.find = ToStdString(m_pFind->text());
  edit.replacement = ToStdString(m_pReplace->text());
  edit.options =
      PatternOptions{m_pRegex->isChecked(), m_pMatchCase->isChecked(), m_pWholeWord->isChecked()};
  return edit;
}

void CEditRecordsDlg::RequestPlan() {
  if (m_indexes.size() <= kRecordsPlannedAtOnce) {
    Replan();
    return;
  }
  // m_plan still belongs to the earlier input until the timer fires; with OK enabled, the user
  // could accept changes that do not match what the boxes say.
  OkButton()->setEnabled(false);
  m_pSummary->setText(QStringLiteral("Working out the changes..."));
  m_pPlanTimer->start();
}

void CEditRecordsDlg::Replan() {
  // A plan made now covers whatever a waiting timer was started for, so that one need not run as
  // well.
  m_pPlanTimer->stop();
  m_plan = PlanBatchEdit(m_records, Edit(), m_indexes);
  m_pSummary->setText(ToQString(DescribeBatchPlan(m_plan)));
  // OK needs a plan without an error and with at least one change.
  OkButton()->setEnabled(!m_plan.error && !m_plan.changes.empty());

  m_pChanges->clear();
  // Only the list is cut at kShownChanges; m_plan keeps all the changes.
  const std::size_t shown = std::min<std::size_t>(m_plan.changes.size(), kShownChanges);
  for (std::size_t i = 0; i < shown; ++i) {
    const FieldChange& change = m_plan.changes[i];
    const CBibRecord* record = m_records.RecordAt(change.record);
    auto* item = new QTreeWidgetItem(m_pChanges);
    // Shown counting from 1: index 4 with key "a1" reads "5 (a1)", and just "5" when the key is
    // empty or there is no record.
    item->setText(kRecordColumn,
                  ToQString(text::FillIn(
                      record && !record->m_strKey.empty() ? "%1 (%2)" : "%1",
                      {std::to_string(change.record + 1), record ? record->m_strKey : ""})));
    // A text that moves to another field shows both names, as in "note → annote".
    item->setText(kFieldColumn,
                  ToQString(change.movedTo.empty() ? change.field
                                                   : change.field + " \u2192 " + change.movedTo));
    item->setText(kBeforeColumn, OneLine(change.before));
    // An empty text afterwards is shown as a removal, so that the cell does not look unfilled.
    item->setText(kAfterColumn,
                  change.after.empty() ? QStringLiteral("(removed)") : OneLine(change.after));
  }
  // With 20 changes beyond the limit, the last row reads "… and 20 more", spanned over all columns
  // so that it does not widen the first.
  if (m_plan.changes.size() > shown) {
    auto* more = new QTreeWidgetItem(m_pChanges);
    more->setText(
        kRecordColumn,
        ToQString(text::FillIn("… and %1 more", {std::to_string(m_plan.changes.size() - shown)})));
    more->setFirstColumnSpanned(true);
  }
}
