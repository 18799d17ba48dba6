#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

/// One name of a BibTeX name list, in its four parts (stored texts, each
/// possibly empty): "Ludwig van Beethoven" has given "Ludwig", particle
/// "van" and family "Beethoven"; "Smith, Jr., John" has suffix "Jr.".
struct PersonName {
  std::string given;
  std::string particle;
  std::string family;
  std::string suffix;
};

/// The names of a stored name list ("A and B and C"), split at each "and"
/// outside braces and into their parts as BibTeX splits them: the particle
/// is the run of words that begin in lower case before the family name.
std::vector<PersonName> SplitNames(std::string_view nameList);

/// A name as a BibTeX name list holds it: "particle family, suffix, given",
/// or the family name alone in braces when it is an institution's name of
/// several words and there is no given name.
std::string BibTeXName(const PersonName& name);

/// The BibTeX form of a name written "Family, Given" or "Family, Given,
/// Suffix" as RIS, EndNote and MEDLINE write them; a name of several words
/// without a comma is an institution's, and is put in braces. The text is
/// plain: its characters that TeX reads as commands are written as TeX
/// forms.
std::string BibTeXNameFromTagged(std::string_view plain);

/// The tagged form "Family, Given, Suffix" (with the particle before the
/// family name) of a stored name, as readable text.
std::string TaggedName(const PersonName& name);

/// "Given particle Family, Suffix" as readable text.
std::string ReadableName(const PersonName& name);

/// Joins names into a stored name list.
std::string NameList(const std::vector<std::string>& bibtexNames);

}  // namespace exchange
