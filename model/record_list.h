#pragma once

#include <memory>
#include <vector>

#include "model/bib_record.h"

class Messages;

/// Where a record list's cursor stands. A value: saving, restoring or
/// handing the cursor to another list is one assignment, whatever it holds.
struct RecordCursor {
  int m_nRecord = 0;      // number of the current record, from 1
  int m_posCurrent = -1;  // index of the current record; -1 off either end
  bool m_bBOF = true;
  bool m_bEOF = true;

  bool operator==(const RecordCursor&) const = default;
};

/// The ordered records of a database and one cursor over them. Records are
/// held by index so that moving to a record number is immediate. The cursor's
/// members are the list's own, through its RecordCursor.
class CRecordList : public RecordCursor {
 public:
  explicit CRecordList(Messages* messages = nullptr) : m_pMessages(messages) {}
  CRecordList(const CRecordList&) = delete;
  CRecordList& operator=(const CRecordList&) = delete;
  virtual ~CRecordList();

  void SetMessages(Messages* messages) { m_pMessages = messages; }
  Messages* GetMessages() const { return m_pMessages; }

  CBibRecord* GetCurrent() const;
  /// Replaces the record at the cursor (nothing without a current position).
  void SetCurrent(std::unique_ptr<CBibRecord> record);
  CBibRecord* MoveFirst();
  CBibRecord* MoveLast();
  CBibRecord* MoveNext();
  CBibRecord* MovePrev();
  /// Index from 0; an index with no record moves to the first record.
  CBibRecord* MoveTo(int index);
  RecordCursor& Cursor() { return *this; }
  const RecordCursor& Cursor() const { return *this; }
  void SaveCursor();
  void RestoreCursor();
  void RemoveCurrent();
  void DeleteAll();
  CBibRecord* AppendNew(int type);
  CBibRecord* InsertNew(std::unique_ptr<CBibRecord> record);
  /// Moves every record of other, in order, to the end of this list without
  /// moving this list's cursor; other is left empty.
  void TakeRecords(CRecordList& other);

  /// While kept is set, every record the list lets go of (removed, replaced
  /// or emptied away) is moved to kept instead of being destroyed, so that
  /// whoever watches a change can give it back; nullptr ends that.
  void KeepRemovedRecords(std::vector<std::unique_ptr<CBibRecord>>* kept) { m_pKeptRemoved = kept; }
  /// Takes the records at indexes (ascending, each in range) out of the
  /// list in one pass and returns them in that order. The cursor keeps its
  /// numbers; the caller places it again.
  std::vector<std::unique_ptr<CBibRecord>> TakeOut(const std::vector<int>& indexes);
  /// Puts records in, in one pass, so that records[k] stands at indexes[k]
  /// (ascending) of the list that results. The cursor keeps its numbers.
  void PutIn(const std::vector<int>& indexes, std::vector<std::unique_ptr<CBibRecord>> records);
  /// Reorders the count records from index first on so that the one at
  /// first + order[i] comes to first + i; order is a permutation of 0 to
  /// count - 1.
  void Reorder(int first, const std::vector<int>& order);

  int GetCount() const { return static_cast<int>(m_records.size()); }
  bool IsEmpty() const { return m_records.empty(); }
  /// Record at index (from 0) without moving the cursor; none out of range.
  CBibRecord* RecordAt(int index) const;
  bool IsOnRecord() const { return m_posCurrent >= 0; }
  bool IsFirst() const { return m_posCurrent >= 0 && m_posCurrent == 0; }
  bool IsLast() const { return m_posCurrent >= 0 && m_posCurrent == GetCount() - 1; }

 protected:
  std::vector<std::unique_ptr<CBibRecord>>& Records() { return m_records; }

 private:
  void ReportOutOfMemory();
  void LetGo(std::unique_ptr<CBibRecord> record);

  std::vector<std::unique_ptr<CBibRecord>> m_records;
  Messages* m_pMessages = nullptr;

  RecordCursor m_saved;
  std::vector<std::unique_ptr<CBibRecord>>* m_pKeptRemoved = nullptr;
};
