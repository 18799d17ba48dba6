/*
 * Finds and changes a record's fields by name, tallies the fields kept under source tags, and
 * words the outcome of a read. Names are compared exactly, case included, and a search ends at the
 * first match, so a later field of the same name is neither seen nor changed.
 */
#include "exchange/exchange_record.h"

#include <algorithm>

#include "model/text.h"

namespace exchange {

// The pointer leads into the fields vector, so adding a field afterwards may invalidate it.
const std::string* ExchangeRecord::Find(std::string_view name) const {
  for (const Field& field : fields)
    if (field.name == name) return &field.value;
  return nullptr;
}

void ExchangeRecord::Set(std::string_view name, std::string_view value) {
  for (Field& field : fields) {
    if (field.name == name) {
      field.value = value;
      return;
    }
  }
  fields.push_back({std::string(name), std::string(value)});
}

// An existing value gets the separator even when it is empty; a newly added field starts without
// one.
void ExchangeRecord::Append(std::string_view name, std::string_view value, std::string_view separator) {
  for (Field& field : fields) {
    if (field.name == name) {
      field.value += separator;
      field.value += value;
      return;
    }
  }
  fields.push_back({std::string(name), std::string(value)});
}

void ImportResult::NoteKept(const std::string& name) {
  // The count rises with each call, the list only at a new name: two calls with one name give 2
  // fields and one name.
  ++keptFields;
  if (std::find(keptNames.begin(), keptNames.end(), name) == keptNames.end()) keptNames.push_back(name);
}

std::string ImportedText(const ImportResult& result, std::string_view source) {
  const std::string count = std::to_string(result.records.size());
  if (result.keptFields == 0) return text::FillIn("Imported %1 records from %2.", {count, source});
  std::string names;
  for (const std::string& name : result.keptNames) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return text::FillIn("Imported %1 records from %2 (%3 fields kept as %4).",
                      {count, source, std::to_string(result.keptFields), names});
}

std::string ProblemText(const ReadProblem& problem, std::string_view source) {
  return text::FillIn("%1, line %2: %3", {source, std::to_string(problem.line), problem.reason});
}

}  // namespace exchange
