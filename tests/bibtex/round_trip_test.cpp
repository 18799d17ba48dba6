// Small files read, written, read and written again: the first write is
// given byte for byte, and the second must equal it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/encoding.h"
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
                      "@article{k,\n\ttitle={\xBF Qu{\\'e}? 10 \x80}\n}\n\n"},
        // A UTF-8 file with a stray byte that is not UTF-8 stays UTF-8, and
        // the stray byte stays as it was.
        RoundTripCase{"StrayByteInAUtf8File",
                      "@misc{a, note = {1994\xE2\x80\x93" "2001, Copyright \xA9 ACM, M\xC3\xBCller}}",
                      "@misc{a,\n\tnote={1994\xE2\x80\x93" "2001, Copyright \xA9 ACM, M{\\\"u}ller}\n}\n\n"},
        RoundTripCase{"Utf8FileStaysUtf8", "@article{k, title = {Łódź ¿}}",
                      "@article{k,\n\ttitle={Ł{\\'o}dź ¿}\n}\n\n"},
        // Macro values come back as they were read: concatenations bare,
        // values holding quotes in braces.
        RoundTripCase{"MacroValues",
                      "@string{j = {a} # {b}}\n@string{q = {say \"hi\"}}\n@string{r = \"x\" # j}\n"
                      "@string{m = jan}",
                      "@STRING{ j =  {a} # {b}}\n@STRING{ q = {say \"hi\"}}\n"
                      "@STRING{ r = \"x\" # j}\n@STRING{ m =  jan}\n"},
        // An empty field of a name the type lacks is kept, and adds its name
        // to the type as any field does: the saved file has it in the same
        // place, so the next save does not reorder.
        RoundTripCase{"EmptyFieldTheTypeLacks",
                      "@article{a, remark = \"\", isbn = {1}}\n@article{b, isbn = {2}, remark = {r}}",
                      "@article{a,\n\tremark={},\n\tisbn={1}\n}\n\n"
                      "@article{b,\n\tremark={r},\n\tisbn={2}\n}\n\n"},
        // The text after a record that has neither key nor fields stays,
        // and so does the entry itself, as text.
        RoundTripCase{"TextAfterAnEmptyRecord", "@article{,}\n% kept\n", "@article{,}\n\n% kept\n\n"},
        // The rest of a file whose last entry is never closed is kept.
        RoundTripCase{"RestAfterAnUnclosedEntry",
                      "@article{a, title={x}}\n@article{b, title={unclosed}\n\n",
                      "@article{a,\n\ttitle={x}\n}\n\n@article{b, title={unclosed}\n"},
        // A macro without "=" must not take the entry's closing brace into
        // its name: written back, that brace ended the entry early and the
        // file grew at every save.
        RoundTripCase{"MacroWithoutAValue", "@string{a}\n@string{b = x, c}",
                      "@STRING{ a = \"\"}\n@STRING{ b =  x}\n@STRING{ c = \"\"}\n"},
        // Entries that begin inside a record whose closing brace was
        // forgotten: the text after them was dropped, and an entry of an
        // undefined type took the record's closing brace along.
        RoundTripCase{"StringInsideAnUnclosedRecord", "@article{k, title={x},\n@string{j={y}} after}",
                      "@STRING{ j = \"y\"}\n@article{k,\n\ttitle={x}\n}\n\nafter\n\n"},
        // A braced text that begins with a quote was written bare like a
        // concatenation: the next read dropped its quotes, or took the next
        // field into it. Concatenations that begin with a quote stay bare;
        // two quoted parts without "#" between them are no concatenation.
        RoundTripCase{"BracedTextsThatBeginWithAQuote",
                      "@article{k, title = {\"Quoted\"}, note = {\"a, b}, year = 1999}\n"
                      "@article{j, title = \"a\" # b, note = \"x\" \"y\"}\n"
                      "@string{q = {\"x\"}}\n@string{r = \"x\" # j}",
                      "@STRING{ q = {\"x\"}}\n@STRING{ r = \"x\" # j}\n"
                      "@article{k,\n\ttitle={\"Quoted\"},\n\tyear= 1999,\n\tnote={\"a, b}\n}\n\n"
                      "@article{j,\n\ttitle=\"a\" # b,\n\tnote={\"x\" \"y\"}\n}\n\n"},
        RoundTripCase{"UndefinedEntryInsideAnUnclosedRecord",
                      "@article{k, title={x},\n@foo{f, a={b}} after}",
                      "@article{k,\n\ttitle={x}\n}\n\n@foo{f, a={b}}\nafter\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file in the code page of another script is read in it and written back
// in it; only Latin letters take TeX forms.
TEST(RoundTrip, KeepsTheCodePageOfAFileInAnotherScript) {
  const text::Encoding cp1251 = *text::Encoding::Named("windows-1251");
  const std::string cyrillic =
      "\xD0\x9B\xD0\xB5\xD0\xB2 \xD0\xA2\xD0\xBE\xD0\xBB\xD1\x81\xD1\x82\xD0\xBE\xD0\xB9 and "
      "\xD0\x9D\xD0\xB8\xD0\xBA\xD0\xBE\xD0\xBB\xD0\xB0\xD0\xB9 \xD0\x93\xD0\xBE\xD0\xB3\xD0\xBE"
      "\xD0\xBB\xD1\x8C";  // Лев Толстой and Николай Гоголь
  const std::string title =
      "\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xBC\xD0\xB8\xD1\x80";  // Война и мир
  const std::string input = *text::Encode(
      "@book{t, author = {" + cyrillic + "}, title = {" + title + "}, note = {Caf{\\'e}}}", cp1251);
  const std::string first = ReadAndWrite(input).bytes;
  EXPECT_EQ(first, *text::Encode("@book{t,\n\tauthor={" + cyrillic + "},\n\ttitle={" + title +
                                     "},\n\tnote={Caf{\\'e}}\n}\n\n",
                                 cp1251));
  EXPECT_EQ(ReadAndWrite(first).bytes, first);
}

// A UTF-16 file with a byte order mark was read as Windows-1252: its mark
// was written as text with a line end after it, one byte, and the file was
// UTF-16 no longer. It is read as UTF-16 and written back in it, with its
// mark and its line ends.
TEST(RoundTrip, KeepsAUtf16FileInUtf16WithItsMark) {
  const std::string input = "@misc{k, title = {Caf{\\'e} \xD0\x96 \xF0\x9F\x98\x80}}\r\n";  // Ж 😀
  const std::string written = "@misc{k,\r\n\ttitle={Caf{\\'e} \xD0\x96 \xF0\x9F\x98\x80}\r\n}\r\n\r\n";
  for (const char* name : {"UTF-16LE", "UTF-16BE"}) {
    SCOPED_TRACE(name);
    const text::Encoding utf16 = *text::Encoding::Named(name);
    const std::string mark(utf16.ByteOrderMark());
    const std::string first = ReadAndWrite(mark + *text::Encode(input, utf16)).bytes;
    EXPECT_EQ(first, mark + *text::Encode(written, utf16));
    EXPECT_EQ(ReadAndWrite(first).bytes, first);
  }
}

// An entry in parenthesis form inside a record whose closing brace was
// forgotten was dropped without a word, or read as a brace-form entry that
// lost its first field name; kept as text after the record, it became a
// record of its own only at the next save. It is read as a record at once,
// as BibTeX reads it, and the text after it follows it.
TEST(RoundTrip, ReadsAParenthesisEntryInsideAnUnclosedRecord) {
  const std::string records =
      "@article{k,\n\ttitle={x}\n}\n\n@article{j,\n\ttitle={y}\n}\n\nafter\n\n";
  const struct {
    std::string input;
    std::string written;
  } cases[] = {
      {"@article{k, title={x},\n@article(j, title={y}) after}", records},
      {"@article{k, title={x},\n@string{s={t}}\n@article(j, title={y}) after}",
       "@STRING{ s = \"t\"}\n" + records},
      // From one that does not close inside the record the file is read on
      // as from one after the record.
      {"@article{k, title={x},\n@article(j, title={y} after}",
       "@article{k,\n\ttitle={x}\n}\n\n@article(j, title={y} after}\n"},
      {"@article{k, title={x},\n@article(j, title={y} after}\n, note = {n})\n@misc{m}",
       "@article{k,\n\ttitle={x}\n}\n\n@article(j, title={y} after}\n, note = "
       "{n})\n\n@misc{m\n}\n\n"},
  };
  for (const auto& c : cases) {
    const std::string first = ReadAndWrite(c.input).bytes;
    EXPECT_EQ(first, c.written) << c.input;
    EXPECT_EQ(ReadAndWrite(first).bytes, first) << c.input;
  }
}

}  // namespace
