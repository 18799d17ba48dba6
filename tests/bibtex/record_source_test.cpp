/*
 * Checks the editing of one record as BibTeX source. RecordSourceText writes the current record as
 * text, and ReadRecordSource reads such text into a separate record or gives an error with line,
 * column and message; the records in the database stay as they were. Entry types and reading
 * settings come from the database passed in. Two tables drive most of the checks: texts that read
 * as one record, and texts that must be refused.
 */
#include "bibtex/record_source.h"

#include <gtest/gtest.h>

#include <string>

#include "bibtex/bib_reader.h"
#include "bibtex/bib_writer.h"
#include "bibtex/default_definitions.h"
#include "model/bib_database.h"
#include "recording_messages.h"

namespace {

class RecordSourceTest : public ::testing::Test {
 protected:
  // The order matters: the entry types are read and linked through m_pTypes before the records,
  // since a database without m_pTypes takes its records for type definitions. GoFirst then makes
  // knuth84 the working record m_work, which the source text is made from.
  void SetUp() override {
    ReadFile(m_definitions, kDefaultDefinitions);
    m_records.m_pTypes = &m_definitions;
    m_records.SetMessages(&m_recorder);
    ReadFile(m_records,
             "@article{knuth84,\n  author = {Donald E. Knuth},\n  title = {Literate "
             "Programming},\n  journal = CJ,\n  year = 1984\n}\n");
    m_records.GoFirst(true);
  }

  /// The record as "type|key|name=value|..." with its non-empty fields.
  std::string Describe(const CBibRecord& record) const {
    const CBibRecord* type = m_definitions.RecordAt(record.m_nType);
    std::string s = type ? type->m_strTypeName.str() : "?";
    s += '|';
    s += record.m_strKey;
    for (int i = 0; i < record.FieldCount(); ++i) {
      // A field that was given but is empty is listed as "name="; one that is merely unset is
      // skipped.
      if (record.FieldRef(i).empty() && !record.IsPresentEmpty(i)) continue;
      s += '|';
      s += type ? type->FieldRef(i) : "?";
      s += '=';
      s += record.FieldRef(i);
    }
    if (!record.m_strExtra.empty()) s += "|after:" + record.m_strExtra.str();
    return s;
  }

