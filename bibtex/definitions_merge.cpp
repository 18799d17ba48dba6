#include "bibtex/definitions_merge.h"

#include <string>
#include <unordered_set>

#include "bibtex/bib_reader.h"
#include "model/bib_database.h"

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
