#pragma once

// The part that the readers of tagged formats (RIS, EndNote, MEDLINE)
// share: their lines become tagged records, which become records through
// the tables of the format.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_record.h"
#include "exchange/field_tables.h"

namespace exchange {

struct TaggedLine {
  std::string tag;
  std::string value;
};

struct TaggedRecord {
  int line = 0;
  std::vector<TaggedLine> lines;
};

/// Adds the record that source becomes to result. typeTag is the tag that
/// gives the source type; the first of its values that maps to an entry
/// type sets the record's type, and any other is kept.
void MapTaggedRecord(const TaggedRecord& source, const FormatTables& tables, std::string_view typeTag,
                     ImportResult& result);

/// The year of a date such as "2019", "2019/03/15/", "2019 Mar 15" or
/// "2019-03", and its month as the stored value of a BibTeX month ("#mar"),
/// empty where the date has none.
struct YearAndMonth {
  std::string year;
  std::string month;
};
YearAndMonth ParseDate(std::string_view date);

/// The number of a stored month ("#mar", "March", "3"), 1 to 12, or 0.
int MonthNumber(std::string_view stored);

/// A page range as BibTeX writes it: "12-34" and "12–34" become "12--34";
/// MEDLINE's shortened last page ("123-9") is written in full when
/// fullLastPage is set.
std::string StoredPages(std::string_view pages, bool fullLastPage = false);

/// The first and the last page of a stored page range; last is empty for a
/// single page.
struct PageRange {
  std::string first;
  std::string last;
};
PageRange SplitPages(std::string_view stored);

/// The lines of text without their line ends, a byte order mark at the
/// start left out.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace exchange
