/*
 * Holds one change as the side the document does not have at the moment, and applies it by trading
 * the two. Undo and Redo run the same exchanges in opposite orders, because each list of indexes
 * is valid only for the list of records at one stage. DocumentParts does the same for what lies
 * outside the records, and PlaceCursor finishes both directions. SameRecord tells the recorder
 * what changed, and the byte counts let the history limit its memory.
 */
#include "app/undo_step.h"

#include <algorithm>
#include <utility>

#include "app/litmark_doc.h"

bool SameRecord(const CBibRecord& a, const CBibRecord& b) {
  if (a.m_nType != b.m_nType || a.m_strKey != b.m_strKey) return false;
  if (a.m_strExtra.str() != b.m_strExtra.str() || a.m_strLeading.str() != b.m_strLeading.str() ||
      a.m_strInside.str() != b.m_strInside.str() || a.m_strTypeName.str() != b.m_strTypeName.str())
    return false;
  // A slot past the last reads as empty and unmarked: a record stored
  // without its empty last slots holds the same.
  const int slots = std::max(a.FieldCount(), b.FieldCount());
  for (int i = 0; i < slots; ++i)
    if (a.FieldRef(i) != b.FieldRef(i) || a.IsPresentEmpty(i) != b.IsPresentEmpty(i)) return false;
  return true;
}

// Text lengths are counted, not capacities, plus 8 for each slot: slots of 10, 0 and 5 bytes add
// 39.
std::size_t RecordBytes(const CBibRecord& record) {
  std::size_t bytes = sizeof(CBibRecord) + record.m_strKey.size() + record.m_strExtra.size() +
                      record.m_strLeading.size() + record.m_strInside.size() +
                      record.m_strTypeName.size();
  for (int i = 0; i < record.FieldCount(); ++i) bytes += 8 + record.FieldRef(i).size();
  return bytes;
}

// Everything is copied, the entry types record by record, so later changes to the document don't
// reach the snapshot.
DocumentParts DocumentParts::Of(CLitmarkDoc& document) {
  const CBibDatabase& records = document.m_records;
  DocumentParts parts;
  parts.macroNames = records.m_astrMacroNames;
  parts.macroValues = records.m_astrMacroValues;
  parts.preamble = records.m_strPreamble;
  parts.trailingText = records.m_strTrailingText;
  parts.unreadText = records.m_strUnreadText;
  parts.form = records.Form();
  const CBibDatabase& definitions = document.m_definitions;
  parts.types.reserve(static_cast<std::size_t>(definitions.GetCount()));
  for (int i = 0; i < definitions.GetCount(); ++i) parts.types.push_back(*definitions.RecordAt(i));
  parts.mode = document.Mode();
  parts.modeReason = document.ModeReason();
  return parts;
}

// The form and the types are compared piece by piece. Giving std::equal both ends makes lists of
// different lengths unequal.
bool DocumentParts::operator==(const DocumentParts& other) const {
  return macroNames == other.macroNames && macroValues == other.macroValues &&
         preamble == other.preamble && trailingText == other.trailingText &&
         unreadText == other.unreadText && form.m_encoding == other.form.m_encoding &&
         form.m_nStrayBytes == other.form.m_nStrayBytes && form.m_bCrLf == other.form.m_bCrLf &&
         mode == other.mode && modeReason == other.modeReason &&
         std::equal(types.begin(), types.end(), other.types.begin(), other.types.end(), SameRecord);
}

std::size_t DocumentParts::Bytes() const {
  std::size_t bytes = sizeof(DocumentParts) + preamble.size() + trailingText.size() +
                      unreadText.size() + modeReason.size();
  for (const std::string& name : macroNames) bytes += sizeof(std::string) + name.size();
  for (const std::string& value : macroValues) bytes += sizeof(std::string) + value.size();
  for (const CBibRecord& type : types) bytes += RecordBytes(type);
  return bytes;
}

bool UndoStep::IsEmpty() const {
  return m_removedAt.empty() && m_order.empty() && m_insertedAt.empty() && m_changedAt.empty() &&
         !m_parts;
}

// Called once, when the step is made: the inserted records and the new contents are still in the
// list and are read from there. Both sides are counted, so the total holds after any Undo or Redo,
// and the history subtracts exactly what it added.
void UndoStep::CountBytes(const CBibDatabase& records) {
  std::size_t bytes = sizeof(UndoStep) + m_strName.size();
  bytes += sizeof(int) *
           (m_removedAt.size() + m_order.size() + m_insertedAt.size() + m_changedAt.size());
  for (const auto& record : m_removed) bytes += RecordBytes(*record);
  for (const int i : m_insertedAt)
    if (const CBibRecord* record = records.RecordAt(i)) bytes += RecordBytes(*record);
  for (std::size_t k = 0; k < m_changed.size(); ++k) {
    bytes += RecordBytes(m_changed[k]);
    if (const CBibRecord* record = records.RecordAt(m_changedAt[k])) bytes += RecordBytes(*record);
  }
  if (m_parts) bytes += 2 * m_parts->Bytes();  // the other side near enough
  m_nBytes = bytes;
}

