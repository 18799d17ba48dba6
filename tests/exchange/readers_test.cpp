// Each reader against a small file shaped like what publishers and
// catalogues give: several types, names with particles and suffixes,
// accented letters, a field BibTeX has no name for, and one broken record.

#include <gtest/gtest.h>

#include "exchange/csl_json.h"
#include "exchange/ris.h"
#include "exchange/tagged_readers.h"
#include "fixture_files.h"

namespace {

using exchange::ImportResult;

// One reader with its fixture and what it should return. The function pointer lets a single loop
// run the four formats.
struct ReaderCase {
  const char* name;
  ImportResult (*read)(std::string_view);
  const char* fixture;
  // Counted from 1, as the reader reports it.
  int problemLine;
  // The total over the whole file of fields stored under a name with the format's prefix. For RIS
  // these are ris-m3 in the first record and ris-py in the third, which makes 2.
  int keptFields;
  std::vector<std::string> records;  // FieldLines of each record read
};

// Shared by the RIS, EndNote and CSL-JSON cases. Medline spells out its own authors, because its
// suffix comes as Jr without a full stop.
const std::string kAuthors =
    "author=van der Berg, Anna and Smith, Jr., John and M\xC3\xBCller, J\xC3\xBCrgen\n";
// The & and % are escaped because field values are held as TeX, whichever format they came from.
const std::string kCafeTitle = "title=Caf\xC3\xA9 culture \\& the 100\\% solution\n";
const std::string kKnuth =
    "@book{knuth84\nauthor=Knuth, Donald E.\ntitle=The TeXbook\npublisher=Addison-Wesley\n"
    "address=Reading, MA\nyear=1984\nisbn=0-201-13447-0\n";

// The expected lines follow the order in which FieldLines gives the fields, so a reader that
// stores them in another order fails here. A date that year and month can't hold in full is also
// kept as it was: 2001/06/ gives year 2001, month #jun and ris-py, and the CSL-JSON date 2020,10,1
// keeps its day in csl-issued. The publisher of a report is stored as institution, and an
// organisation as author gets braces so that it stays one name.
std::vector<ReaderCase> Cases() {
  return {
      {"Ris",
       exchange::ReadRis,
       "references.ris",
       45,
       2,
       {"@article{\n" + kAuthors + kCafeTitle +
            "journal=Journal of Urban Studies\nyear=2019\nvolume=12\nnumber=3\n"
            "doi=10.1000/jus_2019.45\nris-m3=Original Research\nkeywords=cities, coffee\n"
            "abstract=We study caf\xC3\xA9s across three cities.\npages=45--67\n",
        "@book{knuth84\nauthor=Knuth, Donald E.\ntitle=The TeXbook\npublisher=Addison-Wesley\n"
        "address=Reading, MA\nyear=1984\nisbn=0-201-13447-0\n",
        "@incollection{\nauthor=Garc\xC3\xAD"
        "a M\xC3\xA1rquez, Gabriel\n"
        "editor=Ortega, Jos\xC3\xA9 and Lee, Kim\ntitle=Stories of the sea\nbooktitle=Collected Essays\n"
        "publisher=Norton\nyear=2001\nmonth=#jun\nris-py=2001/06/\npages=10--20\n",
        "@techreport{\nauthor=de la Cruz, Maria\ntitle=Annual report\ninstitution=Ministry of Works\n"
        "year=2020\n"}},
      {"EndNote",
       exchange::ReadEndNote,
       "references.enw",
       29,
       1,
       {"@article{\n" + kAuthors + kCafeTitle +
            "journal=Journal of Urban Studies\nyear=2019\nvolume=12\nnumber=3\npages=45--67\n"
            "doi=10.1000/jus_2019.45\nkeywords=cities, coffee\nendnote-m=31415926\n"
            "abstract=We study caf\xC3\xA9s across three cities.\n",
        "@book{knuth84\nauthor=Knuth, Donald E.\ntitle=The TeXbook\npublisher=Addison-Wesley\n"
        "address=Reading, MA\nyear=1984\nisbn=0-201-13447-0\n",
        "@incollection{\nauthor=Garc\xC3\xAD"
        "a M\xC3\xA1rquez, Gabriel\neditor=Ortega, Jos\xC3\xA9\n"
        "title=Stories of the sea\nbooktitle=Collected Essays\npublisher=Norton\nyear=2001\npages=10--20\n"}},
      {"Medline",
       exchange::ReadMedline,
       "references.nbib",
       27,
       10,
       {"@article{\npubmed-pmid=31000001\npubmed-own=NLM\npubmed-stat=MEDLINE\nyear=2019\nmonth=#mar\n"
        "pubmed-dp=2019 Mar 15\n"
        "title=Coffee intake and caf\xC3\xA9 culture in three cities: a cohort study.\npages=45--47\n"
        "abstract=We study caf\xC3\xA9s across three cities.\n"
        "author=van der Berg, Anna and Smith, Jr, John and M\xC3\xBCller, J\xC3\xBCrgen\nlanguage=eng\n"
        "pubmed-pt=Research Support, Non-U.S. Gov't\njournal=Journal of Urban Studies\n"
        "pubmed-ta=J Urban Stud\nvolume=12\nnumber=3\ndoi=10.1000/jus.2019.45\n"
        "pubmed-aid=S0000-0000(19)00001-1 [pii]\n",
        "@article{\npubmed-pmid=31000003\nyear=2020\nmonth=#jan\npubmed-dp=2020 Jan\n"
        "title=Short names only.\npubmed-pt=Review\njournal=Annals of Examples\nvolume=4\npages=1--9\n"
        "author=Lee, K\n"}},
      {"CslJson",
       exchange::ReadCslJson,
       "references.json",
       43,
       3,
       {"@article{berg2019\n" + kAuthors + kCafeTitle +
            "journal=Journal of Urban Studies\ncsl-container-title-short=J Urban Stud\nvolume=12\n"
            "number=3\npages=45--67\nyear=2019\nmonth=#mar\ndoi=10.1000/jus_2019.45\ncsl-pmid=31000001\n",
        kKnuth,
        "@techreport{who2020\nauthor={World Health Organization}\n"
        "title=World report on ageing\ninstitution=WHO\nnumber=7\nyear=2020\nmonth=#oct\n"
        "csl-issued={\"date-parts\":[[2020,10,1]]}\n"}},
  };
}

// A broken record must not cost the others: the reader reports the problem and still returns the
// well-formed records, in file order.
TEST(Readers, ReadEveryWellFormedRecordAndSayWhereTheBrokenOneIs) {
  for (const ReaderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string text = FixtureText(c.fixture);
    // A fixture that could not be read should fail as such, not as a fault of the reader.
    ASSERT_FALSE(text.empty()) << c.fixture;
    const ImportResult result = c.read(text);
    // The problem is dereferenced below, so the test has to stop here if there is none.
    ASSERT_TRUE(result.problem.has_value());
    EXPECT_EQ(result.problem->line, c.problemLine) << result.problem->reason;
    EXPECT_EQ(result.keptFields, c.keptFields);
    // The loop below indexes both lists by the same number, so their sizes must agree first.
    ASSERT_EQ(result.records.size(), c.records.size());
    for (std::size_t i = 0; i < c.records.size(); ++i) EXPECT_EQ(FieldLines(result.records[i]), c.records[i]);
  }
}

// The text before the broken record reads without a problem: nothing of a
// well-formed record depends on what follows it.
TEST(Readers, TextWithoutTheBrokenRecordHasNoProblem) {
  // The cases cover variations that are still well formed: CRLF line ends, a last ER without its
  // trailing space, two blank lines between EndNote records, an indented Medline line that
  // continues the title, and a single CSL-JSON object in place of a list.
  const struct {
    const char* name;
    ImportResult (*read)(std::string_view);
    const char* text;
    std::size_t records;
  } cases[] = {
      {"Ris", exchange::ReadRis,
       "TY  - JOUR\r\nTI  - One\r\nER  - \r\n\r\nTY  - BOOK\r\nTI  - Two\r\nER  -\r\n", 2},
      {"EndNote", exchange::ReadEndNote, "%0 Book\n%T One\n\n\n%0 Generic\n%T Two\n", 2},
      {"Medline", exchange::ReadMedline, "PMID- 1\nTI  - One\n\nPMID- 2\nTI  - Two\n      continued\n", 2},
      {"CslJson", exchange::ReadCslJson,
       "[{\"id\":\"a\",\"type\":\"book\"},{\"id\":\"b\",\"type\":\"book\"}]", 2},
      {"CslJsonOneItem", exchange::ReadCslJson, "{\"id\":\"a\",\"type\":\"book\",\"title\":\"T\"}", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult result = c.read(c.text);
    // The reason is evaluated only when the check fails, which is when a problem exists to read it
    // from.
    EXPECT_FALSE(result.problem.has_value()) << result.problem->reason;
    EXPECT_EQ(result.records.size(), c.records);
  }
}

TEST(Readers, MalformedTextsSayTheLine) {
  const struct {
    const char* name;
    ImportResult (*read)(std::string_view);
    const char* text;
    int line;
    std::size_t records;
  } cases[] = {
      {"RisWithoutTy", exchange::ReadRis, "\nAU  - Smith, J\nER  - \n", 2, 0},
      {"RisNotRis", exchange::ReadRis, "TY  - JOUR\nER  - \nhello world\n", 3, 1},
      {"RisUnclosed", exchange::ReadRis, "TY  - JOUR\nER  - \nTY  - BOOK\nTI  - Open\n", 3, 1},
      {"EndNoteTextFirst", exchange::ReadEndNote, "no tag here\n%T x\n\n%0 Book\n%T y\n", 1, 1},
      {"MedlineContinuationFirst", exchange::ReadMedline, "      TI  - x\n", 1, 0},
      {"CslNotAList", exchange::ReadCslJson, "\"just a string\"", 1, 0},
      {"CslItemNotObject", exchange::ReadCslJson, "[\n{\"id\":\"a\",\"type\":\"book\"},\n42\n]", 3, 1},
      {"CslCut", exchange::ReadCslJson, "[\n{\"id\":\"a\",\"type\":\"book\"},\n{\"id\":\"b\",\n", 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult result = c.read(c.text);
    ASSERT_TRUE(result.problem.has_value());
    EXPECT_EQ(result.problem->line, c.line) << result.problem->reason;
    EXPECT_EQ(result.records.size(), c.records);
  }
}

// The broken record isn't counted among the 4 imported. With no fields kept, the part in brackets
// is left out altogether.
TEST(Readers, ImportTextCountsTheKeptFields) {
  const ImportResult result = exchange::ReadRis(FixtureText("references.ris"));
  EXPECT_EQ(exchange::ImportedText(result, "refs.ris"),
            "Imported 4 records from refs.ris (2 fields kept as ris-m3, ris-py).");
  EXPECT_EQ(exchange::ImportedText(exchange::ImportResult(), "x.ris"), "Imported 0 records from x.ris.");
  // Two lines are named: 45, where the new TY shows the fault, and 42, where the unclosed record
  // began.
  EXPECT_EQ(exchange::ProblemText(*result.problem, "refs.ris"),
            "refs.ris, line 45: TY begins a record before the record of line 42 ends with ER");
}

}  // namespace
