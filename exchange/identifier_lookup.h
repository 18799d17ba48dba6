#pragma once

// Looking up identifiers one after another through a fetcher that the
// desktop provides, so that the job can be run against a recording in tests.

#include <functional>
#include <vector>

#include "exchange/identifier_answers.h"

namespace exchange {

/// Fetches web addresses. Fetch calls done exactly once, later (never from
/// inside Fetch), with the response or why there is none; Cancel makes the
/// fetch under way end soon with HttpResponse::Outcome::kCancelled.
class HttpFetcher {
 public:
  using Done = std::function<void(const HttpResponse&)>;
  virtual ~HttpFetcher() = default;
  virtual void Fetch(const HttpRequest& request, Done done) = 0;
  virtual void Cancel() = 0;
};

/// Asks the services about each identifier in turn, one request at a time.
class IdentifierLookup {
 public:
  using Each = std::function<void(const LookupResult&)>;
  using Finished = std::function<void(bool cancelled)>;

  /// fetcher must outlive the lookup.
  IdentifierLookup(HttpFetcher& fetcher, ServiceAddresses addresses, int timeoutSeconds);

  /// Starts looking up identifiers; each gets its result, in order, and
  /// finished is called once at the end, or once the lookup is cancelled
  /// (the identifiers not reached get no result). A lookup under way is
  /// cancelled first.
  void Start(std::vector<Identifier> identifiers, Each each, Finished finished);
  /// Ends the lookup under way, if there is one.
  void Cancel();
  bool Running() const { return m_running; }

 private:
  void Next();

  HttpFetcher& m_fetcher;
  ServiceAddresses m_addresses;
  int m_timeoutSeconds;
  std::vector<Identifier> m_identifiers;
  std::size_t m_next = 0;
  bool m_running = false;
  bool m_cancelled = false;
  Each m_each;
  Finished m_finished;
};

}  // namespace exchange
