#pragma once

// The texts the reader shows or leaves as its pending error. They are built
// by concatenation, never through a format template, since they carry text
// from the file.

#include <cstdint>
#include <string>
#include <string_view>

namespace reader {

inline constexpr std::string_view kNoRecordFound = "No record found";
inline constexpr std::string_view kNameBufferFull = "Not enough memory in name buffer!";
inline constexpr std::string_view kInvalidKey =
    "Key can not contain spaces or any of \nthe characters:  {}()\",#%@'\\=";
inline constexpr std::string_view kTextBetweenTooLong =
    "Text between records is too long; the rest of the file is kept as it is.";
/// The same stop during an import, whose file is not written back.
inline constexpr std::string_view kTextBetweenTooLongImport =
    "Text between records is too long; the rest of the file is not imported.";

/// Ends a problem's text when the rest of the record is kept inside it.
inline constexpr std::string_view kRestKeptInside =
    "\nThe rest of the record can not be loaded; it is kept as text inside the record.";
/// Ends a problem's text when the whole record is kept as the file has it.
inline constexpr std::string_view kKeptAsWritten =
    "\nThe record is kept as text, as the file has it.";
inline constexpr std::string_view kInsideTextUnbalanced =
    "The braces of the text kept inside the record do not pair up.";

/// The question asked after a problem inside a record.
std::string PossibleErrorQuestion(int record, std::string_view key, std::string_view error);

/// An entry the reader stopped at: one without its closing bracket before
/// the end of the text, or one longer than the "Buffer Size" setting allows.
struct StoppedEntry {
  int entry = 0;               // its number, counting from 1
  std::int64_t line = 0;       // the line its "@" stands on, counting from 1
  std::string_view start;      // its text (only the beginning is shown)
  bool tooLong = false;        // it is closed, but longer than the setting allows
  std::int64_t length = 0;     // its length in characters
  std::int64_t bufferSize = 0; // the "Buffer Size" setting
  bool kept = false;           // it and the text after it are written back on save
};

/// The warning for such an entry: where it starts, which of the two it is,
/// and what becomes of its text.
std::string StoppedEntryWarning(const StoppedEntry& stopped);

std::string TextAfterNameError(std::string_view name, std::string_view rest);
std::string InvalidFieldNameError(std::string_view name);
std::string CharactersRemainedError(std::string_view typeName, std::string_view fieldName);
std::string FieldTwiceError(std::string_view name);
std::string UnbalancedKeyError(std::string_view key);
std::string UnbalancedValueError(std::string_view fieldName);
/// An @STRING entry whose macro cannot be written back as it was read.
std::string UnreadableMacroWarning(std::string_view name);
/// An @STRING entry whose macro name is followed by more text before "=".
std::string MacroKeptAsTextWarning(std::string_view name, std::string_view rest);

}  // namespace reader
