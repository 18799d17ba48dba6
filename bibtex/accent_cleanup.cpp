/*
 * Works out, without changing the database, which field texts would differ if TeX accent forms
 * became UTF-8 characters or the reverse. One converter per direction takes a field's name and
 * text and returns nullopt when nothing changes. Preview runs the chosen converter over the
 * indexed records and lists a change only where it gets a text back.
 */
#include "bibtex/accent_cleanup.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "bibtex/tex_accents.h"
#include "model/bib_database.h"
#include "model/text.h"

namespace {

// Compared exactly, so a name must come in lower case, as the reader stores it.
constexpr std::array<std::string_view, 8> kVerbatimFields = {"url",    "doi",   "file",  "pdf",
                                                             "eprint", "verba", "verbb", "verbc"};

bool IsVerbatim(std::string_view fieldName) {
  return std::find(kVerbatimFields.begin(), kVerbatimFields.end(), fieldName) != kVerbatimFields.end();
}

using ValueCleaner = std::optional<std::string> (*)(std::string_view, std::string_view);

std::vector<CleanupChange> Preview(const CBibDatabase& records, const std::vector<int>& indexes,
                                   ValueCleaner clean) {
  std::vector<CleanupChange> changes;
  // Field names live in the type records, so without them no field can be named or checked.
  if (!records.m_pTypes) return changes;
  for (const int index : indexes) {
    const CBibRecord* record = records.RecordAt(index);
    const CBibRecord* type = record ? records.m_pTypes->RecordAt(record->m_nType) : nullptr;
    if (!type) continue;
    // Slot i of a record is named by slot i of its type; a slot beyond the shorter of the two
    // lacks a name or a text.
    const int count = std::min(record->FieldCount(), type->FieldCount());
    for (int i = 0; i < count; ++i) {
      std::optional<std::string> after = clean(type->FieldRef(i), record->FieldRef(i));
      if (!after) continue;
      changes.push_back({index + 1, record->m_strKey, std::string(type->FieldRef(i)), i,
                         std::string(record->FieldRef(i)), std::move(*after)});
    }
  }
  return changes;
}

}  // namespace

std::optional<std::string> AccentsAsCharacters(std::string_view fieldName, std::string_view value) {
  // A leading '#' marks a raw value, which is not brace-delimited text.
  if (value.empty() || value.front() == '#' || value.find('\\') == std::string_view::npos)
    return std::nullopt;
  if (IsVerbatim(fieldName)) return std::nullopt;
  std::string translated;
  TranslateAccents(value, translated);
  // A backslash may belong to something other than an accent, so only a real difference counts.
  if (translated == value) return std::nullopt;
  return translated;
}

std::optional<std::string> CharactersAsAccents(std::string_view fieldName, std::string_view value) {
  if (value.empty() || value.front() == '#' || IsVerbatim(fieldName)) return std::nullopt;
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t length = text::SequenceLength(static_cast<unsigned char>(value[i]));
    // The characters with a TeX form are all two bytes long in UTF-8.
    if (length == 2 && i + 1 < value.size()) {
      // For example, the bytes C3 BC give (03 << 6) | 3C = FC, which is U+00FC.
      const char32_t c = ((static_cast<unsigned char>(value[i]) & 0x1F) << 6) |
                         (static_cast<unsigned char>(value[i + 1]) & 0x3F);
      const auto form = std::find_if(std::begin(TexPrimary), std::end(TexPrimary),
                                     [c](const TexForm& f) { return f.character == c; });
      if (form != std::end(TexPrimary)) {
        // The braces keep a form that ends in a letter from running into the letter after it.
        out += "{\\";
        out += form->form;
        out += '}';
        changed = true;
        i += 2;
        continue;
      }
    }
    // A sequence cut off by the end of the value is copied as far as it goes.
    out.append(value.substr(i, std::min(length, value.size() - i)));
    i += length;
  }
  if (!changed) return std::nullopt;
  return out;
}

std::vector<CleanupChange> PreviewAccentsAsCharacters(const CBibDatabase& records,
                                                      const std::vector<int>& indexes) {
  return Preview(records, indexes, AccentsAsCharacters);
}

std::vector<CleanupChange> PreviewCharactersAsAccents(const CBibDatabase& records,
                                                      const std::vector<int>& indexes) {
  return Preview(records, indexes, CharactersAsAccents);
}
