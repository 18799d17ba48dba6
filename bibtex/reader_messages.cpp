#include "bibtex/reader_messages.h"

#include "model/text.h"

namespace reader {

std::string PossibleErrorQuestion(int record, std::string_view key, std::string_view error) {
  std::string s = "Possible error in record ";
  s += std::to_string(record);
  s += ", ";
  s += key;
  s += '\n';
  s += error;
  s += "\n\nDo you want to continue?\n\n";
  return s;
}

std::string MissingBraceWarning(int entry, std::string_view readSoFar, std::int64_t length) {
  // The beginning of the entry: its first 30 characters, right-aligned in a
  // field of 30 like a printf width.
  constexpr std::size_t kWidth = 30;
  const std::string_view cut = text::CutChars(readSoFar, kWidth);
  const std::size_t chars = text::CharCount(cut);
  std::string s = "Record ";
  s += std::to_string(entry);
  s += ", beginning with:\n \"";
  s.append(kWidth - chars, ' ');
  s += cut;
  s += "\"\nis missing a brace, or the record is too long, ";
  s += std::to_string(length);
  s += " chars.";
  return s;
}

std::string TextAfterNameError(std::string_view name, std::string_view rest) {
  std::string s = "Text after Name ";
  s += name;
  s += ": ";
  s += rest;
  return s;
}

std::string InvalidFieldNameError(std::string_view name) {
  std::string s = "\nField contains invalid name: ";
  s += name;
  s += kRestKeptInside;
  return s;
}

std::string CharactersRemainedError(std::string_view typeName, std::string_view fieldName) {
  std::string s = "Characters remained after \" or } \nin record: ";
  s += typeName;
  s += "\nfield:";
  s += fieldName;
  return s;
}

std::string FieldTwiceError(std::string_view name) {
  std::string s = "\nField appears twice: ";
  s += name;
  s += "\nThe first value is kept; the other is kept as text inside the record.";
  return s;
}

std::string UnbalancedKeyError(std::string_view key) {
  std::string s = "The braces of the key ";
  s += key;
  s += " do not pair up.";
  return s;
}

std::string UnbalancedValueError(std::string_view fieldName) {
  std::string s = "The braces of field ";
  s += fieldName;
  s += " do not pair up.";
  return s;
}

std::string UnreadableMacroWarning(std::string_view name) {
  std::string s = "The macro ";
  s += name;
  s += " can not be written back as it is read; its @STRING entry is kept as text.";
  return s;
}

std::string MacroKeptAsTextWarning(std::string_view name, std::string_view rest) {
  std::string s = "The macro ";
  s += name;
  s += " is followed by \"";
  s += rest;
  s += "\" before its \"=\"; its @STRING entry is kept as text.";
  return s;
}

}  // namespace reader
