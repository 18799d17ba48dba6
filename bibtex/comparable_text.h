#pragma once

// Field texts reduced to what two records of the same work have in common
// however they were typed, for finding duplicates.

#include <cstddef>
#include <string>
#include <string_view>

/// The letters and digits of a field written in TeX, folded: TeX forms and
/// braces read as their text, letter case folded, accents taken off, every
/// other character (white space and punctuation included) left out. So
/// "The {B}ayesian Approach: {\"U}bersicht" and "the bayesian approach
/// ubersicht" give the same text. UTF-8.
std::string ComparableText(std::string_view tex);

/// A DOI as the same DOI however it is written: without a "https://doi.org/"
/// (or "http://", "dx.doi.org", "doi:") in front, without braces and blanks,
/// "\_" read as "_", in lower case (DOIs do not tell letter case apart).
std::string ComparableDoi(std::string_view doi);

/// The Levenshtein distance of a and b when it is at most limit, otherwise
/// limit + 1; counts characters, so give UTF-32 texts.
std::size_t EditDistanceWithin(std::u32string_view a, std::u32string_view b, std::size_t limit);
