#include "model/bib_database.h"

#include <algorithm>

namespace {

// Character index in value of the character whose lower-case form begins at
// byte lowerOffset of ToLower(value). A few characters lower-case to more
// characters than one (U+0130 to "i" and a combining dot), so the index in
// the lower-cased text would point past the match in value itself.
std::size_t CharIndexInOriginal(std::string_view value, std::size_t lowerOffset) {
  // A match that begins inside a character's lower-case form counts from
  // that character.
  std::size_t index = 0;
  std::size_t lowered = 0;
  for (std::size_t i = 0; i < value.size(); ++index) {
    const std::size_t n =
        std::min(text::SequenceLength(static_cast<unsigned char>(value[i])), value.size() - i);
    lowered += text::ToLower(value.substr(i, n)).size();
    if (lowered > lowerOffset) break;
    i += n;
  }
  return index;
}

// Character index of the first occurrence of pattern in value, or -1.
int FindIn(const std::string& value, std::string_view pattern, bool matchCase) {
  if (matchCase) {
    const std::size_t at = value.find(pattern);
    return at == std::string::npos ? -1 : static_cast<int>(text::CharIndexOfByte(value, at));
  }
  const std::string lower = text::ToLower(value);
  const std::size_t at = lower.find(pattern);
  if (at == std::string::npos) return -1;
  const bool ascii = std::all_of(value.begin(), value.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return static_cast<int>(ascii ? at : CharIndexInOriginal(value, at));
}

}  // namespace

bool CBibDatabase::MatchCurrent(int& field, int& position, std::string_view pattern, bool matchCase) {
  position = FindIn(m_work.m_strKey, pattern, matchCase);
  field = position >= 0 ? -1 : -2;
  for (int i = 0; position < 0 && !FieldName(i).empty(); ++i) {
    position = FindIn(FieldValue(i), pattern, matchCase);
    if (position >= 0) field = i;
  }
  return position >= 0;
}

bool CBibDatabase::Find(int& field, int& position, std::string_view pattern, bool fromBeginning,
                        bool backward, bool matchCase, bool selectionOnly, bool markAll) {
  field = -2;
  position = -1;
  StoreRecord();
  SaveCursor();

  bool searching = true;
  if (fromBeginning) {
    backward ? GoLast(true) : GoFirst(true);
  } else if (!backward) {
    if (IsLast())
      searching = false;
    else
      GoNext(true);
  } else {
    if (IsFirst())
      searching = false;
    else
      GoPrev(true);
  }

  bool matched = false;
  while (searching && IsOnRecord()) {
    const CBibRecord& record = *GetCurrent();
    if (!selectionOnly || record.m_bSelected) {
      // Every record is searched through the fields of its own entry type,
      // not those of the record the search started from.
      SyncTypes();
      int f = -2;
      int p = -1;
      if (MatchCurrent(f, p, pattern, matchCase)) {
        matched = true;
        if (!markAll) {
          field = f;
          position = p;
          LoadRecord(true);
          return true;
        }
        MarkCurrent(true);
      } else if (markAll) {
        MarkCurrent(false);
      }
    }
    backward ? GoPrev(false) : GoNext(false);
  }

  if (markAll) {
    RestoreCursor();
    LoadRecord(false);
    if (!matched) SetAllMarks(true);
  }
  if (!matched) RestoreCursor();
  LoadRecord(true);
  return matched;
}
