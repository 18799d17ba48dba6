/*
 * Tests the record search from the folding of text, through the parsing of a typed query, to the
 * index that finds the matching records. The fixture stores seven articles and builds an index of
 * them; results are compared as keys or as record positions counted from 0. A live filter takes
 * over the index and remembers its last result, so the tests hold its answers against fresh
 * matches. After an edit the record is stored first and the index is then told through Update,
 * since it would otherwise go on answering from the old texts.
 */
#include "model/record_filter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "model/bib_database.h"
#include "model/search_fold.h"
#include "model_fixture.h"

namespace {

struct FoldCase {
  const char* text;
  const char* form;
};

TEST(SearchFormTest, IgnoresCaseAccentsAndTeXForms) {
  // Accents go and letters such as ß and Æ become two plain ones, whether written in UTF-8, with a
  // combining mark or as a TeX command. Formatting commands leave their argument behind, but the
  // argument of \noopsort goes with it. In "bad \xFF byte" the invalid byte is dropped and the two
  // blanks around it merge into one.
  const FoldCase cases[] = {
      {"M\xC3\xBCller", "muller"},
      {"MÜLLER", "muller"},
      {"Mu\xCC\x88ller", "muller"},  // u and a combining diaeresis
      {"M{\\\"u}ller", "muller"},
      {"M\\\"{u}ller", "muller"},
      {"M\\\" uller", "muller"},
      {"{\\'{E}}douard", "edouard"},
      {"Ha{\\c{c}}ek and {\\v S}imon", "hacek and simon"},
      {"{\\H o}", "o"},
      {"Stra{\\ss}e", "strasse"},
      {"Stra\xC3\x9F" "e", "strasse"},
      {"{\\O}rsted \xC3\x98rsted", "orsted orsted"},
      {"\\AE{}sop \xC3\x86sop", "aesop aesop"},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA {\\L}{\\'o}d{\\'z}", "lodz lodz"},
      {"\xEF\xAC\x81nal", "final"},  // the ligature fi
      {"{The} {\\TeX}book and \\LaTeX", "the texbook and latex"},
      {"R\\&D 50\\%", "r&d 50%"},
      {"\\emph{Gnats} and \\textit{Gnus}", "gnats and gnus"},
      {"{\\noopsort{1973c}}1981", "1981"},
      {"  a \t\n b\xC2\xA0" "c  ", "a b c"},
      // Greek: the capital folded, the tonos dropped.
      {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},
      {"bad \xFF byte", "bad byte"},
      {"", ""},
  };
  for (const FoldCase& c : cases) EXPECT_EQ(text::SearchForm(c.text), c.form) << c.text;
}

// Writes the terms in the order they were parsed, with " | " between them. The brackets show where
// a text begins and ends, so one phrase can be told from two words, and a text from a range.
std::string Describe(const filter::Query& query) {
  std::string out;
  for (const filter::Term& t : query.terms) {
    if (!out.empty()) out += " | ";
    if (t.exclude) out += "not ";
    if (!t.field.empty()) out += t.field + ":";
    out += t.range ? std::to_string(t.low) + ".." + std::to_string(t.high) : "[" + t.text + "]";
  }
  return out;
}

TEST(FilterQueryTest, ParsesWordsFieldsRangesExclusionsAndPhrases) {
  const struct {
    const char* typed;
    const char* terms;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"Knuth", "[knuth]"},
      {"donald  KNUTH", "[donald] | [knuth]"},
      {"Author:Knuth", "author:[knuth]"},
      {"key:knuth", "key:[knuth]"},
      {"year:1990..2000", "year:1990..2000"},
      {"-year:1990..2000", "not year:1990..2000"},
      {"-knuth", "not [knuth]"},
      {"\"art of  computer\" -\"the end\"", "[art of computer] | not [the end]"},
      {"title:\"art of", "title:[art of]"},
      {"M{\\\"u}ller", "[muller]"},
      {"nofield:word", "[nofield:word]"},
      {"http://example.org", "[http://example.org]"},
      {"author: -", ""},
      {"year:1990..", "year:1990..9223372036854775807"},
      {"year:19", "year:[19]"},
      {"1990..2000", "[1990..2000]"},
  };
  // The parser asks this for each name before a colon. It compares with small letters only, so
  // "Author" must be folded before the question is put. It refuses "nofield" and "http", which
  // leaves those words whole, colon included. The name "key" is accepted without being listed
  // here.
  const auto isField = [](std::string_view name) {
    return name == "author" || name == "title" || name == "year";
  };
  // A term without text is left out, so "author: -" gives no terms. "year:19" is not a range and
  // is searched as text, while "year:1990.." runs to the largest signed 64-bit number.
  for (const auto& c : cases)
    EXPECT_EQ(Describe(filter::Query::Parse(c.typed, isField)), c.terms) << c.typed;
}

