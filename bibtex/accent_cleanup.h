#pragma once

// The Clean Up action that writes TeX accent forms ({\"u}, \'e) as the
// characters they stand for, worked out as a preview of changed texts like
// the other actions (model/cleanup.h), and applied with ApplyCleanup.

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

/// The changes AccentsAsCharacters makes to the records at the given
/// indexes (from 0).
std::vector<CleanupChange> PreviewAccentsAsCharacters(const CBibDatabase& records, const std::vector<int>& indexes);
