#pragma once

// The text of a recovery file: a head that holds, exactly as typed, the field
// texts that fail the brace and quote checks, then the database as BibTeX
// with a mark in place of each such text. Written as BibTeX, a text with an
// unmatched brace would take the rest of its record, and the records after
// it, along when the file is read back.

#include <string>
#include <string_view>
#include <vector>

class CBibDatabase;

namespace recovery {

/// Sets aside, for as long as it lives, every field text of db's records
/// that fails the checks, putting a mark in its place.
class SetAsideUnmatched {
 public:
  explicit SetAsideUnmatched(CBibDatabase& db);
  ~SetAsideUnmatched();
  SetAsideUnmatched(const SetAsideUnmatched&) = delete;
  SetAsideUnmatched& operator=(const SetAsideUnmatched&) = delete;

  /// What goes before the BibTeX text; empty when nothing was set aside.
  std::string Head() const;

 private:
  struct Kept {
    int record;
    int slot;
    std::string text;
  };
  CBibDatabase& m_db;
  std::string m_strMark;
  std::vector<Kept> m_kept;
};

/// A recovery file's bytes taken apart. A file without a head (or with one
/// that is damaged) is all BibTeX.
struct RecoveredText {
  std::string_view bibtex;
  std::string mark;
  std::vector<std::string> texts;
};
RecoveredText Split(std::string_view bytes);

/// Puts the texts of the head in place of their marks in db's records.
void PutBackUnmatched(CBibDatabase& db, const RecoveredText& recovered);

}  // namespace recovery
