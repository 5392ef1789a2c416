#include "model/RulesUpdater.h"

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QtTest>

// A catalogue check whose host has no address ends without loading the TLS
// libraries: an offline start keeps their megabytes out of the window. Its own
// process, so that nothing else has loaded them first.
class TestOfflineCheck : public QObject {
    Q_OBJECT
private slots:
    void unknownHostLoadsNoTls();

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

QTEST_GUILESS_MAIN(TestOfflineCheck)
#include "tst_offlinecheck.moc"
