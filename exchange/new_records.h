#pragma once

// Records that come into a database from elsewhere (an import, an
// identifier's answer) are fitted to it: to its mode's types and fields, and
// to keys by its key pattern that no record of it holds.

#include <string>
#include <unordered_set>
#include <vector>

#include "bibtex/key_generator.h"
#include "exchange/exchange_record.h"
#include "model/database_mode.h"

class CBibDatabase;

namespace exchange {

/// The key pattern and the folding of letters beyond ASCII that new keys
/// are made with.
struct KeyRule {
  std::string pattern = std::string(kDefaultKeyPattern);
  KeyFolding folding = KeyFolding::kPlain;
};

/// The record with the types and field names of mode, as a change of the
/// database's mode would give it (journal becomes journaltitle in biblatex
/// mode, and back).
void FitToMode(ExchangeRecord& record, DatabaseMode mode);

/// Gives every record without a usable key the key rule's pattern makes of
/// its fields, with the first free suffix "a", "b", … "aa", … when a record
/// of db (in any letter case) or an earlier record holds that key already.
/// A record the pattern gives nothing (no author, a pattern with an error)
/// keeps its key empty. Reads db's record list: store its working record
/// first.
void GivePatternKeys(std::vector<ExchangeRecord>& records, const CBibDatabase& db,
                     const KeyRule& rule);

/// The keys of db's records in lower case, for asking many times over.
std::unordered_set<std::string> HeldKeys(const CBibDatabase& db);

/// GivePatternKeys with the keys that are held given as HeldKeys gives them.
void GivePatternKeys(std::vector<ExchangeRecord>& records,
                     const std::unordered_set<std::string>& held, const KeyRule& rule);

}  // namespace exchange
