#pragma once

// Edit Selected Records: one edit of the same field, or of chosen fields,
// in many records at once. The edit is worked out first as the list of
// fields it changes, which the user sees, and exactly that list is made.

#include <optional>
#include <string>
#include <vector>

#include "model/field_changes.h"
#include "model/text_pattern.h"

class CBibDatabase;

enum class BatchAction {
  kSet,      // the field gets the text, in every record
  kClear,    // the field goes
  kRename,   // the field's value moves to a field of another name
  kReplace,  // find and replace in the chosen fields, or in all
};

struct BatchEdit {
  BatchAction action = BatchAction::kSet;
  std::string field;                // Set, Clear, Rename: the field
  std::string text;                 // Set: the text; Rename: the new name
  std::vector<std::string> fields;  // Replace: where to look; none: every field
  std::string find;
  std::string replacement;
  PatternOptions options;
};

struct BatchPlan {
  std::vector<FieldChange> changes;
  int records = 0;     // records that change
  int unbalanced = 0;  // texts left as they were: the form's checks would fail
  int taken = 0;       // Rename: records that hold a field of the new name already
  int stopped = 0;     // texts the expression took too long on
  /// What keeps the edit from being made, for the user; the plan is empty.
  std::optional<std::string> error;
};

/// The changes the edit makes to the records at indexes (from 0). Field
/// names are compared in any letter case. Reads the record list: store the
/// working record first.
BatchPlan PlanBatchEdit(const CBibDatabase& records, const BatchEdit& edit,
                        const std::vector<int>& indexes);

/// "3 fields of 2 records will change.", with what is left and why.
std::string DescribeBatchPlan(const BatchPlan& plan);

/// The undo step's name: "Edit 12 records".
std::string BatchStepName(const BatchPlan& plan);
