/*
 * Runs a single HTTP GET at a time and hands its outcome to a callback. A request can end by the
 * reply finishing, by the timer or by Cancel; the last two only set a flag and abort the reply.
 * Since aborting also emits finished, all three meet in OnFinished, which reads the flags to tell
 * them apart and then calls the callback once.
 */
#include "ui/identifier_fetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "ui/qt_text.h"

QtHttpFetcher::QtHttpFetcher(QObject* parent)
    : QObject(parent), m_pManager(new QNetworkAccessManager(this)), m_pTimer(new QTimer(this)) {
  m_pTimer->setSingleShot(true);
  connect(m_pTimer, &QTimer::timeout, this, [this] {
    m_bTimedOut = true;
    if (m_pReply) m_pReply->abort();
  });
}

QtHttpFetcher::~QtHttpFetcher() {
  // A reply that ends after its fetcher calls nobody.
  m_done = nullptr;
  if (m_pReply) m_pReply->abort();
}

void QtHttpFetcher::Fetch(const exchange::HttpRequest& request, Done done) {
  m_done = std::move(done);
  m_bTimedOut = false;
  m_bCancelled = false;
  QNetworkRequest ask(QUrl(ToQString(request.url)));
  if (!request.accept.empty())
    ask.setRawHeader("Accept", QByteArray::fromStdString(request.accept));
  ask.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Litmark (Add from Identifier)"));
  // The DOI resolver answers with a redirect to the registration agency.
  ask.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);
  m_pReply = m_pManager->get(ask);
  connect(m_pReply, &QNetworkReply::finished, this, &QtHttpFetcher::OnFinished);
  // QTimer counts in milliseconds, so a timeout of 20 seconds starts it with 20000.
  m_pTimer->start(request.timeoutSeconds * 1000);
}

void QtHttpFetcher::Cancel() {
  m_bCancelled = true;
  if (m_pReply) m_pReply->abort();
}

void QtHttpFetcher::OnFinished() {
  m_pTimer->stop();
  QNetworkReply* reply = m_pReply;
  m_pReply = nullptr;
  if (!reply) return;
  // The reply is the sender of the signal being handled, so its deletion waits for the event loop.
  reply->deleteLater();
  exchange::HttpResponse response;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The flags come first because an aborted reply usually has no status either and would pass for
  // a missing network.
  if (m_bCancelled) {
    response.outcome = exchange::HttpResponse::Outcome::kCancelled;
  } else if (m_bTimedOut || reply->error() == QNetworkReply::TimeoutError) {
    response.outcome = exchange::HttpResponse::Outcome::kTimedOut;
  } else if (!status.isValid()) {
    // No HTTP answer at all: no route, no such host, nobody listening.
    response.outcome = exchange::HttpResponse::Outcome::kNoNetwork;
    response.error = ToStdString(reply->errorString());
  } else {
    // An HTTP error such as 404 is still an answer and arrives here with its status and body.
    response.status = status.toInt();
    response.statusText =
        ToStdString(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // "Application/JSON; charset=utf-8" becomes "application/json".
    response.contentType = ToStdString(type.section(QLatin1Char(';'), 0, 0).trimmed().toLower());
    response.body = reply->readAll().toStdString();
  }
  // Reply and callback are both cleared before the call, so the callback may start the next Fetch.
  const Done done = std::move(m_done);
  m_done = nullptr;
  if (done) done(response);
}
