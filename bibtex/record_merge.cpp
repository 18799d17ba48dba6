/*
 * Collapses a group of duplicate records into one, in two stages with the caller's choice between
 * them. MergeFieldsOf builds a table of fields, each with one value per group position; the caller
 * picks one text per field, for which BothTexts can join several, and passes the table back with a
 * parallel list of choices to MergeRecords. That edits the kept record through the database's
 * working record, deletes the others and redirects crossrefs. Group members are list indexes, so
 * deletion makes the caller's group stale.
 */
#include "bibtex/record_merge.h"

#include <algorithm>
#include <unordered_set>

#include "model/bib_database.h"
#include "model/field_values.h"
#include "model/text.h"

namespace {

// Fields whose texts are the user's own remarks: two records' remarks can
// stand one after the other.
constexpr std::string_view kNotesFields[] = {"note", "annote", "annotation", "abstract", "comment"};

bool IsNotes(std::string_view name) {
  return std::find(std::begin(kNotesFields), std::end(kNotesFields), name) !=
         std::end(kNotesFields);
}

// An entry type is itself a record: its field i holds the name of the field whose value a record
// of that type keeps in slot i. The result is null when the database has no type list.
const CBibRecord* TypeOf(const CBibDatabase& records, const CBibRecord& record) {
  return records.m_pTypes ? records.m_pTypes->RecordAt(record.m_nType) : nullptr;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The working record's slot for the field; when its entry type has none, the
// field is added to the type, or -1 when add is false.
int SlotFor(CBibDatabase& records, const std::string& name, bool add) {
  const int count = records.SlotCount();
  int free = -1;
  for (int i = 0; i < count; ++i) {
    const std::string_view slotName = records.FieldName(i);
    // Only the slot's name is lowered here, so name must already be in lower case to match.
    if (text::ToLower(slotName) == name) return i;
    if (slotName.empty() && free < 0) free = i;
  }
  if (!add) return -1;
  // A slot with an empty name is reused before the type grows by one at its end.
  const int slot = free >= 0 ? free : count;
  records.SetFieldName(slot, name);
  return slot;
}

}  // namespace

std::vector<MergeField> MergeFieldsOf(const CBibDatabase& records, const std::vector<int>& group) {
  std::vector<MergeField> fields;
  const auto fieldNamed = [&fields](const std::string& name) -> MergeField& {
    for (MergeField& field : fields)
      if (field.name == name) return field;
    // The new entry still has an empty name, which tells the caller to fill it in. The reference
    // holds only until the next field is added.
    return fields.emplace_back();
  };
  for (std::size_t r = 0; r < group.size(); ++r) {
    const CBibRecord* record = records.RecordAt(group[r]);
    const CBibRecord* type = record ? TypeOf(records, *record) : nullptr;
    if (!type) continue;
    for (int i = 0; i < type->FieldCount(); ++i) {
      const std::string name = text::ToLower(type->FieldRef(i));
      const std::string_view value = record->FieldRef(i);
      // Empty values of the first record still pass, so that its type fixes the order of the
      // fields.
      if (name.empty() || (value.empty() && r > 0)) continue;
      MergeField& field = fieldNamed(name);
      if (field.name.empty()) {
        field.name = name;
        field.values.resize(group.size());
        field.notes = IsNotes(name);
      }
      field.values[r] = value;
    }
  }
  // The first record's type gives every field of its type a line; only the
  // ones some record fills matter.
  std::erase_if(fields, [](const MergeField& field) {
    return std::all_of(field.values.begin(), field.values.end(),
                       [](const std::string& v) { return v.empty(); });
  });
  return fields;
}

std::string BothTexts(const std::vector<std::string>& values, std::string_view lineBreak) {
  std::vector<std::string_view> texts;
  for (const std::string& value : values) {
    const std::string_view text = Trimmed(value);
    if (text.empty()) continue;
    if (text.front() == '#') return {};
    // Texts are compared after trimming but with letter case kept: " a ", "b", "a" gives a and b.
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
  }
  std::string both;
  for (const std::string_view text : texts) {
    if (!both.empty()) both += lineBreak;
    both += text;
  }
  return both;
}

MergedRecords MergeRecords(CBibDatabase& records, const std::vector<int>& group, std::size_t kept,
                           const std::vector<MergeField>& fields,
                           const std::vector<std::string>& chosen) {
  MergedRecords merged;
  // Tested before anything is stored, so a refused call changes nothing and returns kept as -1.
  if (kept >= group.size() || chosen.size() != fields.size()) return merged;
  records.StoreRecord();
  const int keptIndex = group[kept];
  if (!records.RecordAt(keptIndex)) return merged;

  records.GoToNumber(keptIndex + 1, true);
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const int slot = SlotFor(records, fields[f].name, !chosen[f].empty());
    if (slot < 0) continue;
    // Slots before this one are filled with empty values, so the chosen value lands at its own
    // index.
    while (records.m_work.FieldCount() < slot)
      records.m_work.SetField(records.m_work.FieldCount(), {});
    records.m_work.MarkPresentEmpty(slot, false);
    records.m_work.SetField(slot, chosen[f]);
  }
  records.StoreRecord();
  // Copied, because moving to other records below replaces the working record.
  const std::string keptKey = records.m_work.m_strKey;

  // A removed record's key names the kept record from now on, unless a
  // record that stays holds it too.
  std::unordered_set<std::string> renamed;
  for (const int index : group)
    if (index != keptIndex) renamed.insert(text::ToLower(records.RecordAt(index)->m_strKey));
  renamed.erase(text::ToLower(keptKey));
  renamed.erase(std::string());
  // This must run before the deletions, while the group's indexes still fit the list.
  for (int i = 0; i < records.GetCount(); ++i)
    if (std::find(group.begin(), group.end(), i) == group.end())
      renamed.erase(text::ToLower(records.RecordAt(i)->m_strKey));

  std::vector<int> removed(group.begin(), group.end());
  std::erase(removed, keptIndex);
  // Highest index first: deleting 7 before 2 leaves 2 valid, whereas the other order would shift 7
  // to 6.
  std::sort(removed.begin(), removed.end(), std::greater<>());
  for (const int index : removed) {
    records.GoToNumber(index + 1, true);
    records.DeleteRecord();
    ++merged.removed;
  }
  // Each removed record below the kept one moves it down by one: with group 2, 5, 7 and 5 kept, it
  // ends at 4.
  merged.kept =
      keptIndex - static_cast<int>(std::count_if(removed.begin(), removed.end(),
                                                 [keptIndex](int i) { return i < keptIndex; }));

  if (!renamed.empty() && !keptKey.empty()) {
    const FieldSlots crossref(records, "crossref");
    for (int i = 0; i < records.GetCount(); ++i) {
      const std::string_view value = Trimmed(crossref.ValueOf(*records.RecordAt(i)));
      // A value starting with "#" is a macro expression, not a literal key, so it is left alone.
      if (value.empty() || value.front() == '#' || !renamed.contains(text::ToLower(value))) continue;
      records.GoToNumber(i + 1, true);
      records.m_work.SetField(crossref.SlotOf(records.m_work.m_nType), keptKey);
      records.StoreRecord();
      ++merged.crossrefs;
    }
  }
  // The crossref loop may have made another record current.
  records.GoToNumber(merged.kept + 1, true);
  return merged;
}
