#pragma once

#include <string>
#include <string_view>
#include <vector>

// The list's sort by its headings as "Settings"/"Sort Columns" keeps it:
// the headings, the one clicked last first, each with a "-" before it when
// it sorts descending ("-Year, Author": by year, newest first, and by
// author where the years are equal). The heading names a column whatever
// its place in the list.

struct SortColumn {
  std::string heading;
  bool descending = false;
  bool operator==(const SortColumn&) const = default;
};

/// The columns a value names, blanks around each removed; empty names are
/// skipped.
std::vector<SortColumn> ParseSortColumns(std::string_view text);
std::string FormatSortColumns(const std::vector<SortColumn>& columns);

/// The columns after a click on clicked's heading: clicked first, the same
/// heading (in any case) no longer further back, at most kRememberedSortColumns.
std::vector<SortColumn> WithSortColumn(std::vector<SortColumn> columns, SortColumn clicked);

/// Beyond three, a sort by an earlier column shows in nothing the user
/// could tell apart.
inline constexpr std::size_t kRememberedSortColumns = 3;
