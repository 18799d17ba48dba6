#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_record.h"

namespace exchange {

/// Whether a key is held already (by a record of the database).
using KeyTaken = std::function<bool(std::string_view key)>;

/// Gives every record without a key (or with one that cannot be a BibTeX
/// key) a key from its first author's (or editor's) family name in ASCII
/// lower case and its year: "beethoven1824"; a key that is taken, or given
/// to an earlier record, gets a, b, c ... after it: "beethoven1824a".
void GiveMissingKeys(std::vector<ExchangeRecord>& records, const KeyTaken& taken);

/// True when text can be a BibTeX key: not empty and without white space or
/// the characters that end a key.
bool UsableKey(std::string_view text);

}  // namespace exchange
