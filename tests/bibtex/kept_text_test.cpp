// Text the reader cannot take into a record, after the user was asked about
// it (answered Yes) or where nothing could be asked, is kept as text beside
// the records: the first write puts it back, and the second write is the
// same as the first.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "read_and_write.h"

namespace {

// One input with what a first read and write must make of it. The tables below sort the cases by
// what happens to the text. An entry whose key or braces cannot be used is kept whole, as in
// "@article{key extra, title = {abc}}". Where only a field fails, the fields before it are taken
// and the rest stays inside the entry, before its closing brace.
struct KeptTextCase {
  // Becomes the last part of the test's name, so it must be unique within its table and hold only
  // characters that GoogleTest accepts there: letters, digits and underscores, no spaces.
  const char* name;
  // The whole file as read, including its line breaks and closing characters. Several cases differ
  // from a sound entry by a single brace, quote or comma, so tidying an input changes what it
  // tests.
  std::string input;
  // The exact bytes after one save. Fields taken are rewritten in the writer's form, a braced
  // value as title={abc} and a bare number as year= 2000, each on its own line after a tab. Kept
  // text stays as it was. Macros that were taken are gathered into an @STRING entry: with a = "x",
  // b c = "y" in one entry and d = "z" in the next, only d appears in @STRING, and the first entry
  // follows unchanged as text.
  std::string written;
  // Only a beginning, so a case can leave out the part of a message it does not care about, as
  // "Characters remained after" does. An empty text is a stricter demand than it looks: it
  // requires that no message at all is shown, not that the message is left unchecked.
  std::string firstMessage;  // the beginning of the first message shown; empty: none shown
};

// GoogleTest finds this by argument type and shows the case's name in its output. Without it, a
// struct that has no printer would be shown as its raw bytes. It has to stay in the namespace of
// the struct to be found.
void PrintTo(const KeptTextCase& c, std::ostream* os) { *os << c.name; }

// Needs no state of its own, since each test makes its own read and write. The tables below are
// instantiated on it, and all of them run the one test body.
class KeptTextTest : public ::testing::TestWithParam<KeptTextCase> {};

// Two rounds are made. The first reads the input and compares the bytes written and the first
// message. The second reads those bytes and must write them again unchanged. The second round
// catches text that grows, shrinks or moves with each save, which the first cannot show.
TEST_P(KeptTextTest, KeepsTheTextAndSettlesAfterOneSave) {
  const KeptTextCase& c = GetParam();
  // Keeps both results of the first round, the bytes and the messages in the order shown, because
  // the bytes are also the input of the second round.
  const Written first = ReadAndWrite(c.input);
  // Compares the complete output, so lost, doubled or moved text fails here. For "@article(k, note
  // = x}y)" the value ends at the brace: the record is written with note= x, and "}y" follows it
  // as text. For a field named twice, the first value keeps its place and the second stands after
  // the last field, so publisher, publisher, year becomes publisher, year, publisher.
  EXPECT_EQ(first.bytes, c.written);
  // An empty expected text would be the beginning of any message, so the comparison below would
  // pass whatever was shown. Cases that expect silence therefore need this branch of their own.
  if (c.firstMessage.empty()) {
    // Silence belongs to the result here. "@misc{}" between two records, for example, is kept as
    // text without telling the user anything.
    EXPECT_TRUE(first.messages.empty());
  } else {
    // Must stop the test on failure, because front() of an empty list is undefined.
    ASSERT_FALSE(first.messages.empty());
    // Cuts the message to the expected length before comparing. substr takes what there is when
    // the message is shorter, so a message that is too short fails the comparison instead of
    // throwing. Later messages are not looked at.
    EXPECT_EQ(first.messages.front().substr(0, c.firstMessage.size()), c.firstMessage);
  }
  // The output must be a fixed point. "@article{a, title = {abc} xyz, year = 1999}" becomes an
  // entry with title={abc}, and then the line "xyz, year = 1999" before the closing brace; reading
  // that must stop at xyz again and put the same line back. Only the bytes are compared, since
  // kept text may well bring up its message a second time.
  EXPECT_EQ(ReadAndWrite(first.bytes).bytes, first.bytes);
}

// The first argument is a prefix that keeps the tables apart, and the function at the end of each
// table takes the case's name, giving names such as
// SkippedText/KeptTextTest.KeepsTheTextAndSettlesAfterOneSave/TextAfterTheKey. A failure then
// points to its case by name and not by number. A new case goes into the table that fits its
// outcome and needs all four texts, the last one empty if nothing may be shown.
INSTANTIATE_TEST_SUITE_P(
    SkippedText, KeptTextTest,
    ::testing::Values(
        // A key BibTeX cannot read: the entry stays as the file has it.
        KeptTextCase{"TextAfterTheKey", "@article{key extra, title = {abc}}",
                     "@article{key extra, title = {abc}}\n\n",
                     "Possible error in record 1, key\nText after Name key: extra\n"
                     "The record is kept as text, as the file has it."},
        // Where BibTeX stops reading an entry, the rest stays inside it, after
        // the fields read before.
        KeptTextCase{
            "TextAfterAFieldName", "@article{a, year = 2000, ti tle = {abc}, note = {n}}",
            "@article{a,\n\tyear= 2000,\nti tle = {abc}, note = {n}\n}\n\n",
            "Possible error in record 1, a\nText after Name ti: tle \n"
            "The rest of the record can not be loaded; it is kept as text inside the record."},
        KeptTextCase{"CharactersAfterAValue", "@article{a, title = {abc} xyz, year = 1999}",
                     "@article{a,\n\ttitle={abc},\nxyz, year = 1999\n}\n\n",
                     "Possible error in record 1, a\nCharacters remained after"},
        KeptTextCase{
            "NameFollowedByTextAndAnEmptyValue",
            "@article{a, title \"On Notions\", organization = \"\", year = 1983}",
            "@article{a,\ntitle \"On Notions\", organization = \"\", year = 1983\n}\n\n",
            "Possible error in record 1, a\nText after Name title: \"On Notions\", organization"},
        KeptTextCase{"NameWithoutAnEqualsSign", "@article{a, title = {abc}, lost words}",
                     "@article{a,\n\ttitle={abc},\nlost words\n}\n\n",
                     "Possible error in record 1, a\nText after Name lost: words"},
        KeptTextCase{"InvalidFieldName", "@article{a, ti(tle = {abc}, year = 2000}",
                     "@article{a,\nti(tle = {abc}, year = 2000\n}\n\n",
                     "Possible error in record 1, a\n\nField contains invalid name: ti(tle"},
        // A value whose braces do not pair up, written back in braces, would
        // end its entry early or never: the entry stays as the file has it.
        KeptTextCase{"UnmatchedBraces", "@article(a, title = {ab{c)\n@article{b, title = {d}}",
                     "@article(a, title = {ab{c)\n\n"
                     "@article{b,\n\ttitle={d}\n}\n\n",
                     "Possible error in record 1, a\nUnmatched braces in record.\n"
                     "The record is kept as text, as the file has it."},
        KeptTextCase{"BracesOfAValueTakeTheRestOfTheEntry",
                     "@article(a, title = {ab{c}, year = 1999)",
                     "@article(a, title = {ab{c}, year = 1999)\n\n",
                     "Possible error in record 1, a\nThe braces of field title do not pair up.\n"
                     "The record is kept as text, as the file has it."},
        KeptTextCase{"LoneBraceInAQuotedValue",
                     "@article(a, title = \"ab}c\")\n@misc{b, note = {n}}",
                     "@article(a, title = \"ab}c\")\n\n"
                     "@misc{b,\n\tnote={n}\n}\n\n",
                     "Possible error in record 1, a\nThe braces of field title do not pair up.\n"
                     "The record is kept as text, as the file has it."},
        KeptTextCase{"UnmatchedQuotes", "@article{a, title = \"abc}",
                     "@article{a,\n\ttitle={abc}\n}\n\n",
                     "Possible error in record 1, a\nUnmatched quotes in record."}),
    [](const auto& info) { return std::string(info.param.name); });

// Cases that lost text without a word.
INSTANTIATE_TEST_SUITE_P(
    LostSilently, KeptTextTest,
    ::testing::Values(
        KeptTextCase{"KeyBeginsWithTheClosingBrace",
                     "@BOOK(}gM68, author = \"A\", year = 1968 )\n@article{b, title = {def}}",
                     "@BOOK(}gM68, author = \"A\", year = 1968 )\n\n"
                     "@article{b,\n\ttitle={def}\n}\n\n",
                     ""},
        KeptTextCase{"EmptyEntryBetweenRecords",
                     "@article{a, title = {abc}}\n@misc{}\n@article{b, title = {def}}",
                     "@article{a,\n\ttitle={abc}\n}\n\n@misc{}\n\n"
                     "@article{b,\n\ttitle={def}\n}\n\n",
                     ""},
        KeptTextCase{"MacroNameFollowedByText",
                     "@String{LINKOPENURL n= \"http://x.org\"}\n@article{a, title = {abc}}",
                     "@String{LINKOPENURL n= \"http://x.org\"}\n\n\n"
                     "@article{a,\n\ttitle={abc}\n}\n\n",
                     "The macro LINKOPENURL is followed by \"n\" before its \"=\"; its @STRING "
                     "entry is kept as text."},
        KeptTextCase{"MacroNameRunningIntoItsValue",
                     "@article{a, title = {abc}}\n"
                     "@string{pjaa\"pjaa/0386-2194/\" #\"Proceedings of the Japan Academy\"}",
                     "@article{a,\n\ttitle={abc}\n}\n\n"
                     "@string{pjaa\"pjaa/0386-2194/\" #\"Proceedings of the Japan Academy\"}\n\n",
                     "The macro pjaa\"pjaa/0386-2194/\" is followed by"},
        KeptTextCase{"MacroEntryKeepsItsEarlierMacrosAsText",
                     "@string{a = \"x\", b c = \"y\"}\n@string{d = \"z\"}",
                     "@STRING{ d = \"z\"}\n@string{a = \"x\", b c = \"y\"}\n\n\n",
                     "The macro b is followed by \"c\""},
        KeptTextCase{"TextAfterAMacroEntryBeforeAnyRecord",
                     "@string(a = 1 }\n@note = {kept words})\n@misc{b, note = {n}}",
                     "}\n@note = {kept words}\n\n@STRING{ a =  1}\n@misc{b,\n\tnote={n}\n}\n\n",
                     ""},
        KeptTextCase{"MacroEntryBeginningWithAClosingBrace",
                     "@misc{a, note = {n}}\n@string(}NOTE = {kept words})\n@string{}",
                     "@misc{a,\n\tnote={n}\n}\n\n@string(}NOTE = {kept words})\n@string{}\n\n", ""},
        KeptTextCase{"UndefinedParenthesisEntryHoldingABrace", "@x({)", "@x({)\n\n\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What the reader does not take stays inside the entry, after the fields it
// took: BibTeX then stops where it stopped in the file read, and biber reads
// on as it did. An entry commented out line by line stays a comment.
INSTANTIATE_TEST_SUITE_P(
    InsideTheEntry, KeptTextTest,
    ::testing::Values(
        KeptTextCase{
            "PercentLineInsideAnEntry",
            "@book{c, author = {Coupette, Corinna}, title = {Netzwerkforschung},\n"
            "%shorttitle = {Netz},\npublisher = {Mohr Siebeck}, year = {2019}}\n",
            "@book{c,\n\tauthor={Coupette, Corinna},\n\ttitle={Netzwerkforschung},\n"
            "%shorttitle = {Netz},\npublisher = {Mohr Siebeck}, year = {2019}\n}\n\n",
            "Possible error in record 1, c\n\nField contains invalid name: %shorttitle\n"
            "The rest of the record can not be loaded; it is kept as text inside the record."},
        // The key keeps its comma, or biber stops at the "}" after it.
        KeptTextCase{"PercentLineRightAfterTheKey",
                     "@article{silva1988,\n% keywords = {x},\nauthor = {Silva, A.}}\n",
                     "@article{silva1988,\n% keywords = {x},\nauthor = {Silva, A.}\n}\n\n",
                     "Possible error in record 1, silva1988\n\nField contains invalid name: %\n"},
        KeptTextCase{
            "FieldNamedTwice",
            "@book{d, publisher = {DANTE}, publisher = {Heidelberg and Berlin}, year = 2000}",
            "@book{d,\n\tpublisher={DANTE},\n\tyear= 2000,\n"
            "publisher = {Heidelberg and Berlin}\n}\n\n",
            "Possible error in record 1, d\n\nField appears twice: publisher\n"
            "The first value is kept; the other is kept as text inside the record."},
        KeptTextCase{"CommentedOutEntryBeforeTheFirst",
                     "%@Article{,\n%  author = {},\n%}\n@misc{a, title = {T}}\n",
                     "%@Article{,\n%  author = {},\n%}\n\n@misc{a,\n\ttitle={T}\n}\n\n", ""},
        KeptTextCase{"CommentedOutEntryBetweenRecords",
                     "@misc{a, title = {T}}\n  % %@book{x,\n% title={y}}\n@misc{b, title = {U}}\n",
                     "@misc{a,\n\ttitle={T}\n}\n\n% %@book{x,\n% title={y}}\n\n"
                     "@misc{b,\n\ttitle={U}\n}\n\n",
                     ""},
        // Other "@" after a "%" still begin entries.
        KeptTextCase{"EntryAfterTextAfterAPercent", "% see @misc{a, title = {T}}",
                     "% see\n\n@misc{a,\n\ttitle={T}\n}\n\n", ""},
        KeptTextCase{"TrailingWhiteSpaceOfAValue",
                     "@article{k, journal = \"World journal of urology\t  \", year = 2000}",
                     "@article{k,\n\tjournal={World journal of urology\t  },\n\tyear= 2000\n}\n\n",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Inputs whose saves changed them again and again, lost a brace, added one,
// or wrote a brace twice: each settles after one save with every byte kept.
// An entry whose key or macro name BibTeX cannot read is kept as written.
INSTANTIATE_TEST_SUITE_P(
    SettledByOneSave, KeptTextTest,
    ::testing::Values(
        KeptTextCase{"NoKeyAndAWord", "@article{,b}", "@article{,b}\n\n",
                     "Possible error in record 1, \n\nField contains invalid name: b}"},
        KeptTextCase{"NoKeyAndANameAlone", "@misc{,\n  howpublished\n}",
                     "@misc{,\n  howpublished\n}\n\n",
                     "Possible error in record 1, \nText after Name howpublished: }"},
        KeptTextCase{"KeyOfABraceAndAWord", "@article{{ c}}", "@article{{ c}}\n\n",
                     "Possible error in record 1, {\nText after Name {: c}\n"
                     "The record is kept as text, as the file has it."},
        KeptTextCase{"KeyBrokenByALineBreak", "@BOOK{{\n}v}", "@BOOK{{\n}v}\n\n",
                     "Possible error in record 1, {\nText after Name {: }v\n"},
        KeptTextCase{"EntryWhereTheKeysCommaWasForgotten", "@article{n\n@article{a}}",
                     "@article{n\n}\n\n@article{a\n}\n\n", ""},
        KeptTextCase{"KeyOfAnOpeningBrace", "@BOOK({,)", "@BOOK({,)\n\n",
                     "Possible error in record 1, {\nThe braces of the key { do not pair up.\n"
                     "The record is kept as text, as the file has it."},
        KeptTextCase{"MacroNamedByAQuote", "@@string{\"}a{", "@\n@string{\"}\n\na{\n\n",
                     "The macro \" can not be written back as it is read; its @STRING entry is "
                     "kept as text."},
        KeptTextCase{"KeyOfParenthesesBeforeAnEntry", "@BOOK((\t)@E())", "@BOOK((\t)@E())\n\n",
                     "Possible error in record 1, (\nText after Name (: )\n"},
        KeptTextCase{"KeyFollowedByABracedWord", "@article{k x {y, z}}", "@article{k x {y, z}}\n\n",
                     "Possible error in record 1, k\nText after Name k: x {y\n"},
        KeptTextCase{"MacroEntryWithABraceTooMany", "@string(s = {x}})",
                     "}\n\n@STRING{ s = \"x\"}\n", ""},
        KeptTextCase{"RecordWithABraceTooMany", "@article(k, note = x}y)",
                     "@article{k,\n\tnote= x\n}\n\n}y\n\n", ""},
        KeptTextCase{"LoneBraceInQuotes", "@article(k, title = \"a}b\")",
                     "@article(k, title = \"a}b\")\n\n",
                     "Possible error in record 1, k\nThe braces of field title do not pair up.\n"},
        KeptTextCase{"MacroNameWithABrace", "@string{{x = \"y\"}}", "@string{{x = \"y\"}}\n\n\n",
                     "The macro {x can not be written back"},
        KeptTextCase{"KeyWithABraceBeforeARecord",
                     "@article{{k, title={t}}}\n@article{b, title={u}}",
                     "@article{{k, title={t}}}\n\n@article{b,\n\ttitle={u}\n}\n\n",
                     "Possible error in record 1, {k\nThe braces of the key {k do not pair up.\n"},
        KeptTextCase{"BraceOpenedInTextAfterTheFields", "@article(k, title = {t}, %x {y)",
                     "@article(k, title = {t}, %x {y)\n\n",
                     "Possible error in record 1, k\n\nField contains invalid name: %x\n"},
        KeptTextCase{"FieldTwiceWithAValueLeftOpen", "@article(k, title = {T}, title = \"a {b)",
                     "@article(k, title = {T}, title = \"a {b)\n\n",
                     "Possible error in record 1, k\nUnmatched quotes in record."},
        KeptTextCase{"AtSignBeforeTheClosingBraceOfAnEntryAroundAnother",
                     "@misc{k, title={T}, @misc{b} @}\nmisc{c}",
                     "@misc{k,\n\ttitle={T}\n}\n\n@misc{b\n}\n\n@}\nmisc{c}\n\n", ""},
        KeptTextCase{"AtSignAndTypeBeforeTheClosingBraceOfAnEntryAroundAnother",
                     "@misc{k, title={T}, @misc{b} @misc}\n{c, title={U}}",
                     "@misc{k,\n\ttitle={T}\n}\n\n@misc{b\n}\n\n@misc}\n{c, title={U}}\n\n", ""},
        KeptTextCase{"OpenQuotedTextBeginningWithANumberSign",
                     "@article{k, title = {T}, note = \" # x}",
                     "@article{k, title = {T}, note = \" # x}\n\n",
                     "Possible error in record 1, k\nUnmatched quotes in record.\n"
                     "The record is kept as text, as the file has it."},
        KeptTextCase{"EntryInsideAnother", "@article{k, t={x}, @book{b}}",
                     "@article{k,\n\tt={x}\n}\n\n@book{b\n}\n\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
