#pragma once

// The checks a record must pass before the record form stores it: braces
// and double quotes of every field text, and the characters of the key.
// Positions count characters, as the search's do.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// 0 when the braces balance. Counts "{" up and "}" down from the start and
/// stops as soon as the count is negative, so a "}" before any "{" gives a
/// negative result and an unclosed "{" a positive one. Backslashes do not
/// protect braces.
int BraceBalance(std::string_view text);

/// The first place where the text's double quotes are wrong, or nothing.
/// A quote counts unless a backslash stands right before it. A text that
/// begins with a quote or with "#" (a quoted or concatenated value) must not
/// hold a comma outside quotes; every text must hold an even number of
/// counted quotes, and when it does not the last counted quote is the place.
std::optional<std::size_t> FindQuoteError(std::string_view text);

/// True when the text passes both checks above.
bool IsBalancedFieldText(std::string_view text);

/// The first character of the key that keys cannot hold (a blank or one of
/// {}",#%@\=), or nothing.
std::optional<std::size_t> FindKeyError(std::string_view key);

/// The warning for a field text that fails IsBalancedFieldText.
std::string BraceMessage(std::string_view fieldName, std::string_view text);

/// The warning for a key that FindKeyError refuses (also for a field name
/// typed in the Add Field dialog).
inline constexpr std::string_view kKeyCharactersMessage =
    "Key can not contain spaces or any of \nthe characters {}\",#%@\\=";
