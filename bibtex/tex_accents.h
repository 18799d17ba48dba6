#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// One accented character and its TeX form (the text after the backslash,
/// without surrounding braces).
struct TexForm {
  char32_t character;
  const char* form;
};

inline constexpr int kTexTableSize = 58;
extern const TexForm TexPrimary[kTexTableSize];
extern const TexForm TexAlternate[kTexTableSize];

/// Folds every run of white space into one space and, when translate is on,
/// replaces TeX accent sequences by their characters. Replaces target.
void FromTeX(std::string_view source, bool translate, std::string& target);

/// What FromTeX makes of source: source itself when there is nothing to
/// change, as in most values, otherwise the text FromTeX puts in scratch.
std::string_view FromTeXView(std::string_view source, bool translate, std::string& scratch);

/// Replaces TeX accent sequences by their characters, as FromTeX does with
/// translate on, and keeps white space exactly as it is. Replaces target.
void TranslateAccents(std::string_view source, std::string& target);

/// Writes listed characters as TeX forms in braces and folds the text at the
/// first space after every 71 source characters: the space becomes a line
/// feed and two tabs. Replaces target.
void ToTeX(std::string_view source, std::string& target);

/// ToTeX appended to target. charsBefore is the number of source characters
/// already counted towards the next fold, for a value written in pieces; a
/// fold breaks the line with lineBreak, the file's own.
void AppendToTeX(std::string_view source, std::string& target, std::size_t charsBefore = 0,
                 std::string_view lineBreak = "\n");

/// Whether ToTeX writes c as a TeX form.
bool HasTeXForm(char32_t c);

/// AppendToTeX with every character written as it is: only the folds.
void AppendFolded(std::string_view source, std::string& target, std::size_t charsBefore = 0,
                  std::string_view lineBreak = "\n");
