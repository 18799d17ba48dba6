/*
 * Turns a record's type and fields into an ordered list of renames, additions and removals, driven
 * by fixed name tables plus special cases for theses, reports and dates. PlanModeMapping sets up a
 * Plan, lets ToBiblatex or ToBibTeX issue requests to it, and moves the finished mapping out. Plan
 * drops a request whose source is missing or whose new name is taken, so the two direction
 * functions can ask without checking first. Names are compared exactly, which is why they have to
 * arrive in lower case.
 */
#include "model/mode_mapping.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "model/field_forms.h"
#include "model/text.h"

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Classic field name and the biblatex name it is read under.
constexpr std::array<Pair, 6> kFieldNames = {{{"journal", "journaltitle"},
                                              {"address", "location"},
                                              {"school", "institution"},
                                              {"annote", "annotation"},
                                              {"archiveprefix", "eprinttype"},
                                              {"primaryclass", "eprintclass"}}};

// Classic type, the biblatex type it is an alias of, and the value of the
// type field the alias stands for.
struct TypeAlias {
  std::string_view classic;
  std::string_view biblatex;
  // Empty when the alias implies no type field; ToBiblatex then adds none.
  std::string_view typeField;
};
constexpr std::array<TypeAlias, 6> kTypeAliases = {{{"conference", "inproceedings", ""},
                                                    {"electronic", "online", ""},
                                                    {"www", "online", ""},
                                                    {"mastersthesis", "thesis", "mathesis"},
                                                    {"phdthesis", "thesis", "phdthesis"},
                                                    {"techreport", "report", "techreport"}}};

// biblatex types and the classic type nearest to each.
constexpr std::array<Pair, 21> kClassicTypes = {{{"online", "misc"},
                                                 {"electronic", "misc"},
                                                 {"www", "misc"},
                                                 {"mvbook", "book"},
                                                 {"collection", "book"},
                                                 {"mvcollection", "book"},
                                                 {"reference", "book"},
                                                 {"mvreference", "book"},
                                                 {"bookinbook", "inbook"},
                                                 {"suppbook", "inbook"},
                                                 {"suppcollection", "incollection"},
                                                 {"inreference", "incollection"},
                                                 {"mvproceedings", "proceedings"},
                                                 {"suppperiodical", "article"},
                                                 {"periodical", "misc"},
                                                 {"dataset", "misc"},
                                                 {"software", "misc"},
                                                 {"patent", "misc"},
                                                 {"set", "misc"},
                                                 {"xdata", "misc"},
                                                 {"report", "techreport"}}};

// Collects changes against the record's original fields, which it never alters. Field sees the
// originals alone, while Has also sees names planned so far, so the order of calls matters.
class Plan {
 public:
  Plan(std::string_view type, const std::vector<NamedValue>& fields) : m_fields(fields) {
    // Both types start equal, so a plan that gets no other type and no change reports that it
    // changes nothing.
    m_mapping.fromType = type;
    m_mapping.toType = type;
  }

  // A field with an empty value counts as missing: it is not renamed, and it does not block a new
  // value under its name.
  const NamedValue* Field(std::string_view name) const {
    for (const NamedValue& field : m_fields)
      if (field.name == name && !field.value.empty()) return &field;
    return nullptr;
  }
  bool Has(std::string_view name) const { return Field(name) || Added(name); }

  void Rename(std::string_view from, std::string_view to) {
    const NamedValue* field = Field(from);
    // With both journal and journaltitle filled, journal stays where it is instead of displacing
    // the other value.
    if (!field || Has(to)) return;
    m_mapping.changes.push_back({std::string(from), std::string(to), field->value});
  }
  void Add(std::string_view name, std::string value) {
    if (Has(name)) return;
    m_mapping.changes.push_back({std::string(), std::string(name), std::move(value)});
  }
  void Remove(std::string_view name) {
    if (const NamedValue* field = Field(name))
      m_mapping.changes.push_back({field->name, std::string(), field->value});
  }
  void SetType(std::string_view type) { m_mapping.toType = type; }
  // Callable on an rvalue only, because it empties the plan.
  ModeMapping Result() && { return std::move(m_mapping); }