  // Declared first, so it is destroyed last and outlives the database that was given its address.
  RecordingMessages m_recorder;
  CBibDatabase m_definitions;
  CBibDatabase m_records;
};

// The source is read with the document's settings: verbatim fields and
// "Write Accents As" too, so editing the source translates nothing the
// file read would not.
TEST_F(RecordSourceTest, IsReadWithTheDocumentsValueSettings) {
  const std::string text = "@article{k, title = {M{\\\"u}nchen}, note = {M{\\\"u}nchen}}";
  m_records.m_bTranslate = true;
  m_records.m_verbatimFields = VerbatimFields("note");
  RecordSourceRead read = ReadRecordSource(m_records, text, false);
  ASSERT_TRUE(read.record) << read.error.message;
  EXPECT_EQ(Describe(*read.record), "article|k|title=M\xC3\xBCnchen|note=M{\\\"u}nchen");

  // Translation is still on, but with this flag off the title keeps its TeX form, as the verbatim
  // note does in both reads.
  m_records.m_bAccentsAsTeX = false;
  read = ReadRecordSource(m_records, text, false);
  ASSERT_TRUE(read.record) << read.error.message;
  EXPECT_EQ(Describe(*read.record), "article|k|title=M{\\\"u}nchen|note=M{\\\"u}nchen");
}

TEST_F(RecordSourceTest, TheShownTextReadsBackAsTheSameRecord) {
  const std::string shown = RecordSourceText(m_records);
  const RecordSourceRead read = ReadRecordSource(m_records, shown, false);
  ASSERT_TRUE(read.record) << read.error.message;
  EXPECT_EQ(Describe(*read.record), Describe(m_records.m_work));
  // CJ is a macro name without a definition and 1984 is a bare number, so both come back as raw
  // values, marked with #.
  EXPECT_EQ(
      Describe(*read.record),
      "article|knuth84|author=Donald E. Knuth|title=Literate Programming|journal=#CJ|year=#1984");
}

struct GoodText {
  const char* name;
  const char* text;
  // Passed on to ReadRecordSource. When set, text after the closing bracket is accepted and ends
  // up in m_strExtra; when not, such text is an error.
  bool keepsTextAfter;
  const char* expected;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the bytes of
// the struct.
void PrintTo(const GoodText& c, std::ostream* os) { *os << c.name; }

class RecordSourceGoodTest : public RecordSourceTest,
                             public ::testing::WithParamInterface<GoodText> {};

TEST_P(RecordSourceGoodTest, ReadsAsOneRecord) {
  const GoodText& c = GetParam();
  const RecordSourceRead read = ReadRecordSource(m_records, c.text, c.keepsTextAfter);
  ASSERT_TRUE(read.record) << read.error.message << " at " << read.error.line << ":"
                           << read.error.column;
  EXPECT_EQ(Describe(*read.record), c.expected);
}

// The type word is read ignoring case. The default article type has no doi, so reading that field
// adds the name to the type, where Describe then finds it.
const GoodText kGoodTexts[] = {
    {"key_and_type_changed", "@book{knuth86,\n\ttitle={TeX},\n\tyear=1986\n}\n", false,
     "book|knuth86|title=TeX|year=#1986"},
    {"white_space_around", "\n\n  @ARTICLE{k,title={T}}  \n\n", false, "article|k|title=T"},
    {"parentheses", "@article(k, title = \"Quoted\", pages={1--2})", false,
     "article|k|title=Quoted|pages=1--2"},
    {"accents_become_characters", "@article{k,author={M{\\\"u}ller}}", false,
     "article|k|author=Müller"},
    {"field_unknown_to_the_type", "@article{k,doi={10.1/x}}", false, "article|k|doi=10.1/x"},
    {"no_fields", "@misc{lonely}", false, "misc|lonely"},
    {"text_after_kept_when_it_was_there", "@article{k,title={T}}\n\n% a note\n", true,
     "article|k|title=T|after:% a note"},
    {"trailing_comma", "@article{k,title={T},\n}", false, "article|k|title=T"},
};

// Each name becomes part of a test name, so it must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, RecordSourceGoodTest, ::testing::ValuesIn(kGoodTexts),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenText {
  const char* name;
  const char* text;
  // Line and column count from 1, and a tab is one column.
  int line;
  int column;
  const char* why;  // a part of the message
};

void PrintTo(const BrokenText& c, std::ostream* os) { *os << c.name; }

class RecordSourceBrokenTest : public RecordSourceTest,
                               public ::testing::WithParamInterface<BrokenText> {};

TEST_P(RecordSourceBrokenTest, SaysWhereAndWhy) {
  const BrokenText& c = GetParam();
  const RecordSourceRead read = ReadRecordSource(m_records, c.text, false);
  ASSERT_FALSE(read.record) << Describe(*read.record);
  EXPECT_EQ(read.error.line, c.line) << read.error.message;
  EXPECT_EQ(read.error.column, c.column) << read.error.message;
  EXPECT_NE(read.error.message.find(c.why), std::string::npos) << read.error.message;
  // Nothing of the records database was touched.
  EXPECT_EQ(m_records.GetCount(), 1);
  EXPECT_EQ(m_records.m_work.m_strKey, "knuth84");
}

// A brace or quote that is never closed is reported where it opens: in "\ttitle={Open," that is
// column 8. Field names are compared ignoring case, so Title repeats title. A second record is
// reported at its @, but if the first one is never closed, the error is at the first one's opening
// brace, 1:9. In the last text x is character 18 but byte 19, as ü takes two bytes.
const BrokenText kBrokenTexts[] = {
    {"empty", "", 1, 1, "holds no record"},
    {"only_white_space", "  \n  ", 2, 3, "holds no record"},
    {"text_before", "% note\n@article{k,title={T}}", 1, 1, "before the record"},
    {"no_bracket", "@article k,title={T}}", 1, 1, "opening brace"},
    {"unclosed_value_brace", "@article{k,\n\ttitle={Open,\n\tyear=1990\n}\n", 2, 8, "never closed"},
    {"unclosed_record", "@article{k,\n\ttitle={T}\n", 1, 9, "no closing bracket"},
    {"key_with_blank", "@article{knuth 84,\n\ttitle={T}\n}", 1, 15, "key cannot hold"},
    {"missing_equals", "@article{k,\n\ttitle {T}\n}", 2, 8, "\"=\" must follow"},
    {"missing_comma", "@article{k,\n\ttitle={T}\n\tyear=1990\n}", 3, 2, "comma"},
    {"field_twice", "@article{k,\n\ttitle={A},\n\tTitle={B}\n}", 3, 2, "twice"},
    {"unclosed_quote", "@article{k,\n\ttitle=\"Open,\n\tyear=1990\n}", 2, 8, "uote"},
    {"second_record", "@article{a,title={A}}\n@article{b,title={B}}", 2, 1, "one record only"},
    {"record_inside_record", "@article{a,title={A},\n@article{b,title={B}}}", 2, 1,
     "one record only"},
    {"record_not_closed_before_next", "@article{a,title={A},\n@article{b,title={B}}", 1, 9,
     "no closing bracket"},
    {"text_after", "@article{k,title={T}}\nyear=1990", 2, 1, "follow the record"},
    {"unknown_type", "@webpage{k,title={T}}", 1, 2, "@webpage is not an entry type"},
    {"macro", "@string{cj = {Comp. J.}}", 1, 1, "@STRING"},
    {"field_name_with_brace", "@article{k,\n\tti(tle={T}\n}", 2, 4, "field name"},
    {"column_counts_characters", "@article{k,\n\tauthor={Müller} x={T}\n}", 2, 18, "comma"},
};

INSTANTIATE_TEST_SUITE_P(Texts, RecordSourceBrokenTest, ::testing::ValuesIn(kBrokenTexts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
