#include "model/verbatim_fields.h"

#include <algorithm>

#include "model/text.h"

VerbatimFields::VerbatimFields(std::string_view list) {
  constexpr std::string_view kSeparators = ", \t\r\n";
  std::size_t at = list.find_first_not_of(kSeparators);
  while (at != std::string_view::npos) {
    const std::size_t end = std::min(list.find_first_of(kSeparators, at), list.size());
    m_names.push_back(text::AsciiLowered(list.substr(at, end - at)));
    at = list.find_first_not_of(kSeparators, end);
  }
}

bool VerbatimFields::Contains(std::string_view name) const {
  // Called for every field read and written: the length decides for most
  // names before a byte is compared.
  return std::any_of(m_names.begin(), m_names.end(), [name](const std::string& verbatim) {
    return verbatim.size() == name.size() &&
           std::equal(name.begin(), name.end(), verbatim.begin(),
                      [](char a, char b) { return text::AsciiLower(a) == b; });
  });
}
