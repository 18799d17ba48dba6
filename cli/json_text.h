#pragma once

#include <string>
#include <string_view>

/// A JSON string literal (with its quotes) for a UTF-8 text: quotes,
/// backslashes and control characters escaped, other characters as they
/// are. Bytes that are not valid UTF-8 become U+FFFD, so the result is
/// always valid JSON.
std::string JsonString(std::string_view utf8);
