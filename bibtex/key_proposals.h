#pragma once

// New keys for many records at once: what a key pattern proposes for each,
// kept apart from the keys of the database and from each other, and the
// renames the user chose, with the crossref fields that follow them.

#include <string>
#include <vector>

#include "bibtex/key_generator.h"

/// One record's key before and after a generation.
struct KeyProposal {
  int record;  ///< index in the record list
  std::string oldKey;
  std::string newKey;  ///< empty when the pattern gives the record nothing

  bool operator==(const KeyProposal&) const = default;
};

/// The key the generator proposes for each record at the indexes (each once,
/// in the order given), changing nothing. A key that another record holds,
/// or that an earlier proposal gives, in any letter case, gets the first
/// free suffix of "a", "b", … "z", "aa", "ab", …; so the new keys are unique
/// among themselves and among all keys of the database, whichever of them
/// are applied. A record that already holds its generated key, or that key
/// with a suffix, and holds it alone, keeps it. The generator must be one made for records. Reads the
/// record list: store the working record first.
std::vector<KeyProposal> ProposeKeys(const CBibDatabase& records, const std::vector<int>& indexes,
                                     const KeyGenerator& generator);

/// A crossref field that followed a renamed key.
struct CrossrefChange {
  int record;  ///< index in the record list
  std::string before;
  std::string after;

  bool operator==(const CrossrefChange&) const = default;
};

/// What ApplyKeys changed, enough to change it back.
struct AppliedKeys {
  std::vector<KeyProposal> renamed;  ///< the proposals applied
  std::vector<CrossrefChange> crossrefs;
};

/// Gives each record its proposal's new key, skipping proposals with no new
/// key, with their key already, whose record no longer holds the old key,
/// or whose new key another record holds (in any letter case); then every
/// crossref field that names a renamed key (in any letter case) names the
/// new key instead, unless a record still holds the old key. Stores the
/// working record first and loads the current record again at the end.
AppliedKeys ApplyKeys(CBibDatabase& records, const std::vector<KeyProposal>& chosen);

/// One line "old → new" for each proposal that changes a key, for the user's
/// LaTeX files.
std::string RenameList(const std::vector<KeyProposal>& proposals);
