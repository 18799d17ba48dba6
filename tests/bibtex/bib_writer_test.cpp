/*
 * Builds small bibliography databases in memory and compares the text the writer makes of them
 * with the exact expected bytes. A test fills records through AddRecordWith, or edits the working
 * record m_work and puts it back with StoreRecord. It then asks RecordText for the current record
 * or WriteFileToString for the whole database. Two sinks stand in for a file where the test is
 * about the writing itself: one throws, the other collects the bytes and counts the writes. The
 * cases cover how values are enclosed and folded, order, dropped records, encoding, the cursor,
 * and equal output for different thread counts.
 */
#include "bibtex/bib_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database_builder.h"
#include "model/bib_database.h"
#include "model/text.h"

namespace {

// Gives each test a fresh database whose types are those of ArticleBookMisc plus one wide type.
// The tests pick a type by its index in that list, so the order in which types are added matters.
class WriterTest : public ::testing::Test {
 protected:
  WriterTest() {
    std::vector<TypeDefinition> types = ArticleBookMisc();
    std::vector<std::string> fifteen;
    // Fifteen fields named f0 to f14, so that a record of this type shows the order of many
    // fields, with gaps among them.
    for (int i = 0; i < 15; ++i) fifteen.push_back("f" + std::to_string(i));
    types.push_back({"wide", "Wide", fifteen, ""});
    AddTypes(definitions, types);
    // The database with the records holds only a pointer to the one with the types, so a type
    // added to definitions is what the writer sees through records.
    records.m_pTypes = &definitions;
  }

  // Indexes into the type list built by the constructor. kWide is 3 because the wide type is
  // appended after the types from ArticleBookMisc; adding a type before it would shift this
  // number.
  static constexpr int kArticle = 0;
  static constexpr int kBook = 1;
  static constexpr int kWide = 3;

