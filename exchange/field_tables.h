#pragma once

#include <span>
#include <string>
#include <string_view>

namespace exchange {

/// The kind of database a read fills: its entry types and field names. Only
/// BibTeX's for now; another mode brings tables of its own.
enum class RecordMode { kBibTeX };

/// How a source value becomes a stored value.
enum class ValueKind {
  kText,       // typeset text: TeX's special characters written as TeX forms
  kVerbatim,   // never typeset (links, identifiers): kept as it is
  kNames,      // one name ("Family, Given, Suffix"); several make a name list
  kDate,       // a year, maybe with month and day: gives year and month
  kPages,      // "12-34": a page range, written "12--34"
  kPageStart,  // the first page of a range given in two fields
  kPageEnd,    // its last page
  kKeywords,   // one or several keywords: a list separated by ", "
  kKey,        // the record's key, when it can be one
  kDoi,        // an identifier of which only those marked "[doi]" are DOIs
};

/// A source field (a tag or a CSL variable) and the field it fills (see
/// ModeField for the names that stand for a field of the type).
struct FieldMapping {
  std::string_view source;
  std::string_view field;
  ValueKind kind;
};

/// A source type and the entry type it becomes. A type that several source
/// types become is written back as the first of them.
struct TypeMapping {
  std::string_view source;
  std::string_view type;
};

/// What a format's reader and writer need to know of the mode: its types
/// and fields, the type of a record whose source type is unknown, and the
/// prefix of the fields kept under their source names.
struct FormatTables {
  RecordMode mode;
  std::span<const TypeMapping> types;
  std::span<const FieldMapping> fields;
  std::string_view fallbackType;
  std::string_view keptPrefix;
};

enum class TableFormat { kRis, kEndNote, kMedline, kCslJson };

const FormatTables& TablesFor(TableFormat format, RecordMode mode = RecordMode::kBibTeX);

/// The entry type a source type becomes (case is ignored), or nothing.
const TypeMapping* TypeFromSource(const FormatTables& tables, std::string_view source);
/// The source type an entry type is written as, or the fallback's.
std::string_view SourceOfType(const FormatTables& tables, std::string_view type);
/// The mapping of a source field (case is ignored), or nothing.
const FieldMapping* FieldFromSource(const FormatTables& tables, std::string_view source);

/// The field that a field name of the tables stands for in a record of the
/// type, in the tables' mode. Three names stand for a field that depends
/// on the type: "container" for what holds the record ("journal" of an
/// article, "booktitle" of a part of a book or of proceedings, "series" of
/// a book), "publisher" ("institution" of a report, "school" of a thesis)
/// and "serial" ("isbn" of a book or a part of one, else "issn"). Empty
/// where the type has no such field; any other name as it is.
std::string_view ModeField(const FormatTables& tables, std::string_view field, std::string_view type);

/// The name of the field that keeps a source field without counterpart:
/// the prefix, "-" and the source name in lower case, with characters a
/// field name cannot hold written as "x" and their code in hexadecimal.
std::string KeptFieldName(const FormatTables& tables, std::string_view source);

}  // namespace exchange
