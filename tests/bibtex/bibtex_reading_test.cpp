// Saving must not change what BibTeX makes of a file. Each table gives small
// files, the bytes of their first save, and checks that a second save
// changes nothing.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "read_and_write.h"

namespace {

struct SaveCase {
  const char* name;
  std::string input;
  std::string written;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SavedAsBibTeXReadsIt : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SavedAsBibTeXReadsIt, FirstSaveGivesTheBytesAndSecondChangesNothing) {
  const SaveCase& c = GetParam();
  const std::string first = ReadAndWrite(c.input).bytes;
  EXPECT_EQ(first, c.written);
  EXPECT_EQ(ReadAndWrite(first).bytes, first);
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// A macro is used as it stands, beside other text: "ACM" # STOC typesets
// "ACMSymposium" when STOC loses its leading blank.
INSTANTIATE_TEST_SUITE_P(
    MacroWhiteSpace, SavedAsBibTeXReadsIt,
    ::testing::Values(SaveCase{"LeadingBlankInQuotes",
                               "@STRING{STOC = \" Symposium on the Theory of Computing\"}",
                               "@STRING{ STOC = \" Symposium on the Theory of Computing\"}\n"},
                      SaveCase{"RunsAndLineBreaksInBraces",
                               "@string{a = {  two  blanks\n   and a line }}",
                               "@STRING{ a = \"  two  blanks\n   and a line \"}\n"},
                      SaveCase{"TrailingBlank", "@string{b = \"x \"}", "@STRING{ b = \"x \"}\n"},
                      SaveCase{"OnlyBlanks", "@string{c = {  }}", "@STRING{ c = \"  \"}\n"},
                      SaveCase{"RunInsideAConcatenation", "@string{d = a #  \"  b\"}",
                               "@STRING{ d =  a #  \"  b\"}\n"},
                      // The accents a read translates are written back as the file had them.
                      SaveCase{"AccentsKeptAsWrittenBlanksKept", "@string{e = \" M{\\\"u}ller  \"}",
                               "@STRING{ e = { M{\\\"u}ller  }}\n"},
                      // Field values keep their rules: leading white space goes, runs fold.
                      SaveCase{"FieldValuesStillFold", "@article{k, title = {  a \n b }}",
                               "@article{k,\n\ttitle={a b }\n}\n\n"}),
    kCaseName);

// A TeX form made of letters is a control word only where no letter
// follows: {\ssf dc-fonts} is a font switch, not "ßf".
INSTANTIATE_TEST_SUITE_P(
    ControlWords, SavedAsBibTeXReadsIt,
    ::testing::Values(
        SaveCase{"FontSwitch", "@article{k, title = {{\\ssf dc-fonts}}}",
                 "@article{k,\n\ttitle={{\\ssf dc-fonts}}\n}\n\n"},
        SaveCase{"LongerControlWords", "@article{k, note = {\\aaa \\AEsop \\aeb}}",
                 "@article{k,\n\tnote={\\aaa \\AEsop \\aeb}\n}\n\n"},
        SaveCase{"TheFormsThemselves", "@article{k, title = {Stra{\\ss}e, {\\aa}, \\AE{}ther}}",
                 "@article{k,\n\ttitle={Stra{\\ss}e, {\\aa}, {\\AE}{}ther}\n}\n\n"}),
    kCaseName);

// BibTeX reads a file once, from the top: a macro must be defined before the
// entries that use it, and an entry of a type Litmark does not know (or a
// @comment, or a @preamble) must stay where it was.
INSTANTIATE_TEST_SUITE_P(
    EntryOrder, SavedAsBibTeXReadsIt,
    ::testing::Values(
        SaveCase{"MacroBeforeAnUndefinedEntryThatUsesIt",
                 "@STRING{j-TEXLINE = \"{\\TeX}line\"} @Periodical{tj, editor = \"Malcolm Clark\", "
                 "title = j-TEXLINE, year = 1987}",
                 "@STRING{ j-TEXLINE = \"{\\TeX}line\"}\n@Periodical{tj, editor = \"Malcolm Clark\", "
                 "title = j-TEXLINE, year = 1987}\n\n\n"},
        SaveCase{"MacrosAfterTheFreeTextAndBeforeTheFirstEntry",
                 "% head\n@preamble{\"x\"}\n@string{m = \"v\"}\n@article{a, title = m}",
                 "% head\n@STRING{ m = \"v\"}\n@preamble{\"x\"}\n\n\n@article{a,\n\ttitle= m\n}\n\n"},
        SaveCase{"UndefinedEntriesAfterARecordStayThere",
                 "@article{a, title = {x}}\n@comment{c}\n@Collection{col, title = {C}}\n"
                 "@PREAMBLE(\"y\")\n@article{b, crossref = {col}}",
                 "@article{a,\n\ttitle={x}\n}\n\n@comment{c}\n@Collection{col, title = {C}}\n"
                 "@PREAMBLE(\"y\")\n\n@article{b,\n\tcrossref={col}\n}\n\n"},
        // An entry inside a record whose closing bracket was forgotten ends
        // at that record's bracket; kept as text, it needs a brace there.
        SaveCase{"UndefinedEntryInsideAnUnclosedParenthesisRecord",
                 "@book(b, @Periodical{p, title = {x})",
                 "@book{b\n}\n\n@Periodical{p, title = {x}}\n\n"},
        SaveCase{"TextAndEntriesBetweenRecordsKeepTheirOrder",
                 "@article{a}\nsome text\n@comment{c}\nmore text\n@article{b}",
                 "@article{a\n}\n\nsome text\n@comment{c}\nmore text\n\n@article{b\n}\n\n"}),
    kCaseName);

// BibTeX takes the first value of a field named twice.
INSTANTIATE_TEST_SUITE_P(
    FieldTwice, SavedAsBibTeXReadsIt,
    ::testing::Values(
        // The later value stays inside the entry, after the first: BibTeX
        // takes the first, biber the last, as they did from the file read.
        SaveCase{"FirstValueKeptTheOtherInsideTheRecord",
                 "@Book{k, Title = {T}, Author = {Last, First}, Author = {Last2, First}}",
                 "@book{k,\n\tauthor={Last, First},\n\ttitle={T},\nAuthor = {Last2, First}\n}\n\n"},
        SaveCase{"SeveralLaterValuesInTheirOrderWithTheirCommas",
                 "@misc{k, note = {1}, note = \"2\", year = 1999, note = 3}\n% after",
                 "@misc{k,\n\tnote={1},\n\tyear= 1999,\nnote = \"2\",\nnote = 3\n}\n\n% after\n\n"},
        SaveCase{"EmptyFirstValueWins", "@article{k, key = \"\", key = {GAJ}}",
                 "@article{k,\n\tkey={},\nkey = {GAJ}\n}\n\n"}),
    kCaseName);

// An empty field can matter: key = "" stops a cross-referencing entry from
// taking over the key of the entry it refers to.
INSTANTIATE_TEST_SUITE_P(
    EmptyFields, SavedAsBibTeXReadsIt,
    ::testing::Values(
        SaveCase{"EmptyKeyBesideACrossref",
                 "@ARTICLE{article-crossref, crossref = {WHOLE-JOURNAL}, key = \"\", pages = {73+}}",
                 "@article{article-crossref,\n\tpages={73+},\n\tkey={},\n\tcrossref={WHOLE-JOURNAL}\n}\n\n"},
        SaveCase{"PlaceholderOfAFieldTheTypeLacks", "@article{k, doi = {}, title = {T}, isbn = \" \"}",
                 "@article{k,\n\ttitle={T},\n\tdoi={},\n\tisbn={}\n}\n\n"},
        SaveCase{"RecordWithoutKeyWhoseOnlyFieldIsEmpty", "@misc{, note = {}}",
                 "@misc{,\n\tnote={}\n}\n\n"}),
    kCaseName);

// BibTeX stops reading an entry at a value it cannot parse and loses every
// field after it; the writer puts fields in type order, so that can be any
// field of the record.
INSTANTIATE_TEST_SUITE_P(
    RawValues, SavedAsBibTeXReadsIt,
    ::testing::Values(
        SaveCase{"PeriodForAComma",
                 "@BOOK(rP68, editor = \"R. S. Prescott\", title = \"Universal Algebra\". "
                 "publisher = \"D.~Van Nostrand\", year = 1968)",
                 "@book{rP68,\n\ttitle={\"Universal Algebra\". publisher = \"D.~Van Nostrand\"},\n"
                 "\tyear= 1968,\n\teditor={R. S. Prescott}\n}\n\n"},
        SaveCase{"BibTeXsOwnSyntaxStaysBare",
                 "@article{k, year = 1968, month = jan, journal = j # \" 12\", title = {a} # b,\n"
                 "  note = \"a\" # {b} #c, pages = \"1--2\" }",
                 "@article{k,\n\ttitle= {a} # b,\n\tjournal= j # \" 12\",\n\tyear= 1968,\n"
                 "\tmonth= jan,\n\tpages={1--2},\n\tnote=\"a\" # {b} #c\n}\n\n"},
        SaveCase{"NotAValueGoesInBraces",
                 "@article{k, pages = 12--15, year = 1999a, note = a b, volume = 3 #}",
                 "@article{k,\n\tyear={1999a},\n\tvolume={3 #},\n\tpages={12--15},\n\tnote={a b}\n}\n\n"},
        SaveCase{"MacroThatIsNotAValue", "@string{m = 12--15}\n@string{n = a # b}",
                 "@STRING{ m = \"12--15\"}\n@STRING{ n =  a # b}\n"},
        // A braced or quoted text that begins with "#" looks like a stored
        // raw value; written bare it would be the number 1 or the macro a.
        SaveCase{"TextThatBeginsWithANumberSign",
                 "@misc{k, note = {#1}, title = \"#a\", year = { #2}}\n@string{m = {#3}}",
                 "@STRING{ m =  {#3}}\n@misc{k,\n\ttitle= \"#a\",\n\tnote= {#1},\n\tyear= { #2}\n}\n\n"},
        // Enclosed, a text that begins with "#" would read back as a raw
        // value and change again at the next save.
        SaveCase{"RawValueThatBeginsWithANumberSign", "@misc{k, note = # x}\n@string{m = # y}",
                 "@STRING{ m =  # y}\n@misc{k,\n\tnote= # x\n}\n\n"}),
    kCaseName);

}  // namespace
