// Identifiers as users paste them, the requests made for them, and what the
// services' recorded answers become.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "exchange/database_exchange.h"
#include "exchange/identifier_answers.h"
#include "exchange/identifier_lookup.h"
#include "exchange/identifiers.h"
#include "exchange/new_records.h"
#include "exchange_database.h"
#include "fixture_files.h"

namespace {

// A service's answer as recorded by hand in its real shape.
std::string RecordedAnswer(const std::string& name) {
  // Binary mode keeps the line ends as recorded on every platform. A file that cannot be opened
  // gives an empty string, so a misspelt name shows up as a failed comparison later.
  std::ifstream in(std::string(LITMARK_SOURCE_DIR) + "/tests/exchange/recorded_answers/" + name,
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using exchange::HttpRequest;
using exchange::HttpResponse;
using exchange::Identifier;
using exchange::IdentifierKind;

// Prefixes, resolver addresses, outer blanks and ISBN hyphens are removed, while an arXiv version
// such as v3 stays. An ISBN-13 is checked by weighting its digits 1 and 3 in turn: the first
// twelve digits of 9780262510875 give 105, so the last must be 5 to reach 110, and the same number
// ending in 4 is refused. An ISBN-10 keeps its ten characters, with a final x made upper case.
TEST(Identifiers, EachKindInTheFormsUsersPaste) {
  const struct {
    const char* line;
    // No value means that the line must be refused; the next member then holds the start of the
    // expected problem.
    std::optional<IdentifierKind> kind;
    const char* id;  // or the problem's beginning
  } cases[] = {
      {"10.1017/jog.2019.41", IdentifierKind::kDoi, "10.1017/jog.2019.41"},
      {"  https://doi.org/10.1000/a(b)<c>  ", IdentifierKind::kDoi, "10.1000/a(b)<c>"},
      {"http://dx.doi.org/10.1000/x.y", IdentifierKind::kDoi, "10.1000/x.y"},
      {"doi:10.1000/xyz", IdentifierKind::kDoi, "10.1000/xyz"},
      {"DOI: 10.1000/xyz", IdentifierKind::kDoi, "10.1000/xyz"},
      {"arXiv:2103.04567", IdentifierKind::kArxiv, "2103.04567"},
      {"arxiv:2103.04567v3", IdentifierKind::kArxiv, "2103.04567v3"},
      {"1706.03762", IdentifierKind::kArxiv, "1706.03762"},
      {"https://arxiv.org/abs/2103.04567v2", IdentifierKind::kArxiv, "2103.04567v2"},
      {"https://arxiv.org/pdf/2103.04567.pdf", IdentifierKind::kArxiv, "2103.04567"},
      {"hep-th/9901001", IdentifierKind::kArxiv, "hep-th/9901001"},
      {"arXiv:math.GT/0309136v1", IdentifierKind::kArxiv, "math.GT/0309136v1"},
      {"978-0-262-51087-5", IdentifierKind::kIsbn, "9780262510875"},
      {"ISBN 0-262-51087-1", IdentifierKind::kIsbn, "0262510871"},
      {"ISBN-13: 978 0 262 51087 5", IdentifierKind::kIsbn, "9780262510875"},
      {"080442957x", IdentifierKind::kIsbn, "080442957X"},
      {"978-0-262-51087-4", std::nullopt, "ISBN-13 9780262510874 has a wrong check digit"},
      {"2103.045", std::nullopt, "this is no DOI"},
      {"10.1000", std::nullopt, "this is no DOI"},
      {"Knuth 1984", std::nullopt, "this is no DOI"},
  };
  for (const auto& c : cases) {
    const exchange::IdentifierLine read = exchange::RecogniseIdentifier(c.line);
    if (!c.kind) {
      EXPECT_FALSE(read.identifier) << c.line;
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test. The rest of the message stays free to change.
      EXPECT_EQ(read.problem.rfind(c.id, 0), 0u) << c.line << ": " << read.problem;
      continue;
    }
    // Stops the test on an empty result, because the checks below dereference the identifier.
    ASSERT_TRUE(read.identifier) << c.line << ": " << read.problem;
    EXPECT_EQ(read.identifier->kind, *c.kind) << c.line;
    EXPECT_EQ(read.identifier->id, c.id) << c.line;
  }
}

TEST(Identifiers, OnePerLineBlankLinesSkippedRepeatsOnce) {
  const std::vector<exchange::IdentifierLine> lines = exchange::ReadIdentifiers(
      "10.1000/ABC\r\n\n  \nnonsense\nhttps://doi.org/10.1000/abc\narXiv:1706.03762\n");
  ASSERT_EQ(lines.size(), 3u);
  // The first spelling is the one kept, upper case included, and the carriage return is gone.
  EXPECT_EQ(lines[0].identifier->id, "10.1000/ABC");
  // A line that is not recognised keeps its place in the results along with its typed text, so it
  // can be shown to the user.
  EXPECT_FALSE(lines[1].identifier);
  EXPECT_EQ(lines[1].typed, "nonsense");
  EXPECT_EQ(lines[2].identifier->kind, IdentifierKind::kArxiv);
}

TEST(IdentifierRequests, EachServiceAskedAtItsAddress) {
  const exchange::ServiceAddresses addresses{"http://127.0.0.1:9/doi", "http://127.0.0.1:9/arxiv",
                                             "http://127.0.0.1:9/books"};
  // The address has no slash at its end, so one is put before the DOI. The lookup test below
  // passes "d/" and gets "d/10.1/a", so an address that has its slash gets no second one.
  const HttpRequest doi =
      exchange::RequestFor({IdentifierKind::kDoi, "10.1000/a b<c>#d", ""}, addresses, 7);
  // The slash inside the DOI stays, but the blank, the angle brackets and the # are
  // percent-encoded. A bare # would begin a fragment, which is not sent to the server, and the DOI
  // would be cut short.
  EXPECT_EQ(doi.url, "http://127.0.0.1:9/doi/10.1000/a%20b%3Cc%3E%23d");
  // Both formats are asked for because registries differ in what they send; the recorded answers
  // below include one of each.
  EXPECT_NE(doi.accept.find("application/x-bibtex"), std::string::npos);
  EXPECT_NE(doi.accept.find("application/vnd.citationstyles.csl+json"), std::string::npos);
  EXPECT_EQ(doi.timeoutSeconds, 7);
  EXPECT_EQ(exchange::RequestFor({IdentifierKind::kArxiv, "hep-th/9901001", ""}, addresses, 7).url,
            "http://127.0.0.1:9/arxiv?id_list=hep-th/9901001&max_results=1");
  EXPECT_EQ(exchange::RequestFor({IdentifierKind::kIsbn, "080442957X", ""}, addresses, 7).url,
            "http://127.0.0.1:9/books?bibkeys=ISBN:080442957X&format=json&jscmd=data");
}

struct AnswerCase {
  const char* label;
  IdentifierKind kind;
  const char* id;
  HttpResponse response;
  // An empty name leaves the response without a body, as for a busy server or a lost connection.
  const char* fixture;   // the body, from a file of recorded answers
  const char* expected;  // the record's field lines, or the failure
};

// For requests that got an answer of some status. The outcome keeps its default, and the body is
// filled in later from the recorded file.
HttpResponse Answered(int status, const char* statusText = "") {
  HttpResponse response;
  response.status = status;
  response.statusText = statusText;
  return response;
}

// For requests that ended without an answer, so no status is set; the error text can turn up in
// the failure message, as "Connection refused" does.
HttpResponse Outcome(HttpResponse::Outcome outcome, const char* error = "") {
  HttpResponse response;
  response.outcome = outcome;
  response.error = error;
  return response;
}

// Runs request and answer handling without a network. A record's first line, such as "@article{",
// ends at the brace because the key is left empty, whatever the service proposed. An answer with
// status 200 can still be a failure: an empty feed, an error entry or a malformed body each has
// its own message, which begins with the identifier.
TEST(IdentifierAnswers, RecordedAnswersBecomeRecordsOrSayWhy) {
  const AnswerCase cases[] = {
      {"Crossref BibTeX", IdentifierKind::kDoi, "10.1017/jog.2019.41", Answered(200),
       "doi-crossref.bib",
       "@article{\n"
       "author=Lindqvist, \xC3\x85sa and \xC3\x93 Briain, Se\xC3\xA1n and Nakamura, K.\n"
       "title=Measuring glacier retreat with repeat photography\n"
       "journal=Journal of Glaciology\n"
       "year=2019\nmonth=#jun\nvolume=65\nnumber=252\npages=617--628\n"
       "issn=1727-5652\ndoi=10.1017/jog.2019.41\npublisher=Cambridge University Press (CUP)\n"},
      {"DataCite CSL-JSON", IdentifierKind::kDoi, "10.5281/zenodo.1234567", Answered(200),
       "doi-datacite.json",
       "@misc{\n"
       "author=Wei\xC3\x9F, Jonas and Okafor, Chiamaka\n"
       "year=2021\nmonth=#mar\n"
       "abstract=Hourly river gauge readings from 14 stations.\n"
       "doi=10.5281/zenodo.1234567\npublisher=Zenodo\n"
       "title=River gauge readings of the Upper Danube, 2010\xE2\x80\x93"
       "2020\n"
       "url=https://zenodo.org/record/1234567\n"},  // the registry's version and licence are left
                                                    // out
      {"DOI not found", IdentifierKind::kDoi, "10.9999/does-not-exist", Answered(404, "Not Found"),
       "doi-not-found.html", "10.9999/does-not-exist: no such DOI"},
      {"DOI answer not a record", IdentifierKind::kDoi, "10.1000/x", Answered(200),
       "doi-malformed.html", "10.1000/x: the answer is neither BibTeX nor CSL-JSON"},
      {"DOI server busy", IdentifierKind::kDoi, "10.1000/x", Answered(503, "Service Unavailable"),
       "", "10.1000/x: the server answered 503 Service Unavailable"},
      {"arXiv found", IdentifierKind::kArxiv, "2103.04567", Answered(200), "arxiv-found.xml",
       "@misc{\n"
       "author=Jos\xC3\xA9 \xC3\x81lvarez and Marta Kowalczyk\n"
       "title=Sharp bounds for $\\epsilon$-nets of convex sets in the plane\n"
       "year=2021\nmonth=#mar\neprint=2103.04567\narchiveprefix=arXiv\nprimaryclass=math.CO\n"
       "doi=10.1007/s00454-022-00377-1\nnote=Discrete Comput. Geom. 68 (2022) 501-523\n"
       "url=https://arxiv.org/abs/2103.04567\n"
       "abstract=We show that every family of convex sets in the plane admits an $\\epsilon$-net "
       "of size "
       "$O(1/\\epsilon)$, and that this is best possible.\n"},
      {"arXiv version kept", IdentifierKind::kArxiv, "2103.04567v3", Answered(200),
       "arxiv-found.xml", "eprint=2103.04567v3"},
      {"arXiv none", IdentifierKind::kArxiv, "2103.99999", Answered(200), "arxiv-none.xml",
       "2103.99999: no such arXiv id"},
      {"arXiv error entry", IdentifierKind::kArxiv, "hep-th/99010011", Answered(200),
       "arxiv-error.xml", "hep-th/99010011: arXiv says: incorrect id format for hep-th/99010011"},
      {"arXiv malformed", IdentifierKind::kArxiv, "2103.04567", Answered(200),
       "arxiv-malformed.xml", "2103.04567: the answer is no Atom feed (line "},
      {"Open Library found", IdentifierKind::kIsbn, "9780262510875", Answered(200),
       "openlibrary-found.json",
       "@book{\n"
       "author=Harold Abelson and Gerald Jay Sussman and Julie Sussman\n"
       "title=Structure and interpretation of computer programs: second edition\n"
       "publisher=MIT Press \\& McGraw-Hill\naddress=Cambridge, "
       "Mass\nyear=1996\nisbn=9780262510875\n"
       "url=https://openlibrary.org/books/OL7590813M/"
       "Structure_and_interpretation_of_computer_programs\n"},
      {"Open Library none", IdentifierKind::kIsbn, "9780262510875", Answered(200),
       "openlibrary-none.json", "9780262510875: no book with this ISBN is known"},
      {"Open Library malformed", IdentifierKind::kIsbn, "9780262510875", Answered(200),
       "openlibrary-malformed.json",
       "9780262510875: the answer is not the JSON object Open Library gives"},
      {"no network", IdentifierKind::kIsbn, "9780262510875",
       Outcome(HttpResponse::Outcome::kNoNetwork, "Connection refused"), "",
       "9780262510875: no network (Connection refused)"},
      {"timeout", IdentifierKind::kDoi, "10.1000/x", Outcome(HttpResponse::Outcome::kTimedOut), "",
       "10.1000/x: no answer within 20 seconds"},
  };
  const exchange::ServiceAddresses addresses{"https://doi.org/",
                                             "https://export.arxiv.org/api/query",
                                             "https://openlibrary.org/api/books"};
  for (const AnswerCase& c : cases) {
    const Identifier identifier{c.kind, c.id, c.id};
    // Copied because the table is const and the body is still to be added.
    HttpResponse response = c.response;
    if (*c.fixture) response.body = RecordedAnswer(c.fixture);
    // The request is passed along with the response. Its limit of 20 seconds is the number that
    // the timeout message must repeat.
    const exchange::LookupResult result =
        exchange::ResultOf(identifier, exchange::RequestFor(identifier, addresses, 20), response);
    const std::string got = result.record ? FieldLines(*result.record) : result.failure;
    // A full record begins with @ and must match entirely. Anything else is looked for inside the
    // result, which lets a row check a single field, as "eprint=2103.04567v3" does, or a message
    // that goes on after "(line ".
    if (std::string_view(c.expected).starts_with("@"))
      EXPECT_EQ(got, c.expected) << c.label;
    else
      EXPECT_NE(got.find(c.expected), std::string::npos) << c.label << ": " << got;
  }
}

// Answers each request with the next recorded response, later, as a
// network would.
class RecordedFetcher : public exchange::HttpFetcher {
 public:
  // Sends nothing and returns at once; the callback waits until the test calls Answer(), so the
  // test decides when a response arrives.
  void Fetch(const HttpRequest& request, Done done) override {
    urls.push_back(request.url);
    pending = std::move(done);
  }
  // Just notes the call. The cancelled outcome does not follow by itself: the test has to deliver
  // it through Answer().
  void Cancel() override { cancelled = true; }
  void Answer(const HttpResponse& response) {
    // The callback is taken out and the member cleared before the call, because the callback may
    // start the next Fetch(), which stores a new one. Clearing afterwards would wipe that out.
    Done done = std::move(pending);
    pending = nullptr;
    done(response);
  }

  std::vector<std::string> urls;
  // Room for one callback is enough, as the lookup has one request open at a time. Answer() needs
  // a Fetch() before it.
  Done pending;
  bool cancelled = false;
};

// The three identifiers make the order visible: the first is answered, the second is under way
// when the lookup is cancelled, and the third must not be requested.
TEST(IdentifierLookup, OneAfterAnotherAndCancelStopsTheRest) {
  RecordedFetcher fetcher;
  exchange::IdentifierLookup lookup(fetcher, {"d/", "a", "b"}, 5);
  std::vector<std::string> results;
  int finished = 0;
  bool wasCancelled = false;
  const std::vector<Identifier> ids = {{IdentifierKind::kDoi, "10.1/a", "10.1/a"},
                                       {IdentifierKind::kDoi, "10.1/b", "10.1/b"},
                                       {IdentifierKind::kDoi, "10.1/c", "10.1/c"}};
  lookup.Start(
      ids, [&](const exchange::LookupResult& result) { results.push_back(result.failure); },
      [&](bool cancelled) {
        ++finished;
        wasCancelled = cancelled;
      });
  // Starting sends the first request alone; the second has to wait for its answer.
  ASSERT_EQ(fetcher.urls, std::vector<std::string>{"d/10.1/a"});
  // A failed identifier does not end the run: the 404 is reported as a result, and the second
  // request goes out from within this call.
  fetcher.Answer(Answered(404));
  ASSERT_EQ(fetcher.urls.size(), 2u);
  lookup.Cancel();
  EXPECT_TRUE(fetcher.cancelled);
  // Delivers the end of the request that was open when Cancel() was called. It must add no result
  // of its own and must not lead to a third request.
  fetcher.Answer(Outcome(HttpResponse::Outcome::kCancelled));
  EXPECT_EQ(results, std::vector<std::string>{"10.1/a: no such DOI"});
  EXPECT_EQ(fetcher.urls.size(), 2u) << "the third identifier was never asked for";
  // The finish callback comes once for the whole run, not once for each identifier.
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(wasCancelled);
  EXPECT_FALSE(lookup.Running());
}

// A key must be free both in the file and among the new records before it. Lindqvist2019 is held,
// so the first record gets the suffix a. Sussman1996 is free and goes to the second; for the third
// that key is now taken and Sussman1996a is in the file, which leaves b.
TEST(NewRecords, PatternKeysAvoidTheFileAndEachOther) {
  ExchangeDatabase db;
  db.Open("@article{Lindqvist2019, title={Held}}\n@book{Sussman1996a, title={Held too}}\n");
  std::vector<exchange::ExchangeRecord> records(4);
  records[0].type = "article";
  records[0].fields = {{"author", "Lindqvist, \xC3\x85sa"}, {"year", "2019"}};
  records[1].type = "book";
  records[1].fields = {{"author", "Gerald Jay Sussman"}, {"year", "1996"}};
  records[2].type = "book";
  records[2].fields = {{"author", "Julie Sussman"}, {"year", "1996"}};
  records[3].type = "misc";
  // With neither author nor year, both parts of the pattern are empty, and the key stays empty
  // instead of becoming a bare suffix.
  records[3].fields = {{"title", "No author"}};
  exchange::GivePatternKeys(records, db.records, {"[auth][year]", KeyFolding::kPlain});
  EXPECT_EQ(records[0].key, "Lindqvist2019a");
  EXPECT_EQ(records[1].key, "Sussman1996");
  EXPECT_EQ(records[2].key, "Sussman1996b") << "Sussman1996a is held by the file";
  EXPECT_EQ(records[3].key, "") << "the pattern gives nothing";

  std::vector<exchange::ExchangeRecord> typed(1);
  typed[0].type = "online";
  // The title part skips the leading article, so "A page" gives "Page".
  typed[0].fields = {{"title", "A page"}};
  exchange::GivePatternKeys(typed, db.records, {"[type]-[veryshorttitle]", KeyFolding::kPlain});
  EXPECT_EQ(typed[0].key, "online-Page") << "the record's own type, though the definitions lack it";
}

// The same record goes to biblatex names and back, so the second call also shows that nothing was
// lost. Field names change in place: values, order and the author field stay as they were.
TEST(NewRecords, FittedToTheDatabaseMode) {
  exchange::ExchangeRecord record;
  record.type = "article";
  record.fields = {{"author", "A. Author"}, {"journal", "J"}, {"archiveprefix", "arXiv"}};
  exchange::FitToMode(record, DatabaseMode::kBiblatex);
  EXPECT_EQ(FieldLines(record), "@article{\nauthor=A. Author\njournaltitle=J\neprinttype=arXiv\n");
  exchange::FitToMode(record, DatabaseMode::kBibTeX);
  EXPECT_EQ(FieldLines(record), "@article{\nauthor=A. Author\njournal=J\narchiveprefix=arXiv\n");
}

TEST(NewRecords, ImportGivesPatternKeysWhereTheSourceHasNone) {
  ExchangeDatabase db;
  db.Open("@article{Lee2020, title={Held}}\n");
  std::vector<exchange::ExchangeRecord> records(2);
  records[0].type = "article";
  records[0].fields = {{"author", "Lee, Kim"}, {"year", "2020"}, {"title", "Deep Sea Vents"}};
  records[1].type = "article";
  records[1].key = "given";
  records[1].fields = {{"author", "Lee, Kim"}, {"year", "2020"}};
  // The :lower modifier applies to its own part of the pattern. For the first record this gives
  // lee, 2020 and deep, the first word of the title.
  const exchange::KeyRule rule{"[auth:lower][year]-[veryshorttitle:lower]", KeyFolding::kPlain};
  // Must hold before the lines below, which dereference the appended records. The one read by
  // Open() is at index 0, so the new ones are at 1 and 2.
  ASSERT_EQ(exchange::AppendToDatabase(db.records, records, &rule), 2);
  EXPECT_EQ(db.records.RecordAt(1)->m_strKey, "lee2020-deep");
  // A key that came with the record is kept, although the rule could have made one from its author
  // and year.
  EXPECT_EQ(db.records.RecordAt(2)->m_strKey, "given");
}

}  // namespace
