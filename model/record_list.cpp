/*
 * Owns the records in order and moves one cursor over them. A move sets the position, the two end
 * flags and the record number together; off an end the position is -1 and the flags tell which end
 * was passed, so that the next move can come back in. Records that are removed, replaced or
 * emptied away pass through LetGo, which hands them to the keeper if one is set. TakeOut, PutIn
 * and Reorder shift records without touching the cursor, so callers must place it again
 * afterwards.
 */
#include "model/record_list.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "model/messages.h"

CRecordList::~CRecordList() = default;

CBibRecord* CRecordList::GetCurrent() const {
  return m_posCurrent >= 0 ? m_records[static_cast<std::size_t>(m_posCurrent)].get() : nullptr;
}

// Without a current position the record passed in is destroyed on return, as the list had taken
// ownership of it.
void CRecordList::SetCurrent(std::unique_ptr<CBibRecord> record) {
  if (m_posCurrent < 0) return;
  std::unique_ptr<CBibRecord>& place = m_records[static_cast<std::size_t>(m_posCurrent)];
  LetGo(std::move(place));
  place = std::move(record);
}

// The parameter owns the record: if it is not moved to the keeper, it is destroyed when this
// returns. Null pointers are skipped, so slots already emptied by a move leave nothing in the
// keeper.
void CRecordList::LetGo(std::unique_ptr<CBibRecord> record) {
  if (m_pKeptRemoved && record) m_pKeptRemoved->push_back(std::move(record));
}

CBibRecord* CRecordList::RecordAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_records[static_cast<std::size_t>(index)].get();
}

// On an empty list both flags are set, and m_nRecord keeps its former value.
CBibRecord* CRecordList::MoveFirst() {
  if (m_records.empty()) {
    m_posCurrent = -1;
    m_bBOF = m_bEOF = true;
    return nullptr;
  }
  m_posCurrent = 0;
  m_bBOF = m_bEOF = false;
  m_nRecord = 1;
  return GetCurrent();
}

CBibRecord* CRecordList::MoveLast() {
  if (m_records.empty()) return MoveFirst();
  m_posCurrent = GetCount() - 1;
  m_bBOF = m_bEOF = false;
  m_nRecord = GetCount();
  return GetCurrent();
}

// Stepping off the last of 3 records gives target 3, so the position becomes -1 and m_bEOF is set
// while m_nRecord stays 3. From before the start the target is index 0.
CBibRecord* CRecordList::MoveNext() {
  int target;
  if (m_posCurrent >= 0) {
    target = m_posCurrent + 1;
  } else if (m_bBOF) {
    target = 0;
  } else {
    return nullptr;  // past the end: stays
  }
  if (target >= GetCount()) {
    m_posCurrent = -1;
    m_bEOF = true;
    return nullptr;
  }
  m_posCurrent = target;
  m_bBOF = m_bEOF = false;
  m_nRecord = target + 1;
  return GetCurrent();
}

// The mirror of MoveNext: from past the end it returns to the last record. In an empty list that
// target is -1, so the cursor stays off.
CBibRecord* CRecordList::MovePrev() {
  int target;
  if (m_posCurrent >= 0) {
    target = m_posCurrent - 1;
  } else if (m_bEOF) {
    target = GetCount() - 1;
  } else {
    return nullptr;  // before the start: stays
  }
  if (target < 0) {
    m_posCurrent = -1;
    m_bBOF = true;
    return nullptr;
  }
  m_posCurrent = target;
  m_bBOF = m_bEOF = false;
  m_nRecord = target + 1;
  return GetCurrent();
}

CBibRecord* CRecordList::MoveTo(int index) {
  if (index < 0 || index >= GetCount()) return MoveFirst();
  m_posCurrent = index;
  m_bBOF = m_bEOF = false;
  m_nRecord = index + 1;
  return GetCurrent();
}

void CRecordList::SaveCursor() { m_saved = Cursor(); }

void CRecordList::RestoreCursor() {
  // A saved position can outlive records removed since; it then stands for
  // the end it fell off.
  Cursor() = m_saved;
  // With 4 records left, a saved index of 4 has no record any more. The saved copy itself is not
  // altered and can be restored again.
  if (m_saved.m_posCurrent >= GetCount()) {
    m_posCurrent = -1;
    m_bEOF = true;
  }
}

