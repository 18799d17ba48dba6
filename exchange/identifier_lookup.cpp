/*
 * Runs a list of identifiers through the fetcher one at a time. Next sends one request, and its
 * callback reports the result and calls Next again until the list ends or the lookup is cancelled.
 * The callback uses this object, so the lookup must live until the fetch has called back.
 */
#include "exchange/identifier_lookup.h"

#include <utility>

namespace exchange {

IdentifierLookup::IdentifierLookup(HttpFetcher& fetcher, ServiceAddresses addresses,
                                   int timeoutSeconds)
    : m_fetcher(fetcher), m_addresses(std::move(addresses)), m_timeoutSeconds(timeoutSeconds) {}

void IdentifierLookup::Start(std::vector<Identifier> identifiers, Each each, Finished finished) {
  Cancel();
  m_identifiers = std::move(identifiers);
  m_next = 0;
  m_each = std::move(each);
  m_finished = std::move(finished);
  m_running = true;
  m_cancelled = false;
  Next();
}

void IdentifierLookup::Cancel() {
  if (!m_running || m_cancelled) return;
  m_cancelled = true;
  m_fetcher.Cancel();
}

void IdentifierLookup::Next() {
  if (m_cancelled || m_next >= m_identifiers.size()) {
    m_running = false;
    // The handler is taken out and m_running cleared before the call, so finished can itself start
    // a new lookup without its handler being overwritten.
    const Finished finished = std::move(m_finished);
    m_finished = nullptr;
    if (finished) finished(m_cancelled);
    return;
  }
  const Identifier identifier = m_identifiers[m_next++];
  const HttpRequest request = RequestFor(identifier, m_addresses, m_timeoutSeconds);
  m_fetcher.Fetch(request, [this, identifier, request](const HttpResponse& response) {
    if (!m_cancelled && response.outcome != HttpResponse::Outcome::kCancelled && m_each)
      m_each(ResultOf(identifier, request, response));
    if (response.outcome == HttpResponse::Outcome::kCancelled) m_cancelled = true;
    Next();
  });
}

}  // namespace exchange
