/*
 * Keeps a list of steps with a mark, m_nDone, between those done and those undone, and makes new
 * steps by comparing a document before and after a change. A StepRecorder notes the state when
 * constructed; Finish, called directly or by the destructor, has MakeStep work out the difference
 * and hands it to UndoHistory::Add. UndoDocumentStep and RedoDocumentStep move the mark back and
 * forward and set the modified flag from it. When a step does not fit the records, the history is
 * emptied and the document marked unsaved.
 */
#include "app/undo_history.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/litmark_doc.h"
#include "model/messages.h"

// ---------------------------------------------------------------------------
// The history

namespace {
constexpr std::string_view kAbandoned =
    "The records were changed in a way the undo history did not follow, so it cannot go back "
    "or forward safely. It has been emptied; the records are as they are now.";
}  // namespace

std::string UndoHistory::UndoName() const {
  return CanUndo() ? m_steps[m_nDone - 1]->Name() : std::string();
}

std::string UndoHistory::RedoName() const {
  return CanRedo() ? m_steps[m_nDone]->Name() : std::string();
}

// The mark moves only once the step has been applied. With three steps done, m_steps[2] is taken
// back and m_nDone becomes 2, which makes the same step the next one for Redo.
bool UndoHistory::Undo(CLitmarkDoc& document) {
  if (!CanUndo()) return false;
  if (m_steps[m_nDone - 1]->Undo(document)) {
    --m_nDone;
    return true;
  }
  Abandon(document);
  return false;
}

bool UndoHistory::Redo(CLitmarkDoc& document) {
  if (!CanRedo()) return false;
  if (m_steps[m_nDone]->Redo(document)) {
    ++m_nDone;
    return true;
  }
  Abandon(document);
  return false;
}

// Clear by itself would count the document as saved, so MarkUnsaved must come after it.
void UndoHistory::Abandon(CLitmarkDoc& document) {
  Clear();
  MarkUnsaved();
  document.SetModifiedFlag(true);
  document.GetMessages().Warning(std::string(kAbandoned));
}

void UndoHistory::Add(std::unique_ptr<UndoStep> step) {
  // An empty step returns before the undone steps are cut off, so a change that did nothing leaves
  // Redo possible.
  if (!step || step->IsEmpty()) return;
  for (std::size_t i = m_nDone; i < m_steps.size(); ++i) m_nBytes -= m_steps[i]->Bytes();
  m_steps.resize(m_nDone);
  // With three steps, saved at 3 and two undone, a new step cuts the list to one: 3 > 1, and the
  // mark is dropped. Had the save been at 1, it would still be reachable and stay.
  if (m_saved && *m_saved > m_nDone) m_saved.reset();  // the saved state was undone and is gone
  m_nBytes += step->Bytes();
  m_steps.push_back(std::move(step));
  m_nDone = m_steps.size();
  // The size test keeps the step just added even when it alone exceeds the byte limit.
  while (m_steps.size() > 1 && (m_steps.size() > m_nMaxSteps || m_nBytes > m_nMaxBytes))
    DropOldest();
}

// Positions count from the front, so losing the first step shifts both marks down by one. A save
// mark of 0 stood before that step, where Undo can no longer reach, and is reset instead.
void UndoHistory::DropOldest() {
  m_nBytes -= m_steps.front()->Bytes();
  m_steps.erase(m_steps.begin());
  if (m_nDone > 0) --m_nDone;
  if (m_saved && *m_saved == 0)
    m_saved.reset();
  else if (m_saved)
    --*m_saved;
}

void UndoHistory::Clear() {
  m_steps.clear();
  m_nDone = 0;
  m_nBytes = 0;
  m_saved = 0;
}

void UndoHistory::TakePendingEdits() {
  // The hook may itself record a step, and the recorder's constructor calls back into here; the
  // flag stops that second round. During a recording the hook is not run, as its step would be
  // swallowed by the outer one.
  if (m_bTakingPendingEdits || m_nRecording > 0 || !m_pendingEdits) return;
  m_bTakingPendingEdits = true;
  try {
    m_pendingEdits();
  } catch (...) {
    m_bTakingPendingEdits = false;
    throw;
  }
  m_bTakingPendingEdits = false;
}

// ---------------------------------------------------------------------------
// Watching a change

