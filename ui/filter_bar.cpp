#include "ui/filter_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "model/bib_database.h"
#include "model/record_filter.h"
#include "ui/bib_list.h"
#include "ui/qt_text.h"
#include "ui/record_table_model.h"

namespace {

// Below this many records a query is matched at once: it takes a few
// milliseconds, less than handing it to a thread and back.
constexpr int kMatchInPlaceBelow = 20000;

}  // namespace

FilterBar::FilterBar(CBibList& list, QWidget* parent)
    : QWidget(parent), m_list(list), m_pModel(&list.Model()), m_pEdit(new QLineEdit(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  auto* label = new QLabel(QStringLiteral("&Filter:"), this);
  label->setBuddy(m_pEdit);
  layout->addWidget(label);
  layout->addWidget(m_pEdit, 1);
  m_pEdit->setClearButtonEnabled(true);
  m_pEdit->setPlaceholderText(QStringLiteral("words, field:word, year:1990..2000, -word, \"a phrase\""));
  setWhatsThis(QStringLiteral(
      "Shows only the records that match every word typed, in the key or any field. field:word looks "
      "in one field, key:word in the key, year:1990..2000 takes a range, -word leaves out the records "
      "that match, \"words in quotes\" match as one phrase. Case and accents do not matter. Esc shows "
      "every record again."));
  connect(m_pEdit, &QLineEdit::textChanged, this, &FilterBar::OnQueryChanged);

  // An edited record is taken into the index again; a record added makes
  // the index stale; a change of the rows that reorders or removes records
  // asks for the query's rows again.
  RecordTableModel& model = m_list.Model();
  const auto edited = [this](const QModelIndex& top, const QModelIndex& bottom) {
    StopMatching();
    if (!m_pFilter || !m_list.m_pDatabase) return;
    for (int row = top.row(); row <= bottom.row(); ++row)
      m_pFilter->Update(*m_list.m_pDatabase, m_list.Model().RecordIndexOfRow(row));
  };
  connect(&model, &QAbstractItemModel::dataChanged, this, edited);
  const auto stale = [this] {
    StopMatching();
    m_pFilter.reset();
  };
  connect(&model, &QAbstractItemModel::rowsInserted, this, stale);
  // A reset that no query asked for comes with records reordered, removed
  // or read anew.
  connect(&model, &QAbstractItemModel::modelReset, this, [this, stale] {
    if (!std::exchange(m_bOwnReset, false)) stale();
  });
  model.SetRefilter([this] { return Refilter(); });
  hide();
}

FilterBar::~FilterBar() {
  StopMatching();
  if (m_pModel) m_pModel->SetRefilter({});
}

void FilterBar::Open() {
  m_bOpen = true;
  // The index is made now rather than at the first keystroke: on a file of
  // a million records that takes a second.
  if (m_list.m_pDatabase) EnsureIndex();
  show();
  m_pEdit->setFocus(Qt::ShortcutFocusReason);
  m_pEdit->selectAll();
}

void FilterBar::Close() {
  StopMatching();
  ++m_generation;
  {
    const QSignalBlocker blocker(m_pEdit);
    m_pEdit->clear();
  }
  m_pFilter.reset();
  m_bOwnReset = true;
  m_list.ShowOnly(std::nullopt);
  m_bOpen = false;
  hide();
  m_list.setFocus(Qt::OtherFocusReason);
  emit RowsShown(m_list.Model().RecordCount(), m_list.Model().RecordCount());
}

void FilterBar::WaitForMatch() {
  if (m_worker.joinable()) m_worker.join();
}

void FilterBar::keyPressEvent(QKeyEvent* event) {
  // Down or Enter moves on to the rows found.
  if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    m_list.setFocus(Qt::TabFocusReason);
    return;
  }
  QWidget::keyPressEvent(event);
}

void FilterBar::StopMatching() {
  if (!m_worker.joinable()) return;
  m_cancel = true;
  m_worker.join();
  m_cancel = false;
}

void FilterBar::EnsureIndex() {
  if (m_pFilter) return;
  filter::RecordIndex index;
  index.Build(*m_list.m_pDatabase);
  m_pFilter = std::make_unique<filter::LiveFilter>(std::move(index));
}

void FilterBar::OnQueryChanged() {
  StopMatching();
  const std::uint64_t generation = ++m_generation;
  if (!m_list.m_pDatabase) return;
  EnsureIndex();
  std::string query = ToStdString(m_pEdit->text());
  const bool everything = m_pFilter->Index().Parse(query).MatchesEverything();
  if (everything || m_pFilter->Index().Count() < kMatchInPlaceBelow) {
    PutInPlace(generation, m_pFilter->Apply(query), everything);
    return;
  }
  m_worker = std::thread([this, generation, query = std::move(query)] {
    std::optional<std::vector<int>> rows = m_pFilter->Apply(query, &m_cancel);
    if (!rows) return;
    const auto putInPlace = [this, generation, rows = std::move(rows)]() mutable {
      PutInPlace(generation, std::move(rows), false);
    };
    QMetaObject::invokeMethod(this, std::move(putInPlace), Qt::QueuedConnection);
  });
}

void FilterBar::PutInPlace(std::uint64_t generation, std::optional<std::vector<int>> rows, bool everything) {
  // The rows of a keystroke that a newer one replaced are never shown.
  if (generation != m_generation || !rows) return;
  if (everything) rows.reset();
  const int shown = rows ? static_cast<int>(rows->size()) : m_list.Model().RecordCount();
  m_bOwnReset = true;
  m_list.ShowOnly(std::move(rows));
  emit RowsShown(shown, m_list.Model().RecordCount());
}

std::optional<std::vector<int>> FilterBar::Refilter() {
  StopMatching();
  ++m_generation;
  m_pFilter.reset();
  if (!m_list.m_pDatabase) return std::nullopt;
  EnsureIndex();
  m_bOwnReset = true;
  const std::string query = ToStdString(m_pEdit->text());
  if (m_pFilter->Index().Parse(query).MatchesEverything()) return std::nullopt;
  std::optional<std::vector<int>> rows = m_pFilter->Apply(query);
  const int shown = rows ? static_cast<int>(rows->size()) : m_pFilter->Index().Count();
  const int total = m_pFilter->Index().Count();
  // Told once the reset around this call is over.
  QMetaObject::invokeMethod(
      this, [this, shown, total] { emit RowsShown(shown, total); }, Qt::QueuedConnection);
  return rows;
}
