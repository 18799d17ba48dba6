// A record read from RIS or CSL-JSON, saved as BibTeX, opened again and
// exported to its format keeps every field that format holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "bibtex/bib_writer.h"
#include "exchange/csl_json.h"
#include "exchange/database_exchange.h"
#include "exchange/ris.h"
#include "exchange_database.h"
#include "fixture_files.h"

namespace {

using exchange::ExchangeRecord;
using exchange::ImportResult;

// Imports the records, saves the database as BibTeX and opens the saved
// text in another database, which is exported.
template <typename Write>
std::string ThroughBibTeX(const ImportResult& read, Write write) {
  EXPECT_FALSE(read.problem.has_value()) << read.problem->reason;
  ExchangeDatabase imported;
  exchange::AppendToDatabase(imported.records, read.records);
  const std::string saved = WriteFileToString(imported.records);
  ExchangeDatabase reopened;
  reopened.Open(saved);
  return write(exchange::ExchangeRecordsOf(reopened.records));
}

// The records of a RIS text, each as its sorted lines: RIS gives no
// meaning to the order of different tags.
std::vector<std::vector<std::string>> RisRecords(std::string_view text) {
  std::vector<std::vector<std::string>> records(1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty()) continue;
    records.back().push_back(line);
    if (line.rfind("ER  -", 0) == 0) records.emplace_back();
  }
  records.pop_back();
  for (auto& record : records) {
    // Lines of one tag keep their order (authors, keywords).
    std::stable_sort(record.begin(), record.end(), [](const std::string& a, const std::string& b) {
      return a.substr(0, 2) < b.substr(0, 2);
    });
  }
  return records;
}

const char kRis[] =
    "TY  - JOUR\r\nID  - berg2019\r\nAU  - van der Berg, Anna\r\nAU  - Smith, John, Jr.\r\n"
    "AU  - M\xC3\xBCller, J\xC3\xBCrgen\r\nTI  - Caf\xC3\xA9 culture & the 100% solution {really}\r\n"
    "T2  - Journal of Urban_Studies\r\nPY  - 2019/03/15/\r\nVL  - 12\r\nIS  - 3\r\nSP  - 45\r\n"
    "EP  - 67\r\nDO  - 10.1000/jus_2019.45\r\nUR  - https://example.org/a?b=1&c=%20\r\n"
    "M3  - Original Research\r\nKW  - cities\r\nKW  - coffee\r\nAB  - We study caf\xC3\xA9s.\r\n"
    "N1  - First note\r\nN1  - Second note\r\nER  - \r\n\r\n"
    "TY  - MGZN\r\nID  - lee2020\r\nAU  - Lee, Kim\r\nTI  - A magazine piece\r\nT2  - Weekly\r\n"
    "PY  - 2020\r\nER  - \r\n\r\n"
    "TY  - CHAP\r\nID  - garcia2001\r\nAU  - Garc\xC3\xAD"
    "a M\xC3\xA1rquez, Gabriel\r\n"
    "A2  - Ortega, Jos\xC3\xA9\r\nTI  - Stories\r\nT2  - Collected Essays\r\nT3  - Essays Series\r\n"
    "PB  - Norton\r\nCY  - New York\r\nPY  - 2001\r\nSP  - 10\r\nEP  - 20\r\nSN  - 978-0-00-000000-0\r\n"
    "ET  - 2nd\r\nLA  - English\r\nER  - \r\n\r\n"
    "TY  - RPRT\r\nID  - cruz2020\r\nAU  - de la Cruz, Maria\r\nTI  - Annual report\r\n"
    "PB  - Ministry of Works\r\nPY  - 2020\r\nZZ  - a tag nobody knows\r\nER  - \r\n\r\n";

TEST(RoundTrip, RisThroughTheDatabaseKeepsEveryField) {
  const std::string written = ThroughBibTeX(exchange::ReadRis(kRis), exchange::WriteRis);
  EXPECT_EQ(RisRecords(written), RisRecords(kRis)) << written;
}

TEST(RoundTrip, CslJsonThroughTheDatabaseKeepsEveryField) {
  // The fixture without its broken last item.
  std::string text = FixtureText("references.json");
  const std::size_t broken = text.rfind(",\n  {");
  ASSERT_NE(broken, std::string::npos);
  text = text.substr(0, broken) + "\n]\n";
  const std::string written = ThroughBibTeX(exchange::ReadCslJson(text), exchange::WriteCslJson);
  EXPECT_EQ(nlohmann::json::parse(written), nlohmann::json::parse(text)) << written;
}

TEST(RoundTrip, CslJsonVariablesWithoutCounterpartComeBackWithTheirJsonTypes) {
  const char text[] =
      R"([{"id":"x1","type":"song","title":"Tune","composer":[{"family":"Bach","given":"J. S."}],)"
      R"("accessed":{"date-parts":[[2021,5,4]]},"original-title":"Melodie","custom":{"a":[1,2]},)"
      R"("issued":{"date-parts":[[1720]]},"editor":[{"family":"Roe","given":"Ann","dropping-particle":"de"}]}])";
  const ImportResult read = exchange::ReadCslJson(text);
  EXPECT_EQ(read.keptFields, 6);  // type, composer, accessed, original-title, custom, editor
  // The editor's dropping particle has no place in BibTeX: the editor is
  // there for BibTeX, and the list is kept whole for CSL-JSON.
  ASSERT_EQ(read.records.size(), 1u);
  ASSERT_NE(read.records[0].Find("editor"), nullptr);
  EXPECT_EQ(*read.records[0].Find("editor"), "de Roe, Ann");
  const std::string written = ThroughBibTeX(read, exchange::WriteCslJson);
  EXPECT_EQ(nlohmann::json::parse(written), nlohmann::json::parse(text)) << written;
}

}  // namespace
