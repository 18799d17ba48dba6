/*
 * Compares each listed record's type and named fields with a target mode and makes the resulting
 * changes through the working record. Planning only reads the record list and gives
 * PlanModeMapping lowercased names. Applying plans again, keeps the mappings that match what was
 * planned before, then loads, changes and stores those records one at a time. The order matters
 * because slots are looked up by name in whatever type the working record has at that moment.
 */
#include "model/database_mapping.h"

#include <algorithm>

#include "model/bib_database.h"
#include "model/text.h"

namespace {

/// The slot of the working record's field name; with add, a name the type
/// lacks is added to it first. -1 when it lacks the name and add is false.
int SlotOfName(CBibDatabase& records, std::string_view name, bool add) {
  const int count = records.SlotCount();
  int k = 0;
  while (k < count && !records.FieldName(k).empty() && records.FieldName(k) != name) ++k;
  // The scan also stops at the first unnamed slot, which a new name then takes; when every slot is
  // named, k equals count and the name goes one past the last.
  if (k < count && records.FieldName(k) == name) return k;
  if (!add) return -1;
  records.SetFieldName(k, name);
  return k;
}

// Pads the record with empty fields up to slot first, since a name just added to the type can lie
// beyond the fields the record has.
void PutField(CBibRecord& work, int slot, std::string_view value) {
  while (work.FieldCount() <= slot) work.SetField(work.FieldCount(), std::string_view());
  work.SetField(slot, value);
}

// The index is left out, so a record that moved still matches. The sizes must be compared before
// std::equal, which takes no end for the second list.
bool SameMapping(const RecordMapping& a, const RecordMapping& b) {
  return a.key == b.key && a.mapping.fromType == b.mapping.fromType &&
         a.mapping.toType == b.mapping.toType &&
         a.mapping.changes.size() == b.mapping.changes.size() &&
         std::equal(a.mapping.changes.begin(), a.mapping.changes.end(), b.mapping.changes.begin(),
                    [](const PlannedChange& x, const PlannedChange& y) {
                      return x.from == y.from && x.to == y.to && x.value == y.value;
                    });
}

}  // namespace

std::string TypeNameOf(const CBibDatabase& records, const CBibRecord& record) {
  const CBibRecord* type = records.m_pTypes ? records.m_pTypes->RecordAt(record.m_nType) : nullptr;
  return type ? text::AsciiLowered(type->m_strTypeName) : text::AsciiLowered(record.m_strTypeName);
}

std::vector<NamedValue> NamedFieldsOf(const CBibDatabase& records, const CBibRecord& record) {
  std::vector<NamedValue> fields;
  const CBibRecord* type = records.m_pTypes ? records.m_pTypes->RecordAt(record.m_nType) : nullptr;
  if (!type) return fields;
  // Slots past the end of either list lack a name or a text.
  const int count = std::min(record.FieldCount(), type->FieldCount());
  for (int i = 0; i < count; ++i)
    if (!record.FieldRef(i).empty() && !type->FieldRef(i).empty())
      fields.push_back({text::AsciiLowered(type->FieldRef(i)), std::string(record.FieldRef(i))});
  return fields;
}

std::vector<RecordMapping> PlanDatabaseMapping(const CBibDatabase& records, DatabaseMode target) {
  std::vector<RecordMapping> plan;
  for (int i = 0; i < records.GetCount(); ++i) {
    const CBibRecord& record = *records.RecordAt(i);
    ModeMapping mapping =
        PlanModeMapping(TypeNameOf(records, record), NamedFieldsOf(records, record), target);
    if (!mapping.ChangesNothing()) plan.push_back({i, record.m_strKey, std::move(mapping)});
  }
  return plan;
}

void ApplyMappingToWorkingRecord(CBibDatabase& records, const ModeMapping& mapping) {
  const int type = records.TypeIndex(mapping.toType);
  // The type changes first, so that the lookups below use the new type's slots.
  if (mapping.toType != mapping.fromType && type >= 0) records.ChangeType(type);
  // Every field that goes or is renamed is emptied before any is put, so
  // that a name freed by one change can be taken by another.
  for (const PlannedChange& change : mapping.changes) {
    if (change.from.empty()) continue;
    const int slot = SlotOfName(records, change.from, false);
    if (slot < 0) continue;
    records.m_work.SetField(slot, std::string_view());
    // An emptied field could otherwise still count as present, as it does in DetectDatabaseMode.
    records.m_work.MarkPresentEmpty(slot, false);
  }
  // The values come from the plan, so emptying the fields above has lost none of them.
  for (const PlannedChange& change : mapping.changes)
    if (!change.to.empty())
      PutField(records.m_work, SlotOfName(records, change.to, true), change.value);
}

int ApplyDatabaseMapping(CBibDatabase& records, DatabaseMode target,
                         const std::vector<RecordMapping>& planned) {
  const int current = records.m_nRecord;
  const std::vector<RecordMapping> now = PlanDatabaseMapping(records, target);
  int made = 0;
  std::size_t next = 0;  // the first planned mapping not matched yet
  for (const RecordMapping& mapping : now) {
    const auto match =
        std::find_if(planned.begin() + static_cast<std::ptrdiff_t>(next), planned.end(),
                     [&](const RecordMapping& p) { return SameMapping(p, mapping); });
    if (match == planned.end()) continue;
    // Each planned mapping is used once and the search only moves forward: with A, B, C planned
    // and B, C still called for, B matches at 1, next becomes 2 and C matches there.
    next = static_cast<std::size_t>(match - planned.begin()) + 1;
    records.GoToNumber(mapping.index + 1, true);
    ApplyMappingToWorkingRecord(records, mapping.mapping);
    records.StoreRecord();
    ++made;
  }
  // With nothing made, the current record was never left.
  if (made > 0 && records.GetCount() > 0)
    records.GoToNumber(std::clamp(current, 1, records.GetCount()), true);
  return made;
}
