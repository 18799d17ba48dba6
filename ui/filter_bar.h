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
class RecordTableModel;

namespace filter {
class LiveFilter;
}

/// The bar above the record list in which the user types a filter query;
/// each keystroke narrows the list's rows to the records that match
/// (filter::Query). On a large file the matching runs on a thread of its
/// own, and a newer keystroke cancels the one still running: typing is
/// never held up by the filter.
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

 signals:
  /// The rows of a query are in place: shown of total records.
  void RowsShown(int shown, int total);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnQueryChanged();
  /// Cancels the matching still running and waits for it.
  void StopMatching();
  void EnsureIndex();
  /// The rows of the current query for the records as they are now.
  std::optional<std::vector<int>> Refilter();
  void PutInPlace(std::uint64_t generation, std::optional<std::vector<int>> rows, bool everything);

  CBibList& m_list;
  /// The list's model, which asks this bar for its rows; the window may
  /// destroy the list first.
  QPointer<RecordTableModel> m_pModel;
  QLineEdit* m_pEdit;
  std::unique_ptr<filter::LiveFilter> m_pFilter;  // null when the records changed
  std::thread m_worker;
  std::atomic<bool> m_cancel{false};
  std::uint64_t m_generation = 0;
  bool m_bOpen = false;
  /// The model's next reset is one this bar asked for, with an index that
  /// is up to date.
  bool m_bOwnReset = false;
};
