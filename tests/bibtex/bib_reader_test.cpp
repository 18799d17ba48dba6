/*
 * Checks how BibTeX text becomes records in a CBibDatabase, and what happens to text that cannot
 * become one. ReadFile reads a whole file, and ParseRecords takes a pasted text; both put
 * questions and warnings to the database's messages, which the fixture records. Text that is not
 * read as a field or a record is looked for where the reader keeps it: in the preamble, before or
 * inside a record, after the last one, or as an unread rest. With m_bAppend off, a read is an
 * import into the records already there.
 */
#include "bibtex/bib_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "reader_fixture.h"

namespace {

using Kind = RecordingMessages::Kind;

// Builds the whole text of a question, so that the tests compare it exactly. Some errors begin
// with a line break of their own, which then leaves an empty line after the key.
std::string Question(int record, const std::string& key, const std::string& error) {
  return "Possible error in record " + std::to_string(record) + ", " + key + "\n" + error +
         "\n\nDo you want to continue?\n\n";
}

// ---------------------------------------------------------------------------
// One entry in, one record out, nothing asked.

struct RecordCase {
  const char* name;
  std::string file;
  std::string record;  // ReaderTest::Describe(1)
};

// Joins the reader fixture with a table of cases, so each row runs as a test with a database of
// its own.
class StoredRecordTest : public ReaderTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(StoredRecordTest, ReadsWithoutQuestion) {
  Read(GetParam().file);
  EXPECT_EQ(Describe(1), GetParam().record);
  EXPECT_EQ(m_records.GetCount(), 1);
  // The text after << is evaluated only when the check fails. Then the list has an entry, so
  // front() is not called on an empty one.
  EXPECT_TRUE(m_recorder.m_entries.empty()) << m_recorder.m_entries.front().text;
}

// In the expected text a "#" before a value marks one stored as an unbraced expression, such as a
// number or a macro. Fields follow the order of the type, not of the file, so a note written
// before the year comes after it. Some literals are split after a hex escape, because a following
// letter from a to f would be read as part of the escape. The last argument names each test after
// its row.
INSTANTIATE_TEST_SUITE_P(
    Records, StoredRecordTest,
    ::testing::Values(
        RecordCase{"ParenthesisForm", "@article(key, title = {A (B) C})",
                   "article|key|title=A (B) C"},
        RecordCase{"NamesFoldedToLowerCase", "@ARTICLE{k, TITLE = {x}}", "article|k|title=x"},
        RecordCase{"NamesWithoutSpaceOrWithOtherWhiteBeforeTheEquals",
                   "@article{k,TiTle={x},Year\t\r\n=1999,\nNOTE\n  = {n}}",
                   "article|k|title=x|year=#1999|note=n"},
        RecordCase{"NameOfOtherCharactersFoldedToLowerCase",
                   "@misc{k, \xC3\x9C"
                   "BER-2:x = {x}}",
                   "misc|k|\xC3\xBC"
                   "ber-2:x=x"},
        RecordCase{"UnbracedValuesMarked", "@article{k, year = 1999, month = jan}",
                   "article|k|year=#1999|month=#jan"},
        RecordCase{"QuotedAndQuotedConcatenation",
                   "@article{k, title = \"A title\", note = \"abc\" # jan,}",
                   "article|k|title=A title|note=\"abc\" # jan"},
        // Inside a value runs fold; at its end white space stays as read.
        RecordCase{"WhiteSpaceFolded", "@misc{k, title = { Spaced  }, note = {Two\n\t lines}}",
                   "misc|k|title=Spaced  |note=Two lines"},
        RecordCase{
            "TrailingWhiteSpaceKeptAsRead",
            "@article{k, journal = \"World journal of  urology\t  \", note = {n \n}, year = 1999 }",
            "article|k|journal=World journal of urology\t  |year=#1999|note=n \n"},
        RecordCase{"EscapedQuotesInQuotedValue", "@article{k, title = \"a \\\"q\\\" b\"}",
                   "article|k|title=a \\\"q\\\" b"},
        RecordCase{"MacroConcatenatedWithBracedText",
                   "@book{k, publisher = dtv # { and Walter de Gruyter}, year = 1999}",
                   "book|k|publisher=#dtv # { and Walter de Gruyter}|year=#1999"},
        RecordCase{"QuoteInsideBracesOfQuotedValue", "@article{k, title = \"zeitgem{\"a}{\\ss}\"}",
                   "article|k|title=zeitgem{\"a}\xC3\x9F"},
        RecordCase{"LastFieldWithoutComma", "@article{k, title = {x}, year = 1999}",
                   "article|k|title=x|year=#1999"},
        RecordCase{"KeyWithoutFields", "@article{k}", "article|k"},
        RecordCase{"KeyWithoutFieldsAfterSpace", "@article{ k }", "article|k"},
        RecordCase{"CommaThenClosingBrace", "@article{k,\n  }", "article|k"},
        RecordCase{"BraceAfterBackslashCounts", "@article{k, title = {C:\\}, year = 1999}",
                   "article|k|title=C:\\|year=#1999"},
        RecordCase{"AccentsTranslated", "@article{k, author = {Jos{\\'e}}}",
                   "article|k|author=Jos\xC3\xA9"},
        RecordCase{"EmptyValuesAreKeptAsFields",
                   "@article{k, title = {}, year = \"\", note = {  }}",
                   "article|k|title=|year=|note="}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Field names the entry type lacks.

TEST_F(ReaderTest, FieldTheTypeLacksIsAddedToTheTypeAndShownForTheNextRecord) {
  // Reading record a adds isbn to the end of the Article type, not just to that record. The type
  // had 13 names, numbered 0 to 12, so the new one is number 13 and is there for record b too.
  Read("@article{a, isbn = {123}}\n@article{b, title = {t}}");
  EXPECT_EQ(Describe(1), "article|a|isbn=123");
  EXPECT_EQ(TypeFields("article"),
            "author,title,journal,year,month,volume,number,pages,note,abstract,key,crossref,annote,isbn");
  m_records.GoToNumber(2, true);
  EXPECT_EQ(m_records.FieldName(13), "isbn");
}

TEST_F(ReaderTest, EmptyValueOfFieldTheTypeLacksIsKeptAndAddsTheName) {
  // An empty field can matter to BibTeX (key = "" stops the key of a
  // cross-referenced entry being used); it is a field like any other.
  Read("@article{a, remark = \"\", title = {x}, isbn = {}}");
  // The empty fields appear with nothing after the "=", and after title, since names new to the
  // type go at its end in the order they were met.
  EXPECT_EQ(Describe(1), "article|a|title=x|remark=|isbn=");
  EXPECT_EQ(TypeFields("article"),
            "author,title,journal,year,month,volume,number,pages,note,abstract,key,crossref,annote,"
            "remark,isbn");
  EXPECT_TRUE(m_recorder.m_entries.empty());
}

TEST_F(ReaderTest, FieldNamedTwiceKeepsTheFirstValueAndTheOtherAsTextInsideTheRecord) {
  // BibTeX uses the first value and ignores the later ones; biber takes the
  // last. The later ones stay inside the record with the commas after them.
  Read("@book{k, Title = {T}, Author = {Last, First}, note = \"\",\n"
       "  AUTHOR = {Last2, First} , year = 1999, author = x # \"y\", note = {n}}\n% after");
  EXPECT_EQ(Describe(1), "book|k|author=Last, First|title=T|year=#1999|note=");
  // Each later value is kept in the spelling of the file, one to a line with a comma after it. The
  // empty note counts as a first value, so the later {n} does not replace it but is put here.
  EXPECT_EQ(m_records.RecordAt(0)->m_strInside,
            "AUTHOR = {Last2, First},\nauthor = x # \"y\",\nnote = {n}");
  EXPECT_EQ(m_records.m_strTrailingText, "% after");
  const std::string twice =
      "\nThe first value is kept; the other is kept as text inside the record.";
  // One question for each repeated field, in the order of the file, with the name in lower case.
  // The reading goes on after each, as no answer of No was queued.
  const std::vector<RecordingMessages::Entry> expected = {
      {Kind::Question, Question(1, "k", "\nField appears twice: author" + twice)},
      {Kind::Question, Question(1, "k", "\nField appears twice: author" + twice)},
      {Kind::Question, Question(1, "k", "\nField appears twice: note" + twice)},
  };
  EXPECT_EQ(m_recorder.m_entries, expected);
}

// ---------------------------------------------------------------------------
// Problems inside a record: the question, and what Yes and No keep.

TEST_F(ReaderTest, CharactersAfterValueThenInvalidNameAskTwiceAndKeepTheRest) {
  // The text after {abc} first raises a question about the value. The reader then takes "xyz," for
  // the next field name and finds it invalid because of the comma, so everything from there to the
  // closing brace is kept as text.
  Read("@article{k, title = {abc} xyz, year = 1999}\n% after");
  const std::vector<RecordingMessages::Entry> expected = {
      {Kind::Question,
       Question(1, "k", "Characters remained after \" or } \nin record: \nfield:title")},
      {Kind::Question,
       Question(1, "k",
                "\nField contains invalid name: xyz,\nThe rest of the record can not be loaded; "
                "it is kept as text inside the record.")},
  };
  EXPECT_EQ(m_recorder.m_entries, expected);
  EXPECT_EQ(Describe(1), "article|k|title=abc");
  // The unread rest of the entry stays inside the record; the text that
  // followed the entry stays after it.
  EXPECT_EQ(m_records.RecordAt(0)->m_strInside, "xyz, year = 1999");
  EXPECT_EQ(m_records.m_strTrailingText, "% after");
}

TEST_F(ReaderTest, InvalidFieldNameKeepsTheRestAndReadsTheNextEntry) {
  // A comma cannot be part of a field name. Fields read before the bad name stay in the record,
  // those after it, even the well-formed year, stay as text, and the next entry is read normally.
  Read("@article{a, title = {x}, bad,name = {y}, year = 2000}\n@article{b, title = {z}}");
  EXPECT_EQ(Describe(1), "article|a|title=x");
  EXPECT_EQ(m_records.RecordAt(0)->m_strInside, "bad,name = {y}, year = 2000");
  EXPECT_EQ(Describe(2), "article|b|title=z");
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_EQ(Questions()[0].text,
            Question(1, "a",
                     "\nField contains invalid name: bad,name\nThe rest of the record can not be "
                     "loaded; it is kept as text inside the record."));
}

TEST_F(ReaderTest, EmptyFieldNameIsInvalid) {
  // With nothing before the "=" the name is empty. It is handled like any other invalid name, and
  // the kept text begins at the "=".
  Read("@article{k, title = {x}, = {y}}");
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_EQ(
      Questions()[0].text,
      Question(1, "k",
               "\nField contains invalid name: \nThe rest of the record can not be loaded; it "
               "is kept as text inside the record."));
  EXPECT_EQ(m_records.RecordAt(0)->m_strInside, "= {y}");
}

// BibTeX reads no entry whose key is followed by more text before its comma,
// or whose braces do not pair up: such an entry is kept as the file has it.
TEST_F(ReaderTest, UnreadableKeyKeepsTheEntryAsWritten) {
  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {"@article{k extra, title = {x}}", "Text after Name k: extra"},
      {"@article{{k, title={t}}}", "The braces of the key {k do not pair up."},
  };
  for (const auto& c : cases) {
    // Both the records and the recorded messages must be emptied, or the second case would find
    // the first one's record and question.
    m_records.Clear();
    m_recorder.m_entries.clear();
    Read(std::string(c.file) + "\n@article{b, title = {u}}");
    // The entry still takes a place in the list, as a record with an empty key that carries the
    // entry's text unchanged. That is why b is record 2.
    EXPECT_EQ(m_records.RecordAt(0)->m_strKey, "") << c.file;
    EXPECT_EQ(m_records.RecordAt(0)->m_strExtra, c.file);
    EXPECT_EQ(Describe(2), "article|b|title=u");
    ASSERT_EQ(Questions().size(), 1u) << c.file;
    EXPECT_EQ(Questions()[0].text,
              Question(1, c.error == std::string("Text after Name k: extra") ? "k" : "{k",
                       std::string(c.error) + "\nThe record is kept as text, as the file has it."));
  }
}

TEST_F(ReaderTest, UnmatchedQuoteDoesNotTakeTheEntrysBracket) {
  // The quote is not closed, so the value runs on to the end of its entry. The closing parenthesis
  // still ends the entry and is not taken into the title, and the next entry is read as usual.
  Read("@article(k, title = \"abc)\n@article{j, year = 1999}");
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_EQ(Questions()[0].text, Question(1, "k", "Unmatched quotes in record."));
  EXPECT_EQ(Describe(1), "article|k|title=abc");
  EXPECT_EQ(Describe(2), "article|j|year=#1999");
}

TEST_F(ReaderTest, AnswerNoEndsTheReadAndKeepsTheFilesRest) {
  // One queued answer is enough: the first question is asked in entry b, and No ends the read
  // there.
  m_recorder.QueueAnswers({Messages::Answer::No});
  Read("@article{a, title = {x}}\n@article{b, title = {abc} xyz}\n@article{c, title = {z}}\n\n");
  ASSERT_EQ(m_records.GetCount(), 2);
  EXPECT_EQ(Describe(1), "article|a|title=x");
  // The record being read stays, empty.
  EXPECT_EQ(m_records.RecordAt(1)->m_strKey, "");
  EXPECT_EQ(Describe(2), "article|");
  EXPECT_EQ(m_records.m_work.m_strKey, "");
  // The rest begins with entry b itself, not at the point of the error, so nothing of b is lost
  // although its record is empty. The line breaks at the end are dropped.
  EXPECT_EQ(m_records.m_strUnreadText, "@article{b, title = {abc} xyz}\n@article{c, title = {z}}");
}

TEST_F(ReaderTest, WithoutMessagesEveryQuestionIsAnsweredYes) {
  // This database is given no messages object. Both entries hold an error that would raise a
  // question, and both must still become records, with no unread rest.
  CBibDatabase silent;
  silent.m_pTypes = &m_definitions;
  ReadFile(silent, "@article{k, title = {abc} xyz, year = 1999}\n@article{j, title = \"q}");
  ASSERT_EQ(silent.GetCount(), 2);
  EXPECT_EQ(silent.RecordAt(0)->m_strKey, "k");
  EXPECT_EQ(silent.RecordAt(1)->m_strKey, "j");
  EXPECT_TRUE(silent.m_strUnreadText.empty());
}

// ---------------------------------------------------------------------------
// Entries that are not records, and the text around entries.

TEST_F(ReaderTest, TextAroundEntriesGoesToPreambleAndTrailingTexts) {
  // The input mixes plain text, comments, a macro and a preamble entry around two records, to show
  // where each of them goes.
  Read("% head\n\n@Comment{first}\nbefore a\n@article{a, title = {x}}\nbetween a and b\n"
       "@string{s = {v}}\nafter string\n@comment{anything}\n@PREAMBLE( \"\\def\\x{}\" )\n"
       "@article{b, title = {y}}\n  tail  \n");
  // Entries of undefined types before the first record go to the preamble,
  // as they are written.
  EXPECT_EQ(m_records.m_strPreamble, "% head\n@Comment{first}\n\nbefore a\n");
  ASSERT_EQ(m_records.GetCount(), 2);
  // The texts and entries between records a and b go with b, in order; the
  // text after the last record stays at the end.
  EXPECT_EQ(m_records.RecordAt(1)->m_strLeading,
            "between a and b\nafter string\n@comment{anything}\n@PREAMBLE( \"\\def\\x{}\" )");
  EXPECT_EQ(m_records.RecordAt(0)->m_strExtra, "");
  EXPECT_EQ(m_records.RecordAt(1)->m_strExtra, "");
  EXPECT_EQ(m_records.m_strTrailingText, "tail");
  EXPECT_EQ(m_records.m_astrMacroNames, std::vector<std::string>{"s"});
}

TEST_F(ReaderTest, AtSignThatBeginsNoEntryIsOrdinaryText) {
  // None of these signs is followed by a name and an opening bracket, so each stays part of the
  // text around it.
  Read("% mail me@example.com, or @ home\n@article{k, title = {x}}\nwrite to a@b.org\n");
  EXPECT_EQ(m_records.m_strPreamble, "% mail me@example.com, or @ home\n");
  EXPECT_EQ(Describe(1), "article|k|title=x");
  EXPECT_EQ(m_records.m_strTrailingText, "write to a@b.org");
}

TEST_F(ReaderTest, FileWithoutEntriesGivesOneEmptyRecord) {
  Read("just text\n with no entry\n");
  // A database holds at least one record. Without entries that is an empty Article, and a file
  // with no text at all gives the same, with an empty preamble.
  ASSERT_EQ(m_records.GetCount(), 1);
  EXPECT_EQ(Describe(1), "article|");
  EXPECT_EQ(m_records.m_strPreamble, "just text\n with no entry\n");

  CBibDatabase empty;
  empty.m_pTypes = &m_definitions;
  ReadFile(empty, "");
  EXPECT_EQ(empty.GetCount(), 1);
  EXPECT_EQ(empty.m_strPreamble, "");
}

TEST_F(ReaderTest, RecordWithForgottenClosingBraceDoesNotSwallowTheNextEntry) {
  // The first entry only ends where a later stray brace balances it.
  Read("@article{a, title = {x},\n@book{b, title = {y}}\n}\n");
  ASSERT_EQ(m_records.GetCount(), 2);
  EXPECT_EQ(Describe(1), "article|a|title=x");
  EXPECT_EQ(Describe(2), "book|b|title=y");
  EXPECT_TRUE(m_recorder.m_entries.empty());
}

// ---------------------------------------------------------------------------
// @STRING entries.

struct MacroCase {
  const char* name;
  std::string file;
  std::string macros;  // name=value;...
  // With false the values are kept as TeX text; rows that leave it out have accents turned into
  // characters.
  bool translate = true;
};

class MacroTest : public ReaderTest, public ::testing::WithParamInterface<MacroCase> {};

TEST_P(MacroTest, DefinesMacros) {
  // Must be set before the read, because accents are translated while the values are stored.
  m_records.m_bTranslate = GetParam().translate;
  Read(GetParam().file);
  std::string macros;
  // The loop below uses one index for both lists, so a difference in length has to stop the test
  // first.
  ASSERT_EQ(m_records.m_astrMacroNames.size(), m_records.m_astrMacroValues.size());
  for (std::size_t i = 0; i < m_records.m_astrMacroNames.size(); ++i)
    macros += m_records.m_astrMacroNames[i] + "=" + m_records.m_astrMacroValues[i] + ";";
  EXPECT_EQ(macros, GetParam().macros);
  EXPECT_TRUE(m_recorder.m_entries.empty());
}

// As with fields, a "#" in front marks a value that is not a single braced or quoted text. A name
// defined twice is listed twice, in order, and names keep the case of the file. Without
// translation the two spaces in the last row are not folded either.
INSTANTIATE_TEST_SUITE_P(
    Strings, MacroTest,
    ::testing::Values(MacroCase{"Empty", "@string{}", ""},
                      MacroCase{"SpaceBeforeClosingBrace", "@string{a = {x} }", "a=x;"},
                      MacroCase{"CommaBeforeClosingBrace", "@string{a={x},}", "a=x;"},
                      MacroCase{"SeveralNamesAsWritten", "@STRING{a = \"x\", Bee = 2}", "a=x;Bee=#2;"},
                      MacroCase{"ConcatenationKeepsItsMark", "@string{j = {a} # {b}}", "j=#{a} # {b};"},
                      MacroCase{"ParenthesisForm", "@string(m = \"v\")", "m=v;"},
                      MacroCase{"NameDefinedTwiceListedTwice", "@string{a={1}}@string{a={2}}", "a=1;a=2;"},
                      MacroCase{"Translated", "@string{s = {Jos{\\'e}}}", "s=Jos\xC3\xA9;"},
                      MacroCase{"NotTranslated", "@string{s = {Jos{\\'e}  x}}", "s=Jos{\\'e}  x;", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Limits and the missing-bracket warning. Limits count characters.

const std::string kKeptOnSave =
    "\nIts text and all that follows it are kept as they stand and written back when you save.";

TEST_F(ReaderTest, EntryWithoutClosingBracketIsReportedWithItsBeginning) {
  // The message quotes the first 30 characters of this entry: nine for "@article{" and 21 of the
  // key, up to its first digit.
  const std::string entry = "@article{averyveryverylongkey2020, title = {x}\n";
  // The @STRING entry counts as entry 1 and leaves its error pending.
  Read("@string{a = \"x}\n" + entry);
  const std::string expected =
      "Record 2, beginning on line 2 with:\n \"@article{averyveryverylongkey2\"\n"
      "is missing a closing brace: nothing closes it before the end of the file."
      "\nIts text and all that follows it are kept as they stand and written back when you save."
      "Unmatched quotes in record.";
  ASSERT_EQ(m_recorder.m_entries.size(), 1u);
  EXPECT_EQ(m_recorder.m_entries[0], (RecordingMessages::Entry{Kind::Warning, expected}));
  // The unread text is the entry without its final line break.
  EXPECT_EQ(m_records.m_strUnreadText, entry.substr(0, entry.size() - 1));
}

TEST_F(ReaderTest, ShortBeginningIsPaddedLikeAPrintfWidth) {
  Read("@article{k,");
  ASSERT_EQ(m_recorder.m_entries.size(), 1u);
  // A beginning shorter than 30 characters is filled up with spaces on the left. "@article{k," has
  // 11, so 19 are added.
  EXPECT_EQ(m_recorder.m_entries[0].text,
            "Record 1, beginning on line 1 with:\n \"" + std::string(19, ' ') + "@article{k,\"\n" +
                "is missing a closing brace: nothing closes it before the end of the file." +
                kKeptOnSave);
  EXPECT_EQ(m_records.GetCount(), 1);  // the empty record every database holds
}

TEST_F(ReaderTest, BeginningOfAnUnclosedEntryCountsCharactersAndItsLineIsGiven) {
  std::string umlauts;
  for (int i = 0; i < 25; ++i) umlauts += "\xC3\xA4";  // ä
  Read("% a comment\n\n@article{a, title = {x}}\n\n@article{" + umlauts + ", title = {x}");
  ASSERT_EQ(m_recorder.m_entries.size(), 1u);
  // "@article{" takes nine of the 30 characters and leaves room for 21 umlauts, which are 42 bytes
  // in UTF-8. Counting bytes would cut the text too early and could split a character.
  EXPECT_EQ(m_recorder.m_entries[0].text,
            "Record 2, beginning on line 5 with:\n \"@article{" + umlauts.substr(0, 2 * 21) + "\"\n" +
                "is missing a closing brace: nothing closes it before the end of the file." +
                kKeptOnSave);
}

// An import is not written back: what it stops at is not read at all.
TEST_F(ReaderTest, UnclosedEntryOfAnImportIsSaidNotToBeRead) {
  Read("@article{a, title={x}}\n");
  // The first read filled the database in the usual way; from here on a read is an import. The
  // messages are emptied so that what follows comes from the import.
  m_records.m_bAppend = false;
  m_recorder.m_entries.clear();
  Read("@article{b, title={y}}\n@article{c,\n");
  ASSERT_EQ(m_recorder.m_entries.size(), 1u);
  EXPECT_EQ(m_recorder.m_entries[0].text,
            "Record 2, beginning on line 2 with:\n \"" + std::string(19, ' ') + "@article{c,\"\n"
            "is missing a closing brace: nothing closes it before the end of the file."
            "\nIt and all that follows it are not read.");
  EXPECT_EQ(m_records.GetCount(), 2);
}

TEST_F(ReaderTest, EntryLongerThanTheBufferIsRefusedCountingCharacters) {
  // The limit is nine less than the setting: 50 - 9 = 41 characters for an entry.
  m_records.m_nBufferSize = 50;  // entries of up to 41 characters
  // 41 characters, more bytes: é takes two.
  const std::string fits = "@article{k, title = {" + std::string(9, 'e') + "\xC3\xA9\xC3\xA9" + "xxxxxxx}}";
  ASSERT_EQ(text::CharCount(fits), 41u);
  // Reported with its whole length, in characters.
  const std::string tooLong = "@article{j, title = {" + std::string(25, 'y') + "\xC3\xA9}}";
  ASSERT_EQ(text::CharCount(tooLong), 49u);
  Read(fits + "\n" + tooLong + "\n@article{z}");
  ASSERT_EQ(m_records.GetCount(), 1);
  EXPECT_EQ(m_records.RecordAt(0)->m_strKey, "k");
  ASSERT_EQ(m_recorder.m_entries.size(), 1u);
  EXPECT_EQ(m_recorder.m_entries[0].text,
            "Record 2, beginning on line 2 with:\n \"@article{j, title = {yyyyyyyyy\"\n"
            "is too long: it has 49 characters, more than the setting \"Buffer Size\" (50) allows." +
                kKeptOnSave);
  // The read stops at the entry that is too long. The short entry after it is not read either, but
  // both are kept for the next save.
  EXPECT_EQ(m_records.m_strUnreadText, tooLong + "\n@article{z}");
}

TEST_F(ReaderTest, TextBetweenEntriesLongerThanTheBufferKeepsTheRestAndWarns) {
  m_records.m_nBufferSize = 50;  // texts of up to 41 characters, line end included
  // With its line end this text has 41 characters and just fits. The other has 42 and is refused,
  // which fixes the limit from both sides.
  const std::string fits(40, 'f');
  const std::string tooLong(41, 'g');
  Read("@article{a}\n" + fits + "\n@article{b}\n" + tooLong + "\n@article{c}\n");
  ASSERT_EQ(m_records.GetCount(), 2);
  EXPECT_EQ(m_records.RecordAt(1)->m_strLeading, fits);
  EXPECT_EQ(m_recorder.m_entries,
            (std::vector<RecordingMessages::Entry>{
                {Kind::Warning, "Text between records is too long; the rest of the file is kept as it is."}}));
  // The unread rest starts with the long text itself, so it is not split between a record and the
  // rest. Record c stays inside it.
  EXPECT_EQ(m_records.m_strUnreadText, tooLong + "\n@article{c}");
}

TEST_F(ReaderTest, DefaultBufferTakesLongEntriesAndValuesWhole) {
  // Neither the entry limit nor the name limit cuts a long abstract.
  std::string words;
  // Makes 25,000 characters, well over the 10,000 allowed for a name, which shows that the name
  // limit does not apply to values.
  for (int i = 0; i < 5000; ++i) words += "word ";
  Read("@article{k, abstract = {" + words + "}, year = 1999}");
  ASSERT_EQ(m_records.GetCount(), 1);
  // Field 9 of an Article is abstract. The space after the last word is expected too, as white
  // space at the end of a value is kept.
  EXPECT_EQ(m_records.RecordAt(0)->FieldRef(9), words);
  EXPECT_TRUE(m_recorder.m_entries.empty());
}

TEST_F(ReaderTest, NameLongerThanTheNameLimitAbandonsTheRead) {
  Read("@article{" + std::string(10000, 'k') + ", title = {x}}");
  // A key of exactly 10,000 characters is still accepted.
  EXPECT_EQ(m_records.RecordAt(0)->m_strKey.size(), 10000u);

  CBibDatabase records;
  records.m_pTypes = &m_definitions;
  RecordingMessages recorder;
  records.SetMessages(&recorder);
  // One character over the limit ends the read with an exception instead of a question, so the
  // user has no way to go on. The warning is given as well.
  EXPECT_THROW(ReadFile(records, "@article{k, " + std::string(10001, 'n') + " = {x}}"), ReadAbandoned);
  EXPECT_EQ(recorder.m_entries, (std::vector<RecordingMessages::Entry>{
                                    {Kind::Warning, "Not enough memory in name buffer!"}}));

  // The limit counts the white space before the "=" too.
  for (const auto& [name, abandons] : {std::pair{std::string(10000, 'n') + "=", false},
                                       std::pair{std::string(9999, 'n') + " =", false},
                                       std::pair{std::string(10000, 'n') + " =", true},
                                       std::pair{std::string(9999, 'n') + "\xC3\xA9 =", true}}) {
    // A new database for each name keeps the cases apart. It has no messages, so the exception
    // alone shows that the read was abandoned.
    CBibDatabase database;
    database.m_pTypes = &m_definitions;
    // The name already carries its "=", with or without a space. With the space, 9,999 letters
    // make 10,000 characters and pass, while 10,000 letters make 10,001 and fail.
    const std::string file = "@article{k, " + name + " {x}}";
    if (abandons)
      EXPECT_THROW(ReadFile(database, file), ReadAbandoned) << name.substr(9990);
    else
      EXPECT_NO_THROW(ReadFile(database, file)) << name.substr(9990);
  }
}

// ---------------------------------------------------------------------------
// Encodings.

TEST_F(ReaderTest, Windows1252FileIsDecodedAndRemembered) {
  // Byte 255 is ÿ, an ordinary character, not the end of the file.
  Read("@article{k, title = {Jos\xE9 a\xFF" "b}}\n@article{j}");
  EXPECT_EQ(m_records.m_encoding, text::Encoding::Windows1252());
  // The file's single bytes come out as two-byte UTF-8 characters, the form in which records hold
  // their text. The encoding noted above tells how the file was stored.
  EXPECT_EQ(Describe(1), "article|k|title=Jos\xC3\xA9 a\xC3\xBF" "b");
  EXPECT_EQ(m_records.GetCount(), 2);
}

TEST_F(ReaderTest, Utf8FileIsReadAsUtf8) {
  // Set to the other encoding beforehand, so that finding UTF-8 afterwards shows that the read
  // changed it.
  m_records.m_encoding = text::Encoding::Windows1252();
  Read("@article{k, title = {\xE4\xB8\xAD\xE6\x96\x87}}");
  EXPECT_EQ(m_records.m_encoding, text::Encoding::Utf8());
  EXPECT_EQ(Describe(1), "article|k|title=\xE4\xB8\xAD\xE6\x96\x87");
}

// ---------------------------------------------------------------------------
// Import: reading into a database that holds records.

class ImportTest : public ReaderTest {
 protected:
  // The three records are read in the usual way first. The append flag is cleared after that and
  // record b made current, so each test's own read is an import at that place.
  void SetUp() override {
    ReaderTest::SetUp();
    Read("@article{a}\n@article{b}\n@article{c}\n");
    // The records read here are plain ASCII. The setting is changed by hand so that a test can see
    // whether an import leaves the document's encoding alone.
    m_records.m_encoding = text::Encoding::Windows1252();
    m_records.GoToNumber(2, true);
    m_records.m_bAppend = false;
  }
  std::string Keys() const {
    std::string keys;
    for (int i = 0; i < m_records.GetCount(); ++i) keys += m_records.RecordAt(i)->m_strKey + " ";
    return keys;
  }
};

TEST_F(ImportTest, InsertsBeforeTheCurrentRecordInFileOrder) {
  Read("lead text\n@article{x, title = {1}}\nbetween\n@article{y, title = {2}}\n");
  EXPECT_EQ(Keys(), "a x y b c ");
  // Record b is still the current one after the import, although its position moved from 2 to 4.
  EXPECT_EQ(m_records.m_work.m_strKey, "b");
  // The text before each imported record goes with it; none goes to the
  // document's preamble.
  EXPECT_EQ(m_records.RecordAt(1)->m_strLeading, "lead text");
  EXPECT_EQ(m_records.RecordAt(2)->m_strLeading, "between");
  EXPECT_EQ(m_records.m_strPreamble, "");
  EXPECT_EQ(m_records.m_encoding, text::Encoding::Windows1252());
}

TEST_F(ImportTest, KeepsNoUnreadRest) {
  // Entry x is complete and is imported; y is not closed, so the import ends there with a warning.
  // Its text is not kept, since a later save would otherwise add part of another file to the
  // document.
  Read("@article{x}\n@article{y, title = {open}\n");
  EXPECT_EQ(Keys(), "a x b c ");
  EXPECT_EQ(m_records.m_strUnreadText, "");
  ASSERT_EQ(m_recorder.m_entries.size(), 1u);
  EXPECT_EQ(m_recorder.m_entries[0].kind, Kind::Warning);
}

TEST_F(ImportTest, TextBetweenEntriesLongerThanTheBufferStopsWithAWarning) {
  // Without a word the user would not know that the records after it were
  // left out of the import.
  m_records.m_nBufferSize = 50;
  // The 41 letters and their line end make 42 characters, one over the limit of 41. What was
  // imported before that point stays.
  Read("@article{x}\n" + std::string(41, 'g') + "\n@article{y}\n");
  EXPECT_EQ(Keys(), "a x b c ");
  EXPECT_EQ(m_records.m_strUnreadText, "");
  EXPECT_EQ(m_recorder.m_entries,
            (std::vector<RecordingMessages::Entry>{
                {Kind::Warning,
                 "Text between records is too long; the rest of the file is not imported."}}));
}

// ---------------------------------------------------------------------------
// Paste: ParseRecords on a text.

TEST_F(ReaderTest, PasteWithoutEntryChangesNothing) {
  Read("@article{a}");
  // The "@" in the address begins no entry. The call fails and leaves its reason in the error
  // text, without showing a message, so the caller decides what to tell the user.
  EXPECT_FALSE(ParseRecords(m_records, "no entry, just mail@example.com"));
  EXPECT_EQ(m_records.GetError(), "No record found");
  EXPECT_EQ(m_records.GetCount(), 1);
  EXPECT_TRUE(m_recorder.m_entries.empty());
}

TEST_F(ReaderTest, PasteReadsEveryEntryOfTheText) {
  Read("@article{a}");
  // The text mixes both bracket forms, a comment, a macro and loose text. Entry r lacks its
  // closing brace and ends where "@article{s}" starts a new line.
  EXPECT_TRUE(ParseRecords(m_records,
                           "@comment{c}\n@article(p, title = {x})\n@string{m = {v}}\n"
                           "junk\n@book{q, title = {y}}\n@article{r, title = {z},\n@article{s}"));
  // The four pasted records follow the one already there.
  ASSERT_EQ(m_records.GetCount(), 5);
  EXPECT_EQ(Describe(2), "article|p|title=x");
  EXPECT_EQ(Describe(3), "book|q|title=y");
  EXPECT_EQ(Describe(4), "article|r|title=z");
  EXPECT_EQ(Describe(5), "article|s");
  // Text between the pasted entries goes with the record after it.
  EXPECT_EQ(m_records.RecordAt(1)->m_strLeading, "@comment{c}");
  EXPECT_EQ(m_records.RecordAt(2)->m_strLeading, "junk");
  EXPECT_EQ(m_records.m_strPreamble, "");
  EXPECT_EQ(m_records.m_astrMacroNames, std::vector<std::string>{"m"});
  EXPECT_TRUE(m_recorder.m_entries.empty());
}

TEST_F(ReaderTest, PasteStopsWhenTheUserSaysNo) {
  Read("@article{a}");
  m_recorder.QueueAnswers({Messages::Answer::No});
  // The result is false although a record was added before the user stopped. Entry q is not read,
  // and unlike in a file read the rest is not kept as unread text.
  EXPECT_FALSE(ParseRecords(m_records, "@article{p, title = {x} y}\n@article{q}"));
  EXPECT_EQ(m_records.GetCount(), 2);
  EXPECT_EQ(m_records.m_strUnreadText, "");
}

// ---------------------------------------------------------------------------

TEST(CheckKeyTest, RefusesTheThirteenCharacters) {
  CBibDatabase db;
  for (const char c : std::string(" {}()\",#%@'\\=")) {
    // The error is emptied before each character, so a message left by the one before cannot
    // satisfy the check.
    db.SetError("");
    EXPECT_FALSE(CheckKey(db, std::string("ab") + c + "cd")) << c;
    EXPECT_EQ(db.GetError(), "Key can not contain spaces or any of \nthe characters:  {}()\",#%@'\\=");
  }
  db.SetError("");
  // A colon, a hyphen, a tab and a line break are all accepted; of the white space, the space
  // alone is refused.
  EXPECT_TRUE(CheckKey(db, "Knuth:1984-a\tb\nc"));
  EXPECT_EQ(db.GetError(), "");
}

}  // namespace
