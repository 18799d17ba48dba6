#pragma once

// Records the user judged to be one work, made one: the values chosen for
// each field go to the record kept, the others are removed, and crossref
// fields that named a removed record name the kept one.

#include <string>
#include <string_view>
#include <vector>

class CBibDatabase;

/// One field that a record of the group holds, with each record's value.
struct MergeField {
  std::string name;                 ///< in lower case
  std::vector<std::string> values;  ///< by record of the group, as stored; empty where it has none
  bool notes = false;               ///< free text of which both texts can be kept
};

/// The fields that any record of the group (indexes in the record list)
/// holds: those of the first record's entry type in its order, then the
/// others' in the order met. Reads the record list: store the working
/// record first.
std::vector<MergeField> MergeFieldsOf(const CBibDatabase& records, const std::vector<int>& group);

/// The distinct texts of values that are not empty, in order, each on its
/// own line; empty when a value is a macro expression ("#…"), which cannot
/// be joined to text.
std::string BothTexts(const std::vector<std::string>& values, std::string_view lineBreak);

/// What MergeRecords did.
struct MergedRecords {
  int kept = -1;      ///< the kept record's index afterwards
  int removed = 0;    ///< records removed
  int crossrefs = 0;  ///< crossref fields that now name the kept record
};

/// Gives the record group[kept] the value chosen[f] for each field f of
/// fields (empty: the record has no such field; a field its entry type
/// lacks is added to the type), removes the group's other records, and makes
/// each crossref that named a removed record's key (in any letter case)
/// name the kept record's key, unless a record outside the group still
/// holds that key. The kept record is current afterwards.
MergedRecords MergeRecords(CBibDatabase& records, const std::vector<int>& group, std::size_t kept,
                           const std::vector<MergeField>& fields,
                           const std::vector<std::string>& chosen);
