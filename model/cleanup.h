#pragma once

// Clean Up: actions that tidy the fields of chosen records. Each is worked
// out first as a list of changed texts, which the user sees, and then
// exactly that list is applied.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/database_mode.h"

class CBibDatabase;

enum class CleanupAction {
  kPageRanges,      // "12-14" becomes "12--14"
  kMonths,          // month names become macros (BibTeX) or numbers (biblatex)
  kNameOrder,       // "Donald E. Knuth" becomes "Knuth, Donald E."
  kRemoveEmpty,     // fields without text go
  kTrimWhiteSpace,  // blanks at either end, and runs of blanks, go
  kDoiFromLink,     // "https://doi.org/10.1000/x" becomes "10.1000/x"
};

/// What one action does to one field's stored text (a raw value begins
/// with "#"); nothing when it leaves the field as it is. An empty result
/// removes the field.
std::optional<std::string> CleanValue(CleanupAction action, std::string_view fieldName,
                                      std::string_view value, DatabaseMode mode);

/// One changed field of the preview.
struct CleanupChange {
  int record = 0;  // the record's number, from 1
  std::string key;
  std::string field;
  int slot = -1;
  std::string before;
  std::string after;  // empty: the field is removed
};

/// The changes the action would make to the records at the given indexes
/// (from 0), in their order. Reads the record list: the working record
/// should be stored first.
std::vector<CleanupChange> PreviewCleanup(const CBibDatabase& records, CleanupAction action,
                                          DatabaseMode mode, const std::vector<int>& indexes);

/// Makes the previewed changes, each only while its field still holds the
/// text it was worked out from, also in the working record when it is the
/// current record's. The number of changes made.
int ApplyCleanup(CBibDatabase& records, const std::vector<CleanupChange>& changes);

/// "Knuth, Donald E." for "Donald E. Knuth": one name turned into
/// "von Last, Jr, First" order as BibTeX splits names; a name in that order
/// already, a single word or a braced name stays.
std::string NameLastFirst(std::string_view name);
