/*
 * Finds matches in the named fields of records and works out what replacing them would give,
 * without changing the database: the results are hits, changes and plans for the caller to apply.
 * FindNextMatch supplies a hit, ReplaceMatch turns it into a change and the place to search on
 * from, and PlanReplaceAll gathers the changes of many records for DescribeReplaceAll to sum up.
 * Positions in a hit count from the start of the stored value, while the pattern sees only its
 * searched part, so the marker length is added or subtracted at that border.
 */
#include "model/record_replace.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "model/bib_database.h"
#include "model/parallel.h"
#include "model/text.h"
#include "model/text_pattern.h"

namespace {

// The slots of a record that are fields: those its type names.
int NamedSlots(const CBibDatabase& records, const CBibRecord& record) {
  // An entry type is itself a record, whose fields hold the names of the slots; the first empty
  // name ends them. A record whose type is not found has no named slots and so is not searched.
  const CBibRecord* type = records.m_pTypes ? records.m_pTypes->RecordAt(record.m_nType) : nullptr;
  if (!type) return 0;
  int named = 0;
  while (named < type->FieldCount() && !type->FieldRef(named).empty()) ++named;
  // A type may name more slots than the record holds: with 5 names and 3 fields the result is 3,
  // which keeps slot numbers in range for FieldRef.
  return std::min(named, record.FieldCount());
}

std::string FieldNameOf(const CBibDatabase& records, const CBibRecord& record, int slot) {
  const CBibRecord* type = records.m_pTypes ? records.m_pTypes->RecordAt(record.m_nType) : nullptr;
  return type ? text::ToLower(type->FieldRef(slot)) : std::string();
}

// The searched part is taken to be the tail of the stored value, so the difference in length is
// also the offset between positions in the two.
std::size_t MarkerLength(std::string_view stored) {
  return stored.size() - SearchedPart(stored).size();
}

// Records a thread takes at least, where there are that many.
constexpr std::size_t kRecordsPerRange = 2000;

// Adds what Replace All changes in the record at index to plan.
void PlanRecord(const CBibDatabase& records, const TextPattern& pattern, int index,
                ReplacePlan& plan) {
  const CBibRecord* record = records.RecordAt(index);
  if (!record) return;
  bool changed = false;
  const int slots = NamedSlots(records, *record);
  for (int slot = 0; slot < slots; ++slot) {
    const std::string_view stored = record->FieldRef(slot);
    // Empty fields are passed over, so a pattern that can match empty text does not fill them in.
    if (stored.empty()) continue;
    const ReplacedValue value = ReplaceInValue(pattern, stored);
    // Inside this switch, continue goes on to the next slot, while break leads to the code below
    // that records the change.
    switch (value.outcome) {
      case ReplacedValue::Outcome::kUnchanged:
        continue;
      case ReplacedValue::Outcome::kUnbalanced:
        ++plan.unbalanced;
        continue;
      case ReplacedValue::Outcome::kStopped:
        ++plan.stopped;
        continue;
      case ReplacedValue::Outcome::kChanged:
        break;
    }
    // stored is a view into the record, so the change takes its own copy of the old text.
    plan.changes.push_back(
        {index, FieldNameOf(records, *record, slot), slot, std::string(stored), value.value, {}});
    plan.matches += value.matches;
    changed = true;
  }
  // Counted once per record, however many of its fields change.
  if (changed) ++plan.records;
}

}  // namespace

std::optional<TextHit> FindNextMatch(const CBibDatabase& records, const TextPattern& pattern,
                                     const std::vector<int>& indexes, const TextHit& from) {
  // Needs indexes in ascending order. With {2, 5, 9} and from.record 4 the search begins at record
  // 5, and from's slot and start are then ignored.
  auto it = std::lower_bound(indexes.begin(), indexes.end(), from.record);
  for (; it != indexes.end(); ++it) {
    const CBibRecord* record = records.RecordAt(*it);
    if (!record) continue;
    const bool first = *it == from.record;
    const int slots = NamedSlots(records, *record);
    for (int slot = first ? std::max(from.slot, 0) : 0; slot < slots; ++slot) {
      const std::string_view stored = record->FieldRef(slot);
      if (stored.empty()) continue;
      const std::size_t marker = MarkerLength(stored);
      // Only the slot the search starts in has an offset. With a marker of 1, a from.start of 7
      // becomes 6 in the searched part; a start inside the marker becomes 0.
      const std::size_t start =
          first && slot == from.slot && from.start > marker ? from.start - marker : 0;
      if (const std::optional<TextMatch> match = pattern.FindIn(SearchedPart(stored), start))
        return TextHit{*it, slot, match->start + marker, match->length};
    }
  }
  return std::nullopt;
}

