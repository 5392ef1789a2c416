/*
 * Gathers each connection's bytes in a buffer of its own until a whole request is there, records
 * it in `requests`, and looks up the answer by the request's target. That answer goes out at once,
 * waits in `heldBack` until the test releases it, or is never sent. A test calls listen() before
 * it builds URLs, because the port is known only then. Sending an answer also closes the
 * connection.
 */
#pragma once

// A local HTTPS server for the support request: a certificate authority and a
// server certificate for 127.0.0.1, and canned answers to POST requests, read
// in full before the answer goes out.

#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <memory>
#include <optional>
#include <utility>

namespace SupportServer {

using Certificates = TestCertificates;

inline std::optional<Certificates> makeCertificates(const QString& folder) {
    return TestCertificates::make(folder, QStringLiteral("Support Test Authority"));
}

// The default is an empty 200. `silent` is looked at before `held`, so an answer with both set is
// never sent.
struct Answer {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool silent = false; // reads the request and never answers
    bool held = false;   // answers only when the test releases it
};

struct Request {
    QByteArray method;
    QByteArray target;
    QByteArray contentType;
    QByteArray body;
};

// Lives on the thread that made it, which runs an event loop while a client talks.
class Server {
public:
    // The certificate and key have to be set before a client connects, as the handshake uses them.
    // The signal comes once a connection is queued, which for QSslServer is after the handshake,
    // so accept() gets encrypted sockets.
    explicit Server(const Certificates& certificates) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificates.server);
        tls.setPrivateKey(certificates.serverKey);
        server.setSslConfiguration(tls);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this] { accept(); });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    void serve(const QByteArray& target, const Answer& answer) { answers.insert(target, answer); }
    // Sends the answers held so far.
    void releaseHeld() {
        // The list is emptied before anything is sent, so an answer held meanwhile waits for the
        // next release. A client that has left shows as a null pointer and is skipped.
        const auto waiting = std::exchange(heldBack, {});
        for (const auto& [socket, answer] : waiting)
            if (socket) send(socket, answer);
    }

    QList<Request> requests;

private:
    void accept() {
        while (server.hasPendingConnections()) {
            auto* socket = qobject_cast<QSslSocket*>(server.nextPendingConnection());
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                // A request may arrive in pieces; until the blank line after the headers is there,
                // the handler just waits for more.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                Request request;
                qsizetype length = 0;
                const QList<QByteArray> head = buffer->left(end).split('\n');
                const QList<QByteArray> line = head.value(0).trimmed().split(' ');
                request.method = line.value(0);
                request.target = line.value(1);
                for (const QByteArray& field : head.mid(1)) {
                    const qsizetype colon = field.indexOf(':');
                    const QByteArray name = field.left(colon).trimmed().toLower();
                    const QByteArray value = field.mid(colon + 1).trimmed();
                    if (name == "content-length") length = value.toLongLong();
                    if (name == "content-type") request.contentType = value;
                }
                // With the headers ending at index 80 and a Content-Length of 20, 104 bytes are
                // needed. Without that header the length is 0 and the body empty.
                if (buffer->size() < end + 4 + length) return;
                request.body = buffer->mid(end + 4, length);
                buffer->clear();
                requests.append(request);
                answer(socket, request.target);
            });
        }
    }

    void answer(QSslSocket* socket, const QByteArray& target) {
        const Answer reply = answers.value(target, Answer{404, "not here", {}, false});
        if (reply.silent) return;
        if (reply.held) {
            heldBack.append({socket, reply});
            return;
        }
        send(socket, reply);
    }

    static void send(QSslSocket* socket, const Answer& reply) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        socket->write(head + reply.body);
        // Closes only after the bytes written above have gone out.
        socket->disconnectFromHost();
    }

    QSslServer server;
    QHash<QByteArray, Answer> answers;
    QList<QPair<QPointer<QSslSocket>, Answer>> heldBack;
};

} // namespace SupportServer
