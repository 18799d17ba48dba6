#pragma once

// Changes of single fields of many records, worked out first (so that the
// user sees them) and then made exactly as they were shown: the batch edits
// and Replace All share them.

#include <string>
#include <string_view>
#include <vector>

class CBibDatabase;
class CBibRecord;
class TextPattern;

/// One field of one record as a change leaves it.
struct FieldChange {
  int record = 0;       // index in the list, from 0
  std::string field;    // the field's name, in lower case
  int slot = -1;        // its slot; -1 when the record's type has no such field yet
  std::string before;   // the stored value; empty when the field is absent
  std::string after;    // empty: the field is removed
  std::string movedTo;  // a renamed field: the name its value moves to
};

/// Makes each change while the field still holds the value it was worked
/// out from (and, for a rename, while the field it moves to is empty),
/// adding a field to an entry type that lacks it. The working record is
/// loaded again from the list afterwards: store it first. The number of
/// changes made.
int ApplyFieldChanges(CBibDatabase& records, const std::vector<FieldChange>& changes);

/// The slot of the named field (lower case) in records of the entry type;
/// -1 when the type has none.
int SlotOfField(const CBibDatabase& records, int type, std::string_view name);

/// What replacing in one stored value gives.
struct ReplacedValue {
  enum class Outcome {
    kUnchanged,
    kChanged,
    kUnbalanced,  // the new text fails the checks the form makes (braces, quotes)
    kStopped,     // the expression took too long on it
  };
  Outcome outcome = Outcome::kUnchanged;
  std::string value;  // the new stored value
  int matches = 0;
};

/// Every match in a stored value replaced. A raw value (one that begins
/// with "#") is searched after its marker, which stays. A text that would
/// then begin with "#" is kept in braces, as the reader keeps such a text,
/// so that it is never taken for a raw value; a text that becomes empty
/// removes the field.
ReplacedValue ReplaceInValue(const TextPattern& pattern, std::string_view stored);

/// The stored value for text that replaced the searched part of stored, by
/// the rules of ReplaceInValue; kUnbalanced when it fails the form's checks
/// where the old text passed them.
ReplacedValue StoredReplacement(std::string_view stored, std::string_view text);

/// The part of a stored value that Replace looks in, and where it starts.
std::string_view SearchedPart(std::string_view stored);
