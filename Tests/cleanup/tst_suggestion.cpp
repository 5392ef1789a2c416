/*
 * Sends suggestion messages to a local TLS server and checks both the request that arrives and how
 * its answer is judged. The certificates are made first and the server is started with them; a
 * test then sets an answer for a path, sends through a session that trusts the server's authority,
 * and compares the outcome and the recorded request. Server and network manager are shared by all
 * tests, so recorded requests and open connections are dropped before each one. The checks on
 * folders, new messages and the endpoint need no network exchange.
 */
#include "CleanupFixture.h"
#include "SupportServer.h"

#include "app/AppSuggestion.h"
#include "model/PathUtil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Failure = AppSuggestion::Failure;
using Outcome = std::optional<Failure>;

namespace {

const QByteArray endpointPath = "/api/app-suggestions";
// Known in advance, so that answers can quote it. It contains letters, without which the upper
// case row of delivery_data would test nothing.
const QString fixedID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// Gives an equal message on each call, because the id that make() chose is replaced. The delivery
// test relies on this when it compares the received body with a second message(). The folder is
// filled in directly, without the checks of SuggestedFolder::make.
AppSuggestion message() {
    AppSuggestion m = AppSuggestion::make(QStringLiteral("Some Tool"), SuggestedFolder{"~/.sometool", 1234});
    m.id = fixedID;
    return m;
}

} // namespace

// Lets an Answer be stored as a column of test data. It has to stand at global scope, before the
// first use in delivery_data.
Q_DECLARE_METATYPE(SupportServer::Answer)

class SuggestionTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    // Empty until initTestCase has made them; trusting() dereferences it and so works only after
    // that.
    std::optional<SupportServer::Certificates> certificates;
    std::unique_ptr<SupportServer::Server> server;
    QNetworkAccessManager manager;

    // The authority made for this run replaces the whole list of trusted ones, so the session
    // accepts the test server and no public site. It keeps a pointer to the manager of this test
    // object, which has to outlive the request.
    AppSuggestion::Session trusting(const QByteArray& path = endpointPath) {
        AppSuggestion::Session session;
        session.manager = &manager;
        session.tls.setCaCertificates({certificates->authority});
        session.endpoint = QUrl(server->url(QString::fromUtf8(path)));
        return session;
    }

    // An empty outcome means the message was delivered. Waiting runs the event loop, without which
    // neither the server nor the reply would make progress in this thread.
    Outcome sendAndWait(const AppSuggestion& m, const AppSuggestion::Session& session) {
        bool finished = false;
        Outcome outcome;
        m.send(session, [&](Outcome o) {
            outcome = o;
            finished = true;
        });
        if (!QTest::qWaitFor([&] { return finished; }, 30'000)) qWarning("no outcome");
        return outcome;
    }

private slots:
    void initTestCase() {
        certificates = SupportServer::makeCertificates(scratch.path());
        QVERIFY(certificates);
        server = std::make_unique<SupportServer::Server>(*certificates);
        QVERIFY(server->listen());
    }
    void init() {
        // Each exchange on a fresh connection, so no answer leaks into the next.
        manager.clearConnectionCache();
        // The list grows over the whole run otherwise, and the tests that expect exactly one
        // request, or none, would count those of earlier rows.
        server->requests.clear();
    }

    void acceptedFolders_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("accepted");
        // Rows are built from the real home folder, since the accepted form replaces it with "~".
        const QString h = PathUtil::home();
        QTest::newRow("home itself") << h << qint64(1) << QString();
        QTest::newRow("a folder below home") << h + "/.sometool" << qint64(1) << "~/.sometool";
        QTest::newRow("outside home") << "/opt/tool" << qint64(1) << QString();
        QTest::newRow("refused by the path policy") << h + "/.ssh/keys" << qint64(1) << QString();
        QTest::newRow("a protected folder") << h + "/Documents" << qint64(1) << QString();
        QTest::newRow("size 0") << h + "/x" << qint64(0) << "~/x";
        QTest::newRow("negative size") << h + "/x" << qint64(-1) << QString();
        // The limit counts the shortened path: "~/" and 510 letters make 512. The full path is
        // longer than that, and the row is still accepted. One more letter in the next row gives
        // 513, which is refused.
        QTest::newRow("512 code units")
            << h + "/" + QString(510, 'a') << qint64(1) << "~/" + QString(510, 'a');
        QTest::newRow("513 code units") << h + "/" + QString(511, 'a') << qint64(1) << QString();
    }
    void acceptedFolders() {
        QFETCH(QString, path);
        QFETCH(qint64, bytes);
        QFETCH(QString, accepted);
        const auto folder = SuggestedFolder::make(path, bytes);
        // A refused folder compares as an empty string, so one column holds both the expected path
        // and the refusal.
        QCOMPARE(folder ? folder->path : QString(), accepted);
        if (folder) QCOMPARE(folder->bytes, bytes);
    }

    void newMessage() {
        const AppSuggestion a = AppSuggestion::make("Tool", std::nullopt);
        // This is 2^53 + 1, the first whole number a double cannot hold; passed through one it
        // would come out as 9007199254740992.
        const AppSuggestion b = AppSuggestion::make("Tool", SuggestedFolder{"~/x", 9'007'199'254'740'993});
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(a.id)
                    .hasMatch());
        QVERIFY(a.id != b.id);
        QCOMPARE(a.platform, QString("linux"));
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(a.osVersion).hasMatch());

        const QJsonObject without = QJsonDocument::fromJson(a.json()).object();
        // Without a folder the key is left out altogether, not written as null. keys() returns
        // them sorted, so the order says nothing about the text sent.
        QCOMPARE(without.keys(), QStringList({"app", "id", "osVersion", "platform"}));
        const QJsonObject with = QJsonDocument::fromJson(b.json()).object();
        QCOMPARE(with.value("folder").toString(), QString("~/x"));
        // A JSON integer, exact beyond the precision of a double.
        QVERIFY(b.json().contains("\"bytes\":9007199254740993"));
    }

    // The host is joined to its neighbours as a string literal at compile time, so the build has
    // to define it with its quotes.
    void endpointIsTheBuildSetting() {
        QCOMPARE(AppSuggestion::endpoint().toString(),
                 QStringLiteral("https://" DUSTREL_SUPPORT_HOST "/api/app-suggestions"));
    }

    void delivery_data() {
        using SupportServer::Answer;
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("outcome"); // -1 success, else the failure kind
        // The extra field shows that an answer may carry more than the id.
        const QByteArray same = "{\"id\":\"" + fixedID.toUtf8() + "\",\"note\":\"thanks\"}";
        const int bad = int(Failure::Kind::badServerResponse);
        QTest::newRow("201 with the same id and more") << Answer{201, same, {}, false} << -1;
        QTest::newRow("200 with the same id") << Answer{200, same, {}, false} << -1;
        // The id has to come back letter for letter; the same UUID in another case does not count.
        QTest::newRow("id in upper case")
            << Answer{200, "{\"id\":\"" + fixedID.toUpper().toUtf8() + "\"}", {}, false} << bad;
        QTest::newRow("another id") << Answer{200, "{\"id\":\"1\"}", {}, false} << bad;
        QTest::newRow("id not a string") << Answer{200, "{\"id\":1}", {}, false} << bad;
        QTest::newRow("no JSON") << Answer{200, "thanks", {}, false} << bad;
        QTest::newRow("a JSON array") << Answer{200, "[\"" + fixedID.toUtf8() + "\"]", {}, false} << bad;
        QTest::newRow("204") << Answer{204, QByteArray(), {}, false} << bad;
        // A matching id does not make up for a failing status.
        QTest::newRow("500 with the right id") << Answer{500, same, {}, false} << bad;
        QTest::newRow("redirect") << Answer{302, same, {{"Location", "/api/elsewhere"}}, false} << bad;
    }
    void delivery() {
        QFETCH(SupportServer::Answer, answer);
        QFETCH(int, outcome);
        server->serve(endpointPath, answer);
        // The redirect's target would answer with a full success. Following it would turn the
        // expected failure into -1, and the request count below would no longer be 1.
        server->serve("/api/elsewhere", {200, "{\"id\":\"" + fixedID.toUtf8() + "\"}", {}, false});
        const Outcome result = sendAndWait(message(), trusting());
        QCOMPARE(result ? int(result->kind) : -1, outcome);
        QCOMPARE(server->requests.size(), 1);
        const SupportServer::Request& request = server->requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, endpointPath);
        QCOMPARE(request.contentType, QByteArray("application/json"));
        QCOMPARE(request.body, message().json());
    }

    void aSilentServerTimesOut() {
        server->serve(endpointPath, {200, {}, {}, true});
        AppSuggestion::Session session = trusting();
        // Far below the 30 seconds of sendAndWait, so the outcome comes from the session's own
        // limit.
        session.timeoutMs = 500;
        const Outcome result = sendAndWait(message(), session);
        // Stops the test here when there is no failure; the next lines read through the optional.
        QVERIFY(result);
        QCOMPARE(result->kind, Failure::Kind::transport);
        QVERIFY(result->error != QNetworkReply::NoError);
    }

    void anUntrustedServerIsATransportFailure() {
        server->serve(endpointPath, {200, "{\"id\":\"" + fixedID.toUtf8() + "\"}", {}, false});
        AppSuggestion::Session session = trusting();
        // The default configuration does not know the authority made for this run, so the
        // handshake fails before any request is written and the server records none.
        session.tls = QSslConfiguration::defaultConfiguration();
        const Outcome result = sendAndWait(message(), session);
        QVERIFY(result);
        QCOMPARE(result->kind, Failure::Kind::transport);
        QVERIFY(server->requests.isEmpty());
    }

    // The request holds nothing of the model: the model may go while it is out,
    // and its answer still reaches the one who sent it.
    void theModelGoesWhileARequestIsOut() {
        // The last flag keeps the answer back until releaseHeld().
        server->serve("/held", {200, "{\"id\":\"" + fixedID.toUtf8() + "\"}", {}, false, true});
        auto model = std::make_unique<AppModel>(CleanupFixture::quietServices());
        model->setSuggestionDraft(AppSuggestionDraft{});
        bool finished = false;
        Outcome outcome;
        message().send(trusting("/held"), [&](Outcome o) {
            outcome = o;
            finished = true;
        });
        // The model may go only once the request has reached the server; otherwise the test would
        // not cover a request under way.
        QTRY_COMPARE(server->requests.size(), 1);
        model.reset();
        // Shows that the answer was still held when the model went.
        QVERIFY(!finished);
        server->releaseHeld();
        QTRY_VERIFY(finished);
        QVERIFY(!outcome);
    }

    void onlyHttpsIsContacted() {
        AppSuggestion::Session session = trusting();
        // Host, port and path stay as they are, so the scheme alone decides.
        session.endpoint.setScheme("http");
        const Outcome result = sendAndWait(message(), session);
        QVERIFY(result);
        QCOMPARE(result->kind, Failure::Kind::transport);
        QVERIFY(server->requests.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SuggestionTest)
#include "tst_suggestion.moc"
