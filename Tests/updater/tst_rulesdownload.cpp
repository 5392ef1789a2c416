/*
 * Calls RulesUpdater::download on a local HTTPS server and compares both the outcome and the exact
 * list of requests that reached it. The first path segment of a URL picks the scenario:
 * initTestCase registers the canned answers once, and each table row names a path together with
 * what must come of it. attempt() turns a result or an exception into one short text, so that rows
 * can state successes and failures alike. Server, keys and certificates are shared by the tests,
 * which clear the request list before relying on it. The last test puts the same download inside a
 * whole updater check, down to the cache folder.
 */
#include "CatalogFixture.h"
#include "HttpsTestServer.h"
#include "model/RulesUpdater.h"

#include <QTemporaryDir>
#include <QtTest>

// Downloads over real HTTPS from a server on 127.0.0.1 whose certificate a test
// authority signed; the client trusts that authority and nothing else.
class TestRulesDownload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void download_data();
    void download();
    void untrustedCertificateIsRefused();
    void plainHttpIsNeverRequested();
    void unknownHostFailsAsTheRequestWould();
    void checkInstallsOverHttps();

private:
    // "ok", or the error as "http 404", "invalid: <text>", "badSignature",
    // "tooLarge" or "transport: <text>".
    QString attempt(const QUrl& url, const RulesUpdater::Transport& transport,
                    SignedRulesCatalog* result = nullptr);

    // Holds the certificates as well as the last test's cache folder and settings file, and is
    // deleted with the test object.
    QTemporaryDir scratch;
    TestKeyPair keys;
    std::optional<TestCertificates> certificates;
    std::unique_ptr<HttpsTestServer> server;
    // Accepts only the test authority. A default-made Transport, which does not know that
    // authority, serves as the counterpart in untrustedCertificateIsRefused.
    RulesUpdater::Transport trusting;
    // Version 21 with its signature inside. The bare catalogue below is version 22 and needs a
    // signature file of its own, so the version tells which of the two arrived.
    SignedRulesCatalog envelope;
    QByteArray bare;
};

void TestRulesDownload::initTestCase() {
    keys = TestKeyPair::make();
    certificates = TestCertificates::make(scratch.path(), QStringLiteral("Catalogue Test Authority"));
    // A failure here ends initTestCase, and QtTest then runs none of the tests, so they can use
    // the server without checking it.
    QVERIFY(certificates);
    server = std::make_unique<HttpsTestServer>(*certificates);
    QVERIFY(server->listen());
    // Replaces the list of authorities instead of adding to it, so the system's own do not count.
    trusting.tls.setCaCertificates({certificates->authority});

    envelope = keys.signedCatalog(cleanCatalog(21));
    bare = cleanCatalog(22);
    const QByteArray detached = keys.sign(bare).toBase64() + "\n";

    server->serve("/a/rules/catalog.json", {200, envelope.encode()});
    server->serve("/b/rules/catalog.json?edition=3", {200, bare});
    // The suffix belongs to the path and the query stays behind it: catalog.json?edition=3 has its
    // signature at catalog.json.sig?edition=3.
    server->serve("/b/rules/catalog.json.sig?edition=3", {200, detached});
    server->serve("/c/old", {302, {}, {{"Location", "/a/rules/catalog.json"}}});
    // Points at an answer that exists, on the same host and port, so only the scheme can be the
    // reason for a refusal.
    server->serve(
        "/d/old",
        {301, {}, {{"Location", server->url("/a/rules/catalog.json").replace("https:", "http:").toUtf8()}}});
    server->serve("/f/rules/catalog.json", {200, QByteArray(RulesUpdater::maxBodyBytes + 1, ' ')});
    server->serve("/g/rules/catalog.json", {200, {}, {}, true});
    server->serve("/h/rules/catalog.json", {200, bare});
    // The catalogue itself is good, which leaves the signature's size, one byte over its own
    // limit, as the only fault.
    server->serve("/h/rules/catalog.json.sig",
                  {200, QByteArray(RulesUpdater::maxSignatureBodyBytes + 1, 'A')});
    server->serve("/i/rules/catalog.json", {200, bare});
    server->serve("/i/rules/catalog.json.sig", {200, "not base64!"});
    // No signature is registered for this path, and nothing at all under /e/: both requests get a
    // 404.
    server->serve("/j/rules/catalog.json", {200, bare});
}

// The result is written only on success; after an error the caller's object is as it was.
// Exceptions of other types are not caught here and reach the caller.
QString TestRulesDownload::attempt(const QUrl& url, const RulesUpdater::Transport& transport,
                                   SignedRulesCatalog* result) {
    try {
        const SignedRulesCatalog catalog = RulesUpdater::download(url, transport);
        if (result) *result = catalog;
        return "ok";
    } catch (const RulesUpdater::UpdateError& error) {
        switch (error.kind) {
        case RulesUpdater::UpdateError::http:
            return QStringLiteral("http %1").arg(error.status);
        case RulesUpdater::UpdateError::invalid:
            return "invalid: " + error.message;
        case RulesUpdater::UpdateError::tooLarge:
            return "tooLarge";
        case RulesUpdater::UpdateError::badSignature:
            return "badSignature";
        }
    } catch (const RulesUpdater::TransportError& error) {
        return QStringLiteral("transport: ") + error.what();
    }
    // Reached only by an UpdateError whose kind the switch does not list.
    return "unknown";
}

