#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The names of a list such as the "Add Fields" setting: separated by
/// commas or blanks, any run of them counting as one separator. A list that
/// begins with a separator gives an empty name first.
std::vector<std::string> SplitFieldNameList(std::string_view list);
