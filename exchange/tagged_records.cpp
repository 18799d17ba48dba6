/*
 * Turns tagged records into exchange records, with one TaggedMapper for each. Map settles the
 * entry type first, because the field that a tag fills can depend on it, and then sends the other
 * lines through the format's table. A value without a field, or whose single-valued field is
 * filled, is kept in a field named after its tag. First and last pages wait in the mapper until
 * the lines are done. The functions after the mapper read dates, months and page ranges and cut
 * text into lines.
 */
#include "exchange/tagged_records.h"

#include <algorithm>
#include <array>
#include <map>

#include "exchange/person_names.h"
#include "exchange/simple_keys.h"
#include "exchange/stored_text.h"
#include "model/text.h"

namespace exchange {

namespace {

// The position gives the number: index 2 is March, month 3.
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Maps the lines of one tagged record, remembering which tag set a field.
class TaggedMapper {
 public:
  TaggedMapper(const FormatTables& tables, ImportResult& result) : m_tables(tables), m_result(result) {}

  void Map(const TaggedRecord& source, std::string_view typeTag) {
    m_record.line = source.line;
    const TaggedLine* typeLine = nullptr;
    const TypeMapping* type = nullptr;
    // The first value of the type tag that the table knows wins. When none is known, typeLine
    // stays null and the second loop keeps them all.
    for (const TaggedLine& line : source.lines) {
      if (type || !SameTag(line.tag, typeTag)) continue;
      type = TypeFromSource(m_tables, line.value);
      if (type) typeLine = &line;
    }
    m_record.type = type ? type->type : m_tables.fallbackType;

    for (const TaggedLine& line : source.lines) {
      if (SameTag(line.tag, typeTag)) {
        // The source type stays beside the entry type unless writing the
        // record back gives it again.
        if (&line != typeLine || SourceOfType(m_tables, m_record.type) != line.value) Keep(line);
        continue;
      }
      MapLine(line);
    }
    if (!m_firstPage.empty() || !m_lastPage.empty()) {
      // First and last page come on lines of their own, in either order. 12 and 34 give "12--34";
      // 12 twice, or 12 as first page alone, gives "12"; 34 as last page alone gives "34".
      std::string pages = m_firstPage;
      if (!m_lastPage.empty() && m_lastPage != m_firstPage) pages += (pages.empty() ? "" : "--") + m_lastPage;
      m_record.Set("pages", StoredFromPlain(pages));
    }
    // The record is moved out, so a mapper can map only one.
    m_result.records.push_back(std::move(m_record));
  }

 private:
  static bool SameTag(std::string_view a, std::string_view b) { return text::ToLower(a) == text::ToLower(b); }

  void MapLine(const TaggedLine& line) {
    const FieldMapping* mapping = FieldFromSource(m_tables, line.tag);
    if (!mapping || (mapping->field.empty() && mapping->kind != ValueKind::kKey)) {
      Keep(line);
      return;
    }
    const std::string field(ModeField(m_tables, mapping->field, m_record.type));
    if (field.empty() && mapping->kind != ValueKind::kKey) {
      Keep(line);
      return;
    }
    const std::string_view value = Trimmed(line.value);
    switch (mapping->kind) {
      case ValueKind::kText: Put(line, field, StoredFromPlain(value), ""); break;
      case ValueKind::kVerbatim: Put(line, field, StoredVerbatim(value), ""); break;
      case ValueKind::kNames: Put(line, field, BibTeXNameFromTagged(value), " and ", true); break;
      case ValueKind::kKeywords: {
        std::size_t start = 0;
        for (std::size_t end = value.find('\n');; end = value.find('\n', start)) {
          // At the last word end is npos, and substr takes whatever is left. "a\n\nb" puts a and
          // b; the empty line between them is skipped.
          const std::string_view word = Trimmed(value.substr(start, end - start));
          if (!word.empty()) Put(line, field, StoredFromPlain(word), ", ", true);
          if (end == std::string_view::npos) break;
          start = end + 1;
        }
        break;
      }
      case ValueKind::kDate: {
        const YearAndMonth date = ParseDate(value);
        // The first date with a year wins. "2019/03/15" gives the year 2019 and the month "#mar",
        // but a month already there is not replaced.
        if (date.year.empty() || m_record.Find(field)) {
          Keep(line);
          break;
        }
        m_record.Set(field, date.year);
        if (!date.month.empty() && !m_record.Find("month")) m_record.Set("month", date.month);
        // A date with more than its year keeps its whole text too.
        if (value != date.year) Keep(line);
        break;
      }
      case ValueKind::kPages: Put(line, field, StoredFromPlain(StoredPages(value, true)), ""); break;
      case ValueKind::kPageStart: m_firstPage = value; break;
      case ValueKind::kPageEnd: m_lastPage = value; break;
      case ValueKind::kKey:
        // The first usable key wins; a later or unusable one stays as a kept field.
        if (m_record.key.empty() && UsableKey(value))
          m_record.key = value;
        else
          Keep(line);
        break;
      case ValueKind::kDoi: {
        constexpr std::string_view kMark = "[doi]";
        // The size is compared first so that the subtraction cannot wrap around and a bare "[doi]"
        // is not taken as an empty DOI. "10.1000/x [doi]" is stored as "10.1000/x".
        if (value.size() > kMark.size() && value.substr(value.size() - kMark.size()) == kMark &&
            !m_record.Find(field)) {
          m_record.Set(field, StoredVerbatim(Trimmed(value.substr(0, value.size() - kMark.size()))));
          m_setBy[field] = line.tag;
        } else {
          Keep(line);
        }
        break;
      }
    }
  }

