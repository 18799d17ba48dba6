#pragma once

#include <string_view>

class CBibDatabase;

/// Completes a definitions database read from the user's definitions file
/// with a built-in set (such as kBiblatexDefinitions): every entry type of
/// builtInText that definitions lacks is appended, in builtInText's order,
/// with its label, fields and kind letters. The user's own types keep their
/// place and their fields, so they win for the types they define. Returns
/// the number of types appended. The cursor and working record of
/// definitions stay where they were.
int AddMissingTypes(CBibDatabase& definitions, std::string_view builtInText);
