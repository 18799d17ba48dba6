#include "exchange/database_exchange.h"

#include <set>
#include <string>

#include "exchange/new_records.h"
#include "exchange/simple_keys.h"
#include "model/bib_database.h"
#include "model/text.h"

namespace exchange {

namespace {

std::string ExpandPieces(const CBibDatabase& db, std::string_view raw, int depth);

std::string_view TrimmedBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The text of one piece of a raw value: a quoted or braced text without its
// brackets, a number as it is, a macro's text or, for a macro the database
// lacks (a month), the name.
std::string ExpandPiece(const CBibDatabase& db, std::string_view piece, int depth) {
  if (piece.empty()) return {};
  if (piece.front() == '"' || piece.front() == '{')
    return std::string(piece.substr(1, piece.size() >= 2 ? piece.size() - 2 : 0));
  const std::string lower = text::ToLower(piece);
  for (std::size_t i = 0; i < db.m_astrMacroNames.size() && i < db.m_astrMacroValues.size(); ++i) {
    if (text::ToLower(db.m_astrMacroNames[i]) != lower) continue;
    const std::string& value = db.m_astrMacroValues[i];
    // A macro defined by other macros; a definition that refers to itself
    // ends after a few rounds.
    if (!value.empty() && value.front() == '#')
      return depth > 8 ? std::string() : ExpandPieces(db, std::string_view(value).substr(1), depth + 1);
    return value;
  }
  return std::string(piece);
}

// The pieces of a raw value (without its "#"), joined by "#" outside
// braces and quotes, each expanded.
std::string ExpandPieces(const CBibDatabase& db, std::string_view raw, int depth) {
  std::string expanded;
  std::size_t start = 0;
  int braces = 0;
  bool quoted = false;
  for (std::size_t k = 0; k <= raw.size(); ++k) {
    const char c = k < raw.size() ? raw[k] : '#';
    if (c == '{') ++braces;
    if (c == '}') --braces;
    if (c == '"' && braces == 0) quoted = !quoted;
    if (c != '#' || braces > 0 || quoted) continue;
    expanded += ExpandPiece(db, TrimmedBlanks(raw.substr(start, k - start)), depth);
    start = k + 1;
  }
  return expanded;
}

std::string ExpandRaw(const CBibDatabase& db, std::string_view fieldName, std::string_view value) {
  if (value.empty() || value.front() != '#') return std::string(value);
  const std::string_view raw = TrimmedBlanks(value.substr(1));
  // A lone month name stays a month macro, which readers of the month
  // understand.
  if (fieldName == "month" && raw.find('#') == std::string_view::npos) {
    const std::string lower = text::ToLower(raw);
    bool macro = false;
    for (const std::string& name : db.m_astrMacroNames) macro = macro || text::ToLower(name) == lower;
    if (!macro) return "#" + lower;
  }
  return ExpandPieces(db, raw, 0);
}

// The slot of a field of the working record's entry type, the name added to
// the type when it lacks it.
int SlotOf(CBibDatabase& db, std::string_view name) {
  int i = 0;
  const int count = db.SlotCount();
  while (i < count && !db.FieldName(i).empty() && db.FieldName(i) != name) ++i;
  if (i >= count || db.FieldName(i).empty()) db.SetFieldName(i, name);
  return i;
}

}  // namespace

std::vector<ExchangeRecord> ExchangeRecordsOf(const CBibDatabase& db, const std::vector<int>* indexes) {
  std::vector<ExchangeRecord> out;
  const CBibDatabase* types = db.m_pTypes;
  if (!types) return out;
  std::vector<int> all;
  if (!indexes) {
    for (int i = 0; i < db.GetCount(); ++i) all.push_back(i);
    indexes = &all;
  }
  for (const int index : *indexes) {
    const CBibRecord* record = index >= 0 && index < db.GetCount() ? db.RecordAt(index) : nullptr;
    if (!record) continue;
    const CBibRecord* type = record->m_nType >= 0 && record->m_nType < types->GetCount()
                                 ? types->RecordAt(record->m_nType)
                                 : nullptr;
    if (!type) continue;
    ExchangeRecord exchange;
    exchange.type = type->m_strTypeName;
    exchange.key = record->m_strKey;
    for (int i = 0; i < record->FieldCount() && i < type->FieldCount(); ++i) {
      const std::string_view name = type->FieldRef(i);
      if (name.empty()) break;
      const std::string_view value = record->FieldRef(i);
      if (value.empty()) continue;
      exchange.fields.push_back({std::string(name), ExpandRaw(db, name, value)});
    }
    if (exchange.key.empty() && exchange.fields.empty()) continue;
    out.push_back(std::move(exchange));
  }
  return out;
}

std::optional<ExchangeRecord> WorkingExchangeRecord(const CBibDatabase& db) {
  const CBibRecord& work = db.m_work;
  ExchangeRecord exchange;
  exchange.type = db.TypeName();
  exchange.key = work.m_strKey;
  for (int i = 0; i < db.SlotCount(); ++i) {
    const std::string_view name = db.FieldName(i);
    if (name.empty()) break;
    const std::string_view value = work.FieldRef(i);
    if (!value.empty()) exchange.fields.push_back({std::string(name), ExpandRaw(db, name, value)});
  }
  if (exchange.key.empty() && exchange.fields.empty()) return std::nullopt;
  return exchange;
}

int AppendToDatabase(CBibDatabase& db, std::vector<ExchangeRecord> records, const KeyRule* rule) {
  if (rule) GivePatternKeys(records, db, *rule);
  std::set<std::string, std::less<>> keys;
  for (int i = 0; i < db.GetCount(); ++i) keys.insert(db.RecordAt(i)->m_strKey);
  GiveMissingKeys(records, [&](std::string_view key) { return keys.count(key) > 0; });

  // The one empty record of a new document gives its place to the first
  // record appended. In insert mode (m_bAppend false) the records come in
  // before the current one, which stays current behind them, as the BibTeX
  // reader inserts.
  const bool insert = !db.m_bAppend;
  const bool replaceEmpty = !insert && db.GetCount() == 1 && db.RecordAt(0)->m_strKey.empty() &&
                            db.RecordAt(0)->UsedSlotsBelow(db.RecordAt(0)->FieldCount()) == 0;
  int added = 0;
  for (const ExchangeRecord& record : records) {
    int type = db.TypeIndex(record.type);
    if (type < 0) type = db.TypeIndex("misc");
    if (type < 0) type = 0;
    if (insert)
      db.InsertRecord(false);
    else if (replaceEmpty && added == 0)
      db.GoFirst(false);
    else
      db.AddRecord(false, false);
    db.m_work.m_nType = type;
    db.SyncTypes();
    db.m_work.m_strKey = record.key;
    for (const Field& field : record.fields) {
      if (field.value.empty()) continue;
      const int slot = SlotOf(db, field.name);
      while (db.m_work.FieldCount() < slot) db.m_work.SetField(db.m_work.FieldCount(), std::string_view());
      db.m_work.SetField(slot, field.value);
    }
    db.StoreRecord();
    if (insert) db.GoNext(true);
    ++added;
  }
  return added;
}

}  // namespace exchange