// The requests column is as much a part of the expectation as the outcome: one request too many,
// too few or out of order fails the row.
void TestRulesDownload::download_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("version"); // of the catalogue received, when "ok"

    // The signature comes with the envelope, so a second request would be a mistake.
    QTest::newRow("envelope") << "/a/rules/catalog.json"
                              << "ok" << QStringList{"/a/rules/catalog.json"} << 21;
    QTest::newRow("bare-with-detached-signature")
        << "/b/rules/catalog.json?edition=3"
        << "ok" << QStringList{"/b/rules/catalog.json?edition=3", "/b/rules/catalog.json.sig?edition=3"}
        << 22;
    QTest::newRow("redirect-within-https") << "/c/old"
                                           << "ok" << QStringList{"/c/old", "/a/rules/catalog.json"} << 21;
    // The redirect itself is fetched over HTTPS; its target must not show up in the list.
    QTest::newRow("redirect-to-plain-http") << "/d/old"
                                            << "invalid: Invalid response" << QStringList{"/d/old"} << 0;
    QTest::newRow("not-found") << "/e/rules/catalog.json"
                               << "http 404" << QStringList{"/e/rules/catalog.json"} << 0;
    QTest::newRow("body-one-byte-over-limit")
        << "/f/rules/catalog.json"
        << "invalid: Invalid response" << QStringList{"/f/rules/catalog.json"} << 0;
    // A body without a length that never ends: only stopping at the limit ends it.
    QTest::newRow("body-without-end")
        << "/g/rules/catalog.json"
        << "invalid: Invalid response" << QStringList{"/g/rules/catalog.json"} << 0;
    // Two requests prove that the catalogue passed and the signature was what got refused. The
    // next two rows rely on the same distinction.
    QTest::newRow("signature-over-limit")
        << "/h/rules/catalog.json"
        << "invalid: Invalid response" << QStringList{"/h/rules/catalog.json", "/h/rules/catalog.json.sig"}
        << 0;
    QTest::newRow("signature-not-base64")
        << "/i/rules/catalog.json"
        << "badSignature" << QStringList{"/i/rules/catalog.json", "/i/rules/catalog.json.sig"} << 0;
    QTest::newRow("signature-missing")
        << "/j/rules/catalog.json"
        << "http 404" << QStringList{"/j/rules/catalog.json", "/j/rules/catalog.json.sig"} << 0;
}

void TestRulesDownload::download() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(QStringList, requests);
    QFETCH(int, version);
    // The server outlives the rows, so without this the requests of earlier rows would be compared
    // too.
    server->requests.clear();
    server->streamsLeft = 0;

    SignedRulesCatalog received;
    QCOMPARE(attempt(QUrl(server->url(path)), trusting, &received), expected);
    QCOMPARE(server->requests, requests);
    if (expected == "ok") {
        QVERIFY(received.isSignedByAnyOf({keys.publicKey}));
        // Compares the bytes and not just a version, since the signature covers exactly these
        // bytes.
        QCOMPARE(received.rules, version == 21 ? envelope.rules : bare);
    }
    // That body ends only when the client leaves: it refused it (above) instead
    // of reading on until its time-out, and it closed the connection.
    if (path.startsWith("/g/")) QTRY_COMPARE_WITH_TIMEOUT(server->streamsLeft, 1, 30'000);
}

// The handshake fails before any HTTP is spoken, so the server sees no request. Only the prefix is
// compared because the rest of the text comes from the network layer.
void TestRulesDownload::untrustedCertificateIsRefused() {
    server->requests.clear();
    const QString outcome = attempt(QUrl(server->url("/a/rules/catalog.json")), RulesUpdater::Transport());
    QVERIFY2(outcome.startsWith("transport: "), qPrintable(outcome));
    QVERIFY(server->requests.isEmpty());
}

void TestRulesDownload::plainHttpIsNeverRequested() {
    server->requests.clear();
    // An earlier test may already have raised this count, so it is compared with its value at the
    // start and not with zero.
    const int handshakesBefore = server->failedHandshakes;
    const QString http = server->url("/a/rules/catalog.json").replace("https:", "http:");
    QCOMPARE(attempt(QUrl(http), trusting), QStringLiteral("invalid: Invalid response"));
    QVERIFY(server->requests.isEmpty());
    QCOMPARE(server->failedHandshakes, handshakesBefore);
}

// Names under "invalid" are reserved and never resolve, so the result does not depend on the
// network the test runs in.
void TestRulesDownload::unknownHostFailsAsTheRequestWould() {
    QCOMPARE(attempt(QUrl(QStringLiteral("https://catalogue.dustrel.invalid/rules/catalog.json")), trusting),
             QStringLiteral("transport: Host catalogue.dustrel.invalid not found"));
}

void TestRulesDownload::checkInstallsOverHttps() {
    const QString folder = scratch.filePath("cache/Dustrel");
    int installs = 0;
    // A copy for the lambda to keep, so that the updater's thread does not reach into this test
    // object.
    const RulesUpdater::Transport transport = trusting;
    RulesUpdater updater(
        folder, {keys.publicKey}, [] { return 20; }, [&installs] { ++installs; },
        UserDefaults(scratch.filePath("settings.conf")),
        [transport](const QUrl& url) { return RulesUpdater::download(url, transport); });

    // The check runs on the updater's thread; this thread keeps serving.
    auto future = updater.check(false, QUrl(server->url("/b/rules/catalog.json?edition=3")));
    // Waiting this way keeps the event loop running. A plain waitForFinished() would block the
    // thread the server lives on, and the download could not get its answer.
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30'000);
    QCOMPARE(future.result(), RulesUpdater::Outcome::makeUpdated(22));
    // A plain int is enough because it is read only after the future has finished.
    QCOMPARE(installs, 1);
    QCOMPARE(RulesUpdater::cachedRules(folder, {keys.publicKey})->version, 22);
}

QTEST_GUILESS_MAIN(TestRulesDownload)
#include "tst_rulesdownload.moc"
