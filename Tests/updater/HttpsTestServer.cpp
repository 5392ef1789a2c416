/*
 * Answers HTTPS requests on the local machine with replies a test has stored beforehand. accept
 * gathers each request up to its blank line, answer looks up its target and sends the reply, and
 * stream keeps an endless reply going. Along the way the server records targets, failed handshakes
 * and streamed bytes. Everything after listen runs on signals, so an event loop has to turn.
 */
#include "HttpsTestServer.h"

#include <QSslConfiguration>

HttpsTestServer::HttpsTestServer(const TestCertificates& certificates) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificates.server);
    tls.setPrivateKey(certificates.serverKey);
    server.setSslConfiguration(tls);
    connect(&server, &QTcpServer::pendingConnectionAvailable, this, &HttpsTestServer::accept);
    connect(&server, &QSslServer::errorOccurred, this, [this] { ++failedHandshakes; });
    connect(&server, &QSslServer::sslErrors, this, [this] { ++failedHandshakes; });
}

bool HttpsTestServer::listen() {
    // No port is given, so the system picks a free one. url reads that port and is therefore
    // useful only after this call.
    return server.listen(QHostAddress::LocalHost);
}

QString HttpsTestServer::url(const QString& pathAndQuery) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(server.serverPort()).arg(pathAndQuery);
}

void HttpsTestServer::accept() {
    // Several connections may be waiting by the time the signal is handled, so all of them are
    // taken.
    while (server.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(server.nextPendingConnection());
        // One buffer per connection, kept alive by the lambda that captures it.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // A request can arrive in pieces; without the blank line that ends its head, the next
            // read continues it.
            if (end < 0) return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            // The target is the second word: "GET /a?b=1 HTTP/1.1" gives "/a?b=1". value returns
            // an empty array if there is no such word, where plain indexing would fail.
            answer(socket, requestLine.value(1));
        });
    }
}

void HttpsTestServer::answer(QSslSocket* socket, const QByteArray& target) {
    requests.append(QString::fromUtf8(target));
    const auto found = answers.constFind(QString::fromUtf8(target));
    // The lookup takes the target as a whole, query included, so "/a" does not answer "/a?b=1".
    // What is not stored gets a 404.
    const Answer reply = found == answers.cend() ? Answer{404, "not here", {}, false} : *found;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // An endless reply has no length to state; leaving the header out makes the client read until
    // the connection closes.
    if (!reply.endless) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    socket->write(head + "\r\n");
    if (!reply.endless) {
        socket->write(reply.body);
        // Closes only after the queued bytes are written, so the client gets the whole body.
        socket->disconnectFromHost();
        return;
    }
    // Keep a little filler queued for as long as the client listens.
    connect(socket, &QSslSocket::disconnected, this, [this] { ++streamsLeft; });
    // Data waits first as plain and then as encrypted bytes, so progress on either side is a
    // chance to refill.
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, socket] { stream(socket); });
    connect(socket, &QSslSocket::bytesWritten, this, [this, socket] { stream(socket); });
    stream(socket);
}

void HttpsTestServer::stream(QSslSocket* socket) {
    static const QByteArray filler(64 * 1024, 'f');
    // Fills up to 4 blocks of 65'536 bytes, 262'144 in all. With 200'000 bytes waiting one more
    // block goes in, and at 265'536 the loop stops. Without the limit the queue would grow in
    // memory for as long as the client stays connected.
    while (socket->state() == QAbstractSocket::ConnectedState &&
           socket->bytesToWrite() + socket->encryptedBytesToWrite() < 4 * filler.size()) {
        socket->write(filler);
        // Counts bytes when they are queued, so the figure can run ahead of what the client has
        // received.
        streamedBytes += filler.size();
    }
}
