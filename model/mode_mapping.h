#pragma once

// How a record's entry type and fields change when its database goes from
// one mode to the other, as biblatex maps the classic names: journal and
// journaltitle, address and location, school and institution, a
// phdthesis and a thesis of type phdthesis, and so on. The plan is only
// worked out here; the caller shows it and applies what the user accepts.

#include <string>
#include <string_view>
#include <vector>

#include "model/database_mode.h"

struct NamedValue {
  std::string name;
  std::string value;
};

/// One planned change of a record. A field that changes its name has both
/// names; a field that is added has no from; one that goes has no to.
struct PlannedChange {
  std::string from;
  std::string to;
  std::string value;
};

struct ModeMapping {
  std::string fromType;
  std::string toType;  // the same as fromType when the type stays
  std::vector<PlannedChange> changes;

  bool ChangesNothing() const { return fromType == toType && changes.empty(); }
};

/// The changes that carry a record of the given type and fields (names in
/// lower case) into the mode target. Fields that keep their name do not
/// appear; no value is lost: a field goes only when another holds its
/// value, and a name is not taken over when the record has a field of that
/// name already.
ModeMapping PlanModeMapping(std::string_view typeName, const std::vector<NamedValue>& fields,
                            DatabaseMode target);

/// The biblatex name of a classic field that biblatex reads under another
/// name (journal gives journaltitle, address location, school institution,
/// annote annotation, archiveprefix eprinttype, primaryclass eprintclass);
/// empty for any other name.
std::string_view BiblatexNameOf(std::string_view classicName);

/// The classic name of a field that biblatex also reads under that name
/// (the other way round from BiblatexNameOf); empty for any other name.
std::string_view ClassicNameOf(std::string_view biblatexName);

/// A change as a line of the preview: "journal -> journaltitle", "+ type =
/// phdthesis", "- date (2024-03 in year and month)".
std::string DescribeChange(const PlannedChange& change);
