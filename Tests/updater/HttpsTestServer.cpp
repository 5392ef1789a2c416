#include "HttpsTestServer.h"

#include "model/Shell.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>

namespace {

const QString openssl = QStringLiteral("/usr/bin/openssl");

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool run(const QStringList& arguments) {
    const Shell::RunResult result = Shell::run(openssl, arguments, 60);
    if (!result.ok)
        qWarning("openssl %s failed: %s", qPrintable(arguments.join(' ')), qPrintable(result.output));
    return result.ok;
}

} // namespace

std::optional<TestCertificates> TestCertificates::make(const QString& folder) {
    const QDir dir(folder);
    const QString ext = dir.filePath("server.ext");
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly)) return std::nullopt;
    extFile.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n");
    extFile.close();

    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (!run(QStringList{"req", "-x509"} + ec +
             QStringList{"-keyout", dir.filePath("ca.key"), "-out", dir.filePath("ca.pem"), "-days", "2",
                         "-subj", "/CN=Catalogue Test Authority", "-addext",
                         "basicConstraints=critical,CA:TRUE", "-addext",
                         "keyUsage=critical,keyCertSign,cRLSign"}) ||
        !run(QStringList{"req"} + ec +
             QStringList{"-keyout", dir.filePath("server.key"), "-out", dir.filePath("server.csr"), "-subj",
                         "/CN=127.0.0.1"}) ||
        !run({"x509", "-req", "-in", dir.filePath("server.csr"), "-CA", dir.filePath("ca.pem"), "-CAkey",
              dir.filePath("ca.key"), "-CAcreateserial", "-out", dir.filePath("server.pem"), "-days", "2",
              "-extfile", ext}))
        return std::nullopt;

    TestCertificates certificates{QSslCertificate(fileBytes(dir.filePath("ca.pem"))),
                                  QSslCertificate(fileBytes(dir.filePath("server.pem"))),
                                  QSslKey(fileBytes(dir.filePath("server.key")), QSsl::Ec)};
    if (certificates.authority.isNull() || certificates.server.isNull() || certificates.serverKey.isNull())
        return std::nullopt;
    return certificates;
}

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
    return server.listen(QHostAddress::LocalHost);
}

QString HttpsTestServer::url(const QString& pathAndQuery) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(server.serverPort()).arg(pathAndQuery);
}

void HttpsTestServer::accept() {
    while (server.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(server.nextPendingConnection());
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            answer(socket, requestLine.value(1));
        });
    }
}

void HttpsTestServer::answer(QSslSocket* socket, const QByteArray& target) {
    requests.append(QString::fromUtf8(target));
    const auto found = answers.constFind(QString::fromUtf8(target));
    const Answer reply = found == answers.cend() ? Answer{404, "not here", {}, false} : *found;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (!reply.endless) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    socket->write(head + "\r\n");
    if (!reply.endless) {
        socket->write(reply.body);
        socket->disconnectFromHost();
        return;
    }
    // Keep a little filler queued for as long as the client listens.
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, socket] { stream(socket); });
    connect(socket, &QSslSocket::bytesWritten, this, [this, socket] { stream(socket); });
    stream(socket);
}

void HttpsTestServer::stream(QSslSocket* socket) {
    static const QByteArray filler(64 * 1024, 'f');
    while (socket->state() == QAbstractSocket::ConnectedState &&
           socket->bytesToWrite() + socket->encryptedBytesToWrite() < 4 * filler.size()) {
        socket->write(filler);
        streamedBytes += filler.size();
    }
}
