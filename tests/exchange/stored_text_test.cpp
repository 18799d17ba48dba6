/*
 * Turns field values stored as TeX into readable characters, plain text into stored TeX, and
 * italics into HTML or Markdown. The first test fixes the reading direction case by case. The
 * second relies on it, since it stores plain text and reads it back. The third splits a value into
 * runs once and hands the same runs to both writers.
 */
#include "exchange/stored_text.h"

#include <gtest/gtest.h>

namespace {

using exchange::ReadableRuns;
using exchange::ReadableText;
using exchange::RunsAsHtml;
using exchange::RunsAsMarkdown;
using exchange::StoredFromPlain;

TEST(StoredText, ReadableTextTurnsTeXIntoCharacters) {
  const struct {
    const char* stored;
    const char* readable;
  } cases[] = {
      {"{The} {TeX}book", "The TeXbook"},
      {"Caf{\\'e} {\\\"U}ber",
       "Caf\xC3\xA9 \xC3\x9C"
       "ber"},
      {"pages 12--34 and---so",
       "pages 12\xE2\x80\x93"
       "34 and\xE2\x80\x94so"},
      {"A~B \\& C \\% D \\$ \\_ \\#", "A B & C % D $ _ #"},
      {"\\emph{Nature} and {\\em Science}", "Nature and Science"},
      {"  folded \n  white   space ", "folded white space"},
      {"\\textbackslash{}path \\{x\\}", "\\path {x}"},
      {"$\\alpha$-helix", "\xCE\xB1-helix"},
      {"``quoted''", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"#jan", "jan"},
      {"\\LaTeX{} and \\unknown{kept}", "LaTeX and kept"},
      // Accents the translation table lacks.
      {"Ay{\\c{s}}e \\v{Z}i\\v zek Erd\\H{o}s \\k{a} {\\l}\\'od\\'z",
       "Ay\xC5\x9F"
       "e \xC5\xBDi\xC5\xBE"
       "ek Erd\xC5\x91s \xC4\x85 \xC5\x82\xC3\xB3"
       "d\xC5\xBA"},
      {"\\'{\\i}", "\xC3\xAD"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadableText(c.stored), c.readable) << c.stored;
}

TEST(StoredText, PlainTextComesBackFromItsStoredForm) {
  for (const char* plain :
       {"Caf\xC3\xA9 & co: 100% of $5 for #1_a", "a\\b {c} ~d^e", "12-34", "plain words"}) {
    const std::string stored = StoredFromPlain(plain);
    EXPECT_EQ(ReadableText(stored), plain) << stored;
    // BibTeX would end the value early at an unpaired brace.
    int depth = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (stored[i] == '\\')
        ++i;
      else if (stored[i] == '{')
        ++depth;
      else if (stored[i] == '}')
        --depth;
      // Checked at each step, because "}{" also ends at depth 0 although its first brace closes
      // too early.
      EXPECT_GE(depth, 0) << stored;
    }
    EXPECT_EQ(depth, 0) << stored;
  }
}

// Emphasis inside italics switches back to upright, which is why b stands outside the tags. HTML
// escapes &, < and >, while Markdown escapes <, > and _ with a backslash.
TEST(StoredText, ItalicsBecomeHtmlAndMarkdown) {
  const struct {
    const char* stored;
    const char* html;
    const char* markdown;
  } cases[] = {
      {"On \\emph{Nature} & <tags>", "On <i>Nature</i> &amp; &lt;tags&gt;", "On *Nature* & \\<tags\\>"},
      {"{\\em Science } today", "<i>Science</i> today", "*Science* today"},
      // Spaces at the ends of italics go outside them.
      {"\\textit{a \\emph{b} c}", "<i>a</i> b <i>c</i>", "*a* b *c*"},
      {"{\\it x_y}", "<i>x_y</i>", "*x\\_y*"},
      {"plain", "plain", "plain"},
  };
  for (const auto& c : cases) {
    const auto runs = ReadableRuns(c.stored);
    EXPECT_EQ(RunsAsHtml(runs), c.html) << c.stored;
    EXPECT_EQ(RunsAsMarkdown(runs), c.markdown) << c.stored;
  }
}

}  // namespace
