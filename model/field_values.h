#pragma once

// Reading a field of any record of a list by the field's name, and the text
// a stored value stands for, for jobs that look at many records at once
// (key generation, the duplicate search) without loading each one.

#include <string>
#include <string_view>
#include <vector>

class CBibDatabase;
class CBibRecord;

/// The slot that holds the field of one name in the records of each entry
/// type of a records database, found once for all records.
class FieldSlots {
 public:
  FieldSlots(const CBibDatabase& records, std::string_view name);

  /// The field's slot in records of the type; -1 when the type has none.
  int SlotOf(int type) const;
  /// The record's value of the field as stored; empty when its type has no
  /// such field.
  std::string_view ValueOf(const CBibRecord& record) const;

 private:
  std::vector<int> m_slots;  // by entry type
};

/// The text a stored value stands for: the value itself, or for a raw value
/// (one that begins with "#") its pieces joined by "#" with each quoted or
/// braced piece's text, each number as it is and each @STRING macro's text
/// (macro names in any letter case; an undefined macro gives nothing).
std::string ExpandedValue(const CBibDatabase& records, std::string_view value);
