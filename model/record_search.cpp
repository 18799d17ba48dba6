#include "model/bib_database.h"

#include <atomic>

#include "model/parallel.h"

namespace {

// Character index of the first occurrence of pattern in value, or -1.
int FindIn(std::string_view value, std::string_view pattern, bool matchCase) {
  if (matchCase) {
    const std::size_t at = value.find(pattern);
    return at == std::string::npos ? -1 : static_cast<int>(text::CharIndexOfByte(value, at));
  }
  const std::size_t at = text::FindLowerCase(value, pattern);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The key first, then the fields while they have a name.
template <typename NameOf, typename ValueOf>
bool Match(const std::string& key, const NameOf& nameOf, const ValueOf& valueOf, std::string_view pattern,
           bool matchCase, int& field, int& position) {
  position = FindIn(key, pattern, matchCase);
  field = position >= 0 ? -1 : -2;
  for (int i = 0; position < 0 && !nameOf(i).empty(); ++i) {
    position = FindIn(valueOf(i), pattern, matchCase);
    if (position >= 0) field = i;
  }
  return position >= 0;
}

// What FieldName(i) and FieldValue(i) of a records database give once a
// record of its list has been loaded without synchronisation and the
// definitions have been moved to its entry type, as stepping through the
// list with the Go operations does, found without loading anything: the
// search over every record then only reads, and can read on every core.
class LoadedRecordView {
 public:
  explicit LoadedRecordView(const CBibDatabase& db)
      : m_db(db), m_slots(db.SlotCount()), m_types(db.m_pTypes), m_typeSlots(m_types ? m_types->SlotCount() : 0) {}

  std::string_view Value(const CBibRecord& r, int i) const {
    // Loading copies the first m_slots slots and leaves the others alone.
    return i < m_slots ? r.FieldRef(i) : m_db.m_work.FieldRef(i);
  }

  std::string_view Name(const CBibRecord& r, int i) const {
    if (!m_types) return Value(r, i);
    // The definitions move to the record numbered by the type, to their
    // first record when there is none such, and nowhere when they are empty.
    const CBibRecord* type = m_types->RecordAt(r.m_nType);
    if (!type) type = m_types->RecordAt(0);
    if (!type || i >= m_typeSlots) return m_types->m_work.FieldRef(i);
    return type->FieldRef(i);
  }

  bool Match(const CBibRecord& r, std::string_view pattern, bool matchCase, int& field, int& position) const {
    return ::Match(
        r.m_strKey, [&](int i) { return Name(r, i); },
        [&](int i) { return Value(r, i); }, pattern, matchCase, field, position);
  }

 private:
  const CBibDatabase& m_db;
  int m_slots;
  const CBibDatabase* m_types;
  int m_typeSlots;
};

}  // namespace

bool CBibDatabase::MatchCurrent(int& field, int& position, std::string_view pattern, bool matchCase) {
  return Match(
      m_work.m_strKey, [&](int i) { return FieldName(i); },
      [&](int i) { return FieldValue(i); }, pattern, matchCase, field, position);
}

bool CBibDatabase::Find(int& field, int& position, std::string_view pattern, bool fromBeginning,
                        bool backward, bool matchCase, bool selectionOnly, bool markAll) {
  field = -2;
  position = -1;
  StoreRecord();
  SaveCursor();

  bool searching = true;
  if (fromBeginning) {
    backward ? GoLast(true) : GoFirst(true);
  } else if (!backward) {
    if (IsLast())
      searching = false;
    else
      GoNext(true);
  } else {
    if (IsFirst())
      searching = false;
    else
      GoPrev(true);
  }

  // Every record is searched through the fields of its own entry type, as
  // loading it with the definitions synchronised would show them; only the
  // record found is loaded.
  const LoadedRecordView view(*this);
  const auto searched = [&](const CBibRecord& r) { return !selectionOnly || r.m_bSelected; };
  bool matched = false;
  if (searching && IsOnRecord() && markAll) {
    // Each record's mark depends on that record alone, so the order of
    // visiting does not matter: from the start to either end.
    const int start = m_posCurrent;
    const int first = backward ? 0 : start;
    const int last = backward ? start : GetCount() - 1;
    std::atomic<bool> any{false};
    parallel::ForRanges(static_cast<std::size_t>(last - first) + 1, 2048, m_nThreads,
                        [&](std::size_t, std::size_t begin, std::size_t end) {
                          bool found = false;
                          for (std::size_t k = begin; k < end; ++k) {
                            CBibRecord& r = *RecordAt(first + static_cast<int>(k));
                            if (!searched(r)) continue;
                            int f = -2;
                            int p = -1;
                            const bool hit = view.Match(r, pattern, matchCase, f, p);
                            r.m_bWasSelected = r.m_bSelected;
                            r.m_bSelected = hit;
                            found = found || hit;
                          }
                          if (found) any = true;
                        });
    matched = any;
  } else if (searching && IsOnRecord()) {
    for (int i = m_posCurrent; i >= 0 && i < GetCount(); i += backward ? -1 : 1) {
      const CBibRecord& r = *RecordAt(i);
      if (searched(r) && view.Match(r, pattern, matchCase, field, position)) {
        MoveTo(i);
        LoadRecord(true);
        return true;
      }
    }
    field = -2;
    position = -1;
  }

  if (markAll) {
    RestoreCursor();
    LoadRecord(false);
    if (!matched) SetAllMarks(true);
  }
  if (!matched) RestoreCursor();
  LoadRecord(true);
  return matched;
}
