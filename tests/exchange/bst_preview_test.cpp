// What bibtex is given to typeset one record, and its .bbl as the preview
// pane's text.

#include <gtest/gtest.h>

#include "exchange/bst_preview.h"

namespace {

std::string Plain(const std::vector<exchange::TextRun>& runs) {
  return exchange::RunsAsPlain(runs);
}

// Puts each italic run in its own angle brackets, so a title split into two italic runs would read
// "<The Computer><Journal>" and fail the comparison. Upright runs are skipped, and a text with no
// italics gives an empty string.
std::string Italics(const std::vector<exchange::TextRun>& runs) {
  std::string italic;
  for (const exchange::TextRun& run : runs)
    if (run.italic) italic += "<" + run.text + ">";
  return italic;
}

// The bracketed label comes from the optional argument of \bibitem, as in [KM84]; without one the
// entry is numbered, giving [1]. Ties and folded lines become single blanks, a double hyphen
// becomes an en dash, and TeX quotes become curly ones. Empty input must give no text at all.
TEST(BstPreview, BblOfEachKindOfStyleBecomesText) {
  const struct {
    const char* style;
    const char* bbl;  // as bibtex 0.99d writes it for the same record
    const char* text;
    const char* italic;
  } cases[] = {
      {"alpha",
       "\\begin{thebibliography}{KM84}\n\n\\bibitem[KM84]{knuth84}\nDonald~E. Knuth and "
       "J{\\\"u}rgen "
       "M{\\\"u}ller.\n\\newblock Literate programming.\n\\newblock {\\em The Computer Journal}, "
       "27(2):97--111, February 1984.\n\n\\end{thebibliography}\n",
       "[KM84] Donald E. Knuth and J\xC3\xBCrgen M\xC3\xBCller. Literate programming. The Computer "
       "Journal, "
       "27(2):97\xE2\x80\x93"
       "111, February 1984.",
       "<The Computer Journal>"},
      {"plain (numbered)",
       "\\begin{thebibliography}{1}\n\n\\bibitem{knuth84}\nD.~E. Knuth.\n\\newblock Literate "
       "programming.\n"
       "\\newblock {\\em The Computer Journal}, 27(2):97--111, Feb. "
       "1984.\n\n\\end{thebibliography}\n",
       "[1] D. E. Knuth. Literate programming. The Computer Journal, 27(2):97\xE2\x80\x93"
       "111, Feb. 1984.",
       "<The Computer Journal>"},
      {"ieeetr (quotes, folded lines)",
       "\\begin{thebibliography}{1}\n\n\\bibitem{knuth84}\nD.~E. Knuth, ``Literate programming,'' "
       "{\\em The "
       "Computer\n  Journal}, vol.~27, pp.~97--111, Feb. 1984.\n\n\\end{thebibliography}\n",
       "[1] D. E. Knuth, \xE2\x80\x9CLiterate programming,\xE2\x80\x9D The Computer Journal, vol. "
       "27, "
       "pp. 97\xE2\x80\x93"
       "111, Feb. 1984.",
       "<The Computer Journal>"},
      {"apalike (label with a blank)",
       "\\begin{thebibliography}{}\n\n\\bibitem[Knuth, 1984]{knuth84}\nKnuth, D.~E. "
       "(1984).\n\\newblock "
       "Literate programming.\n\n\\end{thebibliography}\n",
       "[Knuth, 1984] Knuth, D. E. (1984). Literate programming.", ""},
      {"siam (small capitals, emph title)",
       "\\begin{thebibliography}{1}\n\n\\bibitem{k}\n{\\sc D.~E. Knuth}, {\\em Literate "
       "programming}, The "
       "Computer\n  Journal, 27 (1984), pp.~97--111.\n\n\\end{thebibliography}\n",
       "[1] D. E. Knuth, Literate programming, The Computer Journal, 27 (1984), pp. 97\xE2\x80\x93"
       "111.",
       "<Literate programming>"},
      {"no bibliography at all", "", "", ""},
  };
  for (const auto& c : cases) {
    // One parse serves both checks: the plain text alone would not show that an \em group had lost
    // its italics or that they had spread too far.
    const std::vector<exchange::TextRun> runs = exchange::BblRuns(c.bbl);
    EXPECT_EQ(Plain(runs), c.text) << c.style;
    EXPECT_EQ(Italics(runs), c.italic) << c.style;
  }
}

// The record's own key, which has a blank in it, appears in neither file. The entry is written
// under the key preview, and \citation{*} cites whatever the .bib holds, so the key need not be
// named.
TEST(BstPreview, RunFilesCiteTheRecordWithTheStyle) {
  exchange::ExchangeRecord record;
  record.type = "article";
  record.key = "has space";
  // The leading # marks a macro name: #feb must come out as a bare feb, which the style then
  // expands, and not as the literal text {feb}. The title is already in TeX form and must pass
  // through unchanged.
  record.fields = {{"author", "Lindqvist, \xC3\x85sa"}, {"month", "#feb"}, {"title", "T{\\\"u}r"}};
  const exchange::BstRunFiles files = exchange::BstRunFor(record, "abbrv");
  EXPECT_EQ(files.aux, "\\relax\n\\citation{*}\n\\bibstyle{abbrv}\n\\bibdata{preview}\n");
  EXPECT_EQ(files.bib,
            "@article{preview,\n  author = {Lindqvist, {\\AA }sa},\n  month = feb,\n  title = "
            "{T{\\\"u}r}\n}\n")
      << "a letter beyond ASCII goes to bibtex as its TeX form, which abbrv abbreviates whole";
}

// The banner, the echoed piece of input and the closing count are dropped. The lines that remain
// are joined by newlines, with none after the last.
TEST(BstPreview, ComplaintsOfBibtexAreItsErrorAndWarningLines) {
  EXPECT_EQ(exchange::BibtexComplaints(
                "This is BibTeX, Version 0.99d\nThe top-level auxiliary file: preview.aux\n"
                "I couldn't open style file nosuch.bst\n---line 3 of file preview.aux\n"
                " : \\bibstyle{nosuch\n(There was 1 error message)\n"),
            "I couldn't open style file nosuch.bst\n---line 3 of file preview.aux");
  // The carriage return before the line end must go as well, or it would stay at the end of the
  // warning.
  EXPECT_EQ(exchange::BibtexComplaints("Warning--empty journal in k\r\n(There was 1 warning)\n"),
            "Warning--empty journal in k");
  EXPECT_EQ(exchange::BibtexComplaints("This is BibTeX\n"), "");
}

}  // namespace
