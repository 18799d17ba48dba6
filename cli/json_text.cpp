/*
 * Builds the JSON literal in one pass: ASCII is copied or escaped byte by byte, and bytes from
 * 0x80 up are taken as whole UTF-8 sequences or replaced.
 */
#include "cli/json_text.h"

#include <cstdio>

#include "model/text.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// Length of the valid UTF-8 sequence at the start of s; 0 when it is not
/// one.
std::size_t ValidSequenceLength(std::string_view s) {
  // s must not be empty, as its first byte is read. A length of 1 is accepted only for ASCII.
  const std::size_t n = text::SequenceLength(static_cast<unsigned char>(s.front()));
  if (n == 1) return static_cast<unsigned char>(s.front()) < 0x80 ? 1 : 0;
  if (s.size() < n || !text::IsValidUtf8(s.substr(0, n))) return 0;
  return n;
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  while (!utf8.empty()) {
    const unsigned char c = static_cast<unsigned char>(utf8.front());
    if (c >= 0x80) {
      const std::size_t n = ValidSequenceLength(utf8);
      out += n ? utf8.substr(0, n) : kReplacement;
      // An invalid byte is dropped alone, so a broken sequence does not swallow its neighbour:
      // 0xC3 before "A" gives U+FFFD and then "A".
      utf8.remove_prefix(n ? n : 1);
      continue;
    }
    utf8.remove_prefix(1);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}
