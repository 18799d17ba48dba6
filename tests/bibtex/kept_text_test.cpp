// Text the reader cannot take into a record, after the user was asked about
// it (answered Yes) or where nothing could be asked, is kept as text beside
// the records: the first write puts it back, and the second write is the
// same as the first.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "read_and_write.h"

namespace {

// The cases below fill the members by position, so swapping input and written would still compile.
// GoogleTest takes name as the last part of the test's name, so within a suite it must be unique
// and hold just ASCII letters, digits and underscores.
struct KeptTextCase {
  const char* name;
  std::string input;
  // Compared byte for byte, tabs and blank lines included. It must also be a text that reading and
  // writing leave as it is, because the test feeds the first result back in.
  std::string written;
  std::string firstMessage;  // the beginning of the first message shown; empty: none shown
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeptTextCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const KeptTextCase& c, std::ostream* os) { *os << c.name; }

class KeptTextTest : public ::testing::TestWithParam<KeptTextCase> {};

// Runs once for each case of both suites below, with no state carried from one case to the next.
TEST_P(KeptTextTest, KeepsTheTextAndSettlesAfterOneSave) {
  const KeptTextCase& c = GetParam();
  const Written first = ReadAndWrite(c.input);
  // EXPECT rather than ASSERT, so that a wrong text still lets the checks of the message and of
  // the second save run.
  EXPECT_EQ(first.bytes, c.written);
  // Silence needs its own check: a comparison with an empty beginning would accept whatever
  // message was shown.
  if (c.firstMessage.empty()) {
    EXPECT_TRUE(first.messages.empty());
  } else {
    // Stops here when no message came, since front() of an empty list is undefined; the second
    // save is then not checked either.
    ASSERT_FALSE(first.messages.empty());
    // Just the beginning counts, so a case can stop before the rest of the message, as "Characters
    // remained after" does. A message shorter than expected fails the comparison without throwing,
    // because substr cuts the length to what is there.
    EXPECT_EQ(first.messages.front().substr(0, c.firstMessage.size()), c.firstMessage);
  }
  // Compares with first.bytes, not c.written, so a wrong first save does not fail this check by
  // itself. In TextAfterTheKey, "extra" now stands after the record and must come back there with
  // no blank line added. Messages of this second read are not looked at.
  EXPECT_EQ(ReadAndWrite(first.bytes).bytes, first.bytes);
}

// How much leaves the record depends on the damage. For "ti tle = {abc}, year = 2000" just "tle"
// is moved out, while ti keeps its value and year stays a field. For "ti(tle = {abc}, year = 2000"
// everything from the invalid name on becomes text, the sound year field included. Two cases
// expect no message, as their braces or quotes can still be read as a value.
INSTANTIATE_TEST_SUITE_P(
    SkippedText, KeptTextTest,
    ::testing::Values(
        KeptTextCase{"TextAfterTheKey", "@article{key extra, title = {abc}}",
                     "@article{key,\n\ttitle={abc}\n}\n\nextra\n\n",
                     "Possible error in record 1, key\nText after Name key: extra"},
        KeptTextCase{"TextAfterAFieldName", "@article{a, ti tle = {abc}, year = 2000}",
                     "@article{a,\n\tyear= 2000,\n\tti={abc}\n}\n\ntle\n\n",
                     "Possible error in record 1, a\nText after Name ti: tle"},
        KeptTextCase{"CharactersAfterAValue", "@article{a, title = {abc} xyz, year = 1999}",
                     "@article{a,\n\ttitle={abc}\n}\n\nxyz, year = 1999\n\n",
                     "Possible error in record 1, a\nCharacters remained after"},
        KeptTextCase{"NameFollowedByTextAndAnEmptyValue",
                     "@article{a, title \"On Notions\", organization = \"\", year = 1983}",
                     "@article{a,\n\ttitle={},\n\tyear= 1983\n}\n\n\"On Notions\", organization\n\n",
                     "Possible error in record 1, a\nText after Name title: \"On Notions\", organization"},
        KeptTextCase{"NameWithoutAnEqualsSign", "@article{a, title = {abc}, lost words}",
                     "@article{a,\n\ttitle={abc}\n}\n\nlost words\n\n",
                     "Possible error in record 1, a\nText after Name lost: words"},
        KeptTextCase{"InvalidFieldName", "@article{a, ti(tle = {abc}, year = 2000}",
                     "@article{a\n}\n\nti(tle = {abc}, year = 2000\n\n",
                     "Possible error in record 1, a\n\nField contains invalid name: ti(tle"},
        KeptTextCase{"UnmatchedBraces", "@article(a, title = {ab{c)\n@article{b, title = {d}}",
                     "@article{a,\n\ttitle={ab{c}}\n}\n\n"
                     "@article{b,\n\ttitle={d}\n}\n\n",
                     "Possible error in record 1, a\nUnmatched braces in record."},
        KeptTextCase{"BracesOfAValueTakeTheRestOfTheEntry",
                     "@article(a, title = {ab{c}, year = 1999)",
                     "@article{a,\n\ttitle={ab{c}, year = 1999}\n}\n\n", ""},
        KeptTextCase{"LoneBraceInAQuotedValue", "@article(a, title = \"ab}c\")\n@misc{b, note = {n}}",
                     "@article{a,\n\ttitle={{ab}c}\n}\n\n"
                     "@misc{b,\n\tnote={n}\n}\n\n",
                     ""},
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
                     "@note = {kept words}\n\n@STRING{ a =  1}\n@misc{b,\n\tnote={n}\n}\n\n", ""},
        KeptTextCase{"MacroEntryBeginningWithAClosingBrace",
                     "@misc{a, note = {n}}\n@string(}NOTE = {kept words})\n@string{}",
                     "@misc{a,\n\tnote={n}\n}\n\n@string(}NOTE = {kept words})\n@string{}\n\n", ""},
        KeptTextCase{"UndefinedParenthesisEntryHoldingABrace", "@x({)", "@x({)\n\n\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
