/*
 * Cuts a list into names by taking the front name and then skipping the separators behind it.
 */
#include "app/field_name_list.h"

std::vector<std::string> SplitFieldNameList(std::string_view list) {
  constexpr std::string_view kSeparators = ", ";
  std::vector<std::string> names;
  while (!list.empty()) {
    const std::size_t end = list.find_first_of(kSeparators);
    names.emplace_back(list.substr(0, end));
    if (end == std::string_view::npos) break;
    const std::size_t next = list.find_first_not_of(kSeparators, end);
    // Trailing separators add no empty name: "a, b, " gives "a" and "b".
    if (next == std::string_view::npos) break;
    list.remove_prefix(next);
  }
  return names;
}
