#pragma once

// The identifiers a record can be looked up by: DOIs, arXiv ids and ISBNs,
// as users type or paste them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

enum class IdentifierKind { kDoi, kArxiv, kIsbn };

/// One identifier, recognised.
struct Identifier {
  IdentifierKind kind = IdentifierKind::kDoi;
  /// The bare identifier: "10.1000/xyz123", "2101.01234v2", "hep-th/9901001",
  /// or the ISBN's digits (and a final X) without hyphens.
  std::string id;
  /// The line as the user gave it, without blanks around it.
  std::string typed;

  bool operator==(const Identifier&) const = default;
};

/// What a line holds: an identifier, or why it holds none.
struct IdentifierLine {
  std::optional<Identifier> identifier;
  std::string typed;
  std::string problem;  ///< empty when identifier is set
};

/// The identifier a line holds: a DOI bare, as a doi.org link or after
/// "doi:"; an arXiv id bare (new-style "2101.01234", with a version or not;
/// old-style "hep-th/9901001"), after "arXiv:" or as an arxiv.org link; an
/// ISBN-10 or ISBN-13 with hyphens or blanks, after "ISBN" or not, whose
/// check digit is right.
IdentifierLine RecogniseIdentifier(std::string_view line);

/// The identifiers of a text, one per line; blank lines are left out, and
/// an identifier given twice counts once.
std::vector<IdentifierLine> ReadIdentifiers(std::string_view text);

/// "DOI", "arXiv id", "ISBN".
std::string_view KindName(IdentifierKind kind);

}  // namespace exchange