  // Declared before records because records points to it: members are destroyed in reverse order,
  // so the pointer stays valid for the whole life of records.
  CBibDatabase definitions;
  CBibDatabase records;
};

TEST_F(WriterTest, WritesTheExampleRecordByteForByte) {
  // The year is given before the author but expected after it, since the fields come out in the
  // order of the type. The leading # marks a raw value: it is not written, a blank takes its place
  // and no braces are added, so "#1999" becomes "year= 1999".
  AddRecordWith(records, kArticle, "smith99", {{"year", "#1999"}, {"author", "A. Smith"}});
  EXPECT_EQ(RecordText(records),
            "@article{smith99,\n"
            "\tauthor={A. Smith},\n"
            "\tyear= 1999\n"
            "}\n"
            "\n");
  // In a file whose lines end in CR LF, every line the writer makes does.
  records.m_bCrLf = true;
  EXPECT_EQ(RecordText(records),
            "@article{smith99,\r\n"
            "\tauthor={A. Smith},\r\n"
            "\tyear= 1999\r\n"
            "}\r\n"
            "\r\n");
}

TEST_F(WriterTest, EnclosesEachKindOfValueSoThatItReadsBack) {
  const struct {
    const char* name;
    // The value as the record holds it. A # in first place marks it as raw; a value without that
    // mark may still go out bare if it is a concatenation that begins with a quoted part.
    const char* stored;
    // The expected text of the field alone; the loop adds the record's opening line and its end.
    const char* written;
  } cases[] = {
      {"braced", "A Title", "title={A Title}"},
      {"raw number", "#1999", "title= 1999"},
      {"raw concatenation", "#jan # \" 1\"", "title= jan # \" 1\""},
      {"quoted concatenation", "\"A\" # b", "title=\"A\" # b"},
      {"leading space stays inside the braces", " x", "title={ x}"},
      {"accents become TeX forms", "Über Ça", "title={{\\\"U}ber {\\c{C}}a}"},
      // Bare, a TeX form in braces at its start would read back as a text.
      {"accents in a raw value", "#Ä", "title={{\\\"A}}"},
      {"accents inside a raw value", "#jan # \"Ä\"", "title= jan # \"{\\\"A}\""},
      // BibTeX stops at a raw value it cannot read and loses the fields
      // after it: such a value goes in braces.
      {"raw value that is no BibTeX value", "#12--15", "title={12--15}"},
      {"raw pieces without a number sign", "#a b", "title={a b}"},
      {"raw value ending in a number sign", "#a #", "title={a #}"},
      {"raw macro name written with a TeX form", "#caf\xC3\xA9", "title={caf{\\'e}}"},
      {"raw value whose braces do not balance stays bare", "#a # {b", "title= a # {b"},
      {"raw value of every kind of piece", "#\"q\" # {b} # 12 # m-2",
       "title= \"q\" # {b} # 12 # m-2"},
      {"quoted parts without a number sign", "\"a\" \"b\"", "title={\"a\" \"b\"}"},
      {"quoted part then other text", "\"a\". b", "title={\"a\". b}"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty database, so RecordText sees just the record added for it.
    records.Clear();
    AddRecordWith(records, kArticle, "k", {{"title", c.stored}});
    EXPECT_EQ(RecordText(records), std::string("@article{k,\n\t") + c.written + "\n}\n\n")
        << c.name;
  }
}

TEST_F(WriterTest, FoldsLongValuesWithTheFilesLineBreakAndTwoTabs) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word ";
  words.pop_back();  // 99 characters, spaces at 4, 9, ...
  AddRecordWith(records, kArticle, "k", {{"title", words}});
  for (const std::string_view lineBreak : {"\n", "\r\n"}) {
    // The same record is written with both line ends, so the break put inside a folded value must
    // follow the flag as well as the breaks between fields.
    records.m_bCrLf = lineBreak == "\r\n";
    const std::string nl(lineBreak);
    // The blank at offset 74 is replaced by the line break and two tabs; it is not kept beside
    // them. The blank at 69 is still left alone. That puts 74 characters of the value on the first
    // line and the last 24, from offset 75, on the second.
    const std::string expected = "@article{k," + nl + "\ttitle={" + words.substr(0, 74) + nl +
                                 "\t\t" + words.substr(75) + "}" + nl + "}" + nl + nl;
    EXPECT_EQ(RecordText(records), expected);
  }
}

TEST_F(WriterTest, RawValueFoldCountsTheBlankThatReplacesItsMarker) {
  // " " + 70 letters puts the blank after them at count 71: folded there.
  const std::string value = "#" + std::string(70, 'a') + " # b";
  AddRecordWith(records, kArticle, "k", {{"title", value}});
  EXPECT_EQ(RecordText(records),
            "@article{k,\n\ttitle= " + std::string(70, 'a') + "\n\t\t# b\n}\n\n");
}

TEST_F(WriterTest, EmptyFieldsAreLeftOutAndOrderIsTheTypes) {
  std::vector<std::pair<std::string, std::string>> fields;
  // Fields are added from f14 down to f0, so ascending output can't come from the order of
  // insertion. Leaving out f14 also tests the end of the record: the comma is written before a
  // field, so none may remain after f13.
  for (int i = 14; i >= 0; --i)
    if (i != 2 && i != 7 && i != 14) fields.push_back({"f" + std::to_string(i), "v"});
  AddRecordWith(records, kWide, "k", fields);
  const std::string text = RecordText(records);
  std::string expected = "@wide{k";
  for (int i = 0; i < 15; ++i)
    if (i != 2 && i != 7 && i != 14) expected += ",\n\tf" + std::to_string(i) + "={v}";
  expected += "\n}\n\n";
  EXPECT_EQ(text, expected);
}

TEST_F(WriterTest, FieldsPresentWithAnEmptyValueAreWrittenEmptyInTypeOrder) {
  AddRecordWith(records, kArticle, "k", {{"title", "T"}});
  // A field marked this way is written as "key={}", while one that simply has no value is left
  // out. The marks are set with the later field first, to show that the order of the type still
  // decides.
  records.m_work.MarkPresentEmpty(10, true);  // key
  records.m_work.MarkPresentEmpty(2, true);   // journal
  records.StoreRecord();
  EXPECT_EQ(RecordText(records), "@article{k,\n\ttitle={T},\n\tjournal={},\n\tkey={}\n}\n\n");
  // With no key and no value, the mark alone is enough to keep the record from counting as empty.
  AddRecordWith(records, kArticle, "", {});
  records.m_work.MarkPresentEmpty(10, true);
  EXPECT_FALSE(IsEmptyRecord(records));
}

TEST_F(WriterTest, RecordWithKeyOnlyIsThreeLinesAndWithNeitherIsNothing) {
  AddRecordWith(records, kBook, "lonely", {});
  EXPECT_FALSE(IsEmptyRecord(records));
  EXPECT_EQ(RecordText(records), "@book{lonely\n}\n\n");

  AddRecordWith(records, kBook, "", {});
  EXPECT_TRUE(IsEmptyRecord(records));
  EXPECT_EQ(RecordText(records), "");

  AddRecordWith(records, kBook, "", {{"note", "x"}});
  EXPECT_FALSE(IsEmptyRecord(records));
}

TEST_F(WriterTest, IsEmptyRecordLooksAtEverySlotNotOnlyTheTypesFields) {
  // A value past the fields of its type (left there by a type change) is
  // not written, but the record is not empty either.
  AddRecordWith(records, kArticle, "", {});
  // The edit is not stored, yet both checks below see it: without it the text would be "", as for
  // a record with neither key nor fields.
  records.m_work.SetField(14, "left over");
  EXPECT_FALSE(IsEmptyRecord(records));
  EXPECT_EQ(RecordText(records), "@article{\n}\n\n");
}

TEST_F(WriterTest, TextAfterARecordFollowsIt) {
  AddRecordWith(records, kArticle, "k", {});
  // The text has no line end of its own; the writer adds one and a blank line after it.
  records.m_work.m_strExtra = "% a comment";
  records.StoreRecord();
  EXPECT_EQ(RecordText(records), "@article{k\n}\n\n% a comment\n\n");
}

TEST_F(WriterTest, WritesPreambleMacrosRecordsAndUnreadRestInOrder) {
  records.m_strPreamble = "% head\n\n@preamble{\"x\"}";
  records.m_astrMacroNames = {"jan", "j"};
  records.m_astrMacroValues = {"January", "Journal"};
  AddRecordWith(records, kArticle, "a", {{"year", "#1999"}});
  AddRecordWith(records, kBook, "b", {{"title", "T"}});
  // The unread rest goes out unchanged and last, without being closed or repaired, and gets just a
  // line end.
  records.m_strUnreadText = "@article{broken, title={";
  // The macros come after the free text the preamble begins with and before
  // its first entry, which may use them.
  EXPECT_EQ(WriteFileToString(records),
            "% head\n\n"
            "@STRING{ jan = \"January\"}\n"
            "@STRING{ j = \"Journal\"}\n"
            "@preamble{\"x\"}\n"
            "@article{a,\n\tyear= 1999\n}\n\n"
            "@book{b,\n\ttitle={T}\n}\n\n"
            "@article{broken, title={\n");
}

// Macro values follow other rules than fields: plain text goes in quotes, and braces are used when
// the text itself contains a quote. A raw value shows two blanks after the equals sign, the usual
// one and the one that replaces its marker, so "#jan" gives "m =  jan". An empty value is written
// as a pair of quotes, not left out.
TEST_F(WriterTest, MacroValuesAreEnclosedSoThatTheyReadBack) {
  const struct {
    const char* stored;
    const char* written;
  } cases[] = {
      {"Journal of the ACM", "@STRING{ m = \"Journal of the ACM\"}\n"},
      {"#jan", "@STRING{ m =  jan}\n"},
      {"#{a} # {b}", "@STRING{ m =  {a} # {b}}\n"},
      {"\"a\" # b", "@STRING{ m = \"a\" # b}\n"},
      {"say \"hi\"", "@STRING{ m = {say \"hi\"}}\n"},
      {"", "@STRING{ m = \"\"}\n"},
      {"Ça", "@STRING{ m = \"{\\c{C}}a\"}\n"},  // a value the user gave: TeX forms, as fields
      {"  spaced  ", "@STRING{ m = \"  spaced  \"}\n"},
      {"#12--15", "@STRING{ m = \"12--15\"}\n"},
      {"#a \"b\"", "@STRING{ m = {a \"b\"}}\n"},
      {"#a # {b", "@STRING{ m =  a # {b}\n"},
      {"\"a\" \"b\"", "@STRING{ m = {\"a\" \"b\"}}\n"},
  };
  for (const auto& c : cases) {
    records.Clear();
    records.m_astrMacroNames = {"m"};
    records.m_astrMacroValues = {c.stored};
    EXPECT_EQ(WriteFileToString(records), c.written) << c.stored;
  }
}

TEST_F(WriterTest, EmptyRecordsAreDroppedButTheTextAfterThemIsKept) {
  AddRecordWith(records, kArticle, "", {});
  records.m_work.m_strExtra = "% kept";
  records.StoreRecord();
  // This second empty record has no text after it and must leave no trace, not even a blank line.
  AddRecordWith(records, kArticle, "", {});
  EXPECT_EQ(WriteFileToString(records), "% kept\n\n");
}

TEST_F(WriterTest, DatabaseWithOneEmptyRecordGivesAnEmptyFile) {
  AddRecordWith(records, kArticle, "", {});
  EXPECT_EQ(WriteFileToString(records), "");
  // Macros are written even when no record is left to write.
  records.m_astrMacroNames = {"m"};
  records.m_astrMacroValues = {"v"};
  EXPECT_EQ(WriteFileToString(records), "@STRING{ m = \"v\"}\n");
}

TEST_F(WriterTest, RecordTextIsTheRecordsPartOfTheSavedFile) {
  AddRecordWith(records, kArticle, "a", {{"title", "First"}});
  AddRecordWith(records, kBook, "b", {{"title", "Second"}, {"series", "S"}});
  AddRecordWith(records, kArticle, "c", {{"title", "Third"}});
  const std::string file = WriteFileToString(records);
  for (int number = 1; number <= 3; ++number) {
    // RecordText works on the current record, so the cursor has to be moved first. Record numbers
    // start at 1.
    records.GoToNumber(number, true);
    const std::string text = RecordText(records);
    EXPECT_NE(file.find(text), std::string::npos) << number;
  }
}

TEST_F(WriterTest, CursorAndWorkingRecordEndAsTheyBegan) {
  AddRecordWith(records, kArticle, "a", {{"title", "First"}});
  AddRecordWith(records, kBook, "b", {{"series", "S"}});
  AddRecordWith(records, kArticle, "c", {{"title", "Third"}});
  // The middle record is chosen because a writer that left the cursor on the first or the last
  // record would then be noticed.
  records.GoToNumber(2, true);
  WriteFileToString(records);
  EXPECT_EQ(records.m_nRecord, 2);
  EXPECT_EQ(records.m_work.m_strKey, "b");
  EXPECT_EQ(records.TypeName(), "book");
  EXPECT_EQ(ValueOf(records, "series"), "S");
}

// Throws on the first write, so that a save fails before any byte has been taken.
class FailingSink final : public ByteSink {
 public:
  void Write(std::string_view) override { throw std::runtime_error("disk full"); }
};

TEST_F(WriterTest, FailedWriteLeavesTheCursorWhereItWas) {
  // Guards against a failed save leaving the last record current, so that
  // the next edit would land in the wrong record.
  AddRecordWith(records, kArticle, "a", {{"title", "First"}});
  AddRecordWith(records, kBook, "b", {{"series", "S"}});
  AddRecordWith(records, kArticle, "c", {{"title", "Third"}});
  records.GoToNumber(2, true);
  FailingSink sink;
  // The sink's exception must reach the caller, and the cursor must be put back on the way out.
  EXPECT_THROW(WriteFile(records, sink), std::runtime_error);
  EXPECT_EQ(records.m_nRecord, 2);
  EXPECT_EQ(records.m_work.m_strKey, "b");
  EXPECT_EQ(records.TypeName(), "book");
}

TEST_F(WriterTest, WritesInTheEncodingTheFileWasReadIn) {
  records.m_encoding = text::Encoding::Windows1252();
  // Neither character is turned into a TeX form in the preamble, so the bytes depend on the
  // encoding: 0xBF and 0x80 in Windows-1252, several bytes each in UTF-8. The é of the title
  // becomes a TeX form and is plain ASCII in both.
  records.m_strPreamble = "% ¿€";
  AddRecordWith(records, kArticle, "k", {{"title", "Qué"}});
  EXPECT_EQ(WriteFileToString(records),
            "% \xBF\x80\n@article{k,\n\ttitle={Qu{\\'e}}\n}\n\n");

  records.m_encoding = text::Encoding::Utf8();
  EXPECT_EQ(WriteFileToString(records), "% ¿€\n@article{k,\n\ttitle={Qu{\\'e}}\n}\n\n");
}

TEST_F(WriterTest, WindowsFileWithACharacterItCannotHoldIsWrittenWhollyInUtf8) {
  // The character that does not fit comes last, after text that would fit:
  // the whole file must still be in one encoding.
  records.m_encoding = text::Encoding::Windows1252();
  records.m_strPreamble = "% ¿";
  AddRecordWith(records, kArticle, "k", {{"title", "x"}});
  AddRecordWith(records, kArticle, "m", {{"title", "Łódź"}});
  const std::string bytes = WriteFileToString(records);
  EXPECT_TRUE(text::IsValidUtf8(bytes));
  // Five bytes fit only UTF-8, where ¿ takes two; in Windows-1252 the same line would be four
  // bytes long. So the start of the file was also switched, although the character that forced it
  // comes last.
  EXPECT_EQ(bytes.substr(0, 5), "% ¿\n");
  EXPECT_NE(bytes.find("title={Ł{\\'o}dź}"), std::string::npos);
}

TEST_F(WriterTest, AnyCodePageWithACharacterItCannotHoldIsWrittenWhollyInUtf8) {
  records.m_encoding = *text::Encoding::Named("windows-1251");
  AddRecordWith(records, kArticle, "k", {{"title", "Война"}});
  EXPECT_EQ(WriteFileToString(records), "@article{k,\n\ttitle={\xC2\xEE\xE9\xED\xE0}\n}\n\n");
  // The first write, with Cyrillic alone, stays in the code page at one byte a letter. Adding Ł,
  // which windows-1251 lacks, moves the Cyrillic title to UTF-8 too.
  AddRecordWith(records, kArticle, "m", {{"title", "Łódź"}});
  const std::string bytes = WriteFileToString(records);
  EXPECT_TRUE(text::IsValidUtf8(bytes));
  EXPECT_NE(bytes.find("title={Война}"), std::string::npos);
}

TEST_F(WriterTest, FieldNamesAndTextAfterARecordDecideTheEncodingToo) {
  records.m_encoding = text::Encoding::Windows1252();
  AddRecordWith(records, kArticle, "k", {{"title", "x"}});
  records.m_work.m_strExtra = "% ✓";
  records.StoreRecord();
  EXPECT_TRUE(text::IsValidUtf8(WriteFileToString(records)));

  // The text is removed first, so that the field name is the only thing left that does not fit
  // Windows-1252.
  records.m_work.m_strExtra.clear();
  records.StoreRecord();
  records.SetFieldName(13, "größe✓");
  records.m_work.SetField(13, "1");
  records.StoreRecord();
  const std::string bytes = WriteFileToString(records);
  // The name is written as it stands, with no TeX forms for ö and ß, unlike the accents in a
  // value.
  EXPECT_NE(bytes.find("größe✓={1}"), std::string::npos);
}

// Keeps the bytes in the order they arrive and counts the calls, so a test can see how the output
// was cut into pieces.
class CollectingSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    ++m_writes;
    m_bytes.append(bytes);
  }
  int m_writes = 0;
  std::string m_bytes;
};

