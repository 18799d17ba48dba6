/*
 * Copies a template in one pass, looking one character ahead at each "%".
 */
#include "latex/citation_template.h"

std::string FillTemplate(std::string_view templ, std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(templ.size() + 64);
  const std::string_view* next = arguments.begin();
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    // A "%" at the very end is copied too, which keeps templ[i + 1] in range.
    if (c != '%' || i + 1 == templ.size()) {
      out += c;
      continue;
    }
    const char kind = templ[i + 1];
    if (kind == 's') {
      if (next != arguments.end()) out.append(*next++);
      ++i;
    } else if (kind == '%') {
      out += '%';
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}
