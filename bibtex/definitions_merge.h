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

/// Gives every entry type of definitions that is as unchangedFrom defines
/// it (the same label, fields and kind letters) builtInText's definition of
/// that type instead, when builtInText has one: a definitions file that
/// holds copies of the built-in BibTeX types takes biblatex's fields for
/// them, while the types the user changed keep theirs. Returns the number
/// of types replaced. The cursor of definitions stays where it was.
int ReplaceUnchangedTypes(CBibDatabase& definitions, std::string_view unchangedFrom,
                          std::string_view builtInText);
