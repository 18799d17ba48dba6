#pragma once

// Find and Replace over the fields of records: the next match from a place,
// replacing that one match, and replacing every match at once. Keys are
// never searched: a key is changed by Generate Keys, which lists what it
// renames for the user's LaTeX files.

#include <cstddef>
#include <optional>
#include <vector>

#include "model/field_changes.h"

class CBibDatabase;
class TextPattern;

/// A match in a field of a record: the record's index, the field's slot,
/// and the match's first character and length in the stored value.
struct TextHit {
  int record = 0;
  int slot = 0;
  std::size_t start = 0;
  std::size_t length = 0;
  bool operator==(const TextHit&) const = default;
};

/// The first match at or after from (its record, slot and start) in the
/// fields of the records at indexes (ascending), slot by slot; nothing when
/// there is none up to the last of them.
std::optional<TextHit> FindNextMatch(const CBibDatabase& records, const TextPattern& pattern,
                                     const std::vector<int>& indexes, const TextHit& from);

/// The change that replaces only the match hit, while the field still
/// holds it there; outcome says why there is none.
struct HitReplacement {
  ReplacedValue::Outcome outcome = ReplacedValue::Outcome::kUnchanged;
  std::optional<FieldChange> change;
  /// Where the search goes on: the character after the replacement.
  TextHit next;
};
HitReplacement ReplaceMatch(const CBibDatabase& records, const TextPattern& pattern,
                            const TextHit& hit);

/// What Replace All will do.
struct ReplacePlan {
  std::vector<FieldChange> changes;
  int matches = 0;
  int records = 0;     // records that change
  int unbalanced = 0;  // texts left as they were: the form's checks would fail
  int stopped = 0;     // texts the expression took too long on
};
ReplacePlan PlanReplaceAll(const CBibDatabase& records, const TextPattern& pattern,
                           const std::vector<int>& indexes);

/// "Replaced 5 matches in 3 texts of 2 records.", with what was left and why.
std::string DescribeReplaceAll(const ReplacePlan& plan);
