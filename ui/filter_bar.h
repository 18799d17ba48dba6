#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CBibList;
class QLineEdit;
class QTimer;
class RecordTableModel;

namespace filter {
class LiveFilter;
class RecordIndex;
}  // namespace filter

/// The bar above the record list in which the user types a filter query;
/// each keystroke narrows the list's rows to the records that match
/// (filter::Query). On a large file the matching runs on a thread of its
/// own, and a newer keystroke cancels the one still running: typing is
/// never held up by the filter.
///
/// The records' search index is built when the bar opens, a part at a time
/// on every core, with the events that came meanwhile handled between the
/// parts: what is typed before it is ready goes into the box at once, and
/// the query applies when the index is complete. The parts are short rather
/// than the whole build on a thread because any event may change the
/// records, and a build reads them.
class FilterBar final : public QWidget {
  Q_OBJECT

 public:
  explicit FilterBar(CBibList& list, QWidget* parent = nullptr);
  ~FilterBar() override;

  /// Shows the bar with its query selected and gives it the focus.
  void Open();
  /// Empties the query, shows every record and hides the bar; the focus
  /// goes to the list.
  void Close();
  bool IsOpen() const { return m_bOpen; }
  QLineEdit* Edit() const { return m_pEdit; }
  /// Waits for the matching of the last keystroke to end; its rows are put
  /// in place when the event loop next runs.
  void WaitForMatch();
  /// True while the index is being built a part at a time.
  bool IsBuildingIndex() const { return m_pBuilding != nullptr; }

 signals:
  /// The rows of a query are in place: shown of total records.
  void RowsShown(int shown, int total);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnQueryChanged();
  /// Cancels the matching still running and waits for it.
  void StopMatching();
  /// Starts building the index unless it is there or under way; a small
  /// one is built at once.
  void StartIndex();
  /// Takes the next part of the records into the index being built.
  void BuildStep();
  /// Makes the index complete now, however long that takes.
  void EnsureIndex();
  /// Takes the records edited since the last query into the index again.
  void TakeEdits();
  /// The rows of the current query for the records as they are now.
  std::optional<std::vector<int>> Refilter();
  void PutInPlace(std::uint64_t generation, std::optional<std::vector<int>> rows, bool everything);

  CBibList& m_list;
  /// The list's model, which asks this bar for its rows; the window may
  /// destroy the list first.
  QPointer<RecordTableModel> m_pModel;
  QLineEdit* m_pEdit;
  std::unique_ptr<filter::LiveFilter> m_pFilter;  // null when the records changed
  /// The index while it is being built; null the rest of the time.
  std::unique_ptr<filter::RecordIndex> m_pBuilding;
  QTimer* m_pBuildTimer;
  /// Records told as edited since the index last took them. An edit is told
  /// before the form stores it, so they are taken at the next query.
  std::vector<int> m_edited;
  std::thread m_worker;
  std::atomic<bool> m_cancel{false};
  std::uint64_t m_generation = 0;
  bool m_bOpen = false;
  /// The model's next reset is one this bar asked for, with an index that
  /// is up to date.
  bool m_bOwnReset = false;
};
