#pragma once

#include <string>
#include <string_view>

/// The label the record form shows for a field: the name in capitals for
/// kind "R" or "r" (a required field), with its first letter in capitals
/// for "O" or "o" (optional), in lower case for any other kind and for a
/// field without a kind letter (kind '\0', names added while the program
/// runs).
std::string FieldLabel(std::string_view name, char kind);

/// The kind letter of field i of a definition record: character i of its
/// kind letters, or '\0' when the field has none.
char FieldKind(std::string_view kindLetters, int i);