  // list is set for names and keywords, whose further values are joined to the field. Without it
  // the first value stays and a later one goes to Keep.
  void Put(const TaggedLine& line, const std::string& field, const std::string& value,
           std::string_view separator, bool list = false) {
    // A field holds one value: a second one (a journal's abbreviation
    // beside its full name, a second note) is kept under its own tag.
    if (!list && m_setBy.count(field)) {
      Keep(line);
      return;
    }
    m_setBy[field] = line.tag;
    m_record.Append(field, value, separator);
  }

  // A tag kept more than once gets a field for each value ("ris-n1",
  // "ris-n1-2"): a line break between them would not outlive a save.
  void Keep(const TaggedLine& line) {
    const std::string name = KeptFieldName(m_tables, line.tag);
    std::string field = name;
    for (int n = 2; m_record.Find(field); ++n) field = name + "-" + std::to_string(n);
    m_record.Set(field, StoredVerbatim(Trimmed(line.value)));
    m_result.NoteKept(name);
  }

  const FormatTables& m_tables;
  ImportResult& m_result;
  ExchangeRecord m_record;
  std::map<std::string, std::string> m_setBy;  // field name to the tag that set it
  std::string m_firstPage;
  std::string m_lastPage;
};

}  // namespace

void MapTaggedRecord(const TaggedRecord& source, const FormatTables& tables, std::string_view typeTag,
                     ImportResult& result) {
  // A new mapper for each record keeps the pages and filled fields of one record out of the next.
  TaggedMapper(tables, result).Map(source, typeTag);
}

YearAndMonth ParseDate(std::string_view date) {
  YearAndMonth result;
  std::size_t i = 0;
  while (i < date.size() && !IsDigit(date[i])) ++i;
  std::size_t end = i;
  while (end < date.size() && IsDigit(date[end])) ++end;
  // The first run of digits has to be the year: "15 Mar 2019" starts with two digits and gives an
  // empty result.
  if (end - i != 4) return result;
  result.year = date.substr(i, 4);
  std::size_t m = end;
  while (m < date.size() && (date[m] == '/' || date[m] == '-' || date[m] == ' ')) ++m;
  std::size_t mEnd = m;
  while (mEnd < date.size() && date[mEnd] != '/' && date[mEnd] != '-' && date[mEnd] != ' ') ++mEnd;
  // In "2019/03/15/" the month runs from position 5 up to 7, "03". Without a month the piece is
  // empty and MonthNumber gives 0.
  const int number = MonthNumber(date.substr(m, mEnd - m));
  if (number > 0) result.month = "#" + std::string(kMonths[static_cast<std::size_t>(number - 1)]);
  return result;
}

int MonthNumber(std::string_view stored) {
  if (!stored.empty() && stored.front() == '#') stored.remove_prefix(1);
  if (stored.empty()) return 0;
  if (IsDigit(stored.front())) {
    int n = 0;
    // A number must be digits throughout: "03" gives 3, while "3rd" and "13" give 0.
    for (const char c : stored) {
      if (!IsDigit(c)) return 0;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? n : 0;
  }
  if (stored.size() < 3) return 0;
  const std::string lower = text::ToLower(stored.substr(0, 3));
  for (std::size_t i = 0; i < kMonths.size(); ++i)
    if (kMonths[i] == lower) return static_cast<int>(i) + 1;
  return 0;
}

std::string StoredPages(std::string_view pages, bool fullLastPage) {
  const PageRange range = SplitPages(pages);
  if (range.last.empty()) return std::string(pages);
  // With 123 and 9, the first 3 - 1 = 2 digits, "12", go before "9". Pages with letters are not
  // completed: "S12-5" becomes "S12--5".
  std::string last = range.last;
  // "123-9" is MEDLINE's way of writing 123-129.
  if (fullLastPage && last.size() < range.first.size() && std::all_of(last.begin(), last.end(), IsDigit) &&
      std::all_of(range.first.begin(), range.first.end(), IsDigit))
    last = range.first.substr(0, range.first.size() - last.size()) + last;
  return range.first + "--" + last;
}

PageRange SplitPages(std::string_view stored) {
  // The double hyphen is sought before the single one, so "A-1--A-9" splits into "A-1" and "A-9"
  // and not at its first hyphen.
  for (const std::string_view dash : {"--", "\xE2\x80\x93", "-"}) {
    const std::size_t at = stored.find(dash);
    if (at == std::string_view::npos || at == 0) continue;
    std::size_t after = at + dash.size();
    while (after < stored.size() && stored[after] == '-') ++after;
    return {std::string(Trimmed(stored.substr(0, at))), std::string(Trimmed(stored.substr(after)))};
  }
  return {std::string(Trimmed(stored)), {}};
}

// The lines are views into text, which has to outlive them. Empty lines stay in, since they can
// separate records, but a line break at the end adds none: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace exchange
