#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/bib_record.h"

class CBibDatabase;

/// Where a record's source text goes wrong, and why. Lines and columns count
/// from 1, columns in characters; offset is the byte position in the text.
struct RecordSourceError {
  std::string message;
  std::size_t offset = 0;
  int line = 1;
  int column = 1;
};

/// A source text read back: the record, or the error that kept it from
/// being read.
struct RecordSourceRead {
  std::optional<CBibRecord> record;
  RecordSourceError error;
};

/// The working record's BibTeX text, as Record Copy writes it: its entry,
/// then any text kept after it.
std::string RecordSourceText(CBibDatabase& records);

/// Reads text as one record of records: with its entry types, settings and
/// the reader's rules. The text must hold exactly one entry of a defined
/// type, with white space before it and, only when keepsTextAfter (the
/// record already had text kept after it), free text after it; the reader
/// must have found nothing to ask about. Otherwise nothing is read and the
/// error says where and why. The record read carries its type, key, fields
/// and the text after it; nothing of records is changed, except that a
/// field name the type lacks becomes a field of the type, as when the
/// record is pasted.
RecordSourceRead ReadRecordSource(const CBibDatabase& records, std::string_view text,
                                  bool keepsTextAfter);

/// Line and column (from 1, in characters) of a byte offset in text.
void LineAndColumn(std::string_view text, std::size_t offset, int& line, int& column);
