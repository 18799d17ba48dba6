/*
 * Builds the web request for a DOI, arXiv id or ISBN and turns the response into a record or a
 * sentence saying why there is none. RequestFor chooses the address and Accept header by kind;
 * once the caller has fetched it, ResultOf sorts out network failures and bad statuses and hands
 * the body to the reader for that kind. A reader returns nullopt and fills in why when it fails,
 * and ResultOf puts the identifier as typed in front of that reason. The DOI reader judges BibTeX
 * or CSL-JSON by the first character of the body, not by the content type.
 */
#include "exchange/identifier_answers.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "bibtex/bib_reader.h"
#include "bibtex/default_definitions.h"
#include "exchange/csl_json.h"
#include "exchange/database_exchange.h"
#include "exchange/stored_text.h"
#include "model/bib_database.h"
#include "model/field_forms.h"
#include "model/text.h"

namespace exchange {

namespace {

using Json = nlohmann::json;

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~").find(c) != std::string_view::npos;
}

// Percent-encodes every byte that a path segment or query value cannot hold
// as it is; keep names the bytes left alone besides the unreserved ones.
std::string PercentEncoded(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    if (IsUnreserved(c) || keep.find(c) != std::string_view::npos) {
      out += c;
      continue;
    }
    // The cast matters where char is signed: a byte such as 0xC3 would be negative and index
    // outside kHex. With it, 0xC3 gives 12 and 3, so "%C3", and a space, 0x20, gives "%20".
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

// Lets the DOI base address be set with or without its closing slash; the id can then be appended
// directly.
std::string WithSlash(std::string base) {
  if (base.empty() || base.back() != '/') base += '/';
  return base;
}

std::string_view FirstText(std::string_view body) {
  // The three bytes of a UTF-8 byte order mark are listed as single characters to skip, so the
  // mark may stand before or after white space.
  const std::size_t start = body.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return start == std::string_view::npos ? std::string_view() : body.substr(start);
}

// What the server's status means for the identifier.
std::string StatusFailure(const Identifier& identifier, const HttpResponse& response) {
  // Only 404 says something about the identifier itself. Any other status is reported as the
  // server gave it, for example "the server answered 503 Service Unavailable", without the last
  // part when the status text is empty.
  if (response.status == 404) {
    switch (identifier.kind) {
      case IdentifierKind::kDoi:
        return "no such DOI";
      case IdentifierKind::kArxiv:
        return "no such arXiv id";
      case IdentifierKind::kIsbn:
        return "no book with this ISBN is known";
    }
  }
  std::string text = "the server answered " + std::to_string(response.status);
  if (!response.statusText.empty()) text += " " + response.statusText;
  return text;
}

// The record of a BibTeX answer, read as Open reads a file, with the
// built-in entry types.
std::optional<ExchangeRecord> ReadBibTeXAnswer(std::string_view body, std::string& why) {
  // The definitions are declared before the records that point to them through m_pTypes. Locals
  // are destroyed in reverse order, so the pointer stays valid for as long as records exists;
  // swapping the two lines would break that.
  CBibDatabase definitions;
  CBibDatabase records;
  try {
    ReadFile(definitions, kDefaultDefinitions);
    records.m_pTypes = &definitions;
    ReadFile(records, body, text::Encoding::Utf8());
  } catch (const std::exception& error) {
    // Reading may throw on a malformed answer. Catching it here turns the error into a reason for
    // this one identifier, so the exception does not reach the caller.
    why = std::string("the BibTeX answer could not be read: ") + error.what();
    return std::nullopt;
  }
  records.StoreRecord();
  std::vector<ExchangeRecord> read = ExchangeRecordsOf(records);
  if (read.empty()) {
    why = "the answer holds no BibTeX record";
    return std::nullopt;
  }
  // One identifier was asked about, so the first record is taken and others in the answer are
  // ignored.
  ExchangeRecord record = std::move(read.front());
  // Field names as BibTeX styles spell them, whatever case the server chose.
  for (Field& field : record.fields) field.name = text::ToLower(field.name);
  return record;
}

std::optional<ExchangeRecord> ReadCslAnswer(std::string_view body, std::string& why) {
  ImportResult read = ReadCslJson(body);
  if (read.problem || read.records.empty()) {
    why = read.problem ? "the CSL-JSON answer could not be read: " + read.problem->reason
                       : "the answer holds no CSL-JSON item";
    return std::nullopt;
  }
  ExchangeRecord record = std::move(read.records.front());
  // The registry's bookkeeping (deposit dates, reference counts, licences)
  // is nothing a bibliography keeps.
  std::erase_if(record.fields, [](const Field& field) { return field.name.rfind("csl-", 0) == 0; });
  return record;
}

// Returns the name of the first entry that has one as a string, passing over entries of another
// shape. Anything but an array gives an empty string, which covers the null value the callers pass
// when the member is absent.
std::string FirstName(const Json& list) {
  if (!list.is_array()) return {};
  for (const Json& item : list)
    if (item.is_object() && item.contains("name") && item["name"].is_string())
      return item["name"].get<std::string>();
  return {};
}

std::string LastFourDigits(std::string_view text) {
  std::string year;
  // Slides a window of four characters over the text and keeps the last one that is all digits
  // with no digit on either side. "March 15, 2004" gives "2004"; "20045" gives nothing, because
  // both of its windows touch a fifth digit.
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    const std::string_view four = text.substr(i, 4);
    const bool digits =
        std::all_of(four.begin(), four.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool alone = (i == 0 || !(text[i - 1] >= '0' && text[i - 1] <= '9')) &&
                       (i + 4 == text.size() || !(text[i + 4] >= '0' && text[i + 4] <= '9'));
    if (digits && alone) year = std::string(four);
  }
  return year;
}

}  // namespace

HttpRequest RequestFor(const Identifier& identifier, const ServiceAddresses& addresses,
                       int timeoutSeconds) {
  HttpRequest request;
  request.timeoutSeconds = timeoutSeconds;
  switch (identifier.kind) {
    case IdentifierKind::kDoi:
      // The slash between a DOI's prefix and suffix stays as it is, while characters that would
      // end or change the path are encoded: "10.1000/a<b" becomes "10.1000/a%3Cb".
      request.url = WithSlash(addresses.doi) + PercentEncoded(identifier.id, "/");
      // BibTeX is what the database holds; CSL-JSON is what every
      // registration agency can give.
      request.accept = "application/x-bibtex, application/vnd.citationstyles.csl+json;q=0.5";
      break;
    case IdentifierKind::kArxiv:
      // Old-style ids such as "hep-th/9901001" contain a slash, so it is kept here as well.
      request.url =
          addresses.arxiv + "?id_list=" + PercentEncoded(identifier.id, "/") + "&max_results=1";
      request.accept = "application/atom+xml";
      break;
    case IdentifierKind::kIsbn:
      // The id goes in unencoded, which relies on it being the bare digits and "X" that
      // RecogniseIdentifier produces. ReadOpenLibraryAnswer looks the book up under this same
      // "ISBN:" key.
      request.url = addresses.isbn + "?bibkeys=ISBN:" + identifier.id + "&format=json&jscmd=data";
      request.accept = "application/json";
      break;
  }
  return request;
}

LookupResult ResultOf(const Identifier& identifier, const HttpRequest& request,
                      const HttpResponse& response) {
  LookupResult result{identifier, std::nullopt, {}};
  // Fills in the failure and returns a copy of the result, whose record is still empty at each
  // place that calls this.
  const auto fail = [&](const std::string& why) {
    result.failure = identifier.typed + ": " + why;
    return result;
  };
  switch (response.outcome) {
    case HttpResponse::Outcome::kNoNetwork:
      return fail(response.error.empty() ? "no network" : "no network (" + response.error + ")");
    case HttpResponse::Outcome::kTimedOut:
      return fail("no answer within " + std::to_string(request.timeoutSeconds) +
                  (request.timeoutSeconds == 1 ? " second" : " seconds"));
    case HttpResponse::Outcome::kCancelled:
      return fail("cancelled");
    case HttpResponse::Outcome::kAnswered:
      break;
  }
  if (response.status != 200) return fail(StatusFailure(identifier, response));
  std::string why;
  switch (identifier.kind) {
    case IdentifierKind::kDoi:
      result.record = ReadDoiAnswer(response.body, identifier.id, why);
      break;
    case IdentifierKind::kArxiv:
      result.record = ReadArxivAnswer(response.body, identifier.id, why);
      break;
    case IdentifierKind::kIsbn:
      result.record = ReadOpenLibraryAnswer(response.body, identifier.id, why);
      break;
  }
  if (!result.record) return fail(why);
  // Whatever key the server chose is dropped, as the result promises a record without one.
  result.record->key.clear();
  return result;
}

std::optional<ExchangeRecord> ReadDoiAnswer(std::string_view body, std::string_view doi,
                                            std::string& why) {
  // The trimmed text serves only to look at the first character: "@" means BibTeX, "{" or "["
  // means JSON. The readers are given the whole body.
  const std::string_view text = FirstText(body);
  std::optional<ExchangeRecord> record;
  if (!text.empty() && text.front() == '@')
    record = ReadBibTeXAnswer(body, why);
  else if (!text.empty() && (text.front() == '{' || text.front() == '['))
    record = ReadCslAnswer(body, why);
  else
    why = "the answer is neither BibTeX nor CSL-JSON";
  if (!record) return std::nullopt;
  if (const std::string* pages = record->Find("pages"))
    if (std::optional<std::string> dashed = forms::PagesWithDoubleDash(*pages))
      record->Set("pages", *dashed);
  // A link that only repeats the DOI says nothing the doi field does not.
  if (const std::string* url = record->Find("url"); url && forms::DoiOfLink(*url)) {
    std::erase_if(record->fields, [](const Field& field) { return field.name == "url"; });
  }
  // A DOI given by the answer is kept in its own spelling; the one asked for only fills the gap.
  if (!record->Find("doi")) record->Set("doi", doi);
  return record;
}

std::optional<ExchangeRecord> ReadOpenLibraryAnswer(std::string_view body, std::string_view isbn,
                                                    std::string& why) {
  // With the last argument false, malformed JSON gives a discarded value instead of an exception,
  // so one test handles both a broken answer and one that is not an object.
  const Json answer = Json::parse(body.begin(), body.end(), nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) {
    why = "the answer is not the JSON object Open Library gives";
    return std::nullopt;
  }
  const std::string bibkey = "ISBN:" + std::string(isbn);
  const auto found = answer.find(bibkey);
  // The service answers an unknown ISBN with success and an object that lacks the key, so this
  // case is found here and not by the status.
  if (found == answer.end()) {
    why = "no book with this ISBN is known";
    return std::nullopt;
  }
  const Json& book = *found;
  if (!book.is_object() || !book.contains("title") || !book["title"].is_string()) {
    why = "the answer gives the book no title";
    return std::nullopt;
  }
  ExchangeRecord record;
  record.type = "book";
  std::vector<std::string> authors;
  if (book.contains("authors") && book["authors"].is_array())
    for (const Json& author : book["authors"])
      if (author.is_object() && author.contains("name") && author["name"].is_string())
        authors.push_back(StoredFromPlain(author["name"].get<std::string>()));
  if (!authors.empty()) {
    std::string list;
    // BibTeX separates names with " and ", so authors A, B and C are stored as "A and B and C".
    for (const std::string& name : authors) list += (list.empty() ? "" : " and ") + name;
    record.Set("author", list);
  }
  std::string title = book["title"].get<std::string>();
  if (book.contains("subtitle") && book["subtitle"].is_string())
    title += ": " + book["subtitle"].get<std::string>();
  record.Set("title", StoredFromPlain(title));
  // value falls back to null when the member is absent, which FirstName turns into an empty
  // string, and the field is then left out. It throws on anything but an object, which the check
  // on book above has ruled out.
  if (const std::string publisher = FirstName(book.value("publishers", Json())); !publisher.empty())
    record.Set("publisher", StoredFromPlain(publisher));
  if (const std::string place = FirstName(book.value("publish_places", Json())); !place.empty())
    record.Set("address", StoredFromPlain(place));
  if (book.contains("publish_date") && book["publish_date"].is_string())
    if (const std::string year = LastFourDigits(book["publish_date"].get<std::string>());
        !year.empty())
      record.Set("year", year);
  record.Set("isbn", isbn);
  if (book.contains("url") && book["url"].is_string())
    record.Set("url", StoredVerbatim(book["url"].get<std::string>()));
  return record;
}

}  // namespace exchange