StepRecorder::StepRecorder(CLitmarkDoc& document, StepScope scope, std::string name)
    : m_document(document), m_scope(scope), m_strName(std::move(name)) {
  UndoHistory& history = document.History();
  m_bActive = !history.IsRecording();
  // An inner recorder leaves the counter and the record list's keeper alone; its Finish returns
  // false and the outer recorder sees the change.
  if (!m_bActive) return;
  // Typing not yet ended is a step of its own, before this one.
  history.TakePendingEdits();
  // Counted only after the pending edits are taken, or TakePendingEdits would return at once and
  // the typing would merge into this step.
  ++history.m_nRecording;

  CBibDatabase& records = document.m_records;
  if (m_scope == StepScope::kCurrentRecord && !records.IsOnRecord())
    m_scope = StepScope::kRecordList;
  m_nCountBefore = records.GetCount();
  m_cursor = records.Cursor();
  // The list is noted as pointers, so MakeStep can tell a moved record from a new one by its
  // address, without comparing contents.
  if (m_scope != StepScope::kCurrentRecord) {
    m_before.reserve(static_cast<std::size_t>(m_nCountBefore));
    for (int i = 0; i < m_nCountBefore; ++i) m_before.push_back(records.RecordAt(i));
  }
  if (m_scope == StepScope::kEverything) {
    m_copies.reserve(m_before.size());
    for (const CBibRecord* record : m_before) m_copies.push_back(*record);
  }
  m_pCurrent = records.GetCurrent();
  if (m_pCurrent) m_current = *m_pCurrent;
  // Removed records are kept alive in m_letGo until the step is made. Their contents can then go
  // into the step, and no new record can take a removed one's address and pass for it.
  records.KeepRemovedRecords(&m_letGo);
  m_parts = DocumentParts::Of(document);
}

StepRecorder::~StepRecorder() {
  if (m_bFinished) return;
  try {
    Finish();
  } catch (...) {
    // Out of memory while taking the step: the history can no longer say
    // how to go back.
    m_document.History().Clear();
    m_document.History().MarkUnsaved();
  }
}

bool StepRecorder::Finish() {
  if (m_bFinished || !m_bActive) return false;
  m_bFinished = true;
  UndoHistory& history = m_document.History();
  // The watch ends before the step is built, so that even if MakeStep throws, the database no
  // longer points at m_letGo and the history no longer counts a recording.
  m_document.m_records.KeepRemovedRecords(nullptr);
  --history.m_nRecording;
  std::unique_ptr<UndoStep> step = MakeStep();
  m_letGo.clear();
  if (!step) {
    // The change did what its scope said it would not: no step can take it
    // back, nor any before it.
    history.Clear();
    history.MarkUnsaved();
    m_document.SetModifiedFlag(true);
    return false;
  }
  if (step->IsEmpty()) return false;
  history.Add(std::move(step));
  m_document.SetModifiedFlag(true);
  return true;
}

