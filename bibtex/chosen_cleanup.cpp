/*
 * Works out, without writing to the database, what a set of cleanup actions would do to the given
 * records. Each field is paired by slot with its name in the record's type, its text is passed
 * from one action to the next, and a change is recorded only when the outcome differs from the
 * stored text. Fields that are already empty take a separate path, where only removal can apply.
 */
#include "bibtex/chosen_cleanup.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "bibtex/accent_cleanup.h"
#include "model/bib_database.h"

namespace {

// The order the actions run in, whatever order they were chosen in.
constexpr std::array kOrder = {CleanupAction::kTrimWhiteSpace, CleanupAction::kDoiFromLink,
                               CleanupAction::kPageRanges, CleanupAction::kMonths,
                               CleanupAction::kNameOrder};

bool Chosen(const CleanupChoice& choice, CleanupAction action) {
  return std::find(choice.actions.begin(), choice.actions.end(), action) != choice.actions.end();
}

/// The record takes the fields it lacks from another (crossref, xdata).
bool TakesFields(const CBibRecord& record, const CBibRecord& type, int count) {
  for (int i = 0; i < count; ++i)
    if ((type.FieldRef(i) == "crossref" || type.FieldRef(i) == "xdata") &&
        !record.FieldRef(i).empty())
      return true;
  return false;
}

}  // namespace

std::vector<CleanupChange> PreviewChosenCleanup(const CBibDatabase& records,
                                                const CleanupChoice& choice, DatabaseMode mode,
                                                const std::vector<int>& indexes) {
  std::vector<CleanupChange> changes;
  if (!records.m_pTypes || choice.Empty()) return changes;
  const bool removeEmpty = Chosen(choice, CleanupAction::kRemoveEmpty);
  for (const int index : indexes) {
    const CBibRecord* record = records.RecordAt(index);
    const CBibRecord* type = record ? records.m_pTypes->RecordAt(record->m_nType) : nullptr;
    if (!type) continue;
    // A record and its type may differ in slot count; stopping at the smaller keeps both reads at
    // i in range.
    const int count = std::min(record->FieldCount(), type->FieldCount());
    const bool takesFields = TakesFields(*record, *type, count);
    for (int i = 0; i < count; ++i) {
      const std::string_view name = type->FieldRef(i);
      const std::string before(record->FieldRef(i));
      if (name.empty()) continue;
      std::optional<std::string> after;
      if (before.empty()) {
        // An empty field of a record that takes fields from another keeps
        // that one's field out (key = "" in a crossref child): it stays.
        if (removeEmpty && record->IsPresentEmpty(i) && !takesFields) after = std::string();
      } else {
        std::string value = before;
        for (const CleanupAction action : kOrder) {
          if (!Chosen(choice, action)) continue;
          // No result means the action leaves the text alone, so the next one gets the value as it
          // stood.
          if (std::optional<std::string> cleaned = CleanValue(action, name, value, mode))
            value = std::move(*cleaned);
          if (value.empty()) break;
        }
        std::optional<std::string> accented;
        if (!value.empty() && choice.accents == AccentCleanup::kToCharacters)
          accented = AccentsAsCharacters(name, value);
        else if (!value.empty() && choice.accents == AccentCleanup::kToAccents)
          accented = CharactersAsAccents(name, value);
        if (accented) value = std::move(*accented);
        // Removal is not in kOrder; it runs here so that it sees what the other actions and the
        // accent step left.
        if (removeEmpty && !value.empty())
          if (std::optional<std::string> cleaned =
                  CleanValue(CleanupAction::kRemoveEmpty, name, value, mode))
            value = std::move(*cleaned);
        // Compared with the stored text, not the previous step, so steps that cancel out give no
        // change.
        if (value != before) after = std::move(value);
      }
      // Tests whether a result was set, not whether it has text: removing an empty field has ""
      // both before and after, yet must be listed.
      if (!after) continue;
      changes.push_back(
          {index + 1, record->m_strKey, std::string(name), i, before, std::move(*after)});
    }
  }
  return changes;
}
