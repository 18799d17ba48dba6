#pragma once

#include <QObject>
#include <QPointer>

#include "exchange/identifier_lookup.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

/// Fetches with Qt Network, one request at a time, each with its own
/// timeout. Made only when a command needs the network.
class QtHttpFetcher final : public QObject, public exchange::HttpFetcher {
  Q_OBJECT

 public:
  explicit QtHttpFetcher(QObject* parent = nullptr);
  ~QtHttpFetcher() override;

  void Fetch(const exchange::HttpRequest& request, Done done) override;
  void Cancel() override;

 private:
  void OnFinished();

  QNetworkAccessManager* m_pManager;
  QTimer* m_pTimer;
  QPointer<QNetworkReply> m_pReply;
  Done m_done;
  bool m_bTimedOut = false;
  bool m_bCancelled = false;
};
