/*
 * Writes records as a CSL-JSON array, one object for each record in the order given. WriteCslJson
 * makes an ItemWriter per record, which sets id and type and then walks the fields once. A field
 * under the kept prefix goes back to the variable it came from; other fields pass through
 * WriteField, which picks the variable and mostly turns stored TeX into readable text. As both
 * kinds can name the same variable, the order of the fields and the checks for kept values decide
 * what is written.
 */
#include "exchange/csl_json.h"

#include <nlohmann/json.hpp>

#include "exchange/field_tables.h"
#include "exchange/person_names.h"
#include "exchange/stored_text.h"
#include "exchange/tagged_records.h"
#include "model/text.h"

namespace exchange {

namespace {

using Json = nlohmann::ordered_json;

// These values are written as stored, without the TeX reading that other fields get.
bool IsVerbatim(std::string_view field) {
  return field == "doi" || field == "url" || field == "isbn" || field == "issn";
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

Json NameObject(const PersonName& name) {
  Json person = Json::object();
  // A family that is braced, has a blank and stands alone is one whole name: "{World Health
  // Organization}" becomes a literal, while "{Plato}" stays a family. The size test keeps a single
  // "{" from counting as both braces.
  const bool braced = name.family.size() > 1 && name.family.front() == '{' && name.family.back() == '}';
  if (braced && name.given.empty() && name.particle.empty() && name.suffix.empty() &&
      name.family.find(' ') != std::string::npos) {
    person["literal"] = ReadableText(name.family);
    return person;
  }
  person["family"] = ReadableText(name.family);
  if (!name.given.empty()) person["given"] = ReadableText(name.given);
  if (!name.particle.empty()) person["non-dropping-particle"] = ReadableText(name.particle);
  if (!name.suffix.empty()) person["suffix"] = ReadableText(name.suffix);
  return person;
}

// Field names are in lower case; the few CSL variables in capitals get
// their capitals back.
std::string VariableName(std::string name) {
  for (const std::string_view capitals : {"DOI", "ISBN", "ISSN", "PMCID", "PMID", "URL"})
    if (text::ToLower(capitals) == name) return std::string(capitals);
  return name;
}

// A kept variable that held a list or an object is written as that again.
Json KeptValue(const std::string& stored) {
  // Other values stay strings, so a stored "12" is written as text, not as a number. Text that
  // merely begins like a list, such as "[sic]", fails to parse and falls through to the string as
  // well.
  if (!stored.empty() && (stored.front() == '{' || stored.front() == '[')) {
    try {
      return Json::parse(stored);
    } catch (const Json::exception&) {
    }
  }
  return stored;
}

class ItemWriter {
 public:
  // Keeps a reference, so the record must outlive the writer.
  explicit ItemWriter(const ExchangeRecord& record)
      : m_record(record), m_tables(TablesFor(TableFormat::kCslJson)) {}

  Json Write(std::size_t index) {
    Json item = Json::object();
    item["id"] = m_record.key.empty() ? "item" + std::to_string(index + 1) : m_record.key;
    // The reader keeps the source's type when the record's type would not lead back to it, so a
    // kept one goes before the mapped one.
    const std::string* keptType = m_record.Find(KeptFieldName(m_tables, "type"));
    item["type"] = keptType ? *keptType : std::string(SourceOfType(m_tables, m_record.type));
    const std::string prefix = std::string(m_tables.keptPrefix) + "-";
    for (const Field& field : m_record.fields) {
      if (field.name.compare(0, prefix.size(), prefix) == 0) {
        const std::string variable = VariableName(field.name.substr(prefix.size()));
        // A kept value replaces what an earlier field wrote to that variable. type is settled
        // above and id after the loop, so both are passed over here.
        if (variable != "type" && variable != "id") item[variable] = KeptValue(field.value);
        continue;
      }
      WriteField(item, field);
    }
    // An id that could not serve as a key was kept aside; it replaces the key or the made-up
    // "item1".
    if (const std::string* id = m_record.Find(prefix + "id")) item["id"] = *id;
    return item;
  }

 private:
  void WriteField(Json& item, const Field& field) {
    const std::string& name = field.name;
    if (name == "author" || name == "editor") {
      Json names = Json::array();
      for (const PersonName& person : SplitNames(field.value)) names.push_back(NameObject(person));
      item[name] = std::move(names);
      return;
    }
    if (name == "year") {
      // A kept date can hold a day, a range or a season, which year and month would lose.
      if (m_record.Find(std::string(m_tables.keptPrefix) + "-issued")) return;
      const std::string year = ReadableText(field.value);
      // Nine digits are at most 999999999, which fits an int, so stoi cannot overflow. A year such
      // as "2020a" becomes a literal.
      if (!AllDigits(year) || year.size() > 9) {
        item["issued"] = Json{{"literal", year}};
        return;
      }
      // date-parts is a list of dates, each a list itself: 2020 with month number 3 gives
      // [[2020,3]], without a month [[2020]].
      Json parts = Json::array({std::stoi(year)});
      if (const std::string* month = m_record.Find("month"); month && MonthNumber(*month) > 0)
        parts.push_back(MonthNumber(*month));
      item["issued"] = Json{{"date-parts", Json::array({parts})}};
      return;
    }
    if (name == "pages") {
      const PageRange range = SplitPages(field.value);
      item["page"] = ReadableText(range.last.empty() ? range.first : range.first + "-" + range.last);
      return;
    }
    const std::string variable = VariableOf(name);
    // Two fields can lead to one variable; the one already written stays.
    if (variable.empty() || item.contains(variable)) return;
    item[variable] = IsVerbatim(name) ? field.value : ReadableText(field.value);
  }

  std::string VariableOf(const std::string& name) const {
    // Which field holds the container depends on the record's type, so this is asked before the
    // fixed names and the table.
    if (name == ModeField(m_tables, "container", m_record.type)) return "container-title";
    if (name == "number") return m_record.type == "article" ? "issue" : "number";
    if (name == "keywords") return "keyword";
    // These share CSL's publisher variable. A publisher field takes it wherever it stands in the
    // record, and the empty name makes WriteField skip this one.
    if (name == "school" || name == "institution" || name == "organization")
      return m_record.Find("publisher") ? "" : "publisher";
    // The first mapping for the field wins. The key's mapping is passed over because Write sets
    // the id.
    for (const FieldMapping& mapping : m_tables.fields)
      if (mapping.field == name && mapping.kind != ValueKind::kKey) return std::string(mapping.source);
    return {};
  }

  const ExchangeRecord& m_record;
  const FormatTables& m_tables;
};

}  // namespace

std::string WriteCslJson(const std::vector<ExchangeRecord>& records) {
  Json items = Json::array();
  for (std::size_t i = 0; i < records.size(); ++i) items.push_back(ItemWriter(records[i]).Write(i));
  // Indents by two blanks and leaves letters beyond ASCII as UTF-8. Invalid bytes become U+FFFD,
  // where the default handler would throw. No records give "[]" and a line end.
  return items.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace exchange
