#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>

#include "bibtex/parallel_read.h"
#include "model/encoding.h"

class CBibDatabase;

/// Raised when a read has to be abandoned (a name longer than the name
/// limit). The user has been told; the caller reports the failed read.
class ReadAbandoned : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads a whole file's bytes into the database, entry by entry: decodes
/// them (text::DecodeFileBytes: in the given encoding, or in the one they
/// are most likely in), remembers the encoding in m_encoding, the stray
/// bytes in m_nStrayBytes and whether the file breaks its lines with CR LF
/// in m_bCrLf (an import changes none of them), and parses in definitions
/// mode (no m_pTypes) or records mode. Always 1; afterwards the list holds
/// at least one record.
/// May throw ReadAbandoned.
/// A large file is read in pieces on every core, with the same result
/// (reader::ReadTextInPieces); pieces tells how.
int ReadFile(CBibDatabase& db, std::string_view fileBytes,
             const std::optional<text::Encoding>& encoding = std::nullopt,
             const reader::PieceOptions& pieces = {});

/// Parses the entry that starts at the first "@" of a UTF-8 text, then any
/// further entries. False when there is no "@" (pending error "No record
/// found") or when the user chose to stop.
bool ParseRecords(CBibDatabase& db, std::string_view text);

/// True when text holds none of the characters that keys and field names
/// cannot hold; otherwise sets the pending error and returns false.
bool CheckKey(CBibDatabase& db, std::string_view text);
