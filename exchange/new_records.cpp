#include "exchange/new_records.h"

#include <set>

#include "bibtex/bib_reader.h"
#include "exchange/database_exchange.h"
#include "exchange/simple_keys.h"
#include "model/bib_database.h"
#include "model/mode_mapping.h"
#include "model/text.h"

namespace exchange {

namespace {

// "a" … "z", "aa", "ab", … for n = 0, 1, …
std::string Suffix(std::size_t n) {
  std::string suffix;
  for (++n; n > 0; n = (n - 1) / 26)
    suffix.insert(suffix.begin(), static_cast<char>('a' + (n - 1) % 26));
  return suffix;
}

// Definitions with one entry type for each type the records have, holding
// the fields they give it: the key generator then finds every field by
// name, and [type] gives the record's own type.
std::string DefinitionsFor(const std::vector<ExchangeRecord>& records,
                           const std::vector<std::size_t>& chosen) {
  std::vector<std::string> types;
  std::vector<std::set<std::string>> fields;
  std::vector<std::vector<std::string>> order;
  for (const std::size_t i : chosen) {
    const ExchangeRecord& record = records[i];
    std::size_t t = 0;
    while (t < types.size() && types[t] != record.type) ++t;
    if (t == types.size()) {
      types.push_back(record.type);
      fields.emplace_back();
      order.emplace_back();
    }
    for (const Field& field : record.fields)
      if (fields[t].insert(field.name).second) order[t].push_back(field.name);
  }
  std::string text;
  for (std::size_t t = 0; t < types.size(); ++t) {
    text += "@" + types[t] + "{" + types[t];
    for (const std::string& name : order[t]) text += "," + name + "=O";
    text += "}";
  }
  return text;
}

}  // namespace

void FitToMode(ExchangeRecord& record, DatabaseMode mode) {
  std::vector<NamedValue> fields;
  for (Field& field : record.fields) {
    field.name = text::ToLower(field.name);
    fields.push_back({field.name, field.value});
  }
  const ModeMapping mapping = PlanModeMapping(text::ToLower(record.type), fields, mode);
  record.type = mapping.toType;
  for (const PlannedChange& change : mapping.changes) {
    if (change.from.empty()) {
      record.Set(change.to, change.value);
      continue;
    }
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      if (record.fields[i].name != change.from) continue;
      if (change.to.empty())
        record.fields.erase(record.fields.begin() + static_cast<std::ptrdiff_t>(i));
      else
        record.fields[i].name = change.to;
      break;
    }
  }
}

std::unordered_set<std::string> HeldKeys(const CBibDatabase& db) {
  std::unordered_set<std::string> held;
  held.reserve(static_cast<std::size_t>(db.GetCount()));
  for (int i = 0; i < db.GetCount(); ++i)
    if (!db.RecordAt(i)->m_strKey.empty()) held.insert(text::ToLower(db.RecordAt(i)->m_strKey));
  return held;
}

void GivePatternKeys(std::vector<ExchangeRecord>& records, const CBibDatabase& db,
                     const KeyRule& rule) {
  GivePatternKeys(records, HeldKeys(db), rule);
}

void GivePatternKeys(std::vector<ExchangeRecord>& records,
                     const std::unordered_set<std::string>& heldByFile, const KeyRule& rule) {
  std::vector<std::size_t> keyless;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (!UsableKey(records[i].key)) keyless.push_back(i);
  if (keyless.empty()) return;

  // The records are read into a database of their own, whose entry types
  // are theirs: nothing of db or its definitions changes.
  CBibDatabase definitions;
  CBibDatabase scratch;
  ReadFile(definitions, DefinitionsFor(records, keyless));
  scratch.m_pTypes = &definitions;
  std::vector<ExchangeRecord> copies;
  for (const std::size_t i : keyless) {
    copies.push_back(records[i]);
    copies.back().key = "k" + std::to_string(copies.size());  // any key will do here
  }
  AppendToDatabase(scratch, copies);
  const KeyGenerator generator(scratch, rule.pattern, rule.folding);
  if (generator.Error()) return;

  // The keys given here, and those the records bring, besides the file's.
  std::set<std::string, std::less<>> given;
  for (const ExchangeRecord& record : records)
    if (UsableKey(record.key)) given.insert(text::ToLower(record.key));
  const auto held = [&](const std::string& key) {
    const std::string lower = text::ToLower(key);
    return heldByFile.contains(lower) || given.contains(lower);
  };

  // The copies are the last records of the scratch database, whatever it
  // held before them.
  const int first = scratch.GetCount() - static_cast<int>(copies.size());
  for (std::size_t n = 0; n < keyless.size(); ++n) {
    const CBibRecord* record = scratch.RecordAt(first + static_cast<int>(n));
    const std::string base = record ? generator.KeyFor(*record) : std::string();
    if (base.empty()) continue;
    std::string key = base;
    for (std::size_t s = 0; held(key); ++s) key = base + Suffix(s);
    given.insert(text::ToLower(key));
    records[keyless[n]].key = key;
  }
}

}  // namespace exchange
