#include "ui/filter_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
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
// Below this many records the index is built at once, in a few
// milliseconds; above, a part at a time, each part taking about this long.
constexpr int kBuildInPlaceBelow = 20000;
constexpr std::chrono::microseconds kBuildPartTime{8000};

}  // namespace

FilterBar::FilterBar(CBibList& list, QWidget* parent)
    : QWidget(parent),
      m_list(list),
      m_pModel(&list.Model()),
      m_pEdit(new QLineEdit(this)),
      m_pBuildTimer(new QTimer(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  // Alt+F stays the File menu's while the bar is shown.
  auto* label = new QLabel(QStringLiteral("Fil&ter:"), this);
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

  // The build's parts run one after another, each from the event loop.
  m_pBuildTimer->setInterval(0);
  connect(m_pBuildTimer, &QTimer::timeout, this, &FilterBar::BuildStep);

  // An edited record is taken into the index again; a record added makes
  // the index stale; a change of the rows that reorders or removes records
  // asks for the query's rows again.
  RecordTableModel& model = m_list.Model();
  connect(&model, &RecordTableModel::RecordEdited, this, [this](int index) {
    if (std::find(m_edited.begin(), m_edited.end(), index) == m_edited.end())
      m_edited.push_back(index);
  });
  const auto stale = [this] {
    StopMatching();
    m_pFilter.reset();
    m_edited.clear();
    // A build under way reads records that may have moved: it starts anew.
    if (m_pBuilding) {
      m_pBuilding.reset();
      m_pBuildTimer->stop();
      StartIndex();
    }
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
  // a million records that takes half a second, in which the first letters
  // are typed.
  StartIndex();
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
  m_pBuilding.reset();
  m_pBuildTimer->stop();
  m_edited.clear();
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

void FilterBar::StartIndex() {
  if (m_pFilter || m_pBuilding || !m_list.m_pDatabase) return;
  const CBibDatabase& db = *m_list.m_pDatabase;
  m_edited.clear();
  if (db.GetCount() < kBuildInPlaceBelow) {
    EnsureIndex();
    return;
  }
  m_pBuilding = std::make_unique<filter::RecordIndex>();
  m_pBuilding->Begin(db);
  m_pBuildTimer->start();
}

void FilterBar::BuildStep() {
  if (!m_pBuilding || !m_list.m_pDatabase) {
    m_pBuilding.reset();
    m_pBuildTimer->stop();
    return;
  }
  const CBibDatabase& db = *m_list.m_pDatabase;
  if (db.GetCount() != m_pBuilding->Count()) {
    // Records came or went without a word to the list: start again.
    m_pBuilding->Begin(db);
    return;
  }
  const bool complete = m_pBuilding->ContinueFor(db, kBuildPartTime);
  if (!complete) return;
  m_pBuildTimer->stop();
  m_pFilter = std::make_unique<filter::LiveFilter>(std::move(*m_pBuilding));
  m_pBuilding.reset();
  // What was typed while the index was built applies now.
  if (m_list.Model().IsFiltered() ||
      !m_pFilter->Index().Parse(ToStdString(m_pEdit->text())).MatchesEverything())
    OnQueryChanged();
}

void FilterBar::EnsureIndex() {
  if (m_pFilter || !m_list.m_pDatabase) return;
  const CBibDatabase& db = *m_list.m_pDatabase;
  m_pBuildTimer->stop();
  std::unique_ptr<filter::RecordIndex> building = std::move(m_pBuilding);
  if (!building || db.GetCount() != building->Count() ||
      !building->Continue(db, building->Count())) {
    building = std::make_unique<filter::RecordIndex>();
    building->Build(db);
    m_edited.clear();
  }
  m_pFilter = std::make_unique<filter::LiveFilter>(std::move(*building));
}

void FilterBar::TakeEdits() {
  if (!m_pFilter || !m_list.m_pDatabase) return;
  for (const int index : m_edited) m_pFilter->Update(*m_list.m_pDatabase, index);
  m_edited.clear();
}

void FilterBar::OnQueryChanged() {
  StopMatching();
  const std::uint64_t generation = ++m_generation;
  if (!m_list.m_pDatabase) return;
  // Until the index is complete the letters only go into the box; the
  // build applies the query when it is done.
  StartIndex();
  if (!m_pFilter) return;
  TakeEdits();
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
  m_pBuilding.reset();
  m_edited.clear();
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
