#pragma once

// What the services that know identifiers are asked and what their answers
// become: a DOI at the DOI resolver by content negotiation (BibTeX or
// CSL-JSON), an arXiv id at arXiv's query interface (an Atom feed), an ISBN
// at Open Library's books interface (JSON). Nothing here goes on the
// network: the caller fetches the request and hands the response back.

#include <optional>
#include <string>
#include <string_view>

#include "exchange/exchange_record.h"
#include "exchange/identifiers.h"

namespace exchange {

/// The base address of each service, from the settings.
struct ServiceAddresses {
  std::string doi;    ///< "https://doi.org/": the DOI follows
  std::string arxiv;  ///< "https://export.arxiv.org/api/query": "?id_list=" follows
  std::string isbn;   ///< "https://openlibrary.org/api/books": "?bibkeys=" follows
};

struct HttpRequest {
  std::string url;
  std::string accept;  ///< the Accept header; empty for none
  int timeoutSeconds = 20;
};

struct HttpResponse {
  enum class Outcome {
    kAnswered,   ///< the server answered, with status
    kNoNetwork,  ///< no connection: no network, an unknown host, a refused connection
    kTimedOut,   ///< no whole answer within the request's time
    kCancelled,  ///< the user cancelled
  };
  Outcome outcome = Outcome::kAnswered;
  int status = 0;
  std::string statusText;   ///< "Not Found"; may be empty
  std::string contentType;  ///< without parameters, in lower case
  std::string body;
  std::string error;  ///< for kNoNetwork: what the network layer said
};

/// One identifier looked up: the record its answer gives, or why there is
/// none ("10.1/x: no such DOI").
struct LookupResult {
  Identifier identifier;
  std::optional<ExchangeRecord> record;  ///< without a key; the caller gives it one
  std::string failure;
};

/// The request that asks the identifier's service about it.
HttpRequest RequestFor(const Identifier& identifier, const ServiceAddresses& addresses,
                       int timeoutSeconds);

/// What a response to RequestFor(identifier) says about the identifier.
LookupResult ResultOf(const Identifier& identifier, const HttpRequest& request,
                      const HttpResponse& response);

/// A record from a DOI resolver's answer of BibTeX or CSL-JSON (told apart
/// by their text, as servers label them loosely); or why there is none.
std::optional<ExchangeRecord> ReadDoiAnswer(std::string_view body, std::string_view doi,
                                            std::string& why);
/// A record from arXiv's Atom feed for one id; or why there is none.
std::optional<ExchangeRecord> ReadArxivAnswer(std::string_view body, std::string_view id,
                                              std::string& why);
/// A record from Open Library's "jscmd=data" JSON for one ISBN; or why
/// there is none.
std::optional<ExchangeRecord> ReadOpenLibraryAnswer(std::string_view body, std::string_view isbn,
                                                    std::string& why);

}  // namespace exchange
