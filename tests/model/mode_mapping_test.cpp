/*
 * Checks the plan that turns a record of one database mode into the other: which type it becomes
 * and which fields are renamed, added or removed. Planning changes nothing by itself, so each plan
 * is written out as one line of text and compared with the expected line. The last test carries
 * out a plan by hand and plans the way back, to show that the two directions undo each other.
 */
#include "model/mode_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the types first and then the changes in the order planned, so a test also fails when only
// the order differs. A rename reads "a -> b", an addition "+ name = value" and a removal "- name =
// value".
std::string Plan(const char* type, const std::vector<NamedValue>& fields, DatabaseMode target) {
  const ModeMapping mapping = PlanModeMapping(type, fields, target);
  std::string s = mapping.fromType + " => " + mapping.toType;
  for (const PlannedChange& change : mapping.changes) s += "; " + DescribeChange(change);
  return s;
}

TEST(ModeMapping, ClassicRecordsIntoBiblatex) {
  struct Case {
    const char* type;
    std::vector<NamedValue> fields;
    const char* plan;
  };
  // A thesis or report loses its exact kind when its type becomes the general one, so the old type
  // name is added as the type field. A mastersthesis that already has a type field keeps that text
  // and gets no addition.
  const std::vector<Case> cases = {
      {"article",
       {{"journal", "J. Gnus"}, {"address", "Berlin"}, {"year", "1986"}},
       "article => article; journal -> journaltitle; address -> location"},
      {"phdthesis",
       {{"school", "Fanstord"}},
       "phdthesis => thesis; + type = phdthesis; school -> institution"},
      {"mastersthesis", {{"type", "Master's project"}}, "mastersthesis => thesis"},  // its own type stays
      {"techreport", {{"institution", "MIT"}}, "techreport => report; + type = techreport"},
      {"conference", {}, "conference => inproceedings"},
      {"www", {{"url", "https://x.org"}}, "www => online"},
      {"electronic", {}, "electronic => online"},
      // A name taken already, and an empty field, are left alone.
      {"article", {{"journal", "A"}, {"journaltitle", "B"}, {"annote", ""}}, "article => article"},
      {"misc",
       {{"annote", "n"}, {"archiveprefix", "arXiv"}, {"primaryclass", "cs.DL"}},
       "misc => misc; annote -> annotation; archiveprefix -> eprinttype; primaryclass -> eprintclass"},
  };
  for (const Case& c : cases) EXPECT_EQ(Plan(c.type, c.fields, DatabaseMode::kBiblatex), c.plan);
}

TEST(ModeMapping, BiblatexRecordsIntoClassic) {
  struct Case {
    const char* type;
    std::vector<NamedValue> fields;
    const char* plan;
  };
  // The date is removed only when year and month say all of it: "2024-03" goes, while "2024-03-15"
  // stays beside the new fields because its day would be lost. A year already present blocks the
  // split. For a thesis, a type value that names a known kind picks the classic type and is then
  // dropped; "Habilitation" names none, so the record becomes a phdthesis and the text stays.
  const std::vector<Case> cases = {
      {"article",
       {{"journaltitle", "J"}, {"location", "Berlin"}, {"date", "2024-03"}},
       "article => article; journaltitle -> journal; location -> address; + year = 2024; + month = #mar; "
       "- date = 2024-03"},
      // A date with a day keeps its day where it is.
      {"article", {{"date", "2024-03-15"}}, "article => article; + year = 2024; + month = #mar"},
      // A range or an uncertain date cannot be said in year and month.
      {"book", {{"date", "2020/2022"}}, "book => book"},
      {"book", {{"date", "2024"}, {"year", "2023"}}, "book => book"},
      {"thesis",
       {{"type", "phdthesis"}, {"institution", "Fanstord"}},
       "thesis => phdthesis; - type = phdthesis; institution -> school"},
      {"thesis", {{"type", "mathesis"}}, "thesis => mastersthesis; - type = mathesis"},
      {"thesis", {{"type", "Habilitation"}}, "thesis => phdthesis"},
      {"report",
       {{"type", "techreport"}, {"institution", "MIT"}},
       "report => techreport; - type = techreport"},
      {"online", {{"url", "https://x.org"}}, "online => misc"},
      {"collection", {}, "collection => book"},
      {"inreference", {}, "inreference => incollection"},
  };
  for (const Case& c : cases) EXPECT_EQ(Plan(c.type, c.fields, DatabaseMode::kBibTeX), c.plan);
}

TEST(ModeMapping, ThereAndBackLosesNoValue) {
  const std::vector<NamedValue> fields = {{"journal", "J"}, {"address", "Berlin"}, {"school", "S"}};
  const ModeMapping there = PlanModeMapping("phdthesis", fields, DatabaseMode::kBiblatex);
  std::vector<NamedValue> moved;
  // The fields as they would stand after the first plan. Renames keep each field's value and
  // place; the type field is appended afterwards.
  for (const NamedValue& field : fields) {
    NamedValue copy = field;
    for (const PlannedChange& change : there.changes)
      if (change.from == field.name) copy.name = change.to;
    moved.push_back(copy);
  }
  // An added field has no old name, so the loop over the existing fields cannot produce it. Left
  // out here, the thesis would lose the note of its kind on which the way back relies.
  for (const PlannedChange& change : there.changes)
    if (change.from.empty()) moved.push_back({change.to, change.value});
  // Starts from the type and fields the first plan led to, not from the original record, so the
  // result depends on what that plan kept.
  const ModeMapping back = PlanModeMapping(there.toType, moved, DatabaseMode::kBibTeX);
  EXPECT_EQ(back.toType, "phdthesis");
  std::vector<std::string> names;
  for (const PlannedChange& change : back.changes) names.push_back(DescribeChange(change));
  // Every rename is reversed, and the type field goes because the record type says the same again.
  EXPECT_EQ(names, (std::vector<std::string>{"- type = phdthesis", "journaltitle -> journal",
                                             "location -> address", "institution -> school"}));
}

}  // namespace
