/*
 * Builds the reader's messages as plain strings, joining fixed wording with names, keys and text
 * taken from the file. Each function starts from a literal and appends its arguments in reading
 * order, so the result owns its characters and the views passed in need to live only until the
 * call returns. The functions share no state and can be called in any order.
 */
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

std::string StoppedEntryWarning(const StoppedEntry& stopped) {
  // The beginning of the entry: its first 30 characters, right-aligned in a
  // field of 30 like a printf width, and no further than its first line.
  constexpr std::size_t kWidth = 30;
  // With no line break in the text, find_first_of gives npos and substr then takes the whole of
  // it.
  const std::string_view firstLine = stopped.start.substr(0, stopped.start.find_first_of("\r\n"));
  const std::string_view cut = text::CutChars(firstLine, kWidth);
  // The padding is counted in characters, not bytes, so that accented letters don't shift the
  // column.
  const std::size_t chars = text::CharCount(cut);
  std::string s = "Record ";
  s += std::to_string(stopped.entry);
  s += ", beginning on line ";
  s += std::to_string(stopped.line);
  s += " with:\n \"";
  // The subtraction is unsigned, so it relies on the cut being at most kWidth characters. A first
  // line "@book{a," has 8, which gives 22 spaces before it.
  s.append(kWidth - chars, ' ');
  s += cut;
  s += "\"\n";
  if (stopped.tooLong) {
    s += "is too long: it has ";
    s += text::Counted(stopped.length, "character", "characters");
    s += ", more than the setting \"Buffer Size\" (";
    s += std::to_string(stopped.bufferSize);
    s += ") allows.";
  } else {
    s += "is missing a closing brace: nothing closes it before the end of the file.";
  }
  // What becomes of the text depends on kept alone, so either reason above can be followed by
  // either ending.
  s += stopped.kept ? "\nIts text and all that follows it are kept as they stand and written "
                      "back when you save."
                    : "\nIt and all that follows it are not read.";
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
  // The constant brings its own leading line break, so none is added after the name.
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
