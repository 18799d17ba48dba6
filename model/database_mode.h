#pragma once

// The two kinds of database the editor knows: classic BibTeX and biblatex.
// Each has its own built-in entry types; the mode of a database decides
// which set it uses, how its fields are checked and how a change of entry
// type carries fields over.

#include <string>
#include <string_view>

class CBibDatabase;

enum class DatabaseMode { kBibTeX, kBiblatex };

/// The line that records a mode the user chose, for example
/// "@comment{litmark-mode: biblatex}".
std::string ModeCommentLine(DatabaseMode mode);

/// What a read database says about its mode, and why.
struct DetectedMode {
  DatabaseMode mode = DatabaseMode::kBibTeX;
  /// What decided it, for the status bar: "the litmark-mode comment", "the
  /// entry type online", "the field journaltitle"; empty for a plain BibTeX
  /// database.
  std::string reason;
};

/// The mode of a read records database. A litmark-mode comment anywhere in
/// the text kept from the file decides; otherwise the database is in
/// biblatex mode when a record (or an entry kept as text because the types
/// in use lack it) has a type only biblatex knows, or a record has a field
/// only biblatex knows (date, journaltitle, maintitle, ...).
DetectedMode DetectDatabaseMode(const CBibDatabase& records);

/// True for entry types that BibTeX's standard styles do not know and
/// biblatex does (online, report, thesis, collection, ...).
bool IsBiblatexOnlyType(std::string_view lowerName);

/// True for field names that only biblatex reads (date, journaltitle, ...).
bool IsBiblatexOnlyField(std::string_view lowerName);
