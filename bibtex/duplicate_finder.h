#pragma once

// Records that are likely the same work, for the user to look at and merge.

#include <string_view>
#include <vector>

class CBibDatabase;

/// Why records were put in one group, from the surest to the least sure.
enum class DuplicateReason {
  kSameKey,       ///< the same key, in any letter case
  kSameDoi,       ///< the same DOI (see ComparableDoi)
  kSameTitle,     ///< the same title (see ComparableText), year and first author's last name
  kSimilarTitle,  ///< titles a few edits apart (see FindDuplicates), the same year
};

/// The reason as the list of groups shows it.
std::string_view ReasonText(DuplicateReason reason);

/// Records linked to each other by one or more reasons.
struct DuplicateGroup {
  std::vector<int> records;               ///< indexes in the record list, ascending
  std::vector<DuplicateReason> reasons;   ///< each reason that links two of them, in the order above
};

/// Every group of two or more records of which each is linked to another by
/// a reason, in the order of their first records. Two records are linked by
/// the same key or DOI when both are not empty; by the same title when the
/// titles are, and their years (the first run of digits) and the last names
/// of their first authors (editors when there are no authors) are the same;
/// by a similar title when the year is the same and the titles, of at least
/// 20 letters and digits, are within 1 edit of each other (2 from 30 letters
/// and digits, 3 from 45) and hold the same digits: "Volume 1" and "Volume 2"
/// are two works (two records with the same title are linked by a similar
/// title only when the same title does not link them). Reads the record
/// list: store the working record first.
/// Runs on every core, and never compares each record with every other.
std::vector<DuplicateGroup> FindDuplicates(const CBibDatabase& records);