bool UndoStep::Undo(CLitmarkDoc& document) {
  CBibDatabase& records = document.m_records;
  // Checked before anything is touched, so a refusal leaves the document as it was.
  if (records.GetCount() != m_nCountAfter) return false;
  if (m_parts) SwapParts(document, *m_parts);
  // The indexes in m_changedAt belong to the list after the change, so contents are swapped while
  // the inserted records are still in place.
  SwapChanged(records);
  m_inserted = records.TakeOut(m_insertedAt);
  if (!m_order.empty()) {
    std::vector<int> back(m_order.size());
    // This builds the inverse order: for m_order 2, 0, 1 it is 1, 2, 0, which puts each record
    // back where it came from.
    for (std::size_t i = 0; i < m_order.size(); ++i)
      back[static_cast<std::size_t>(m_order[i])] = static_cast<int>(i);
    records.Reorder(m_nOrderFrom, back);
  }
  // The indexes in m_removedAt fit only the old list, so the inserted records must be out and the
  // old order restored first.
  records.PutIn(m_removedAt, std::move(m_removed));
  // Emptied explicitly, since a move need not leave the vector empty.
  m_removed.clear();
  records.ForgetKeyIndex();
  PlaceCursor(records, m_cursorBefore);
  return true;
}

bool UndoStep::Redo(CLitmarkDoc& document) {
  CBibDatabase& records = document.m_records;
  if (records.GetCount() != m_nCountBefore) return false;
  // The removed records leave first, as their indexes are those of the list before the change; the
  // order covers only the kept ones.
  m_removed = records.TakeOut(m_removedAt);
  if (!m_order.empty()) records.Reorder(m_nOrderFrom, m_order);
  records.PutIn(m_insertedAt, std::move(m_inserted));
  m_inserted.clear();
  // The inserted records must be in by now, or the indexes of the changed ones would point at the
  // wrong places.
  SwapChanged(records);
  if (m_parts) SwapParts(document, *m_parts);
  records.ForgetKeyIndex();
  PlaceCursor(records, m_cursorAfter);
  return true;
}

// Swapping twice gives the first state again, so one method serves both directions.
void UndoStep::SwapChanged(CBibDatabase& records) {
  for (std::size_t k = 0; k < m_changedAt.size(); ++k)
    if (CBibRecord* record = records.RecordAt(m_changedAt[k])) std::swap(*record, m_changed[k]);
}

void UndoStep::SwapParts(CLitmarkDoc& document, DocumentParts& parts) {
  CBibDatabase& records = document.m_records;
  std::swap(records.m_astrMacroNames, parts.macroNames);
  std::swap(records.m_astrMacroValues, parts.macroValues);
  std::swap(records.m_strPreamble, parts.preamble);
  std::swap(records.m_strTrailingText, parts.trailingText);
  std::swap(records.m_strUnreadText, parts.unreadText);
  std::swap(records.Form(), parts.form);

  CBibDatabase& definitions = document.m_definitions;
  // The present types are moved out before DeleteAll destroys their records, and become the side
  // the step holds once the stored ones are in.
  std::vector<CBibRecord> types;
  types.reserve(static_cast<std::size_t>(definitions.GetCount()));
  for (int i = 0; i < definitions.GetCount(); ++i)
    types.push_back(std::move(*definitions.RecordAt(i)));
  definitions.DeleteAll();
  for (CBibRecord& type : parts.types)
    if (CBibRecord* added = definitions.AppendNew(0)) *added = std::move(type);
  parts.types = std::move(types);
  // The names and labels of the types are read again from the types now
  // held, and the working record has slots for the largest of them: a load
  // copies only as many slots as it has.
  definitions.m_astrTypeNames.clear();
  definitions.m_astrTypeLabels.clear();
  int most = 0;
  for (int t = 0; t < definitions.GetCount(); ++t)
    most = std::max(most, definitions.RecordAt(t)->FieldCount());
  // The working record only grows; slots beyond the largest type stay.
  CBibRecord& work = definitions.m_work;
  while (work.FieldCount() < most) work.SetField(work.FieldCount(), std::string_view());

  const DatabaseMode mode = document.Mode();
  // The reason is copied before PutBackMode replaces it, as the step needs the old one for the
  // next exchange.
  std::string reason = document.ModeReason();
  document.PutBackMode(parts.mode, std::move(parts.modeReason));
  parts.mode = mode;
  parts.modeReason = std::move(reason);
}

// The stored cursor is tried as it is. A position past the end goes to the last record; if that
// still gives no record, the record number, which counts from 1, is used: number 5 in a list of 3
// is clamped to index 2. The test for an empty list matters, since std::clamp needs an upper bound
// not below the lower one.
void UndoStep::PlaceCursor(CBibDatabase& records, const RecordCursor& cursor) {
  records.Cursor() = cursor;
  if (records.m_posCurrent >= records.GetCount()) records.MoveLast();
  if (!records.IsOnRecord() && !records.IsEmpty())
    records.MoveTo(std::clamp(cursor.m_nRecord - 1, 0, records.GetCount() - 1));
  records.LoadRecord(true);
}
