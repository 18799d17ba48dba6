// Small files read, written, read and written again: the first write is
// given byte for byte, and the second must equal it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "read_and_write.h"

namespace {

struct RoundTripCase {
  const char* name;
  std::string input;
  std::string written;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, WritesTheExpectedBytesAndReadsBackToThem) {
  const RoundTripCase& c = GetParam();
  const std::string first = ReadAndWrite(c.input).bytes;
  EXPECT_EQ(first, c.written);
  EXPECT_EQ(ReadAndWrite(first).bytes, first);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RoundTripTest,
    ::testing::Values(
        // A file that is not UTF-8 is written back in its own code page.
        RoundTripCase{"WindowsFileStaysWindows",
                      "@article{k, title = {\xBF Qu\xE9? 10 \x80}}",
                      "@article{k,\r\n\ttitle={\xBF Qu{\\'e}? 10 \x80}\r\n}\r\n\r\n"},
        RoundTripCase{"Utf8FileStaysUtf8", "@article{k, title = {Łódź ¿}}",
                      "@article{k,\r\n\ttitle={Ł{\\'o}dź ¿}\r\n}\r\n\r\n"},
        // Macro values come back as they were read: concatenations bare,
        // values holding quotes in braces.
        RoundTripCase{"MacroValues",
                      "@string{j = {a} # {b}}\n@string{q = {say \"hi\"}}\n@string{r = \"x\" # j}\n"
                      "@string{m = jan}",
                      "@STRING{ j =  {a} # {b}}\r\n@STRING{ q = {say \"hi\"}}\r\n"
                      "@STRING{ r = \"x\" # j}\r\n@STRING{ m =  jan}\r\n"},
        // An empty field of a name the type lacks must not put that name
        // before names the next read finds first, or every save reorders.
        RoundTripCase{"EmptyFieldTheTypeLacks",
                      "@article{a, remark = \"\", isbn = {1}}\n@article{b, isbn = {2}, remark = {r}}",
                      "@article{a,\r\n\tisbn={1}\r\n}\r\n\r\n"
                      "@article{b,\r\n\tisbn={2},\r\n\tremark={r}\r\n}\r\n\r\n"},
        // The text after a record that has neither key nor fields stays.
        RoundTripCase{"TextAfterAnEmptyRecord", "@article{,}\n% kept\n", "% kept\r\n\r\n"},
        // The rest of a file whose last entry is never closed is kept.
        RoundTripCase{"RestAfterAnUnclosedEntry",
                      "@article{a, title={x}}\n@article{b, title={unclosed}\n\n",
                      "@article{a,\r\n\ttitle={x}\r\n}\r\n\r\n@article{b, title={unclosed}\r\n"},
        // A macro without "=" must not take the entry's closing brace into
        // its name: written back, that brace ended the entry early and the
        // file grew at every save.
        RoundTripCase{"MacroWithoutAValue", "@string{a}\n@string{b = x, c}",
                      "@STRING{ a = \"\"}\r\n@STRING{ b =  x}\r\n@STRING{ c = \"\"}\r\n"},
        // Entries that begin inside a record whose closing brace was
        // forgotten: the text after them was dropped, and an entry of an
        // undefined type took the record's closing brace along.
        RoundTripCase{"StringInsideAnUnclosedRecord", "@article{k, title={x},\n@string{j={y}} after}",
                      "@STRING{ j = \"y\"}\r\n@article{k,\r\n\ttitle={x}\r\n}\r\n\r\nafter\r\n\r\n"},
        // A braced text that begins with a quote was written bare like a
        // concatenation: the next read dropped its quotes, or took the next
        // field into it. Concatenations that begin with a quote stay bare.
        RoundTripCase{"BracedTextsThatBeginWithAQuote",
                      "@article{k, title = {\"Quoted\"}, note = {\"a, b}, year = 1999}\n"
                      "@article{j, title = \"a\" # b, note = \"x\" \"y\"}\n"
                      "@string{q = {\"x\"}}\n@string{r = \"x\" # j}",
                      "@STRING{ q = {\"x\"}}\r\n@STRING{ r = \"x\" # j}\r\n"
                      "@article{k,\r\n\ttitle={\"Quoted\"},\r\n\tyear= 1999,\r\n\tnote={\"a, b}\r\n}\r\n\r\n"
                      "@article{j,\r\n\ttitle=\"a\" # b,\r\n\tnote=\"x\" \"y\"\r\n}\r\n\r\n"},
        RoundTripCase{"UndefinedEntryInsideAnUnclosedRecord",
                      "@article{k, title={x},\n@foo{f, a={b}} after}",
                      "@foo{f, a={b}}\r\n\r\n\r\n@article{k,\r\n\ttitle={x}\r\n}\r\n\r\nafter\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry in parenthesis form inside a record whose closing brace was
// forgotten was dropped without a word, or read as a brace-form entry that
// lost its first field name. It is kept as text after the record and reads
// as an entry of its own from the saved file.
TEST(RoundTrip, KeepsAParenthesisEntryInsideAnUnclosedRecord) {
  const std::string record = "@article{k,\r\n\ttitle={x}\r\n}\r\n\r\n";
  const struct {
    std::string input;
    std::string written;
  } cases[] = {
      {"@article{k, title={x},\n@article(j, title={y}) after}",
       record + "@article(j, title={y}) after\r\n\r\n"},
      {"@article{k, title={x},\n@string{s={t}}\n@article(j, title={y}) after}",
       "@STRING{ s = \"t\"}\r\n" + record + "@article(j, title={y}) after\r\n\r\n"},
  };
  for (const auto& c : cases) {
    const std::string first = ReadAndWrite(c.input).bytes;
    EXPECT_EQ(first, c.written) << c.input;
    const std::string second = ReadAndWrite(first).bytes;
    EXPECT_NE(second.find("@article{j,\r\n\ttitle={y}\r\n}\r\n\r\nafter\r\n\r\n"), std::string::npos)
        << second;
    EXPECT_EQ(ReadAndWrite(second).bytes, second) << c.input;
  }
}

}  // namespace
