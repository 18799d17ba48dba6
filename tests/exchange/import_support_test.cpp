// Keys for records without one, the format a file is in, and the way
// records go in and out of a database.

#include <gtest/gtest.h>

#include "bibtex/bib_writer.h"
#include "exchange/csl_json.h"
#include "exchange/database_exchange.h"
#include "exchange/format_detection.h"
#include "exchange/formatted_reference.h"
#include "exchange/simple_keys.h"
#include "exchange_database.h"
#include "fixture_files.h"

namespace {

using exchange::ExchangeRecord;
using exchange::RecordFormat;

// The fields go in as author, then year, and the database test below expects that order. Leaving
// out the key gives an empty one, which counts as missing.
ExchangeRecord WithAuthor(const char* author, const char* year, const char* key = "") {
  ExchangeRecord record;
  record.type = "article";
  record.key = key;
  record.fields = {{"author", author}, {"year", year}};
  return record;
}

// A key is the family name in lower case plus the year, without accents or particles: "van der
// Berg, Anna", 2019 gives berg2019. The first two records both reduce to muller2019, so the second
// takes the letter a. A key with a space in it is replaced, muller2019b stays as given, and a
// record with neither author nor year becomes anon.
TEST(SimpleKeys, FromFamilyNameAndYearWithLettersForCollisions) {
  std::vector<ExchangeRecord> records = {
      WithAuthor("M{\\\"u}ller, J{\\\"u}rgen", "2019"), WithAuthor("J\xC3\xBCrgen M\xC3\xBCller", "2019"),
      WithAuthor("van der Berg, Anna", "2019"),         WithAuthor("\xC5\x81ukasz Nowak", "2020"),
      WithAuthor("Smith, John", "2001", "has key"),     WithAuthor("Taken, Tom", "2000"),
      WithAuthor("Muller, Kim", "2019", "muller2019b"), WithAuthor("", "")};
  // The callback answers for keys in use outside the list. It claims taken2000, so that record has
  // to move on to taken2000a.
  exchange::GiveMissingKeys(records, [](std::string_view key) { return key == "taken2000"; });
  std::vector<std::string> keys;
  for (const ExchangeRecord& record : records) keys.push_back(record.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"muller2019", "muller2019a", "berg2019", "nowak2020", "smith2001",
                                            "taken2000a", "muller2019b", "anon"}));
}

