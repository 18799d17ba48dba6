#pragma once

// A record as a BibTeX style (.bst) typesets it: the files a bibtex run
// reads, and the text of the .bbl it writes. Running bibtex is the caller's.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_record.h"
#include "exchange/stored_text.h"

namespace exchange {

/// The name the files of a preview run share: NAME.aux, NAME.bib, NAME.bbl.
inline constexpr std::string_view kBstRunName = "preview";

struct BstRunFiles {
  std::string aux;  ///< cites every entry of the .bib, with the style
  std::string bib;  ///< the record, its macros already expanded
};

/// The files for typesetting record with the style of that name (a .bst
/// that bibtex finds, without ".bst").
BstRunFiles BstRunFor(const ExchangeRecord& record, std::string_view style);

/// The references of a .bbl as the pane shows them: each item's label in
/// brackets (its number when the style leaves labels to LaTeX), its blocks
/// joined by blanks, TeX quotes as typographic ones, TeX
/// forms as characters and the text TeX sets in italics as italic runs;
/// items are separated by a line break ("\n" in a run).
std::vector<TextRun> BblRuns(std::string_view bbl);

/// What bibtex's output (its terminal text or its .blg) says went wrong:
/// its error and warning lines; empty when it names none.
std::string BibtexComplaints(std::string_view output);

}  // namespace exchange
