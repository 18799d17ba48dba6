#pragma once

// The INI layout as text, without any file: looking a key up and setting a
// key's value. CSettingsFile puts the disk around these.

#include <optional>
#include <string>
#include <string_view>

namespace ini {

/// The value of key in section, trimmed of blanks; nothing when the section
/// or the key is missing. Names match without regard to ASCII case; the
/// first matching section and, in it, the first matching key count.
std::optional<std::string> Lookup(std::string_view text, std::string_view section,
                                  std::string_view key);

/// True when the text holds a section called section, keys or not.
bool HasSection(std::string_view text, std::string_view section);

/// The text with key's value in section set to value: the key's line is
/// replaced in place, or a line is added at the end of the section, or the
/// section is added at the end of the text. Every other line stays as it
/// was; added lines take the text's line end (CR LF when its first line has
/// one). The result always ends with a line end.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value);

/// The decimal number at the start of a value: optional sign, then digits;
/// 0 when there are none. Out-of-range numbers are clamped to int.
int LeadingInt(std::string_view value);

}  // namespace ini