void CRecordList::RemoveCurrent() {
  if (m_posCurrent < 0) return;
  LetGo(std::move(m_records[static_cast<std::size_t>(m_posCurrent)]));
  // LetGo left a null pointer in this slot; erasing it brings the following record to the same
  // index, so that record becomes current under the same number.
  m_records.erase(m_records.begin() + m_posCurrent);
  // Removing the last of 3 records leaves index 2 with no record: the cursor goes past the end and
  // its number drops from 3 to 2.
  if (m_posCurrent >= GetCount()) {
    m_posCurrent = -1;
    m_nRecord -= 1;
    m_bEOF = true;
  }
}

void CRecordList::DeleteAll() {
  if (m_pKeptRemoved)
    for (auto& record : m_records) LetGo(std::move(record));
  m_records.clear();
  m_posCurrent = -1;
  m_bBOF = m_bEOF = true;
  m_nRecord = 0;
}

void CRecordList::TakeRecords(CRecordList& other) {
  m_records.insert(m_records.end(), std::make_move_iterator(other.m_records.begin()),
                   std::make_move_iterator(other.m_records.end()));
  // The pointers left in other are null by now, so its keeper receives none of the moved records;
  // this call empties the vector and resets its cursor.
  other.DeleteAll();
}

// Taking {1, 3} from A B C D E returns B D and leaves A C E. The records go to the caller, not
// through LetGo. A repeated or descending index would no longer equal i, and nothing after it
// would be taken.
std::vector<std::unique_ptr<CBibRecord>> CRecordList::TakeOut(const std::vector<int>& indexes) {
  std::vector<std::unique_ptr<CBibRecord>> taken;
  taken.reserve(indexes.size());
  std::size_t next = 0;  // the next of indexes to take
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    if (next < indexes.size() && static_cast<std::size_t>(indexes[next]) == i) {
      taken.push_back(std::move(m_records[i]));
      ++next;
    } else {
      // While nothing has been taken, kept equals i and the pointer is moved onto itself, which
      // unique_ptr allows.
      m_records[kept++] = std::move(m_records[i]);
    }
  }
  m_records.resize(kept);
  return taken;
}

// Undoes TakeOut when given the same indexes: putting B D at {1, 3} into A C E gives A B C D E.
// indexes needs an entry for each of records.
void CRecordList::PutIn(const std::vector<int>& indexes,
                        std::vector<std::unique_ptr<CBibRecord>> records) {
  std::vector<std::unique_ptr<CBibRecord>> merged;
  merged.reserve(m_records.size() + records.size());
  std::size_t next = 0;
  std::size_t old = 0;
  while (next < records.size() || old < m_records.size()) {
    // The size of merged is the index the next record will get. Once the old records run out, the
    // rest are appended whatever their indexes say.
    if (next < records.size() &&
        (static_cast<std::size_t>(indexes[next]) <= merged.size() || old == m_records.size()))
      merged.push_back(std::move(records[next++]));
    else
      merged.push_back(std::move(m_records[old++]));
  }
  m_records = std::move(merged);
}

void CRecordList::Reorder(int first, const std::vector<int>& order) {
  std::vector<std::unique_ptr<CBibRecord>> part;
  part.reserve(order.size());
  const auto base = m_records.begin() + first;
  // The records are gathered outside the list first, since writing them in place would overwrite
  // some not yet moved. With first 2 and order {2, 0, 1}, X Y Z at indexes 2 to 4 become Z X Y.
  for (const int from : order) part.push_back(std::move(base[from]));
  std::move(part.begin(), part.end(), base);
}

void CRecordList::ReportOutOfMemory() {
  if (m_pMessages) m_pMessages->Warning("Insufficient Memory");
}

CBibRecord* CRecordList::AppendNew(int type) {
  try {
    m_records.push_back(std::make_unique<CBibRecord>(type));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    m_bBOF = m_bEOF = false;
    m_nRecord = GetCount();
    return nullptr;
  }
  m_posCurrent = GetCount() - 1;
  m_bBOF = m_bEOF = false;
  m_nRecord = GetCount();
  return GetCurrent();
}

// The new record goes in front of the current one, which moves up by one index, or to the front of
// the list when the cursor is off an end.
CBibRecord* CRecordList::InsertNew(std::unique_ptr<CBibRecord> record) {
  const int index = m_posCurrent >= 0 ? m_posCurrent : 0;
  try {
    m_records.insert(m_records.begin() + index, std::move(record));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    m_bBOF = m_bEOF = false;
    m_nRecord = GetCount();
    return nullptr;
  }
  m_posCurrent = index;
  m_bBOF = m_bEOF = false;
  // Equal to the number the cursor had whenever it stood on a record; at the
  // front of a list whose cursor was off an end it is 1.
  m_nRecord = index + 1;
  return GetCurrent();
}
