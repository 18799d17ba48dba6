#include "exchange/csl_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "exchange/field_tables.h"
#include "exchange/person_names.h"
#include "exchange/simple_keys.h"
#include "exchange/stored_text.h"
#include "exchange/tagged_records.h"

namespace exchange {

namespace {

using Json = nlohmann::ordered_json;

// The line of a byte offset, counted on from the last offset asked for:
// the items of a large file are asked for in order, and counting each from
// the start would take as long as the file is long for every item.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : m_text(text) {}

  int LineOf(std::size_t offset) {
    offset = std::min(offset, m_text.size());
    if (offset < m_offset) {
      m_offset = 0;
      m_line = 1;
    }
    m_line += static_cast<int>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_offset),
                                          m_text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    m_offset = offset;
    return m_line;
  }

 private:
  std::string_view m_text;
  std::size_t m_offset = 0;
  int m_line = 1;
};

// Where each value of the top-level array begins and ends, found by
// counting brackets outside strings: what a read that gives up at a syntax
// error can still take, and the line an item's problem is reported on.
struct Span {
  std::size_t begin;
  std::size_t end;  // one past the value; 0 while it is not closed
};

std::vector<Span> ItemSpans(std::string_view text) {
  std::vector<Span> spans;
  int depth = 0;
  bool inString = false;
  bool expectItem = false;  // after the array's "[" or a "," in it
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (depth == 1 && expectItem && c != ']') {
      spans.push_back({i, 0});
      expectItem = false;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
      if (depth == 1) expectItem = true;
    } else if (c == '}' || c == ']') {
      --depth;
      if (depth == 1 && !spans.empty()) spans.back().end = i + 1;
      if (depth <= 0) {
        if (!spans.empty() && spans.back().end == 0) spans.back().end = i;
        break;
      }
    } else if (c == ',' && depth == 1) {
      if (!spans.empty() && spans.back().end == 0) spans.back().end = i;
      expectItem = true;
    }
  }
  return spans;
}

std::string SyntaxReason(const std::string& what) {
  const std::size_t at = what.find("syntax error");
  return "the text is no valid JSON" +
         (at == std::string::npos ? std::string() : " (" + what.substr(at) + ")");
}

bool IsNamePart(std::string_view part) {
  return part == "family" || part == "given" || part == "non-dropping-particle" || part == "suffix" ||
         part == "literal";
}

std::string ScalarText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return value.dump();
}

class ItemMapper {
 public:
  ItemMapper(const FormatTables& tables, ImportResult& result) : m_tables(tables), m_result(result) {}

  void Map(const Json& item, int line) {
    ExchangeRecord record;
    record.line = line;
    const auto type = item.find("type");
    const std::string source =
        type != item.end() && type->is_string() ? type->get<std::string>() : std::string();
    const TypeMapping* mapping = TypeFromSource(m_tables, source);
    record.type = mapping ? mapping->type : m_tables.fallbackType;
    if (type != item.end() && (!mapping || SourceOfType(m_tables, record.type) != source))
      Keep(record, "type", *type);

    for (const auto& [name, value] : item.items()) {
      if (name == "type") continue;
      MapVariable(record, name, value);
    }
    m_result.records.push_back(std::move(record));
  }

 private:
  void MapVariable(ExchangeRecord& record, const std::string& name, const Json& value) {
    const FieldMapping* mapping = FieldFromSource(m_tables, name);
    if (!mapping) {
      Keep(record, name, value);
      return;
    }
    const std::string field(ModeField(m_tables, mapping->field, record.type));
    if (field.empty() && mapping->kind != ValueKind::kKey) {
      Keep(record, name, value);
      return;
    }
    if (field == "number" && record.Find("number")) {
      Keep(record, name, value);
      return;
    }
    switch (mapping->kind) {
      case ValueKind::kKey: {
        const std::string key = ScalarText(value);
        if ((value.is_string() || value.is_number_integer()) && UsableKey(key))
          record.key = key;
        else
          Keep(record, name, value);
        return;
      }
      case ValueKind::kNames:
        MapNames(record, field, name, value);
        return;
      case ValueKind::kDate: MapDate(record, name, value); return;
      default: break;
    }
    if (!value.is_string() && !value.is_number()) {
      Keep(record, name, value);
      return;
    }
    const std::string text = ScalarText(value);
    if (mapping->kind == ValueKind::kVerbatim)
      record.Set(field, StoredVerbatim(text));
    else if (mapping->kind == ValueKind::kPages)
      record.Set(field, StoredFromPlain(StoredPages(text)));
    else
      record.Set(field, StoredFromPlain(text));
  }