TEST(FilterQueryTest, NarrowsOnlyWhenEveryMatchOfTheNewQueryMatchedTheOld) {
  // A wrong yes would lose records, because only the previous matches would be looked at again; a
  // no merely costs a fresh match. Exclusions turn the rule around: "-kn" excludes fewer records
  // than "-k" and so may bring some back. One more digit can also widen a range, as from 2000 to
  // 20001.
  const struct {
    const char* before;
    const char* after;
    bool narrows;
  } cases[] = {
      {"", "k", true},
      {"k", "kn", true},
      {"kn", "k", false},
      {"knuth", "knuth art", true},
      {"knuth art", "knuth", false},
      {"kn", "xkny", true},
      {"-k", "-kn", false},  // excludes less
      {"-kn", "-k", true},   // excludes more
      {"author:kn", "author:knu", true},
      {"author:kn", "title:knu", false},
      {"kn", "author:kn", false},
      {"year:1990..2000", "year:1990..1995", true},
      {"year:1990..2000", "year:1980..1995", false},
      {"-year:1990..2000", "-year:1980..2005", true},
      {"year:1990..2000", "year:1990..20001", false},
      {"\"art of", "\"art of c", true},
  };
  for (const auto& c : cases) {
    // The new query is asked about the old one; swapped, the answers would be those of deleting
    // letters.
    EXPECT_EQ(filter::Query::Parse(c.after).Narrows(filter::Query::Parse(c.before)), c.narrows)
        << c.before << " -> " << c.after;
  }
}

// Article fields by slot: author, title, journal, year, month, volume,
// number, pages, note.
class RecordFilterTest : public ::testing::Test, public ModelFixture {
 protected:
  void SetUp() override {
    struct Row {
      const char* key;
      const char* author;
      const char* title;
      const char* year;
      const char* note;
    };
    // The order matters: tests that compare positions count on 2 being the plain Muller, 4 knuth
    // and 6 knuth1990.
    const Row rows[] = {
        {"mueller-utf8", "M\xC3\xBCller, Hans", "\xC3\x9C" "ber Graphen", "1995", ""},
        {"mueller-tex", "M{\\\"u}ller, Hans", "{\\\"U}ber B\xC3\xA4ume", "1999", ""},
        {"muller-plain", "Muller, Anna", "Trees", "2001", ""},
        {"mueller-combining", "Mu\xCC\x88ller, Eva", "Wege", "", ""},
        {"knuth", "Donald E. Knuth", "The Art of Computer Programming", "{\\noopsort{1973a}}1968",
         "See also Hans M\xC3\xBCller"},
        {"slavic", "Ha{\\c{c}}ek, {\\v S}imon and {\\O}rsted, Ole", "Stra{\\ss}e", "1990", "http://x.org/a"},
        {"knuth1990", "", "Errata", "1990", ""},
    };
    // Removes the record the base fixture loads, and the rows of an earlier call when a test runs
    // this function again to undo its edits.
    records.Clear();
    for (const Row& row : rows) {
      records.AddRecord(false, true);
      // Called before the fields are filled, as wherever these tests make a record, so that the
      // slots are those of its type.
      records.SyncTypes();
      records.m_work.m_strKey = row.key;
      records.m_work.SetField(0, row.author);
      records.m_work.SetField(1, row.title);
      records.m_work.SetField(3, row.year);
      records.m_work.SetField(8, row.note);
      records.StoreRecord();
    }
    records.GoFirst(true);
    // Built last, when all rows have been stored.
    index.Build(records);
  }

  // Gives the keys of the matching records in database order with a blank between them. A
  // cancelled match gets a text of its own, so it cannot pass for a query that found nothing. The
  // query is parsed by the index because the index knows the field names.
  std::string Matched(std::string_view typed) const {
    const std::optional<std::vector<int>> found = index.Match(index.Parse(typed));
    if (!found) return "(cancelled)";
    std::string keys;
    for (int i : *found) keys += (keys.empty() ? "" : " ") + records.RecordAt(i)->m_strKey;
    return keys;
  }

  // Some tests move this into a live filter; from then on they have to go through the filter and
  // not through Matched.
  filter::RecordIndex index;
};

