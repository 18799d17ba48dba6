#include "model/database_mode.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "model/bib_database.h"
#include "model/text.h"

namespace {

// Types that classic styles know as well (periodical, patent) are left out.
constexpr std::array<std::string_view, 18> kBiblatexTypes = {
    "bookinbook",    "collection",  "dataset",        "inreference",    "mvbook", "mvcollection",
    "mvproceedings", "mvreference", "online",         "reference",      "report", "set",
    "software",      "suppbook",    "suppcollection", "suppperiodical", "thesis", "xdata"};

// Fields that biblatex defines and BibTeX's standard styles never read; a
// classic file is unlikely to hold any of them by chance.
// Names that classic files use for fields of their own (subtitle, location,
// venue, urldate, ...) are left out.
constexpr std::array<std::string_view, 20> kBiblatexFields = {
    "addendum",  "bookauthor",      "booksubtitle", "date",         "editora",
    "editorb",   "editorc",         "entryset",     "eprintclass",  "eprinttype",
    "eventdate", "journalsubtitle", "journaltitle", "mainsubtitle", "maintitle",
    "origdate",  "origlanguage",    "pubstate",     "titleaddon",   "xdata"};

constexpr std::string_view kModeKey = "litmark-mode:";

bool Contains(const auto& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

/// The mode a litmark-mode comment in text names, if there is one.
std::optional<DatabaseMode> ModeComment(std::string_view text) {
  const std::string lower = text::ToLower(text);
  for (std::size_t at = lower.find(kModeKey); at != std::string::npos; at = lower.find(kModeKey, at + 1)) {
    std::size_t from = at + kModeKey.size();
    while (from < lower.size() && (lower[from] == ' ' || lower[from] == '\t')) ++from;
    std::size_t to = from;
    while (to < lower.size() && IsNameChar(lower[to])) ++to;
    const std::string_view value = std::string_view(lower).substr(from, to - from);
    if (value == "biblatex") return DatabaseMode::kBiblatex;
    if (value == "bibtex") return DatabaseMode::kBibTeX;
  }
  return std::nullopt;
}

/// The first biblatex-only entry type of an entry written in text, which
/// holds what the reader kept as it stood in the file.
std::optional<std::string> BiblatexEntryInText(std::string_view text) {
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    std::size_t bracket = end;
    while (bracket < text.size() && (text[bracket] == ' ' || text[bracket] == '\t')) ++bracket;
    if (bracket >= text.size() || (text[bracket] != '{' && text[bracket] != '(')) continue;
    const std::string name = text::ToLower(text.substr(at + 1, end - at - 1));
    if (IsBiblatexOnlyType(name)) return name;
  }
  return std::nullopt;
}

}  // namespace

std::string ModeCommentLine(DatabaseMode mode) {
  return std::string("@comment{litmark-mode: ") + (mode == DatabaseMode::kBiblatex ? "biblatex" : "bibtex") +
         "}";
}

bool IsBiblatexOnlyType(std::string_view lowerName) { return Contains(kBiblatexTypes, lowerName); }

bool IsBiblatexOnlyField(std::string_view lowerName) { return Contains(kBiblatexFields, lowerName); }

DetectedMode DetectDatabaseMode(const CBibDatabase& records) {
  const auto biblatex = [](std::string reason) {
    return DetectedMode{DatabaseMode::kBiblatex, std::move(reason)};
  };
  // The comment is text outside the records: before the first one, between
  // two records, after the last one, or kept inside the record it stood in.
  std::vector<std::string_view> kept = {records.m_strPreamble, records.m_strUnreadText,
                                        records.m_strTrailingText};
  for (int i = 0; i < records.GetCount(); ++i) {
    const CBibRecord& record = *records.RecordAt(i);
    if (!record.m_strLeading.empty()) kept.push_back(record.m_strLeading);
    if (!record.m_strExtra.empty()) kept.push_back(record.m_strExtra);
    if (!record.m_strInside.empty()) kept.push_back(record.m_strInside);
  }
  for (const std::string_view text : kept) {
    if (const auto mode = ModeComment(text)) {
      if (*mode == DatabaseMode::kBibTeX) return {};
      return biblatex("the litmark-mode comment");
    }
  }

  const CBibDatabase* types = records.m_pTypes;
  // Per entry type, which of its field names only biblatex knows; worked out
  // once for each type.
  std::vector<std::vector<char>> onlyBiblatex(types ? static_cast<std::size_t>(types->GetCount()) : 0);
  std::vector<char> known(onlyBiblatex.size(), 0);
  for (int i = 0; i < records.GetCount() && types; ++i) {
    const CBibRecord& record = *records.RecordAt(i);
    const CBibRecord* type = types->RecordAt(record.m_nType);
    if (!type) continue;
    const auto t = static_cast<std::size_t>(record.m_nType);
    if (!known[t]) {
      known[t] = 1;
      for (int k = 0; k < type->FieldCount(); ++k)
        onlyBiblatex[t].push_back(IsBiblatexOnlyField(type->FieldRef(k)) ? 1 : 0);
    }
    if (IsBiblatexOnlyType(type->m_strTypeName))
      return biblatex("the entry type " + type->m_strTypeName.str());
    const int count = std::min(record.FieldCount(), static_cast<int>(onlyBiblatex[t].size()));
    for (int k = 0; k < count; ++k) {
      if (onlyBiblatex[t][static_cast<std::size_t>(k)] &&
          (!record.FieldRef(k).empty() || record.IsPresentEmpty(k)))
        return biblatex("the field " + std::string(type->FieldRef(k)));
    }
  }
  for (const std::string_view text : kept)
    if (const auto type = BiblatexEntryInText(text)) return biblatex("the entry type " + *type);
  return {};
}
