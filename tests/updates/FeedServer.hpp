#pragma once

#include "TestCertificates.hpp"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <functional>

class QSslSocket;

namespace kvip::testing {

// One HTTP request as the server received it.
struct ReceivedRequest {
    QByteArray path;
    QByteArray head; // the request line and headers
};

// A local HTTPS server on 127.0.0.1 that answers each request the way a test tells it to.
class FeedServer : public QObject {
public:
    explicit FeedServer(const ServerIdentity& identity);

    quint16 port() const { return server_.serverPort(); }

    // What to do with a request; the default answers 404.
    std::function<void(QSslSocket*, const ReceivedRequest&)> respond;
    QList<ReceivedRequest> requests;
    int closedConnections = 0;

    // Answers and closes the connection. Without a length the body ends with the connection.
    static void reply(QSslSocket* socket, int status, const QByteArray& body,
                      bool withLength = true, const QByteArray& extraHeaders = {});
    static void redirect(QSslSocket* socket, const QByteArray& location,
                         const QByteArray& extraHeaders = {});
    // Sends a 200 head without a length, then one byte every interval, for ever.
    static void trickle(QSslSocket* socket, int intervalMs);
    // Sends a 200 head without a length, then as much body as the client takes, for ever.
    static void flood(QSslSocket* socket);

private:
    void accept();
    void read(QSslSocket* socket);

    QSslServer server_;
};

} // namespace kvip::testing
