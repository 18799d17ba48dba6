/*
 * Turns exchange records into RIS text, appending them one after another to a single output
 * string. The lines for a record open with TY and close with ER, and the fields between keep the
 * record's own order. A field kept under a RIS tag goes out under that tag as stored, while names,
 * pages, years and keywords get their own layout and the rest take a tag from the format tables. A
 * field that finds no tag is dropped.
 */
#include "exchange/ris.h"

#include <set>

#include "exchange/field_tables.h"
#include "exchange/person_names.h"
#include "exchange/stored_text.h"
#include "exchange/tagged_records.h"

namespace exchange {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Fields whose text is no typeset text, written as they are stored.
bool IsVerbatim(std::string_view field) {
  return field == "doi" || field == "url" || field == "file" || field == "isbn" || field == "issn" ||
         field == "accession";
}

// Holds references only, so the record and the output string must outlive it.
class RisRecordWriter {
 public:
  RisRecordWriter(const ExchangeRecord& record, std::string& out)
      : m_record(record), m_out(out), m_tables(TablesFor(TableFormat::kRis)) {}

  void Write() {
    // TY has to come first because ReadRis begins a record only there. A kept type wins over one
    // derived from the record's type.
    const std::string* keptType = m_record.Find(KeptFieldName(m_tables, "TY"));
    Line("TY", keptType ? std::string_view(*keptType) : SourceOfType(m_tables, m_record.type));
    if (!m_record.key.empty()) Line("ID", m_record.key);
    // A date kept from a RIS source stands in for the year, which is only
    // part of it.
    std::set<std::string> kept;
    // Collected before any field is written, since the year may stand ahead of its kept date.
    for (const Field& field : m_record.fields)
      if (const std::string tag = KeptTag(field.name); !tag.empty()) kept.insert(tag);
    for (const Field& field : m_record.fields) {
      if (!KeptTag(field.name).empty()) {
        // TY has already opened the record; a second one would make ReadRis begin another.
        if (field.name != KeptFieldName(m_tables, "TY")) Lines(KeptTag(field.name), field.value);
        continue;
      }
      WriteField(field, kept);
    }
    Line("ER", "");
    m_out += kLineEnd;
  }

 private:
  // The tag of a field kept under a RIS tag ("ris-m3" or "ris-m3-2" to
  // "M3"), or empty.
  std::string KeptTag(std::string_view name) const {
    const std::string prefix = std::string(m_tables.keptPrefix) + "-";
    if (name.size() < prefix.size() + 2 || name.substr(0, prefix.size()) != prefix) return {};
    const std::string_view number = name.substr(prefix.size() + 2);
    // After the two tag characters only a hyphen with digits may follow: "ris-m3-2" leaves "-2"
    // and passes, "ris-m3x" leaves "x" and gives no tag.
    if (!number.empty() && (number.size() < 2 || number.front() != '-' ||
                            number.find_first_not_of("0123456789", 1) != std::string_view::npos))
      return {};
    name = name.substr(0, prefix.size() + 2);
    std::string tag(name.substr(prefix.size()));
    for (char& c : tag)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return tag;
  }

  void WriteField(const Field& field, const std::set<std::string>& kept) {
    const std::string_view name = field.name;
    if (name == "author" || name == "editor") {
      for (const PersonName& person : SplitNames(field.value))
        Line(name == "author" ? "AU" : "A2", TaggedName(person));
      return;
    }
    if (name == "pages") {
      const PageRange range = SplitPages(ReadableText(field.value));
      Line("SP", range.first);
      if (!range.last.empty()) Line("EP", range.last);
      return;
    }
    if (name == "year") {
      if (kept.count("PY")) return;
      std::string date = ReadableText(field.value);
      // A month that yields no number leaves the bare year; 2020 with month 3 becomes "2020/03//".
      if (const std::string* month = m_record.Find("month"); month && MonthNumber(*month) > 0) {
        const int n = MonthNumber(*month);
        date += std::string("/") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10) + "//";
      }
      Line("PY", date);
      return;
    }
    if (name == "keywords") {
      std::string_view list = field.value;
      for (std::size_t comma = list.find(','); !list.empty(); comma = list.find(',')) {
        const std::string word = ReadableText(list.substr(0, comma));
        if (!word.empty()) Line("KW", word);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
      return;
    }
    const std::string tag = TagOf(name);
    if (tag.empty()) return;
    Lines(tag, field.value, !IsVerbatim(name));
  }

  // The tag a field is written under: "T2" for what holds the record, else
  // the first tag the reader takes for it.
  std::string TagOf(std::string_view name) const {
    // Tested before the table, so the container field of this record type gets T2 whatever the
    // table lists for it.
    if (name == ModeField(m_tables, "container", m_record.type)) return "T2";
    if (name == "isbn" || name == "issn") return "SN";
    // The empty tag makes WriteField drop the field when a publisher is there.
    if (name == "school" || name == "institution") return m_record.Find("publisher") ? "" : "PB";
    for (const FieldMapping& mapping : m_tables.fields)
      if (mapping.field == name) return std::string(mapping.source);
    return {};
  }

  // A value with line breaks is written as one line for each of its lines.
  void Lines(std::string_view tag, std::string_view value, bool readable = false) {
    std::size_t start = 0;
    // At the last part end is npos, and substr cuts the overlong count at the value's end. An
    // empty value still gives one line.
    for (std::size_t end = value.find('\n');; end = value.find('\n', start)) {
      const std::string_view part = value.substr(start, end - start);
      Line(tag, readable ? ReadableText(part) : std::string(part));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  void Line(std::string_view tag, std::string_view value) {
    m_out += tag;
    m_out += "  - ";
    m_out += value;
    m_out += kLineEnd;
  }

  const ExchangeRecord& m_record;
  std::string& m_out;
  const FormatTables& m_tables;
};

}  // namespace

std::string WriteRis(const std::vector<ExchangeRecord>& records) {
  std::string out;
  for (const ExchangeRecord& record : records) RisRecordWriter(record, out).Write();
  return out;
}

}  // namespace exchange
