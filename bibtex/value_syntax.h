#pragma once

#include <string_view>

/// True when BibTeX reads text, written bare after "=", as a value: pieces
/// joined by "#", each a quoted string, a braced group, a number or a macro
/// name, with white space around them. BibTeX stops reading an entry at
/// anything else and loses every field after it.
bool IsBibTeXValue(std::string_view text);

/// True when every brace of text is closed and none closes more than was
/// opened.
bool BracesBalance(std::string_view text);
