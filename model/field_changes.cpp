/*
 * Turns field edits worked out beforehand into writes on records, and computes the stored text
 * that a replacement leaves behind. Records keep values by slot number, and the definition at the
 * type's index in m_pTypes names the slots, so a name has to become a slot before its value is
 * touched. ReplaceInValue and StoredReplacement only compute; ApplyFieldChanges writes, in the
 * order of the list, so a later change sees what an earlier one wrote.
 */
#include "model/field_changes.h"

#include "model/bib_database.h"
#include "model/record_checks.h"
#include "model/text.h"
#include "model/text_pattern.h"

namespace {

// The slot the change's field has, or gets, in the record's type.
int SlotForWriting(CBibDatabase& records, int type, const std::string& name) {
  const int slot = SlotOfField(records, type, name);
  if (slot >= 0 || !records.m_pTypes) return slot;
  CBibDatabase& types = *records.m_pTypes;
  CBibRecord* definition = types.RecordAt(type);
  if (!definition) return -1;
  // A definition's names end at the first empty one. With names in slots 0 to 4 the new name goes
  // into slot 5, where SlotOfField will find it.
  int end = 0;
  while (end < definition->FieldCount() && !definition->FieldRef(end).empty()) ++end;
  definition->SetField(end, name);
  if (types.GetCurrent() == definition) types.m_work.SetField(end, name);
  return end;
}

// A slot beyond the record's last one can only be given a value once the
// slots before it exist.
void Put(CBibRecord& record, int slot, std::string_view value) {
  while (record.FieldCount() < slot) record.SetField(record.FieldCount(), {});
  record.SetField(slot, value);
  if (value.empty()) record.MarkPresentEmpty(slot, false);
}

bool Holds(const CBibRecord& record, int slot, std::string_view value) {
  // Slot -1 counts as holding the empty value, so a change that adds a new field passes when its
  // before is empty.
  return slot < 0 ? value.empty() : record.FieldRef(slot) == value;
}

}  // namespace

int SlotOfField(const CBibDatabase& records, int type, std::string_view name) {
  const CBibDatabase* types = records.m_pTypes;
  const CBibRecord* definition = types ? types->RecordAt(type) : nullptr;
  if (!definition) return -1;
  for (int i = 0; i < definition->FieldCount() && !definition->FieldRef(i).empty(); ++i)
    if (text::ToLower(definition->FieldRef(i)) == name) return i;
  return -1;
}

int ApplyFieldChanges(CBibDatabase& records, const std::vector<FieldChange>& changes) {
  int made = 0;
  for (const FieldChange& change : changes) {
    CBibRecord* record = records.RecordAt(change.record);
    if (!record) continue;
    const int slot =
        change.slot >= 0 ? change.slot : SlotOfField(records, record->m_nType, change.field);
    if (!Holds(*record, slot, change.before)) continue;
    if (!change.movedTo.empty()) {
      const int to = SlotForWriting(records, record->m_nType, change.movedTo);
      // A target that is taken, or is the source itself, is refused before either slot is written.
      if (to < 0 || to == slot || !record->FieldRef(to).empty()) continue;
      Put(*record, to, change.before);
      Put(*record, slot, {});
    } else {
      const int to = slot >= 0 ? slot : SlotForWriting(records, record->m_nType, change.field);
      if (to < 0) continue;
      Put(*record, to, change.after);
    }
    ++made;
  }
  if (records.IsOnRecord()) records.LoadRecord(true);
  return made;
}

std::string_view SearchedPart(std::string_view stored) {
  return !stored.empty() && stored.front() == '#' ? stored.substr(1) : stored;
}

ReplacedValue StoredReplacement(std::string_view stored, std::string_view text) {
  using Outcome = ReplacedValue::Outcome;
  const std::string_view old = SearchedPart(stored);
  if (text == old) return {Outcome::kUnchanged, std::string(stored), 0};
  // Only a text that breaks the balance is refused; a value that was already unbalanced can still
  // be edited.
  if (!IsBalancedFieldText(text) && IsBalancedFieldText(old)) return {Outcome::kUnbalanced, {}, 0};
  if (text.empty()) return {Outcome::kChanged, {}, 0};
  const bool raw = old.size() != stored.size();
  if (raw) return {Outcome::kChanged, "#" + std::string(text), 0};
  // "#5" is stored as "#{#5}": a raw value with one braced piece, whose text is "#5" again.
  if (text.front() == '#') return {Outcome::kChanged, "#{" + std::string(text) + "}", 0};
  return {Outcome::kChanged, std::string(text), 0};
}

ReplacedValue ReplaceInValue(const TextPattern& pattern, std::string_view stored) {
  const ReplacedText replaced = pattern.ReplaceAll(SearchedPart(stored));
  if (replaced.stopped) return {ReplacedValue::Outcome::kStopped, std::string(stored), 0};
  if (replaced.matches == 0) return {ReplacedValue::Outcome::kUnchanged, std::string(stored), 0};
  ReplacedValue value = StoredReplacement(stored, replaced.text);
  // StoredReplacement reports 0 matches, so the count is filled in here, even when the new text
  // equals the old.
  value.matches = replaced.matches;
  return value;
}