HitReplacement ReplaceMatch(const CBibDatabase& records, const TextPattern& pattern,
                            const TextHit& hit) {
  HitReplacement result;
  result.next = hit;
  // Set before anything can fail, so that a caller who gets no change still moves past this hit,
  // by at least one character when the match is empty.
  result.next.start = hit.start + std::max<std::size_t>(hit.length, 1);
  const CBibRecord* record = records.RecordAt(hit.record);
  if (!record) return result;
  const std::string_view stored = record->FieldRef(hit.slot);
  const std::size_t marker = MarkerLength(stored);
  // A hit inside the marker is not in the searched part, and the unsigned subtraction below would
  // wrap around.
  if (hit.start < marker) return result;
  const auto replaced =
      pattern.ReplaceAt(SearchedPart(stored), TextMatch{hit.start - marker, hit.length});
  if (!replaced) return result;
  // Turns the new searched text back into a stored value, which may be refused; the outcome then
  // tells the caller why there is no change.
  const ReplacedValue value = StoredReplacement(stored, replaced->first);
  result.outcome = value.outcome;
  if (value.outcome != ReplacedValue::Outcome::kChanged) return result;
  // A text put in braces to keep its "#" has two characters before it.
  const bool braced = marker == 0 && value.value.starts_with("#{");
  result.next.slot = hit.slot;
  // replaced->second counts within the searched part, so what stands before it in the new value is
  // added: an end at 5 becomes 7 behind "#{", or 6 behind a marker of 1.
  result.next.start = (braced ? 2 : marker) + replaced->second;
  // An empty match replaced by nothing would be found again at the same place without end: from 4
  // the search goes on at 5.
  if (hit.length == 0 && result.next.start == hit.start) ++result.next.start;
  result.change = FieldChange{hit.record,  FieldNameOf(records, *record, hit.slot),
                              hit.slot,    std::string(stored),
                              value.value, {}};
  return result;
}

ReplacePlan PlanReplaceAll(const CBibDatabase& records, const TextPattern& pattern,
                           const std::vector<int>& indexes) {
  // Expressions can be slow on every text of a large file: the records are
  // worked out on every core, each range into its own plan, joined in order.
  const std::size_t ranges =
      parallel::RangeCount(indexes.size(), kRecordsPerRange, records.m_nThreads);
  // One plan per range lets the threads write without a lock. Joining them in range order keeps
  // the changes in the order of indexes, and by slot within a record.
  std::vector<ReplacePlan> parts(ranges);
  parallel::ForRangeCount(indexes.size(), ranges,
                          [&](std::size_t range, std::size_t begin, std::size_t end) {
                            for (std::size_t i = begin; i < end; ++i)
                              PlanRecord(records, pattern, indexes[i], parts[range]);
                          });
  ReplacePlan plan;
  for (ReplacePlan& part : parts) {
    plan.changes.insert(plan.changes.end(), std::make_move_iterator(part.changes.begin()),
                        std::make_move_iterator(part.changes.end()));
    plan.matches += part.matches;
    plan.records += part.records;
    plan.unbalanced += part.unbalanced;
    plan.stopped += part.stopped;
  }
  return plan;
}

// A plan without changes can still have texts left as they were, so those sentences follow either
// opening.
std::string DescribeReplaceAll(const ReplacePlan& plan) {
  std::string said =
      plan.changes.empty()
          ? std::string("No text was changed.")
          : text::FillIn(
                "Replaced %1 in %2 of %3.",
                {text::Counted(plan.matches, "match", "matches"),
                 text::Counted(static_cast<long long>(plan.changes.size()), "text", "texts"),
                 text::Counted(plan.records, "record", "records")});
  // Adds nothing for a count of 0. The leading blank parts the sentence from the one before.
  const auto left = [&said](int count, std::string_view why) {
    if (count == 1) said += text::FillIn(" 1 text was left as it was: %1.", {why});
    if (count > 1)
      said += text::FillIn(" %1 texts were left as they were: %2.", {std::to_string(count), why});
  };
  left(plan.unbalanced, "the braces or quotes would no longer match");
  left(plan.stopped, "the expression took too long on it");
  return said;
}