  // The names of a list of name objects go to the field; a name part
  // BibTeX has no place for (a dropping particle, a parse hint) or a part
  // that is no text makes the list be kept whole as well, under its own
  // name. A value that is no list of objects is only kept.
  void MapNames(ExchangeRecord& record, const std::string& field, const std::string& variable,
                const Json& value) {
    if (!value.is_array()) {
      Keep(record, variable, value);
      return;
    }
    bool whole = true;
    std::vector<std::string> names;
    for (const Json& person : value) {
      if (!person.is_object()) {
        whole = false;
        names.clear();
        break;
      }
      PersonName name;
      std::string droppingParticle;
      for (const auto& [part, text] : person.items()) {
        if (!text.is_string()) {
          whole = false;
          continue;
        }
        const std::string stored = StoredFromPlain(text.get<std::string>());
        if (part == "family")
          name.family = stored;
        else if (part == "given")
          name.given = stored;
        else if (part == "non-dropping-particle")
          name.particle = stored;
        else if (part == "suffix")
          name.suffix = stored;
        else if (part == "literal")
          name.family = "{" + stored + "}";
        else if (part == "dropping-particle")
          droppingParticle = stored;
        if (part == "dropping-particle" || !IsNamePart(part)) whole = false;
      }
      if (!droppingParticle.empty())
        name.particle = name.particle.empty() ? droppingParticle : droppingParticle + " " + name.particle;
      if (!name.family.empty() || !name.given.empty()) names.push_back(BibTeXName(name));
    }
    if (!names.empty()) record.Set(field, NameList(names));
    if (!whole || names.empty()) Keep(record, variable, value);
  }

  // Year and month from "date-parts"; a date with more (a day, a range, a
  // season, a literal) is kept whole as well.
  void MapDate(ExchangeRecord& record, const std::string& name, const Json& value) {
    bool whole = false;
    if (value.is_object()) {
      const auto parts = value.find("date-parts");
      if (parts != value.end() && parts->is_array() && !parts->empty() && parts->front().is_array() &&
          !parts->front().empty()) {
        const Json& first = parts->front();
        const YearAndMonth date =
            ParseDate(ScalarText(first[0]) + (first.size() > 1 ? "/" + ScalarText(first[1]) : std::string()));
        if (!date.year.empty()) {
          record.Set("year", date.year);
          if (!date.month.empty()) record.Set("month", date.month);
          whole = value.size() == 1 && parts->size() == 1 && first.size() <= 2 &&
                  first[0].is_number_integer() && (first.size() < 2 || first[1].is_number_integer());
        }
      } else if (const auto raw = value.find("raw"); raw != value.end() && raw->is_string()) {
        const YearAndMonth date = ParseDate(raw->get<std::string>());
        if (!date.year.empty()) record.Set("year", date.year);
        if (!date.month.empty()) record.Set("month", date.month);
      }
    }
    if (!whole) Keep(record, name, value);
  }

  void Keep(ExchangeRecord& record, const std::string& name, const Json& value) {
    const std::string field = KeptFieldName(m_tables, name);
    record.Set(field, StoredVerbatim(value.is_string() ? value.get<std::string>() : value.dump()));
    m_result.NoteKept(field);
  }

  const FormatTables& m_tables;
  ImportResult& m_result;
};

}  // namespace

ImportResult ReadCslJson(std::string_view text) {
  ImportResult result;
  const FormatTables& tables = TablesFor(TableFormat::kCslJson);
  ItemMapper mapper(tables, result);
  const std::vector<Span> spans = ItemSpans(text);
  LineCounter lines(text);
  Json document;
  try {
    document = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& error) {
    const std::size_t at = error.byte > 0 ? error.byte - 1 : 0;
    result.problem = ReadProblem{lines.LineOf(at), SyntaxReason(error.what())};
    // The items that closed before the error can still be read.
    for (const Span& span : spans) {
      if (span.end == 0 || span.end > at) break;
      try {
        const Json item = Json::parse(text.substr(span.begin, span.end - span.begin));
        if (item.is_object()) mapper.Map(item, lines.LineOf(span.begin));
      } catch (const Json::exception&) {
      }
    }
    return result;
  }
  if (document.is_object()) {
    mapper.Map(document, lines.LineOf(text.find('{')));
    return result;
  }
  if (!document.is_array()) {
    result.problem = ReadProblem{1, "CSL-JSON is an array of items, each an object"};
    return result;
  }
  for (std::size_t i = 0; i < document.size(); ++i) {
    const int line = i < spans.size() ? lines.LineOf(spans[i].begin) : 1;
    if (!document[i].is_object()) {
      if (!result.problem) result.problem = ReadProblem{line, "an item of CSL-JSON is an object"};
      continue;
    }
    mapper.Map(document[i], line);
  }
  return result;
}

}  // namespace exchange
