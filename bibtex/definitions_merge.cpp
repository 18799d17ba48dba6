#include "bibtex/definitions_merge.h"

#include <algorithm>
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

/// After types were put in place by hand: the lists of type names and
/// labels, built the first time they are asked for, go; and the working
/// record takes as many slots as the largest type before it is loaded with
/// the current type again. A load copies only as many slots as the working
/// record has, so that with fewer the current type, and every record
/// synchronised with it, would be loaded only in part.
void AfterTypesChanged(CBibDatabase& definitions, int current) {
  definitions.m_astrTypeNames.clear();
  definitions.m_astrTypeLabels.clear();
  int most = 0;
  for (int t = 0; t < definitions.GetCount(); ++t)
    most = std::max(most, definitions.RecordAt(t)->FieldCount());
  CBibRecord& work = definitions.m_work;
  while (work.FieldCount() < most) work.SetField(work.FieldCount(), std::string_view());
  definitions.GoToNumber(current, false);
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
  if (added) AfterTypesChanged(definitions, was);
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
  // The labels may have changed, and the working record is a copy of the
  // current type.
  if (replaced) AfterTypesChanged(definitions, definitions.m_nRecord);
  return replaced;
}
