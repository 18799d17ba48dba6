#pragma once

// Builds definitions and records databases through the model's own API, so
// that writer and entry-type tests need no reader.

#include <string>
#include <utility>
#include <vector>

#include "model/bib_database.h"

struct TypeDefinition {
  std::string name;
  std::string label;
  std::vector<std::string> fields;
  std::string kinds;
};

/// Appends one definition record per type, in order.
inline void AddTypes(CBibDatabase& definitions, const std::vector<TypeDefinition>& types) {
  for (const TypeDefinition& type : types) {
    definitions.AddRecord(false, false);
    definitions.m_work.m_strTypeName = type.name;
    definitions.m_work.m_strKey = type.label;
    definitions.m_work.m_strExtra = type.kinds;
    for (std::size_t i = 0; i < type.fields.size(); ++i)
      definitions.m_work.SetField(static_cast<int>(i), type.fields[i]);
    definitions.StoreRecord();
  }
}

/// The first three default types, with their default fields.
inline std::vector<TypeDefinition> ArticleBookMisc() {
  return {
      {"article", "Article",
       {"author", "title", "journal", "year", "month", "volume", "number", "pages", "note",
        "abstract", "key", "crossref", "annote"},
       "RRRROOOROIFFI"},
      {"book", "Book",
       {"author", "title", "publisher", "year", "volume", "editor", "address", "series",
        "edition", "month", "note", "abstract", "key", "crossref", "annote"},
       "RRRROOOOOOOIFFI"},
      {"misc", "Miscalaneous",
       {"author", "title", "note", "year", "month", "howpublished", "abstract", "key",
        "crossref", "annote"},
       "OOOOOOIFFI"},
  };
}

/// Appends a record of the given type with the given key and fields (by
/// name; every name must be one of the type's) and leaves it current.
inline void AddRecordWith(CBibDatabase& records, int type, const std::string& key,
                          const std::vector<std::pair<std::string, std::string>>& fields) {
  records.AddRecord(false, true);
  records.m_work.m_nType = type;
  records.SyncTypes();
  records.m_work.m_strKey = key;
  for (const auto& [name, value] : fields) {
    int i = 0;
    while (!records.FieldName(i).empty() && records.FieldName(i) != name) ++i;
    records.m_work.SetField(i, value);
  }
  records.StoreRecord();
}

/// Value of the working record's field called name; empty when it has none.
inline std::string ValueOf(const CBibDatabase& records, const std::string& name) {
  for (int i = 0; !records.FieldName(i).empty(); ++i)
    if (records.FieldName(i) == name) return std::string(records.FieldValue(i));
  return {};
}

/// Names of the working record's fields, in order.
inline std::vector<std::string> FieldNames(const CBibDatabase& records) {
  std::vector<std::string> names;
  for (int i = 0; !records.FieldName(i).empty(); ++i) names.emplace_back(records.FieldName(i));
  return names;
}
