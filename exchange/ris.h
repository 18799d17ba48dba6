#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_record.h"

namespace exchange {

/// Reads RIS text ("TY  - JOUR" ... "ER  - "): every record, with the first
/// place the text is malformed.
ImportResult ReadRis(std::string_view text);

/// RIS text of the records, one "TAG  - value" line per value, each record
/// ended by "ER  - ", lines broken with "\r\n" as RIS wants. Fields kept
/// under a RIS tag are written back under it.
std::string WriteRis(const std::vector<ExchangeRecord>& records);

}  // namespace exchange
