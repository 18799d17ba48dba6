#include "bibtex/accent_cleanup.h"

#include <algorithm>
#include <array>

#include "bibtex/tex_accents.h"
#include "model/bib_database.h"

namespace {

constexpr std::array<std::string_view, 8> kVerbatimFields = {"url", "doi", "file", "pdf", "eprint", "verba", "verbb",
                                                            "verbc"};

}  // namespace

std::optional<std::string> AccentsAsCharacters(std::string_view fieldName, std::string_view value) {
  if (value.empty() || value.front() == '#' || value.find('\\') == std::string_view::npos) return std::nullopt;
  if (std::find(kVerbatimFields.begin(), kVerbatimFields.end(), fieldName) != kVerbatimFields.end())
    return std::nullopt;
  std::string translated;
  TranslateAccents(value, translated);
  if (translated == value) return std::nullopt;
  return translated;
}

std::vector<CleanupChange> PreviewAccentsAsCharacters(const CBibDatabase& records, const std::vector<int>& indexes) {
  std::vector<CleanupChange> changes;
  if (!records.m_pTypes) return changes;
  for (const int index : indexes) {
    const CBibRecord* record = records.RecordAt(index);
    const CBibRecord* type = record ? records.m_pTypes->RecordAt(record->m_nType) : nullptr;
    if (!type) continue;
    const int count = std::min(record->FieldCount(), type->FieldCount());
    for (int i = 0; i < count; ++i) {
      std::optional<std::string> after = AccentsAsCharacters(type->FieldRef(i), record->FieldRef(i));
      if (!after) continue;
      changes.push_back({index + 1, record->m_strKey, std::string(type->FieldRef(i)), i,
                         std::string(record->FieldRef(i)), std::move(*after)});
    }
  }
  return changes;
}
