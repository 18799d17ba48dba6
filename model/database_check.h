#pragma once

// Check Database: every record of a records database against its entry
// type and the database's mode, and the database's macros against their
// use. A finding only reports; applying its suggested fix is a separate
// step that changes that one field.

#include <optional>
#include <string>
#include <vector>

#include "model/database_mode.h"

class CBibDatabase;

struct Finding {
  /// The record's number from 1; 0 for a finding about the database's
  /// macros or the file's unread text rather than a record.
  int record = 0;
  std::string key;
  /// The field's name; empty for the record's key itself (and for the
  /// unread text). For a macro that is never used, the macro's name.
  std::string field;
  /// What is wrong, as a sentence for the user.
  std::string problem;
  /// The text of the field (or the key) the finding was made for.
  std::string text;
  /// The field's text the fix would give (empty text: remove the field).
  std::optional<std::string> fix;
  /// The slot of the field in the record; -1 for a field the record lacks,
  /// for the key and for macro findings.
  int slot = -1;
};

/// The findings of every record of records (whose m_pTypes names their
/// fields), in record order, then those about macros. Reads the record
/// list: the working record is not looked at, so it should be stored
/// first.
std::vector<Finding> CheckDatabase(const CBibDatabase& records, DatabaseMode mode);

/// Puts finding's fix into its field (or key) in the record list, and into
/// the working record when that is the current record; a field whose fix is
/// empty is removed. False, changing nothing, when the finding has no fix
/// or its field no longer holds the text the finding was made for.
bool ApplyFix(CBibDatabase& records, const Finding& finding);
