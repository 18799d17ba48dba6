#pragma once

// A web server on 127.0.0.1 that plays answers recorded by hand in the
// shapes of the real services, so that no test reaches the internet.

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class RecordedAnswerServer {
 public:
  struct Answer {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray type;
    QByteArray body;
    bool silent = false;  ///< accepts the request and never answers
  };

  RecordedAnswerServer() {
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { OnRead(*socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  /// The address of the server's root, without a slash at the end.
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

  /// Plays answer to a request of target (path and query, as asked).
  void Play(const QByteArray& target, const Answer& answer) { m_answers.insert(target, answer); }

  /// A file of tests/exchange/recorded_answers.
  static QByteArray Recorded(const char* name) {
    QFile file(QStringLiteral(LITMARK_SOURCE_DIR "/tests/exchange/recorded_answers/") +
               QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
      QTest::qFail("recorded answer missing", __FILE__, __LINE__);
    return file.readAll();
  }

  /// Each request's first line and its Accept header, as received.
  QList<QByteArray> m_requests;

 private:
  void OnRead(QTcpSocket& socket) {
    QByteArray& received = m_received[&socket];
    received += socket.readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    QByteArray accept;
    for (const QByteArray& line : lines)
      if (line.toLower().startsWith("accept:")) accept = line.mid(7).trimmed();
    const QByteArray target = request.value(1);
    m_requests.append(request.value(0) + ' ' + target + " Accept: " + accept);
    m_received.remove(&socket);
    Answer answer{404, "Not Found", "text/plain", "nothing recorded for this address", false};
    if (m_answers.contains(target)) answer = m_answers.value(target);
    if (answer.silent) return;
    QByteArray reply =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    if (!answer.type.isEmpty()) reply += "Content-Type: " + answer.type + "\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) +
             "\r\nConnection: close\r\n\r\n";
    socket.write(reply + answer.body);
    socket.disconnectFromHost();
  }

  QTcpServer m_server;
  QMap<QByteArray, Answer> m_answers;
  QMap<QTcpSocket*, QByteArray> m_received;
};
