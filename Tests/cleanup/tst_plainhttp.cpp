// A support endpoint that is not HTTPS is never contacted: a plain listener
// on this machine sees no connection at all, and the message fails as a
// transport failure without being sent.

#include "app/AppSuggestion.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class PlainHttpTest : public QObject {
    Q_OBJECT

private slots:
    void aPlainEndpointIsNeverContacted_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("http") << "http://127.0.0.1:%1/api/app-suggestions";
        QTest::newRow("http in capitals") << "HTTP://127.0.0.1:%1/api/app-suggestions";
        QTest::newRow("another scheme on the port") << "ftp://127.0.0.1:%1/api/app-suggestions";
    }
    void aPlainEndpointIsNeverContacted() {
        QFETCH(QString, endpoint);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        int connections = 0;
        // Whoever connects is counted and cut off at once, so nothing waits on it.
        connect(&listener, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = listener.nextPendingConnection()) {
                ++connections;
                socket->abort();
                socket->deleteLater();
            }
        });

        QNetworkAccessManager manager;
        AppSuggestion::Session session;
        session.manager = &manager;
        session.endpoint = QUrl(endpoint.arg(listener.serverPort()));
        QCOMPARE(session.endpoint.port(), int(listener.serverPort()));
        bool finished = false;
        std::optional<AppSuggestion::Failure> outcome;
        AppSuggestion::make(QStringLiteral("Some Tool"), std::nullopt)
            .send(session, [&](std::optional<AppSuggestion::Failure> failure) {
                outcome = failure;
                finished = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 30'000);

        QVERIFY(outcome);
        QCOMPARE(outcome->kind, AppSuggestion::Failure::Kind::transport);
        QCOMPARE(connections, 0);
        QVERIFY(!listener.hasPendingConnections());
    }
};

QTEST_GUILESS_MAIN(PlainHttpTest)
#include "tst_plainhttp.moc"
