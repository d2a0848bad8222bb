/*
 * Plays an HTTPS server for the tests on the event loop. Each accepted socket gathers bytes in a
 * property of its own until the request head is complete; the head is then recorded in requests
 * and handed to the respond callback, once per connection. The callback answers through reply,
 * redirect, trickle or flood, or leaves the client waiting.
 */
#include "FeedServer.hpp"

#include <QSslSocket>
#include <QTimer>
#include <stdexcept>

namespace kvip::testing {

namespace {

constexpr const char* bufferProperty = "requestBuffer";

QByteArray head(int status, const QByteArray& headers) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nConnection: close\r\n" + headers +
           "\r\n";
}

} // namespace

FeedServer::FeedServer(const ServerIdentity& identity) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(identity.chain);
    tls.setPrivateKey(identity.key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &FeedServer::accept);
    // No port is given, so the system picks a free one, which port() reports.
    if (!server_.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("the feed server cannot listen");
    }
    respond = [](QSslSocket* socket, const ReceivedRequest&) { reply(socket, 404, "missing"); };
}

void FeedServer::accept() {
    while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            ++closedConnections;
            socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected may raise no new signal, so they are
        // fetched here; with none, read() just returns.
        read(socket);
    }
}

void FeedServer::read(QSslSocket* socket) {
    auto buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(bufferProperty, buffer);
    const auto end = buffer.indexOf("\r\n\r\n");
    // A head may arrive in pieces, and bytes after an answered one must not call respond again.
    if (end < 0 || socket->property("answered").toBool()) {
        return;
    }
    socket->setProperty("answered", true);
    // Splitting "GET /updates.json HTTP/1.1" at the spaces gives the path as item 1; value()
    // yields an empty path if there is no such item.
    ReceivedRequest request{buffer.split(' ').value(1), buffer.left(end)};
    requests.append(request);
    respond(socket, request);
}

void FeedServer::reply(QSslSocket* socket, int status, const QByteArray& body, bool withLength,
                       const QByteArray& extraHeaders) {
    auto headers = extraHeaders;
    if (withLength) {
        headers += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    socket->write(head(status, headers) + body);
    socket->disconnectFromHost(); // after everything written has gone out
}

void FeedServer::redirect(QSslSocket* socket, const QByteArray& location,
                          const QByteArray& extraHeaders) {
    reply(socket, 302, {}, true, "Location: " + location + "\r\n" + extraHeaders);
}

void FeedServer::trickle(QSslSocket* socket, int intervalMs) {
    socket->write(head(200, {}));
    // The socket owns the timer, so the ticks end when the socket is deleted.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
    timer->start(intervalMs);
}

void FeedServer::flood(QSslSocket* socket) {
    socket->write(head(200, {}));
    const auto topUp = [socket] {
        static const QByteArray chunk(16384, ' ');
        // Filling pauses once 4 * 16384 = 65536 bytes are queued and resumes as they go out, so a
        // slow client does not make the queue grow without end.
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * chunk.size()) {
            socket->write(chunk);
        }
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, topUp);
    topUp();
}

} // namespace kvip::testing
