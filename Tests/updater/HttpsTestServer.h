#pragma once

#include "TestCertificates.h"

#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QStringList>
#include <QTemporaryDir>

// A small HTTPS server on 127.0.0.1 serving canned answers. It lives on the
// thread that made it, which must run an event loop while a client talks to it.
class HttpsTestServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool endless = false; // streams filler without a length until the client leaves
    };

    explicit HttpsTestServer(const TestCertificates& certificates);
    bool listen();

    // Answers requests for `pathAndQuery` (exactly as the request line has it).
    void serve(const QString& pathAndQuery, const Answer& answer) { answers.insert(pathAndQuery, answer); }
    QString url(const QString& pathAndQuery) const;

    QStringList requests;     // request targets in order of arrival
    qint64 streamedBytes = 0; // filler sent by endless answers
    int streamsLeft = 0;      // endless answers whose client went away
    int failedHandshakes = 0;

private:
    void accept();
    void answer(QSslSocket* socket, const QByteArray& target);
    void stream(QSslSocket* socket);

    QSslServer server;
    QHash<QString, Answer> answers;
};