// A known extension wins, whatever its case: x.bib is BibTeX though its text looks like RIS. With
// no extension, or .txt, the text decides, even behind a byte order mark or blank lines. The dot
// in dir.v2/refs belongs to the folder and must not count.
TEST(FormatDetection, ByExtensionThenByContent) {
  const struct {
    const char* path;
    const char* text;
    std::optional<RecordFormat> format;
  } cases[] = {
      {"a.ris", "", RecordFormat::kRis},
      {"A.NBIB", "", RecordFormat::kMedline},
      {"x.enw", "", RecordFormat::kEndNote},
      {"x.json", "", RecordFormat::kCslJson},
      {"x.bib", "TY  - JOUR", RecordFormat::kBibTeX},
      {"download", "\xEF\xBB\xBFTY  - JOUR\r\nER  - \r\n", RecordFormat::kRis},
      {"download.txt", "\n\nPMID- 123\nTI  - x\n", RecordFormat::kMedline},
      {"export", "%0 Book\n%T x\n", RecordFormat::kEndNote},
      {"clip", "  [ {\"id\": \"a\"} ]", RecordFormat::kCslJson},
      {"dir.v2/refs", "Some words first\n@article{a, title={x}}\n", RecordFormat::kBibTeX},
      {"notes", "just some text\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(exchange::DetectFormat(c.path, c.text), c.format) << c.path;
}

// Both records come without a key, so the import also makes lee2020 and ng2021. The unknown type
// nosuchtype is stored as misc, and ris-m3 stays under its own name.
TEST(DatabaseExchange, ImportedFieldsResolveAgainstTheEntryTypes) {
  ExchangeDatabase db;
  std::vector<ExchangeRecord> records = {WithAuthor("Lee, Kim", "2020"), WithAuthor("Ng, Bo", "2021")};
  records[0].fields.push_back({"ris-m3", "Kept text"});
  records[1].type = "nosuchtype";
  ASSERT_EQ(exchange::AppendToDatabase(db.records, records), 2);
  // The one empty record of a new database gave its place to the first.
  EXPECT_EQ(WriteFileToString(db.records),
            "@article{lee2020,\n\tauthor={Lee, Kim},\n\tyear={2020},\n\tris-m3={Kept text}\n}\n\n"
            "@misc{ng2021,\n\tauthor={Ng, Bo},\n\tyear={2021}\n}\n\n");
}

// Strings expand through one another: j is acm # " Journal", which gives Comm. ACM Journal. The
// month keeps its abbreviation, marked by a leading #.
TEST(DatabaseExchange, ExportReadsRawValuesAndChangesNothing) {
  ExchangeDatabase db;
  db.Open(
      "@string{acm = \"Comm. ACM\"}\n@string{j = acm # \" Journal\"}\n"
      "@article{a, author={Lee, Kim}, journal = j, month = mar, year = 2001, title={T}}\n"
      "@book{b, title={Book}}\n");
  // With b as the working record, an export that walked the database and stopped elsewhere would
  // fail the last two checks.
  db.records.GoToNumber(2, true);
  const std::string before = WriteFileToString(db.records);
  const std::vector<ExchangeRecord> all = exchange::ExchangeRecordsOf(db.records);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(FieldLines(all[0]),
            "@article{a\nauthor=Lee, Kim\ntitle=T\njournal=Comm. ACM Journal\nyear=2001\nmonth=#mar\n");
  // Positions count from 0 here, unlike in GoToNumber, so {1} picks b. Without this argument both
  // records are exported.
  const std::vector<int> second = {1};
  const std::vector<ExchangeRecord> selected = exchange::ExchangeRecordsOf(db.records, &second);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].key, "b");
  EXPECT_EQ(WriteFileToString(db.records), before);
  EXPECT_EQ(db.records.m_nRecord, 2);
  EXPECT_EQ(db.records.m_work.m_strKey, "b");
}

// The preview shows the record being edited, before it is stored.
TEST(DatabaseExchange, WorkingRecordGivesTheReferenceOfWhatIsBeingEdited) {
  ExchangeDatabase db;
  db.Open("@article{a, author={Lee, Kim and others}, title={Old}, journal={J}, year=2001}\n");
  // Fields are set by position, so title is looked up by name first. The loop ends at that field,
  // so the entry type has to have one.
  int title = 0;
  while (db.records.FieldName(title) != "title") ++title;
  // This changes the working copy alone; the export further down still finds Old in the stored
  // record.
  db.records.m_work.SetField(title, "New \\emph{words}");
  const std::optional<ExchangeRecord> working = exchange::WorkingExchangeRecord(db.records);
  ASSERT_TRUE(working.has_value());
  const exchange::FormattedReference reference = exchange::FormatReference(*working);
  EXPECT_EQ(reference.text, "Kim Lee et al. New words. J, 2001.");
  EXPECT_EQ(reference.html, "Kim Lee et al. New <i>words</i>. <i>J</i>, 2001.");
  EXPECT_EQ(FieldLines(exchange::ExchangeRecordsOf(db.records).at(0)),
            "@article{a\nauthor=Lee, Kim and others\ntitle=Old\njournal=J\nyear=2001\n");
  db.records.m_work = CBibRecord(0);
  EXPECT_FALSE(exchange::WorkingExchangeRecord(db.records).has_value());
}

// 2019a holds a letter, and 123456789012345 is all digits but far above 2147483647, the largest
// 32-bit int. Both must come out whole as literal text, neither cut short nor overflowed.
TEST(DatabaseExchange, CslJsonTakesYearsThatAreNoNumbers) {
  std::vector<ExchangeRecord> records = {WithAuthor("Lee, Kim", "2019a", "a"),
                                         WithAuthor("Lee, Kim", "123456789012345", "b")};
  const std::string json = exchange::WriteCslJson(records);
  EXPECT_NE(json.find("\"literal\": \"2019a\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"literal\": \"123456789012345\""), std::string::npos) << json;
}

}  // namespace
