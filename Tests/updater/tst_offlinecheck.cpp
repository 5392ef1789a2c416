#include "model/RulesUpdater.h"

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTcpServer>
#include <QtTest>

// A catalogue check whose host has no address ends without loading the TLS
// libraries: an offline start keeps their megabytes out of the window. Its own
// process, so that nothing else has loaded them first.
class TestOfflineCheck : public QObject {
    Q_OBJECT
private slots:
    void unknownHostLoadsNoTls();
    void reservedNameAsksNobody_data();
    void reservedNameAsksNobody();

private:
    static bool tlsLoaded() {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly)) return false;
        const QByteArray text = maps.readAll();
        return text.contains("libssl") || text.contains("libcrypto") || text.contains("/tls/");
    }
};

void TestOfflineCheck::unknownHostLoadsNoTls() {
    // No proxy would take the request instead, whatever the environment says.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVERIFY(!tlsLoaded());

    QString failure;
    try {
        RulesUpdater::download(QUrl(QStringLiteral("https://catalogue.dustrel.invalid/rules/catalog.json")));
    } catch (const RulesUpdater::TransportError& error) {
        failure = QString::fromUtf8(error.what());
    }
    QCOMPARE(failure, QStringLiteral("Host catalogue.dustrel.invalid not found"));
    QVERIFY(!tlsLoaded());
}

// A name under "invalid" never exists, not even for a proxy: it fails at once,
// and the proxy that would take any other request is never contacted.
void TestOfflineCheck::reservedNameAsksNobody_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("below it") << "catalogue.dustrel.invalid" << true;
    QTest::newRow("the name itself") << "invalid" << true;
    QTest::newRow("capitals") << "Catalogue.Dustrel.INVALID" << true;
    QTest::newRow("fully qualified") << "catalogue.dustrel.invalid." << true;
    QTest::newRow("only alike") << "catalogue.invalid-name.example" << false;
}

void TestOfflineCheck::reservedNameAsksNobody() {
    QFETCH(QString, host);
    QFETCH(bool, reserved);
    QTcpServer proxy;
    QVERIFY(proxy.listen(QHostAddress::LocalHost));
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
    RulesUpdater::Transport transport;
    transport.resourceTimeoutMs = 1500;

    QString failure;
    try {
        RulesUpdater::download(QUrl(QStringLiteral("https://%1/rules/catalog.json").arg(host)), transport);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVERIFY(!failure.isEmpty());
    if (reserved) {
        QCOMPARE(failure, QStringLiteral("Host %1 not found").arg(QUrl(QStringLiteral("https://") + host).host()));
        QVERIFY(!proxy.hasPendingConnections());
        QVERIFY(!proxy.waitForNewConnection(50));
    } else {
        QVERIFY(proxy.hasPendingConnections() || proxy.waitForNewConnection(50));
    }
}

QTEST_GUILESS_MAIN(TestOfflineCheck)
#include "tst_offlinecheck.moc"
