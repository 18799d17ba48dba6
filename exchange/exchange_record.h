#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

/// One field of a record on its way in or out of the database: a BibTeX
/// field name and its value as the database stores it (UTF-8, TeX forms
/// such as \& and braces where a typeset text needs them).
struct Field {
  std::string name;
  std::string value;
};

/// A record between the database and another format: entry type, key and
/// fields in the order they came.
struct ExchangeRecord {
  std::string type;  // a BibTeX entry type name, in lower case
  std::string key;   // empty when the source gave none
  std::vector<Field> fields;
  int line = 0;  // the source line the record began on, counting from 1

  /// The value of the named field, or nothing when the record lacks it.
  const std::string* Find(std::string_view name) const;
  /// Sets the named field, appending it when the record lacks it.
  void Set(std::string_view name, std::string_view value);
  /// Appends to the named field, with separator between the old and the
  /// new text; sets it when the record lacks it.
  void Append(std::string_view name, std::string_view value, std::string_view separator);
};

/// Where and why a source could not be read.
struct ReadProblem {
  int line = 0;
  std::string reason;
};

/// What a reader made of a source text.
struct ImportResult {
  /// Every record that could be read, in order; a record with a problem is
  /// not among them.
  std::vector<ExchangeRecord> records;
  /// The first place the source is malformed. When set, an import takes
  /// nothing unless the user agrees to take the records that could be read.
  std::optional<ReadProblem> problem;
  /// The fields kept under the name of their source tag because they have
  /// no counterpart, counted over all records; and those names, each once.
  int keptFields = 0;
  std::vector<std::string> keptNames;

  /// Counts a field kept under its source tag.
  void NoteKept(const std::string& name);
};

/// "Imported %1 records from %2 (%3 fields kept as %4)." for an import of
/// result from source; the part in brackets only when fields were kept.
std::string ImportedText(const ImportResult& result, std::string_view source);

/// "%1, line %2: %3" for the problem of a read of source.
std::string ProblemText(const ReadProblem& problem, std::string_view source);

}  // namespace exchange
