#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The fields whose values are not text to typeset but links, file names,
/// identifiers and verbatim code: the reader and the writer take them as
/// they stand, never turning a TeX form into a character or back, never
/// folding their white space or their lines. (A link with "M{\"u}nchen" in
/// it leads nowhere.)
class VerbatimFields {
 public:
  /// The fields of a new settings file.
  static constexpr std::string_view kDefaultList =
      "url, doi, eprint, file, pdf, urldate, isbn, issn, verba, verbb, verbc";

  VerbatimFields() : VerbatimFields(kDefaultList) {}
  /// The names of a list separated by commas or blanks, in any case.
  explicit VerbatimFields(std::string_view list);

  /// Whether the field is one of them; names are compared without case.
  bool Contains(std::string_view name) const;

  bool operator==(const VerbatimFields&) const = default;

 private:
  std::vector<std::string> m_names;  // lower case
};
