#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_record.h"

namespace exchange {

/// Reads CSL-JSON: an array of items (or one item) with "id", "type" and
/// CSL variables.
ImportResult ReadCslJson(std::string_view text);

/// CSL-JSON of the records: an array with one item each, every item with
/// its "id" (the key) and "type". Variables kept from a CSL-JSON source are
/// written back as they were.
std::string WriteCslJson(const std::vector<ExchangeRecord>& records);

}  // namespace exchange
