#pragma once

// The Clean Up actions that write TeX accent forms ({\"u}, \'e) as the
// characters they stand for, and back, worked out as a preview of changed
// texts like the other actions (model/cleanup.h) and applied with
// ApplyCleanup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/cleanup.h"

class CBibDatabase;

/// The field's text with its accent forms as characters; nothing when it
/// holds none, is a raw value or is a field taken character for character
/// (url, doi, file, eprint, verba ...).
std::optional<std::string> AccentsAsCharacters(std::string_view fieldName, std::string_view value);

/// The field's text with each character that has a TeX form written as
/// that form in braces, as a save writes it ({\"u}); nothing when it holds
/// none, or for the same fields as above.
std::optional<std::string> CharactersAsAccents(std::string_view fieldName, std::string_view value);

/// The changes one of the two makes to the records at the given indexes
/// (from 0).
std::vector<CleanupChange> PreviewAccentsAsCharacters(const CBibDatabase& records,
                                                      const std::vector<int>& indexes);
std::vector<CleanupChange> PreviewCharactersAsAccents(const CBibDatabase& records,
                                                      const std::vector<int>& indexes);
