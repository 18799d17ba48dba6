/*
 * Translates type and field names between foreign formats and BibTeX by means of constant tables.
 * TablesFor picks the tables of a format, and the other functions take them as an argument and
 * keep no state. A source name leads through FieldFromSource to a target name, which ModeField
 * settles by the entry type; for a source name without a row, KeptFieldName builds one. Searches
 * run from the top, so the order of the rows decides wherever a name occurs more than once.
 */
#include "exchange/field_tables.h"

#include <array>
#include <cstdio>

#include "model/text.h"

namespace exchange {

namespace {

using K = ValueKind;

// The first row of an entry type is the one written back, so JOUR must stay ahead of MGZN, NEWS
// and EJOUR: a NEWS record is read as "article" and goes out as JOUR.
constexpr std::array<TypeMapping, 17> kRisTypes = {{
    {"JOUR", "article"},
    {"BOOK", "book"},
    {"CHAP", "incollection"},
    {"CONF", "proceedings"},
    {"CPAPER", "inproceedings"},
    {"THES", "phdthesis"},
    {"RPRT", "techreport"},
    {"UNPB", "unpublished"},
    {"PAMP", "booklet"},
    {"GEN", "misc"},
    {"MGZN", "article"},
    {"NEWS", "article"},
    {"EJOUR", "article"},
    {"EDBOOK", "book"},
    {"EBOOK", "book"},
    {"ECHAP", "incollection"},
    {"ELEC", "misc"},
}};

// Several tags may fill one field, as AU and A1 do, and SP and EP each bring half of "pages". ID
// and ER have an empty target because neither names a field to fill.
constexpr std::array<FieldMapping, 38> kRisFields = {{
    {"ID", "", K::kKey},
    {"AU", "author", K::kNames},
    {"A1", "author", K::kNames},
    {"A2", "editor", K::kNames},
    {"ED", "editor", K::kNames},
    {"TI", "title", K::kText},
    {"T1", "title", K::kText},
    {"T2", "container", K::kText},
    {"JO", "journal", K::kText},
    {"JF", "journal", K::kText},
    {"BT", "booktitle", K::kText},
    {"T3", "series", K::kText},
    {"PY", "year", K::kDate},
    {"Y1", "year", K::kDate},
    {"VL", "volume", K::kText},
    {"IS", "number", K::kText},
    {"SP", "pages", K::kPageStart},
    {"EP", "pages", K::kPageEnd},
    {"PB", "publisher", K::kText},
    {"CY", "address", K::kText},
    {"ET", "edition", K::kText},
    {"SN", "serial", K::kVerbatim},
    {"DO", "doi", K::kVerbatim},
    {"UR", "url", K::kVerbatim},
    {"L1", "file", K::kVerbatim},
    {"AB", "abstract", K::kText},
    {"N2", "abstract", K::kText},
    {"N1", "note", K::kText},
    {"KW", "keywords", K::kKeywords},
    {"LA", "language", K::kText},
    {"M1", "number", K::kText},
    {"CN", "callnumber", K::kText},
    {"ST", "shorttitle", K::kText},
    {"AN", "accession", K::kVerbatim},
    {"PP", "address", K::kText},
    {"C1", "organization", K::kText},
    {"IN", "institution", K::kText},
    {"ER", "", K::kText},
}};

// "proceedings" and "mastersthesis" have no row here, so SourceOfType writes them as "Generic",
// the row of the fallback type.
constexpr std::array<TypeMapping, 14> kEndNoteTypes = {{
    {"Journal Article", "article"},
    {"Book", "book"},
    {"Book Section", "incollection"},
    {"Conference Proceedings", "inproceedings"},
    {"Conference Paper", "inproceedings"},
    {"Thesis", "phdthesis"},
    {"Report", "techreport"},
    {"Unpublished Work", "unpublished"},
    {"Manuscript", "unpublished"},
    {"Generic", "misc"},
    {"Magazine Article", "article"},
    {"Newspaper Article", "article"},
    {"Edited Book", "book"},
    {"Pamphlet", "booklet"},
}};

// The tags stand without their percent sign, as ReadEndNote stores them. "0" carries the record's
// type, not a field, hence its empty target.
constexpr std::array<FieldMapping, 23> kEndNoteFields = {{
    {"A", "author", K::kNames},      {"E", "editor", K::kNames},
    {"T", "title", K::kText},        {"J", "journal", K::kText},
    {"B", "container", K::kText},    {"S", "series", K::kText},
    {"D", "year", K::kDate},         {"V", "volume", K::kText},
    {"N", "number", K::kText},       {"P", "pages", K::kPages},
    {"I", "publisher", K::kText},    {"C", "address", K::kText},
    {"@", "serial", K::kVerbatim},   {"R", "doi", K::kVerbatim},
    {"U", "url", K::kVerbatim},      {"X", "abstract", K::kText},
    {"K", "keywords", K::kKeywords}, {"Z", "note", K::kText},
    {"O", "note", K::kText},         {"7", "edition", K::kText},
    {"G", "language", K::kText},     {"F", "", K::kKey},
    {"0", "", K::kText},
}};

// No row leads to the fallback type "misc", so for an entry type not listed SourceOfType ends at
// the first row and gives "Journal Article". Another row put first would change that.
constexpr std::array<TypeMapping, 9> kMedlineTypes = {{
    {"Journal Article", "article"},
    {"Review", "article"},
    {"Letter", "article"},
    {"Editorial", "article"},
    {"Comment", "article"},
    {"Books", "book"},
    {"Book Chapter", "incollection"},
    {"Congress", "inproceedings"},
    {"Technical Report", "techreport"},
}};

// AU and ED need no rows: ReadMedline renames them to FAU and FED before it adds them to a record.
constexpr std::array<FieldMapping, 17> kMedlineFields = {{
    {"FAU", "author", K::kNames},
    {"FED", "editor", K::kNames},
    {"TI", "title", K::kText},
    {"BTI", "booktitle", K::kText},
    {"JT", "journal", K::kText},
    {"VI", "volume", K::kText},
    {"IP", "number", K::kText},
    {"PG", "pages", K::kPages},
    {"DP", "year", K::kDate},
    {"AB", "abstract", K::kText},
    {"LA", "language", K::kText},
    {"AID", "doi", K::kDoi},
    {"LID", "doi", K::kDoi},
    {"PB", "publisher", K::kText},
    {"PL", "address", K::kText},
    {"OT", "keywords", K::kKeywords},
    {"PT", "", K::kText},
}};

// CSL's "article" is not BibTeX's: it is read as "misc". Being the first "misc" row, it is also
// what "misc" is written as, while a BibTeX "article" goes out as "article-journal".
constexpr std::array<TypeMapping, 15> kCslTypes = {{
    {"article-journal", "article"},
    {"book", "book"},
    {"chapter", "incollection"},
    {"paper-conference", "inproceedings"},
    {"thesis", "phdthesis"},
    {"report", "techreport"},
    {"manuscript", "unpublished"},
    {"pamphlet", "booklet"},
    {"article", "misc"},
    {"article-magazine", "article"},
    {"article-newspaper", "article"},
    {"webpage", "misc"},
    {"dataset", "misc"},
    {"software", "misc"},
    {"document", "misc"},
}};

// "issue" and "number" both fill "number". A search by source name tells them apart; one by target
// name that starts at the top meets "issue" first.
constexpr std::array<FieldMapping, 23> kCslFields = {{
    {"id", "", K::kKey},
    {"author", "author", K::kNames},
    {"editor", "editor", K::kNames},
    {"title", "title", K::kText},
    {"container-title", "container", K::kText},
    {"collection-title", "series", K::kText},
    {"volume", "volume", K::kText},
    {"issue", "number", K::kText},
    {"number", "number", K::kText},
    {"page", "pages", K::kPages},
    {"publisher", "publisher", K::kText},
    {"publisher-place", "address", K::kText},
    {"issued", "year", K::kDate},
    {"edition", "edition", K::kText},
    {"DOI", "doi", K::kVerbatim},
    {"URL", "url", K::kVerbatim},
    {"ISBN", "isbn", K::kVerbatim},
    {"ISSN", "issn", K::kVerbatim},
    {"abstract", "abstract", K::kText},
    {"note", "note", K::kText},
    {"language", "language", K::kText},
    {"keyword", "keywords", K::kText},
    {"type", "", K::kText},
}};

// The spans only refer to the arrays above, which last as long as the program. Callers may
// therefore keep references to these tables, as RecordCollector does.
const FormatTables kRis{RecordMode::kBibTeX, kRisTypes, kRisFields, "misc", "ris"};
const FormatTables kEndNote{RecordMode::kBibTeX, kEndNoteTypes, kEndNoteFields, "misc", "endnote"};
const FormatTables kMedline{RecordMode::kBibTeX, kMedlineTypes, kMedlineFields, "misc", "pubmed"};
const FormatTables kCsl{RecordMode::kBibTeX, kCslTypes, kCslFields, "misc", "csl"};

// Only ASCII letters are folded, whatever the locale; other bytes, such as those of UTF-8 letters,
// must match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The mode is not looked at, since each set of tables is for BibTeX. A further mode would have to
// be told apart here.
const FormatTables& TablesFor(TableFormat format, RecordMode) {
  switch (format) {
    case TableFormat::kRis: return kRis;
    case TableFormat::kEndNote: return kEndNote;
    case TableFormat::kMedline: return kMedline;
    case TableFormat::kCslJson: return kCsl;
  }
  return kRis;
}

const TypeMapping* TypeFromSource(const FormatTables& tables, std::string_view source) {
  for (const TypeMapping& mapping : tables.types)
    if (SameIgnoringCase(mapping.source, source)) return &mapping;
  return nullptr;
}

// The type is compared exactly, so it must come in lower case. A type without a row takes the
// first row of the fallback type, and failing that the table's first row, which is why the table
// must not be empty.
std::string_view SourceOfType(const FormatTables& tables, std::string_view type) {
  for (const TypeMapping& mapping : tables.types)
    if (mapping.type == type) return mapping.source;
  for (const TypeMapping& mapping : tables.types)
    if (mapping.type == tables.fallbackType) return mapping.source;
  return tables.types.front().source;
}

const FieldMapping* FieldFromSource(const FormatTables& tables, std::string_view source) {
  for (const FieldMapping& mapping : tables.fields)
    if (SameIgnoringCase(mapping.source, source)) return &mapping;
  return nullptr;
}

// For example, EndNote's B tag maps to "container": in an "article" it becomes "journal", in a
// "book" "series", and in a "techreport" the result is empty. The type must be in lower case,
// since it is compared exactly.
std::string_view ModeField(const FormatTables& tables, std::string_view field, std::string_view type) {
  switch (tables.mode) {
    case RecordMode::kBibTeX:
      if (field == "container") {
        if (type == "article") return "journal";
        if (type == "incollection" || type == "inproceedings" || type == "inbook" || type == "conference")
          return "booktitle";
        if (type == "book" || type == "proceedings") return "series";
        return {};
      }
      if (field == "publisher") {
        if (type == "techreport") return "institution";
        if (type == "phdthesis" || type == "mastersthesis") return "school";
        return "publisher";
      }
      if (field == "serial") {
        const bool book = type == "book" || type == "inbook" || type == "incollection" ||
                          type == "proceedings" || type == "booklet" || type == "manual";
        return book ? "isbn" : "issn";
      }
      // An ordinary name comes back as the caller's own view, so the text behind it must outlive
      // the result.
      return field;
  }
  return field;
}

// With the RIS tables "A3" gives "ris-a3" and "X#" gives "ris-xx23". Source names that differ only
// in case share one field.
std::string KeptFieldName(const FormatTables& tables, std::string_view source) {
  std::string name(tables.keptPrefix);
  name += '-';
  for (const char c : source) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.') {
      name += c;
    } else if (c >= 'A' && c <= 'Z') {
      name += static_cast<char>(c - 'A' + 'a');
    } else {
      // Room for "x", two digits and the closing null. The cast keeps a byte above 127 from
      // becoming negative where char is signed, which would print as more than two digits and be
      // cut off; byte 0xC3 gives "xc3".
      char code[4];
      std::snprintf(code, sizeof code, "x%02x", static_cast<unsigned char>(c));
      name += code;
    }
  }
  return name;
}

}  // namespace exchange
