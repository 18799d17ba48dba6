#pragma once

// The forms that field values take: dates, years, months, page ranges and
// the identifiers DOI, ISBN, ISSN and URL. Each test takes a field's text
// as the user sees it (without the braces of the file); a text holding a
// TeX command is what the command prints, which no test can know, and the
// callers leave it alone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

/// True for the dates biblatex reads in date fields (an EDTF subset): a
/// year "2024" (also "-0044" and with unspecified digits "19XX"), a month
/// "2024-03" (or a season, 21 to 24), a day "2024-03-15" with an optional
/// time "T10:30:00Z"; each may end in "?" (uncertain), "~" (approximate) or
/// "%" (both); a range "2020/2022" whose start is not after its end, open at
/// either end with ".." or nothing ("2020/..", "2020/").
bool IsEdtfDate(std::string_view text);

/// The parts of a date of the forms "2024", "2024-03" and "2024-03-15"
/// (no range, qualifier or time): year, month (0 when not given).
struct YearMonth {
  int year = 0;
  int month = 0;
  bool hasDay = false;
};
std::optional<YearMonth> SimpleDate(std::string_view text);

/// True for a year as BibTeX and biber read one: up to four digits, with a
/// minus sign before a year before the common era.
bool IsYear(std::string_view text);

/// The number (1 to 12) of a month given as its English name, its
/// three-letter abbreviation (also "sept"), either with a full stop, or
/// its number; nothing for any other text. Letter case does not matter.
std::optional<int> MonthNumber(std::string_view text);

/// The BibTeX macro of a month: "jan" ... "dec".
std::string_view MonthMacro(int month);

/// True when text is a page, a page range or a list of them: pages are
/// numbers, roman numerals or numbers with a short prefix or suffix
/// ("S12", "e1234", "12a"); a range joins two with "-", "--" or a dash; a
/// page may end in "+" (and following); a list separates them with commas,
/// semicolons or "+".
bool IsPages(std::string_view text);

/// text with every range written "--": "12-14" becomes "12--14", a dash
/// (U+2013, U+2014) too. Nothing when text is no page list or already
/// writes its ranges so.
std::optional<std::string> PagesWithDoubleDash(std::string_view text);

/// True for a bare DOI: "10.", a registrant code of digits (with dots),
/// "/" and a suffix without white space.
bool IsDoi(std::string_view text);

/// The bare DOI of a DOI given as a link or with a prefix
/// ("https://doi.org/10.1000/x", "doi:10.1000/x"); nothing for any other
/// text.
std::optional<std::string> DoiOfLink(std::string_view text);

/// What is wrong with an ISBN field (one or more ISBN-10 or ISBN-13
/// separated by commas or semicolons, each with hyphens or blanks as the
/// user likes, perhaps followed by a remark in parentheses); nothing when
/// all is well.
std::optional<std::string> IsbnProblem(std::string_view text);

/// What is wrong with an ISSN field ("1234-5679", perhaps several);
/// nothing when all is well.
std::optional<std::string> IssnProblem(std::string_view text);

/// True for an absolute URL: a scheme, ":" and more; for the web schemes
/// "//" and a host. No white space.
bool IsAbsoluteUrl(std::string_view text);

}  // namespace forms
