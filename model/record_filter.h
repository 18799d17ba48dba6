#pragma once

// The live filter: a query typed above the list, and the records that match
// it.
//
// A query is words separated by blanks; a record matches when it matches
// every word. A word matches anywhere in the key or in any field; written
// field:word it matches in that field only, key:word in the key only;
// field:1990..2000 matches when the first number in the field lies in the
// range (either end may be left out); a word with a leading "-" excludes
// the records it matches; "words in quotes" match as one phrase. Case,
// accents and TeX's ways of writing them are ignored (text::SearchForm).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CBibDatabase;

namespace filter {

struct Term {
  /// The field's name in search form; empty for anywhere, "key" for the key.
  std::string field;
  /// In search form; empty for a range.
  std::string text;
  bool exclude = false;
  bool range = false;
  std::int64_t low = 0;
  std::int64_t high = 0;

  friend bool operator==(const Term&, const Term&) = default;
};

struct Query {
  std::vector<Term> terms;

  /// The query typed. A name before ":" counts as a field only when
  /// isField says so (or it is "key"); otherwise, as in a web address, the
  /// whole word is searched for. Without isField every name is a field.
  /// Words that are empty in search form (a lone "-", "author:") are left
  /// out, so a query being typed matches what its finished words match.
  static Query Parse(std::string_view typed, const std::function<bool(std::string_view)>& isField = {});

  bool MatchesEverything() const { return terms.empty(); }
  /// True when every record this query matches is matched by previous as
  /// well: previous's terms in the same order, each made only narrower, and
  /// perhaps terms after them. Filtering previous's result then gives the
  /// same records as filtering them all.
  bool Narrows(const Query& previous) const;

  friend bool operator==(const Query&, const Query&) = default;
};

/// The search form of every record of a records database, taken at one
/// moment, and the matching of queries against it. Matching only reads, so
/// it may run on another thread while the database changes; an index that
/// no longer reflects the database is built again.
class RecordIndex {
 public:
  RecordIndex();
  ~RecordIndex();
  RecordIndex(RecordIndex&&) noexcept;
  RecordIndex& operator=(RecordIndex&&) noexcept;

  /// Takes the stored records of db (the working record counts only once it
  /// is stored), on every core.
  void Build(const CBibDatabase& db);

  /// Build a part at a time: Begin takes db's entry types and record count,
  /// each Continue the next count records (or what is left of them), on
  /// every core. db must keep its records in place between the calls; an
  /// edit of one is told by Update as for a finished index. Continue is true
  /// once the last record is in.
  void Begin(const CBibDatabase& db);
  bool Continue(const CBibDatabase& db, int count);
  /// Continue with as many records as take about time, as the parts before
  /// it took theirs: a part grows or shrinks with the load of the machine.
  bool ContinueFor(const CBibDatabase& db, std::chrono::microseconds time);
  /// The records taken so far; Count() once the index is complete.
  int Taken() const;
  bool IsComplete() const { return Taken() == m_count; }

  /// Takes the stored record at index of db again, after an edit of it
  /// (not after records were added, removed or moved: Build is for those).
  /// A record a partial index has yet to take is left to Continue.
  void Update(const CBibDatabase& db, int index);

  int Count() const;
  /// The room the search texts take, in bytes.
  std::size_t Bytes() const;
  /// True when some entry type of the database names a field so, in search
  /// form.
  bool IsField(std::string_view name) const;
  Query Parse(std::string_view typed) const;

  /// Indexes, ascending, of the records that match; among, when given, are
  /// the only records tried (ascending indexes, as a previous result). An
  /// index still being built tries the records taken so far.
  /// Nothing when cancel became true before the work was done.
  std::optional<std::vector<int>> Match(const Query& query, const std::vector<int>* among = nullptr,
                                        const std::atomic<bool>* cancel = nullptr) const;

 private:
  struct Piece;
  std::string_view RecordText(int index) const;
  void AppendRecordText(const CBibDatabase& db, int index, std::string& out) const;

  std::vector<Piece> m_pieces;
  std::vector<int> m_pieceStarts;  // index of the first record of each piece
  int m_taken = 0;
  int m_partSize = 0;  // ContinueFor's next part, in records
  std::vector<std::string> m_fieldNames;
  /// The field numbers of each entry type's slots.
  std::vector<std::vector<int>> m_slotIds;
  /// Records taken again by Update, whose texts are kept apart.
  std::vector<bool> m_updated;
  std::unordered_map<int, std::string> m_updates;
  int m_count = 0;
  unsigned m_threads = 0;  // the database's, at Build
};

/// A filter as the list runs it, one query after another: the first query
/// tries every record, a query that narrows the one before tries only that
/// one's result.
class LiveFilter {
 public:
  explicit LiveFilter(RecordIndex index) : m_index(std::move(index)) {}

  const RecordIndex& Index() const { return m_index; }
  /// RecordIndex::Update; the next query tries every record again.
  void Update(const CBibDatabase& db, int index);

  /// The records that match typed; nothing when cancelled (the previous
  /// result is kept for the next query then).
  std::optional<std::vector<int>> Apply(std::string_view typed, const std::atomic<bool>* cancel = nullptr);

 private:
  RecordIndex m_index;
  std::optional<Query> m_lastQuery;
  std::vector<int> m_lastResult;
};

}  // namespace filter
