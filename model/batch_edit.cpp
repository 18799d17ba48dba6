/*
 * Works out which fields one edit would change in the records at the given indexes, without
 * touching a record, and puts the result into words. PlanBatchEdit checks the edit first and
 * returns a plan that holds just an error when it cannot be made. Otherwise planRecord compares
 * each record's stored values with what the edit asks for, in ranges that fill plans of their own.
 * These are joined in range order, so the changes follow the order of the indexes.
 * DescribeBatchPlan and BatchStepName read the finished plan.
 */
#include "model/batch_edit.h"

#include <algorithm>
#include <iterator>

#include "model/bib_database.h"
#include "model/parallel.h"
#include "model/record_checks.h"
#include "model/text.h"

namespace {

// Records a thread takes at least, where there are that many.
constexpr std::size_t kRecordsPerRange = 2000;

// Field names follow the rule for record keys, FindKeyError; what is the wording the message uses
// for the name.
std::optional<std::string> FieldNameError(std::string_view name, std::string_view what) {
  if (name.empty()) return text::FillIn("Name the %1.", {what});
  if (FindKeyError(name))
    return text::FillIn("The %1 cannot hold spaces or any of {}\",#%@\\=.", {what});
  return std::nullopt;
}

// Expects field and newName in lower case already, so renaming "Year" to "year" is refused as the
// field's own name.
std::optional<std::string> EditError(const BatchEdit& edit, const std::string& field,
                                     const std::string& newName) {
  // Replace looks in edit.fields and ignores edit.field, so an empty name there is no error.
  if (edit.action != BatchAction::kReplace)
    if (auto error = FieldNameError(field, "field")) return error;
  switch (edit.action) {
    case BatchAction::kSet:
      if (edit.text.empty()) return "Type the text to set; Clear removes a field.";
      if (!IsBalancedFieldText(edit.text)) return "The text's braces or quotes do not match.";
      return std::nullopt;
    case BatchAction::kRename:
      if (auto error = FieldNameError(newName, "new name")) return error;
      if (newName == field) return "The new name is the field's own.";
      return std::nullopt;
    case BatchAction::kClear:
    case BatchAction::kReplace:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

BatchPlan PlanBatchEdit(const CBibDatabase& records, const BatchEdit& edit,
                        const std::vector<int>& indexes) {
  BatchPlan plan;
  const std::string field = text::ToLower(edit.field);
  const std::string newName = text::ToLower(edit.text);
  if ((plan.error = EditError(edit, field, newName))) return plan;
  std::optional<TextPattern> pattern;
  std::vector<std::string> fields;
  if (edit.action == BatchAction::kReplace) {
    // Built once, before the ranges start; they all use this one pattern.
    pattern.emplace(edit.find, edit.replacement, edit.options);
    if (const auto& error = pattern->Error()) {
      plan.error = DescribePatternError(*error);
      return plan;
    }
    // Lowered like the type's names below. The list stays empty when no field was chosen, which
    // lets every field through.
    for (const std::string& name : edit.fields) fields.push_back(text::ToLower(name));
  }
  const CBibDatabase* types = records.m_pTypes;
  // The parameter hides the outer plan on purpose: ranges may run at the same time, and each may
  // write to its own part alone.
  const auto planRecord = [&](int index, BatchPlan& plan) {
    const CBibRecord* record = records.RecordAt(index);
    if (!record) return;
    const std::size_t before = plan.changes.size();
    // The slot is looked up per record because it depends on the record's type; below, a slot
    // under 0 counts as no such field.
    const int slot = SlotOfField(records, record->m_nType, field);
    const std::string_view value = record->FieldRef(slot);
    switch (edit.action) {
      case BatchAction::kSet:
        // A record that holds the text already adds no change, and so is not counted either.
        if (value != edit.text)
          plan.changes.push_back({index, field, slot, std::string(value), edit.text, {}});
        break;
      case BatchAction::kClear:
        // A field that is present but empty is still there to be removed, so an empty value alone
        // does not rule out a change.
        if (slot >= 0 && (!value.empty() || record->IsPresentEmpty(slot)))
          plan.changes.push_back({index, field, slot, std::string(value), {}, {}});
        break;
      case BatchAction::kRename: {
        if (value.empty()) break;
        const int to = SlotOfField(records, record->m_nType, newName);
        // A rename does not overwrite text: the record is left alone and counted in taken. A
        // target field without text does not stand in the way.
        if (to >= 0 && !record->FieldRef(to).empty()) {
          ++plan.taken;
          break;
        }
        // Old and new value are the same here; the last member, the new name, is what makes this
        // change a rename.
        plan.changes.push_back(
            {index, field, slot, std::string(value), std::string(value), newName});
        break;
      }
      case BatchAction::kReplace: {
        const CBibRecord* type = types ? types->RecordAt(record->m_nType) : nullptr;
        if (!type) break;
        // The walk ends at the first slot the type leaves unnamed; text in later slots is not
        // searched.
        for (int i = 0;
             i < record->FieldCount() && i < type->FieldCount() && !type->FieldRef(i).empty();
             ++i) {
          const std::string_view stored = record->FieldRef(i);
          if (stored.empty()) continue;
          const std::string name = text::ToLower(type->FieldRef(i));
          if (!fields.empty() && std::find(fields.begin(), fields.end(), name) == fields.end())
            continue;
          const ReplacedValue replaced = ReplaceInValue(*pattern, stored);
          // These two count texts, not records: one record with two such fields adds two.
          if (replaced.outcome == ReplacedValue::Outcome::kUnbalanced) ++plan.unbalanced;
          if (replaced.outcome == ReplacedValue::Outcome::kStopped) ++plan.stopped;
          if (replaced.outcome == ReplacedValue::Outcome::kChanged)
            plan.changes.push_back({index, name, i, std::string(stored), replaced.value, {}});
        }
        break;
      }
    }
    // Three changed fields in one record add three changes but one record.
    if (plan.changes.size() > before) ++plan.records;
  };
  // A find and replace can be slow on every text of a large file: the
  // records are worked out on every core, each range into its own plan,
  // joined in order.
  const std::size_t ranges =
      parallel::RangeCount(indexes.size(), kRecordsPerRange, records.m_nThreads);
  // Sized before the work starts, so each range writes to its own element and needs no lock.
  std::vector<BatchPlan> parts(ranges);
  parallel::ForRangeCount(indexes.size(), ranges,
                          [&](std::size_t range, std::size_t begin, std::size_t end) {
                            for (std::size_t i = begin; i < end; ++i)
                              planRecord(indexes[i], parts[range]);
                          });
  for (BatchPlan& part : parts) {
    plan.changes.insert(plan.changes.end(), std::make_move_iterator(part.changes.begin()),
                        std::make_move_iterator(part.changes.end()));
    // The sums hold because each position in indexes lies in one range. An index given twice is
    // planned and counted twice.
    plan.records += part.records;
    plan.unbalanced += part.unbalanced;
    plan.taken += part.taken;
    plan.stopped += part.stopped;
  }
  return plan;
}

// Three changes in two records with taken at 1 read: "3 fields of 2 records will change. 1 record
// holds a field of the new name already and stays as it is."
std::string DescribeBatchPlan(const BatchPlan& plan) {
  if (plan.error) return *plan.error;
  std::string said =
      plan.changes.empty()
          ? std::string("No field will change.")
          : text::FillIn(
                "%1 of %2 will change.",
                {text::Counted(static_cast<long long>(plan.changes.size()), "field", "fields"),
                 text::Counted(plan.records, "record", "records")});
  if (plan.taken > 0)
    said +=
        text::FillIn(" %1 a field of the new name already and %2 as %3.",
                     {text::Counted(plan.taken, "record holds", "records hold"),
                      plan.taken == 1 ? "stays" : "stay", plan.taken == 1 ? "it is" : "they are"});
  const auto left = [&said](int count, std::string_view why) {
    if (count == 1) said += text::FillIn(" 1 text stays as it is: %1.", {why});
    if (count > 1)
      said += text::FillIn(" %1 texts stay as they are: %2.", {std::to_string(count), why});
  };
  left(plan.unbalanced, "the braces or quotes would no longer match");
  left(plan.stopped, "the expression took too long on it");
  return said;
}

std::string BatchStepName(const BatchPlan& plan) {
  return "Edit " + text::Counted(plan.records, "record", "records");
}