TEST_F(RecordFilterTest, MatchesTheRecordsTheQueryDescribes) {
  // Includes knuth because its note mentions Hans Müller, so a search not limited to the author
  // finds it too.
  const char* const allMueller = "mueller-utf8 mueller-tex muller-plain mueller-combining knuth";
  // Words may stand anywhere in a record and in any order, but a phrase must appear as typed:
  // "hans müller" without quotes finds three records, with quotes only the note of knuth. A record
  // with an empty year is in no range, so mueller-combining is missing from 1990..2000 and appears
  // when that range is excluded. For knuth the year counts as 1968.
  const struct {
    const char* typed;
    const char* keys;
  } cases[] = {
      {"", "mueller-utf8 mueller-tex muller-plain mueller-combining knuth slavic knuth1990"},
      {"M\xC3\xBCller", allMueller},
      {"MULLER", allMueller},
      {"M{\\\"u}ller", allMueller},
      {"author:m\xC3\xBCller", "mueller-utf8 mueller-tex muller-plain mueller-combining"},
      {"hans m\xC3\xBCller", "mueller-utf8 mueller-tex knuth"},
      {"\"m\xC3\xBCller, hans\"", "mueller-utf8 mueller-tex"},
      {"\"hans m\xC3\xBCller\"", "knuth"},
      {"m\xC3\xBCller -hans", "muller-plain mueller-combining"},
      {"-m\xC3\xBCller", "slavic knuth1990"},
      {"\xC3\xBC" "ber", "mueller-utf8 mueller-tex"},
      {"baume", "mueller-tex"},
      {"knuth", "knuth knuth1990"},
      {"author:knuth", "knuth"},
      {"key:knuth", "knuth knuth1990"},
      {"title:knuth", ""},
      {"year:1990..2000", "mueller-utf8 mueller-tex slavic knuth1990"},
      {"year:..1970", "knuth"},
      {"year:2000..", "muller-plain"},
      {"-year:1990..2000", "muller-plain mueller-combining knuth"},
      {"year:1973", ""},  // sort-only text is no part of the year
      {"hacek simon orsted strasse", "slavic"},
      {"\xC3\xB8rsted", "slavic"},
      {"http://x.org", "slavic"},
      {"nosuchfield:x", ""},
      {"r, hans", "mueller-utf8 mueller-tex"},
      {"art -", "knuth"},
  };
  for (const auto& c : cases) EXPECT_EQ(Matched(c.typed), c.keys) << c.typed;
}

TEST_F(RecordFilterTest, AWordNeverMatchesAcrossTwoFieldsOrKeyAndField) {
  // The key ends in "knuth", the author begins with "Donald": no record
  // holds "knuthdonald" or "knuth donald", nor does the end of the title
  // run on into the year.
  EXPECT_EQ(Matched("knuthdonald"), "");
  // The quoted forms are needed as well: texts joined by a blank would pass the check above and
  // still match here.
  EXPECT_EQ(Matched("\"knuth donald\""), "");
  EXPECT_EQ(Matched("programming1968"), "");
  EXPECT_EQ(Matched("\"programming 1968\""), "");
}

// Each query typed letter by letter, and taken back again, gives what the
// whole index gives for it, whether the filter narrowed the previous result
// or started afresh.
TEST_F(RecordFilterTest, TypingLetterByLetterGivesTheResultOfAFreshMatch) {
  // The index now belongs to the filter, so the fresh matches below use the filter's own.
  filter::LiveFilter live(std::move(index));
  const std::string typed[] = {"m\xC3\xBCller -hans", "author:knuth", "year:1990..2000 -key:knuth",
                               "\"hans m\xC3\xBCller\"", "-e"};
  for (const std::string& query : typed) {
    std::vector<std::string> steps;
    // Cuts by bytes, not characters, so some steps end in the middle of the two-byte ü, as text
    // can while it is being typed or cut.
    for (std::size_t n = 0; n <= query.size(); ++n) steps.push_back(query.substr(0, n));
    // The decrement happens inside the test, so the loop runs from one byte less than the whole
    // down to the empty text without the unsigned counter wrapping in the body.
    for (std::size_t n = query.size(); n-- > 0;) steps.push_back(query.substr(0, n));
    for (const std::string& step : steps) {
      // The filter carries its last result from step to step and from one query to the next; the
      // fresh match depends on nothing before it.
      const std::optional<std::vector<int>> narrowed = live.Apply(step);
      const std::optional<std::vector<int>> fresh = live.Index().Match(live.Index().Parse(step));
      ASSERT_TRUE(narrowed && fresh);
      EXPECT_EQ(*narrowed, *fresh) << step;
    }
  }
}

TEST_F(RecordFilterTest, ACancelledMatchGivesNothingAndTheNextQueryStillWorks) {
  filter::LiveFilter live(std::move(index));
  // Set before the call, so the match is given up whatever its speed.
  const std::atomic<bool> cancelled{true};
  EXPECT_FALSE(live.Apply("m\xC3\xBCller", &cancelled));
  // This query would narrow the cancelled one. If the cancelled run had left an incomplete result
  // to start from, records would be missing here.
  const std::optional<std::vector<int>> found = live.Apply("m\xC3\xBCller -hans");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (std::vector<int>{2, 3}));
}

