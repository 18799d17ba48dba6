#pragma once

// The mode mapping of model/mode_mapping.h worked out for the records of a
// database, and made in them: what a change of the database's mode, or of
// one record's type to the other mode's type, does to the fields.

#include <string>
#include <vector>

#include "model/database_mode.h"
#include "model/mode_mapping.h"

class CBibDatabase;
class CBibRecord;

/// The mapping of the record at index (from 0), with its key for the
/// user's eye.
struct RecordMapping {
  int index = 0;
  std::string key;
  ModeMapping mapping;
};

/// The record's entry type name and its fields that hold text, as
/// PlanModeMapping takes them.
std::string TypeNameOf(const CBibDatabase& records, const CBibRecord& record);
std::vector<NamedValue> NamedFieldsOf(const CBibDatabase& records, const CBibRecord& record);

/// The mappings that carry the records into mode target, for the records
/// whose mapping changes anything, in record order. Reads the record list:
/// the working record should be stored first.
std::vector<RecordMapping> PlanDatabaseMapping(const CBibDatabase& records, DatabaseMode target);

/// Makes mapping in the working record: it takes the type toType (when the
/// definitions have it) and the planned fields, a name its type lacks being
/// added to the type as ChangeType adds one.
void ApplyMappingToWorkingRecord(CBibDatabase& records, const ModeMapping& mapping);

/// Makes the mappings of planned that the records still call for, each in
/// its record, and stores them; the current record stays current. A record
/// whose mapping is not the one planned (it changed since, or a read gave
/// it another place) is matched in order by its key and mapping, so that
/// exactly what the user saw is made. The number of records changed.
int ApplyDatabaseMapping(CBibDatabase& records, DatabaseMode target,
                         const std::vector<RecordMapping>& planned);
