/*
 * Turns a stored text of sort headings into a list, writes such a list back as text, and moves a
 * clicked heading to the front of it. ParseSortColumns reads the form FormatSortColumns writes,
 * and SameHeading decides when two headings count as one.
 */
#include "app/sort_columns.h"

#include <algorithm>

#include "model/text.h"

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameHeading(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return text::AsciiLower(x) == text::AsciiLower(y);
         });
}

}  // namespace

std::vector<SortColumn> ParseSortColumns(std::string_view text) {
  std::vector<SortColumn> columns;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view item = Trimmed(text.substr(0, comma));
    // Without a comma the last item has just been taken; comma + 1 would then wrap to 0 and give
    // the same text again without end.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    const bool descending = !item.empty() && item.front() == '-';
    // A blank may follow the sign: "- Year" gives Year, descending, while a lone "-" names nothing
    // and is skipped.
    if (descending) item = Trimmed(item.substr(1));
    if (!item.empty()) columns.push_back({std::string(item), descending});
  }
  return columns;
}

std::string FormatSortColumns(const std::vector<SortColumn>& columns) {
  std::string text;
  for (const SortColumn& column : columns) {
    if (!text.empty()) text += ", ";
    if (column.descending) text += '-';
    text += column.heading;
  }
  return text;
}

std::vector<SortColumn> WithSortColumn(std::vector<SortColumn> columns, SortColumn clicked) {
  std::erase_if(columns,
                [&](const SortColumn& c) { return SameHeading(c.heading, clicked.heading); });
  // This comes after the erase, which would otherwise match the clicked column too.
  columns.insert(columns.begin(), std::move(clicked));
  if (columns.size() > kRememberedSortColumns) columns.resize(kRememberedSortColumns);
  return columns;
}