// Held to one processor, the writer writes the records one after the other;
// with more, on several threads at once. Both must give the same bytes, in
// the records' order, over many rounds of records and with the text kept
// after empty records among them.
TEST_F(WriterTest, WritingOnEveryCoreGivesTheBytesOfWritingOnOne) {
  records.m_strPreamble = "Free text\n";
  for (int i = 0; i < 40000; ++i) {
    // True for 0, 997, 1994 and so on up to 39880, so empty records with kept text lie at the very
    // start and at scattered places where the work may be divided.
    if (i % 997 == 0) {
      records.AddRecord(false, true);
      records.m_work.m_strExtra = "% kept after an empty record " + std::to_string(i);
      records.StoreRecord();
      continue;
    }
    AddRecordWith(records, i % 2 ? kArticle : kBook, "k" + std::to_string(i),
                  {{"title", "Title " + std::to_string(i)}, {"year", "#" + std::to_string(1900 + i % 100)}});
  }
  // The output on one thread is the reference for the others.
  records.m_nThreads = 1;
  const std::string onOne = WriteFileToString(records);
  for (const unsigned threads : {2u, 3u, 8u}) {
    records.m_nThreads = threads;
    const std::string onMany = WriteFileToString(records);
    EXPECT_EQ(onMany.size(), onOne.size()) << threads << " threads";
    // Compared with == so that a failure reports the first differing position, not two whole
    // files.
    EXPECT_TRUE(onMany == onOne)
        << threads << " threads: the writes differ first at byte "
        << std::mismatch(onOne.begin(), onOne.end(), onMany.begin()).first - onOne.begin();
  }
  // 39880 is the last multiple of 997 below 40000. Finding its text shows that the reference
  // itself keeps the text of empty records; equal outputs alone would not prove that.
  EXPECT_NE(onOne.find("% kept after an empty record 39880"), std::string::npos);
}

TEST_F(WriterTest, LargeDatabaseGoesOutInFewWholePieces) {
  // Every record holds a character outside ASCII that has no TeX form, so
  // cutting a piece inside a character would break the encoding.
  records.m_encoding = text::Encoding::Windows1252();
  const int count = 30000;
  for (int i = 0; i < count; ++i)
    AddRecordWith(records, kArticle, "k" + std::to_string(i), {{"title", "¿Por qué no? " + std::string(60, 'x')}});
  CollectingSink sink;
  WriteFile(records, sink);
  // A record takes roughly 100 bytes, so 30000 of them pass two mebibytes. The limit on writes
  // below therefore means large pieces, not one write per record.
  EXPECT_GT(sink.m_bytes.size(), std::size_t{2} << 20);
  EXPECT_LT(sink.m_writes, 10);
  // In Windows-1252 each title gives exactly one 0xBF byte, so the count shows that no record was
  // lost or written twice where pieces meet.
  EXPECT_EQ(std::count(sink.m_bytes.begin(), sink.m_bytes.end(), '\xBF'), count);
  EXPECT_EQ(sink.m_bytes, WriteFileToString(records));
}

}  // namespace
