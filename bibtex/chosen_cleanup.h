#pragma once

// The Clean Up actions a user chose, together: each field of the chosen
// records goes through every chosen action in a fixed order, and the
// preview holds one change per field, from its text as it is to the text
// all of them give. ApplyCleanup then makes exactly those changes.

#include <vector>

#include "model/cleanup.h"

class CBibDatabase;

/// Which way the accent forms go, if at all.
enum class AccentCleanup {
  kNone,
  kToCharacters,  // {\"u} becomes ü
  kToAccents,     // ü becomes {\"u}
};

struct CleanupChoice {
  std::vector<CleanupAction> actions;
  AccentCleanup accents = AccentCleanup::kNone;

  bool Empty() const { return actions.empty() && accents == AccentCleanup::kNone; }
};

/// The changes the chosen actions make to the records at indexes (from 0),
/// in record and field order. White space is trimmed first and empty
/// fields go last, so that a field the other actions leave blank goes too.
/// Reads the record list: the working record should be stored first.
std::vector<CleanupChange> PreviewChosenCleanup(const CBibDatabase& records,
                                                const CleanupChoice& choice, DatabaseMode mode,
                                                const std::vector<int>& indexes);
