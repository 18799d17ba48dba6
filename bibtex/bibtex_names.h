#pragma once

// BibTeX's rules for the names of an author or editor field: where one name
// ends and the next begins, and which words of a name are its First, von,
// Last and Jr parts. The texts are UTF-8 as the reader stores them; TeX
// accent forms and braces that the reader left in place are understood.

#include <string>
#include <string_view>
#include <vector>

/// One name in its four parts, each as the field has it (braces and TeX
/// forms kept, the words of a part joined as they were). Every part may be
/// empty; Last is empty only for a name that is all First part after a
/// comma, such as ", John".
struct PersonName {
  std::string first;
  std::string von;
  std::string last;
  std::string jr;

  bool operator==(const PersonName&) const = default;
};

/// The names of a field, and whether the list ended in "and others", which
/// stands for authors left unnamed.
struct NameList {
  std::vector<PersonName> names;
  bool others = false;
};

/// The field's names as its own texts: it is cut at each "and" (in any
/// letter case) that has white space on both sides and lies outside braces.
/// Leading and trailing white space of each name is dropped; a name can be
/// empty ("A and and B").
std::vector<std::string_view> SplitNames(std::string_view field);

/// One name's parts. Its words are separated by white space, "~" or "-"
/// outside braces, and its commas outside braces give the form:
///   no comma:    "First von Last"
///   one comma:   "von Last, First"
///   two commas:  "von Last, Jr, First" (text after further commas is First).
/// A von word is one whose first letter outside braces is lower case; a
/// group in braces has no case of its own, except a special character such
/// as {\"o} or {\ss}, which counts as the letter it makes, as does a TeX
/// accent form outside braces. Without commas the von part runs from the
/// first von word to the last one before the final word; without any von
/// word, Last is the final word together with the words joined to it by
/// hyphens. With commas, von is the words before the comma up to the last
/// von word that is not the final word.
PersonName ParseName(std::string_view name);

/// SplitNames, then ParseName for each name that is not empty; a final name
/// "others" sets others instead of becoming a name.
NameList ParseNames(std::string_view field);