TEST_F(RecordFilterTest, AnEditedRecordIsMatchedByItsNewTextsOnceUpdated) {
  filter::LiveFilter live(std::move(index));
  // Leaves a remembered result without record 2, which the edit below has to correct.
  ASSERT_EQ(live.Apply("knuth"), (std::vector<int>{4, 6}));
  // The plain Muller's title now names Knuth; a query that narrows the last
  // one must still find it.
  records.GoToNumber(3, true);
  records.m_work.SetField(1, "After Knuth");
  records.StoreRecord();
  // GoToNumber counts from 1 but the index counts from 0, so record number 3 is updated as 2.
  live.Update(records, 2);
  EXPECT_EQ(live.Apply("knuth"), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(live.Apply("knuth a"), (std::vector<int>{2, 4, 6}));
  // The old title must be gone from the index, not just joined by the new one.
  EXPECT_EQ(live.Apply("title:trees"), std::vector<int>{});
  EXPECT_EQ(live.Apply("author:muller"), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RecordFilterTest, AnIndexBuiltInPartsWithEditsBetweenMatchesAsOneBuiltAtOnce) {
  // Parts of one, two and more records; between them a record already
  // taken and one still to come are edited and told as edits are.
  for (const int part : {1, 2, 3, 6}) {
    // Brings back the original titles, which the previous round changed.
    SetUp();
    filter::RecordIndex parts;
    parts.Begin(records);
    EXPECT_FALSE(parts.IsComplete());
    // Even the largest part, 6, is smaller than the seven records, so the first call cannot
    // complete the index.
    ASSERT_FALSE(parts.Continue(records, part));
    EXPECT_EQ(parts.Taken(), part);
    const auto edit = [&](int number, const char* title) {
      records.GoToNumber(number, true);
      records.m_work.SetField(1, title);
      records.StoreRecord();
      parts.Update(records, number - 1);
    };
    edit(1, "Zebra Crossing");
    // Position 4 is still to come for parts of 1, 2 and 3 but already taken for 6, so both cases
    // of an update are covered.
    edit(5, "Zebra Stripes");
    int calls = 2;  // the first part, and the one that completes the index
    while (!parts.Continue(records, part)) ++calls;
    // The number of parts rounded up: seven records in parts of 3 take (7 + 2) / 3 = 3 calls. The
    // call that takes the last record must itself report completion, or parts of 1 would need an
    // eighth.
    EXPECT_EQ(calls, (records.GetCount() + part - 1) / part) << part;
    EXPECT_TRUE(parts.IsComplete());

    // The comparison index is built from the records as they stand after both edits.
    index.Build(records);
    for (const char* query :
         {"zebra", "title:zebra", "knuth", "m\xC3\xBCller -hans", "year:1990..2000", "art"}) {
      EXPECT_EQ(parts.Match(parts.Parse(query)), index.Match(index.Parse(query)))
          << part << " " << query;
    }
    EXPECT_EQ(Matched("zebra"), "mueller-utf8 knuth");
  }

  // Parts sized by time end with every record taken, however short.
  filter::RecordIndex timed;
  timed.Begin(records);
  // Ends only if calls keep taking records even when the time allowed is almost nothing.
  while (!timed.ContinueFor(records, std::chrono::microseconds(1))) {
  }
  EXPECT_EQ(timed.Taken(), records.GetCount());
  EXPECT_EQ(timed.Match(timed.Parse("zebra")), index.Match(index.Parse("zebra")));
}

TEST_F(RecordFilterTest, FieldsAreFoundByNameWhateverTheirSlotInEachType) {
  // In a book, slot 1 is the title and slot 2 the publisher; in an article
  // slot 2 is the journal.
  records.AddRecord(false, true);
  // Types are numbered in the order the fixture adds them, so 1 is the book.
  records.m_work.m_nType = 1;
  records.SyncTypes();
  records.m_work.m_strKey = "book";
  records.m_work.SetField(1, "Journal of Books");
  records.m_work.SetField(2, "Springer");
  records.StoreRecord();
  records.GoToNumber(1, true);
  records.m_work.SetField(2, "Springer Journal");
  records.StoreRecord();
  index.Build(records);
  // Both records hold "Springer" in slot 2. Looking the field up by slot alone would return both
  // for either query, so each result shows that the slot is found through the record's own type.
  EXPECT_EQ(Matched("publisher:springer"), "book");
  EXPECT_EQ(Matched("journal:springer"), "mueller-utf8");
  EXPECT_EQ(Matched("title:journal"), "book");
}

}  // namespace
