#include "bibtex/definitions_merge.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "bibtex/bib_reader.h"
#include "model/bib_database.h"

namespace {

/// The type records of text by their type names.
std::unordered_map<std::string, const CBibRecord*> TypesByName(const CBibDatabase& types) {
  std::unordered_map<std::string, const CBibRecord*> byName;
  for (int t = 0; t < types.GetCount(); ++t)
    byName.emplace(types.RecordAt(t)->m_strTypeName, types.RecordAt(t));
  return byName;
}

bool SameDefinition(const CBibRecord& a, const CBibRecord& b) {
  if (a.m_strKey != b.m_strKey || a.m_strExtra.str() != b.m_strExtra.str() ||
      a.FieldCount() != b.FieldCount())
    return false;
  for (int i = 0; i < a.FieldCount(); ++i)
    if (a.FieldRef(i) != b.FieldRef(i)) return false;
  return true;
}

}  // namespace

int AddMissingTypes(CBibDatabase& definitions, std::string_view builtInText) {
  CBibDatabase builtIn;
  ReadFile(builtIn, builtInText);
  std::unordered_set<std::string> have;
  for (int t = 0; t < definitions.GetCount(); ++t) have.insert(definitions.RecordAt(t)->m_strTypeName);
  const int was = definitions.m_nRecord;
  int added = 0;
  for (int t = 0; t < builtIn.GetCount(); ++t) {
    const CBibRecord& type = *builtIn.RecordAt(t);
    if (type.m_strTypeName.empty() || have.count(type.m_strTypeName)) continue;
    CBibRecord* copy = definitions.AppendNew(0);
    if (!copy) break;
    *copy = type;
    ++added;
  }
  // The type lists are built from the records the first time they are
  // asked for; a list built before now would lack the new types.
  if (added) {
    definitions.m_astrTypeNames.clear();
    definitions.m_astrTypeLabels.clear();
    definitions.GoToNumber(was, false);
  }
  return added;
}

int ReplaceUnchangedTypes(CBibDatabase& definitions, std::string_view unchangedFrom,
                          std::string_view builtInText) {
  CBibDatabase unchanged;
  ReadFile(unchanged, unchangedFrom);
  CBibDatabase builtIn;
  ReadFile(builtIn, builtInText);
  const auto original = TypesByName(unchanged);
  const auto replacement = TypesByName(builtIn);
  int replaced = 0;
  for (int t = 0; t < definitions.GetCount(); ++t) {
    CBibRecord& type = *definitions.RecordAt(t);
    const auto from = original.find(type.m_strTypeName);
    const auto to = replacement.find(type.m_strTypeName);
    if (from == original.end() || to == replacement.end() || !SameDefinition(type, *from->second))
      continue;
    type = *to->second;
    ++replaced;
  }
  if (replaced) {
    // The labels may have changed, and the working record is a copy of the
    // current type.
    const int was = definitions.m_nRecord;
    definitions.m_astrTypeNames.clear();
    definitions.m_astrTypeLabels.clear();
    definitions.GoToNumber(was, false);
  }
  return replaced;
}
