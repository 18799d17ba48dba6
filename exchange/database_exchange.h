#pragma once

#include <optional>
#include <vector>

#include "exchange/exchange_record.h"

class CBibDatabase;

namespace exchange {

struct KeyRule;

/// The records of a records database (or those at the given indexes), as
/// they are in its list: the caller stores the working record first. Raw
/// values (macros, months, numbers) are given as their text; a month macro
/// stays "#mar". Reads only: the database, its cursor and its definitions
/// are left as they are. Empty records are left out.
std::vector<ExchangeRecord> ExchangeRecordsOf(const CBibDatabase& db,
                                              const std::vector<int>* indexes = nullptr);

/// The working record of a records database as it stands (also while it is
/// being edited and not yet stored), its field names those of its entry
/// type in the definitions' working record; nothing for an empty record.
std::optional<ExchangeRecord> WorkingExchangeRecord(const CBibDatabase& db);

/// Appends the records to a records database, each field resolved by name
/// against its entry type (a name the type lacks is added to it, as the
/// reader adds it); a type the definitions lack becomes "misc", or the first
/// type without one. Records without a usable key get one: by the key
/// rule's pattern when one is given and it gives the record a key, else
/// from the first author and the year (GiveMissingKeys). Afterwards the
/// last record added is current; in insert mode (m_bAppend false) the
/// records go before the current one instead and it is current again
/// afterwards. Returns the number added.
int AppendToDatabase(CBibDatabase& db, std::vector<ExchangeRecord> records,
                     const KeyRule* rule = nullptr);

}  // namespace exchange
