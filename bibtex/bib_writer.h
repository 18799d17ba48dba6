#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/encoding.h"

class CBibDatabase;

/// Receives the bytes of a written file in order. Write throws on failure.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

/// How one field's value is written.
struct ValueForm {
  /// Accented letters of the TeX table as TeX forms ("Write Accents As").
  bool texForms = true;
  /// As the value stands ("Verbatim Fields"): no TeX forms and no folds.
  bool verbatim = false;
  /// The file's line break: the one folds make, and the one each line
  /// break inside the value becomes.
  std::string_view lineBreak = "\n";
};

/// The form the database writes the values of the field named name in.
ValueForm ValueFormOf(const CBibDatabase& db, std::string_view name);

/// A value's text as it stands inside its braces or quotes: folded, with
/// TeX forms, and its line breaks made form.lineBreak, as form says.
/// charsBefore counts what stands before it towards the first fold.
void AppendValueText(std::string_view text, const ValueForm& form, std::string& out,
                     std::size_t charsBefore = 0);

/// A field's stored value as the writer writes it after "name=": enclosed
/// so that the reader gets the value back (a raw value, marked by its
/// leading "#", bare; an empty value as {}), its text by AppendValueText.
void AppendFieldValue(std::string_view value, const ValueForm& form, std::string& out);

/// True when the working record has no key and no field text.
bool IsEmptyRecord(const CBibDatabase& db);

/// BibTeX text (UTF-8) of the working record, with the database's line
/// break; empty for an empty record.
std::string RecordText(CBibDatabase& db);

/// Writes the whole database: the preamble with the macros after its
/// leading free text, every record that is not empty, then the unread rest,
/// breaking lines with db.LineBreak(). Bytes are in db.m_encoding, or UTF-8
/// when the text holds a character that encoding cannot hold; written, when
/// given, is told which of the two. The caller stores the working record
/// first.
void WriteFile(CBibDatabase& db, ByteSink& out, text::Encoding* written = nullptr);

/// WriteFile into a string.
std::string WriteFileToString(CBibDatabase& db);
