/*
 * Checks how records are turned into readable references, both singly and as a numbered list, by
 * comparing the output with written-out strings. Record() builds the input, FormatReference()
 * returns the plain and the HTML form together, and FormattedList() puts several records into a
 * text, Markdown or HTML list. The tests share no state, so their order does not matter.
 */
#include "exchange/formatted_reference.h"

#include <gtest/gtest.h>

namespace {

using exchange::ExchangeRecord;
using exchange::FormatReference;

// Takes its arguments by value and moves them on, so a table row can pass a braced list directly.
// Fields keep the order given.
ExchangeRecord Record(std::string type, std::vector<exchange::Field> fields) {
  ExchangeRecord record;
  record.type = std::move(type);
  // The same key serves for all the records here, because no expected string shows a key.
  record.key = "k";
  record.fields = std::move(fields);
  return record;
}

// Names given as "Last, First" are turned round, and "Smith, Jr., John" becomes "John Smith, Jr."
// Volume 12, number 3 and pages 45--67 join as 12(3):45–67. A part that already ends in a period
// or question mark gets no further period, as after "Jr." and "Ageing?". Without an author the
// editors lead the reference, with "editor" or "editors" chosen by their number.
TEST(FormattedReference, FollowsThePlainStyle) {
  const struct {
    const char* name;
    ExchangeRecord record;
    // UTF-8 without markup: emphasis is dropped, and characters such as < and & stand as
    // themselves.
    const char* text;
    // The same wording with <, > and & escaped and with italics marked. Emphasis inside a title
    // that is already italic turns upright, so in "Tales of the Sea" the word "the" stands outside
    // the italics.
    const char* html;
  } cases[] = {
      {"Article",
       Record("article", {{"author", "Knuth, Donald E. and Ludwig van Beethoven and Smith, Jr., John"},
                          {"title", "The {\\TeX}book and {M{\\\"u}ller's} \\emph{Art}"},
                          {"journal", "Comm. ACM"},
                          {"year", "1984"},
                          {"month", "#mar"},
                          {"volume", "12"},
                          {"number", "3"},
                          {"pages", "45--67"}}),
       "Donald E. Knuth, Ludwig van Beethoven, and John Smith, Jr. The TeXbook and M\xC3\xBCller's Art. "
       "Comm. ACM, 12(3):45\xE2\x80\x93"
       "67, March 1984.",
       "Donald E. Knuth, Ludwig van Beethoven, and John Smith, Jr. The TeXbook and M\xC3\xBCller's "
       "<i>Art</i>. <i>Comm. ACM</i>, 12(3):45\xE2\x80\x93"
       "67, March 1984."},
      {"Book",
       Record("book", {{"editor", "Anne Lee and Bo Ng"},
                       {"title", "Tales of \\emph{the} Sea"},
                       {"publisher", "Norton \\& Co."},
                       {"address", "New York"},
                       {"year", "2001"},
                       {"edition", "Second"}}),
       "Anne Lee and Bo Ng, editors. Tales of the Sea. Norton & Co., New York, Second edition, 2001.",
       "Anne Lee and Bo Ng, editors. <i>Tales of</i> the <i>Sea</i>. Norton &amp; Co., New York, Second "
       "edition, 2001."},
      {"InCollection",
       Record("incollection", {{"author", "Garc{\\'i}a M{\\'a}rquez, Gabriel"},
                               {"title", "Stories"},
                               {"editor", "Ortega, Jos{\\'e}"},
                               {"booktitle", "Collected Essays"},
                               {"pages", "10--20"},
                               {"publisher", "Norton"},
                               {"year", "2001"}}),
       "Gabriel Garc\xC3\xAD"
       "a M\xC3\xA1rquez. Stories. In Jos\xC3\xA9 Ortega, editor, Collected Essays, "
       "pages 10\xE2\x80\x93"
       "20. Norton, 2001.",
       "Gabriel Garc\xC3\xAD"
       "a M\xC3\xA1rquez. Stories. In Jos\xC3\xA9 Ortega, editor, <i>Collected "
       "Essays</i>, pages 10\xE2\x80\x93"
       "20. Norton, 2001."},
      {"Thesis",
       Record("phdthesis", {{"author", "{\\O}stergaard, Eva"},
                            {"title", "On <tags> & such"},
                            {"school", "Aarhus University"},
                            {"year", "2010"}}),
       "Eva \xC3\x98stergaard. On <tags> & such. PhD thesis, Aarhus University, 2010.",
       "Eva \xC3\x98stergaard. On &lt;tags&gt; &amp; such. PhD thesis, Aarhus University, 2010."},
      {"Report",
       Record("techreport", {{"author", "{World Health Organization}"},
                             {"title", "Ageing?"},
                             {"institution", "WHO"},
                             {"number", "7"},
                             {"year", "2020"}}),
       "World Health Organization. Ageing? Technical Report 7, WHO, 2020.",
       "World Health Organization. Ageing? Technical Report 7, WHO, 2020."},
      {"MiscWithoutAuthor",
       Record("misc", {{"title", "A web page"},
                       {"howpublished", "\\url{https://example.org}"},
                       {"year", "2022"},
                       {"note", "Seen 2023"}}),
       "A web page. https://example.org, 2022. Seen 2023.",
       "A web page. https://example.org, 2022. Seen 2023."},
  };
  for (const auto& c : cases) {
    // Adds the case name to a failure of either check below, since both run for every row.
    SCOPED_TRACE(c.name);
    const exchange::FormattedReference reference = FormatReference(c.record);
    EXPECT_EQ(reference.text, c.text);
    EXPECT_EQ(reference.html, c.html);
  }
}

TEST(FormattedReference, ListsNumberTheReferences) {
  // The second title holds an emphasised word because the three formats differ there: plain text
  // drops the emphasis, Markdown uses asterisks and HTML uses italics.
  const std::vector<ExchangeRecord> records = {Record("misc", {{"title", "One"}}),
                                               Record("misc", {{"title", "Two \\emph{b}"}})};
  // Plain text has a blank line between entries but a single newline after the last; Markdown puts
  // one entry on each line.
  EXPECT_EQ(exchange::FormattedList(records, exchange::ListFormat::kText), "[1] One.\n\n[2] Two b.\n");
  EXPECT_EQ(exchange::FormattedList(records, exchange::ListFormat::kMarkdown), "1. One.\n2. Two *b*.\n");
  const std::string html = exchange::FormattedList(records, exchange::ListFormat::kHtml);
  // Looks for the list inside the output, so text before or after it does not matter here. The
  // items carry no numbers, because an ordered list supplies them.
  EXPECT_NE(html.find("<ol>\n<li>One.</li>\n<li>Two <i>b</i>.</li>\n</ol>"), std::string::npos) << html;
}

}  // namespace