 private:
  bool Added(std::string_view name) const {
    return std::any_of(m_mapping.changes.begin(), m_mapping.changes.end(),
                       [&](const PlannedChange& c) { return c.to == name; });
  }

  // A reference, not a copy: the caller's vector must outlive the Plan, and the pointers Field
  // returns lead into it.
  const std::vector<NamedValue>& m_fields;
  ModeMapping m_mapping;
};

void ToBiblatex(Plan& plan, std::string_view type) {
  for (const TypeAlias& alias : kTypeAliases) {
    if (alias.classic != type) continue;
    plan.SetType(alias.biblatex);
    // A phdthesis becomes a thesis with type = phdthesis. If the record already has a type text,
    // Add does nothing and that text stays.
    if (!alias.typeField.empty()) plan.Add("type", std::string(alias.typeField));
  }
  for (const auto& [classic, biblatex] : kFieldNames) plan.Rename(classic, biblatex);
}

void ToBibTeX(Plan& plan, std::string_view type) {
  // A type that neither the table nor the thesis case below covers keeps its name.
  std::string_view target = type;
  for (const auto& [biblatex, classic] : kClassicTypes)
    if (biblatex == type) target = classic;
  const NamedValue* typeField = plan.Field("type");
  const std::string typeValue = typeField ? text::AsciiLowered(typeField->value) : std::string();
  if (type == "thesis") {
    // Any thesis not marked mathesis becomes a phdthesis. The type field goes only when the new
    // entry type says the same; another text, say "Habilitation", is kept.
    target = typeValue == "mathesis" ? "mastersthesis" : "phdthesis";
    if (typeValue == "mathesis" || typeValue == "phdthesis") plan.Remove("type");
  } else if (type == "report" && typeValue == "techreport") {
    plan.Remove("type");
  }
  plan.SetType(target);

  for (const auto& [classic, biblatex] : kFieldNames) {
    // A report's institution keeps its name in a techreport.
    if (biblatex == "institution" && target != "phdthesis" && target != "mastersthesis") continue;
    plan.Rename(biblatex, classic);
  }
  // A date that is a year, or a year and month, says the same in the
  // classic fields; a date with a day or a range stays besides them.
  if (const NamedValue* date = plan.Field("date")) {
    if (const std::optional<forms::YearMonth> parts = forms::SimpleDate(date->value)) {
      // Asked before the Adds below, since Has would afterwards report the planned year and month
      // as present.
      const bool hadYear = plan.Has("year");
      const bool hadMonth = plan.Has("month");
      plan.Add("year", std::to_string(parts->year));
      if (parts->month) plan.Add("month", "#" + std::string(forms::MonthMacro(parts->month)));
      // A date of 2024-03 in a record without year and month yields both fields and is dropped. If
      // year was filled before, Add leaves it alone and date stays, because the two may differ.
      if (!parts->hasDay && !hadYear && (parts->month == 0 || !hadMonth)) plan.Remove("date");
    }
  }
}

}  // namespace

ModeMapping PlanModeMapping(std::string_view typeName, const std::vector<NamedValue>& fields,
                            DatabaseMode target) {
  Plan plan(typeName, fields);
  if (target == DatabaseMode::kBiblatex)
    ToBiblatex(plan, typeName);
  else
    ToBibTeX(plan, typeName);
  return std::move(plan).Result();
}

// The returned view points into the constant table, so it stays valid after the call.
std::string_view BiblatexNameOf(std::string_view classicName) {
  for (const auto& [classic, biblatex] : kFieldNames)
    if (classic == classicName) return biblatex;
  return {};
}

std::string_view ClassicNameOf(std::string_view biblatexName) {
  for (const auto& [classic, biblatex] : kFieldNames)
    if (biblatex == biblatexName) return classic;
  return {};
}

// A rename shows both names but no value; an added year reads "+ year = 2024" and a dropped date
// "- date = 2024-03".
std::string DescribeChange(const PlannedChange& change) {
  if (change.from.empty()) return "+ " + change.to + " = " + change.value;
  if (change.to.empty()) return "- " + change.from + " = " + change.value;
  return change.from + " -> " + change.to;
}