std::unique_ptr<UndoStep> StepRecorder::MakeStep() {
  CBibDatabase& records = m_document.m_records;
  auto step = std::make_unique<UndoStep>(m_strName);
  step->m_cursorBefore = m_cursor;
  step->m_cursorAfter = records.Cursor();
  step->m_nCountBefore = m_nCountBefore;
  step->m_nCountAfter = records.GetCount();

  if (m_scope == StepScope::kCurrentRecord) {
    // In this scope the list itself must be untouched: same count, nothing let go, and the same
    // object at the same place. Otherwise the one saved copy cannot describe the change, and the
    // null result makes Finish empty the history.
    if (records.GetCount() != m_nCountBefore || !m_letGo.empty() ||
        records.RecordAt(m_cursor.m_posCurrent) != m_pCurrent)
      return nullptr;
    if (!SameRecord(*m_current, *m_pCurrent)) {
      step->m_changedAt.push_back(m_cursor.m_posCurrent);
      step->m_changed.push_back(std::move(*m_current));
    }
  } else {
    const int countBefore = m_nCountBefore;
    const int countAfter = records.GetCount();
    std::vector<const CBibRecord*> after;
    after.reserve(static_cast<std::size_t>(countAfter));
    for (int i = 0; i < countAfter; ++i) after.push_back(records.RecordAt(i));
    auto before = [&](int i) { return m_before[static_cast<std::size_t>(i)]; };
    auto now = [&](int i) { return after[static_cast<std::size_t>(i)]; };

    // Only the records between the common beginning and end of the two
    // lists can have come, gone or moved.
    int head = 0;
    while (head < countBefore && head < countAfter && before(head) == now(head)) ++head;
    // The tail stops where the head ended, so no record is counted in both. From A B C D to A C B
    // D, head and tail are 1 each and only B and C are looked at further.
    int tail = 0;
    while (tail < countBefore - head && tail < countAfter - head &&
           before(countBefore - 1 - tail) == now(countAfter - 1 - tail))
      ++tail;
    std::unordered_map<const CBibRecord*, int> placeBefore;
    for (int i = head; i < countBefore - tail; ++i) placeBefore.emplace(before(i), i);

    std::vector<char> kept(static_cast<std::size_t>(countBefore), 1);
    // Records of the head and tail are kept by definition; those of the middle count as removed
    // until the loop below finds them in the new list.
    for (int i = head; i < countBefore - tail; ++i) kept[static_cast<std::size_t>(i)] = 0;
    const bool everything = !m_copies.empty();
    std::vector<int> keptInNewOrder;              // indexes before, of the middle's kept records
    std::vector<std::pair<int, int>> keptPlaces;  // before and after, of the kept records watched
    if (everything)
      for (int i = 0; i < head; ++i) keptPlaces.emplace_back(i, i);
    for (int j = head; j < countAfter - tail; ++j) {
      const auto found = placeBefore.find(now(j));
      if (found == placeBefore.end()) {
        step->m_insertedAt.push_back(j);
        continue;
      }
      kept[static_cast<std::size_t>(found->second)] = 1;
      keptInNewOrder.push_back(found->second);
      if (everything || now(j) == m_pCurrent) keptPlaces.emplace_back(found->second, j);
    }
    for (int k = 0; k < tail; ++k) {
      const int i = countBefore - 1 - k;
      const int j = countAfter - 1 - k;
      if (everything || now(j) == m_pCurrent) keptPlaces.emplace_back(i, j);
    }
    if (!everything && m_pCurrent) {
      for (int i = 0; i < head; ++i)
        if (now(i) == m_pCurrent) keptPlaces.emplace_back(i, i);
    }
    for (int i = head; i < countBefore - tail; ++i)
      if (!kept[static_cast<std::size_t>(i)]) step->m_removedAt.push_back(i);

    // Old indexes are turned into ranks among the kept middle records, since removals leave gaps
    // between them. Old indexes 7, 3, 5 in the new order become 2, 0, 1.
    if (!std::is_sorted(keptInNewOrder.begin(), keptInNewOrder.end())) {
      // Among the kept records, the middle ones start at head.
      std::vector<int> sorted = keptInNewOrder;
      std::sort(sorted.begin(), sorted.end());
      step->m_nOrderFrom = head;
      step->m_order.reserve(keptInNewOrder.size());
      for (const int index : keptInNewOrder)
        step->m_order.push_back(static_cast<int>(
            std::lower_bound(sorted.begin(), sorted.end(), index) - sorted.begin()));
    }

    // What left the list: as it was before the change, which may have
    // changed it first.
    std::unordered_map<const CBibRecord*, std::unique_ptr<CBibRecord>*> letGo;
    for (auto& record : m_letGo) letGo.emplace(record.get(), &record);
    for (const int i : step->m_removedAt) {
      const CBibRecord* record = before(i);
      // With full copies the old contents come from there, and the removed object itself is freed
      // with m_letGo.
      if (!m_copies.empty()) {
        step->m_removed.push_back(
            std::make_unique<CBibRecord>(std::move(m_copies[static_cast<std::size_t>(i)])));
        continue;
      }
      const auto found = letGo.find(record);
      // A record that left the list without reaching m_letGo can't be put back, so there is no
      // step.
      if (found == letGo.end()) return nullptr;
      step->m_removed.push_back(std::move(*found->second));
      // The record may have been edited before it was removed; the copy taken at the start
      // restores what it held.
      if (record == m_pCurrent) *step->m_removed.back() = *m_current;
    }

    // What changed in place.
    for (const auto& [i, j] : keptPlaces) {
      // The place after the change is stored, because the step swaps contents while the list
      // stands in its new form.
      const CBibRecord* record = now(j);
      if (everything) {
        CBibRecord& copy = m_copies[static_cast<std::size_t>(i)];
        if (SameRecord(copy, *record)) continue;
        step->m_changedAt.push_back(j);
        step->m_changed.push_back(std::move(copy));
      } else if (record == m_pCurrent && !SameRecord(*m_current, *record)) {
        step->m_changedAt.push_back(j);
        // Moving is possible because the current record has at most one place in keptPlaces, and a
        // removed record has none.
        step->m_changed.push_back(std::move(*m_current));
      }
    }
  }

  DocumentParts parts = DocumentParts::Of(m_document);
  if (!(parts == *m_parts)) step->m_parts = std::move(*m_parts);
  step->CountBytes(records);
  return step;
}

// ---------------------------------------------------------------------------

bool UndoDocumentStep(CLitmarkDoc& document) {
  UndoHistory& history = document.History();
  // Typing under way becomes a step first, so it is what Undo takes back, not the step before it.
  history.TakePendingEdits();
  if (!history.Undo(document)) return false;
  document.SetModifiedFlag(!history.IsAtSaved());
  return true;
}

bool RedoDocumentStep(CLitmarkDoc& document) {
  UndoHistory& history = document.History();
  // If typing was under way, its new step discards the undone ones, and Redo then finds nothing to
  // do.
  history.TakePendingEdits();
  if (!history.Redo(document)) return false;
  document.SetModifiedFlag(!history.IsAtSaved());
  return true;
}
