/*
 * Tests how RulesUpdater decides whether to download, what to refuse and what to store, with a
 * lambda standing in for the network. makeUpdater() wires an updater to a temporary folder, a
 * settings file and two counters; a test then starts check() and takes the future apart with
 * await() when it should succeed or with failure() when it should not. Afterwards it looks at the
 * outcome, the counters and the stored file, because a refusal has to leave all of them untouched.
 * The clock, the environment and the standard settings belong to the whole process, so init() and
 * cleanup() set and reset them around every row. Only the last test uses the program's shared
 * updater and the real download.
 */
#include "CatalogFixture.h"
#include "model/RulesUpdater.h"
#include "platform/Clock.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

// QTest::addColumn needs the type to be known to Qt's meta-type system; refusals_data has a column
// of it.
Q_DECLARE_METATYPE(SignedRulesCatalog)

// The check, the install and their refusals, with the download replaced.
class TestRulesUpdater : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void configuredURL_data();
    void configuredURL();
    void installsNewer();
    void versionsBeyond32Bits();
    void notNewer_data();
    void notNewer();
    void refusals_data();
    void refusals();
    void failedWriteChangesNothing();
    void oncePerDayPerURL();
    void failedCheckCountsForTheDay();
    void concurrentCallersShareOneCheck_data();
    void concurrentCallersShareOneCheck();
    void sharedUpdaterRefusesPlainHttp();

private:
    // The counters are atomic because the updater calls back from its own thread while the test
    // reads them from this one.
    struct Harness {
        std::unique_ptr<RulesUpdater> updater;
        std::atomic<int> loads = 0;
        std::atomic<int> installs = 0;
    };
    // An updater on `folder` whose download answers with `answer`.
    std::unique_ptr<Harness> makeUpdater(std::function<SignedRulesCatalog(const QUrl&)> answer,
                                         qint64 minimumVersion = 10);

    TestKeyPair keys;
    // A pointer, so that init() can put a fresh folder in place of the last one, which is deleted
    // with its contents.
    std::unique_ptr<QTemporaryDir> scratch;
    // Only a path: init() does not create the folder, so a first install also has to cope with its
    // absence.
    QString folder;
    QString settingsFile;
};

namespace {

const QUrl catalogURL(QStringLiteral("https://rules.example.test/rules/catalog.json"));
// A fixed instant in UTC lets oncePerDayPerURL compare the stored time exactly, in whatever time
// zone it runs.
const QDateTime fixedNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// For checks that should succeed. An error kept in the future is thrown again here and not caught.
// An empty optional means that the check was not due and nothing was downloaded.
std::optional<RulesUpdater::Outcome> await(QFuture<std::optional<RulesUpdater::Outcome>> future) {
    future.waitForFinished();
    return future.result();
}

// Runs a check that must fail and gives its error's text and kind (-1 for an
// error that is no UpdateError).
std::pair<int, QString> failure(QFuture<std::optional<RulesUpdater::Outcome>> future) {
    try {
        // Waiting throws the error kept in the future. The future's state is shared and stays, so
        // the same one can be passed here again, as concurrentCallersShareOneCheck does.
        future.waitForFinished();
    } catch (const RulesUpdater::UpdateError& error) {
        return {error.kind, error.description()};
    } catch (const std::exception& error) {
        return {-1, QString::fromUtf8(error.what())};
    }
    // No row expects -2, so a check that wrongly succeeds shows up as a failed comparison with a
    // readable text.
    return {-2, QStringLiteral("no error")};
}

} // namespace

void TestRulesUpdater::initTestCase() {
    keys = TestKeyPair::make();
}

// Runs before each test function and each data row. The new folder also means a new settings file,
// so no time of a last check carries over and makes a check look not due.
void TestRulesUpdater::init() {
    scratch = std::make_unique<QTemporaryDir>();
    folder = scratch->filePath("cache/Dustrel");
    settingsFile = scratch->filePath("settings.conf");
    Clock::setNow([] { return fixedNow; });
}

void TestRulesUpdater::cleanup() {
    // QtTest calls this after failed rows too, so a value set by one row cannot reach the next.
    Clock::setNow({});
    qunsetenv("DUSTREL_RULES_URL");
    UserDefaults::standard().remove("rulesURL");
}

std::unique_ptr<TestRulesUpdater::Harness>
TestRulesUpdater::makeUpdater(std::function<SignedRulesCatalog(const QUrl&)> answer, qint64 minimumVersion) {
    auto harness = std::make_unique<Harness>();
    // The callbacks need the harness, which in turn owns the updater holding them, so they get a
    // plain pointer. Returning the unique_ptr moves the ownership and not the object, and the
    // pointer stays valid for as long as the caller keeps the harness.
    Harness* h = harness.get();
    // The minimum version plays the part of the active catalogue's version. With the default of
    // 10, a download of 11 is news and one of 10 is not.
    harness->updater = std::make_unique<RulesUpdater>(
        folder, QList<QByteArray>{keys.publicKey}, [minimumVersion] { return minimumVersion; },
        [h] { ++h->installs; }, UserDefaults(settingsFile),
        [h, answer](const QUrl& url) {
            // Counted before the answer is made, so downloads that throw or block are counted as
            // well.
            ++h->loads;
            return answer(url);
        });
    return harness;
}

// The environment wins over the setting even when its value is unusable: the rows with a bad
// environment and a good setting expect the official URL, not the setting. QVariant keeps "unset"
// apart from "set but empty", which are different cases here.
void TestRulesUpdater::configuredURL_data() {
    QTest::addColumn<QVariant>("environment"); // null: unset
    QTest::addColumn<QVariant>("setting");     // null: absent
    QTest::addColumn<QString>("expected");     // "": the official URL
    const QString mine = "https://mirror.example.test/c.json";
    const QString setting = "https://setting.example.test/c.json";
    QTest::newRow("nothing-set") << QVariant() << QVariant() << "";
    QTest::newRow("environment") << QVariant(mine) << QVariant(setting) << mine;
    QTest::newRow("setting") << QVariant() << QVariant(setting) << setting;
    QTest::newRow("environment-http")
        << QVariant("http://mirror.example.test/c.json") << QVariant(setting) << "";
    QTest::newRow("environment-no-url") << QVariant("not a url at all") << QVariant(setting) << "";
    QTest::newRow("environment-empty") << QVariant("") << QVariant(setting) << "";
    // QUrl turns a scheme into lower case when it parses, so looking only at the parsed scheme
    // would let this one through.
    QTest::newRow("environment-upper-case-scheme")
        << QVariant("HTTPS://mirror.example.test/c.json") << QVariant() << "";
    // Three slashes leave the host empty although the scheme is right.
    QTest::newRow("environment-no-host") << QVariant("https:///c.json") << QVariant() << "";
    QTest::newRow("setting-http") << QVariant() << QVariant("http://setting.example.test/c.json") << "";
}

void TestRulesUpdater::configuredURL() {
    QFETCH(QVariant, environment);
    QFETCH(QVariant, setting);
    QFETCH(QString, expected);
    // An empty text is not null, so the environment-empty row does set the variable.
    if (!environment.isNull()) qputenv("DUSTREL_RULES_URL", environment.toString().toUtf8());
    if (!setting.isNull()) UserDefaults::standard().setValue("rulesURL", setting);

    QCOMPARE(RulesUpdater::configuredURL(),
             expected.isEmpty() ? RulesUpdater::officialURL() : QUrl(expected));
    // Scheme and path are pinned whatever the row; the host is left open.
    QCOMPARE(RulesUpdater::officialURL().scheme(), QStringLiteral("https"));
    QCOMPARE(RulesUpdater::officialURL().path(), QStringLiteral("/rules/catalog.json"));
}

void TestRulesUpdater::installsNewer() {
    const SignedRulesCatalog catalog = keys.signedCatalog(cleanCatalog(11));
    // The lambda refers to the local catalogue, which is declared before the harness and therefore
    // outlives it.
    auto h = makeUpdater([&](const QUrl&) { return catalog; });

    QCOMPARE(await(h->updater->check(false, catalogURL)), RulesUpdater::Outcome::makeUpdated(11));
    QCOMPARE(h->installs.load(), 1);
    // The whole envelope is kept, signature included, so that reading it back can verify it again,
    // as the next line does.
    QCOMPARE(SignedRulesCatalog::decode(readFile(folder + "/rules-catalog.json")), catalog);
    QCOMPARE(RulesUpdater::cachedRules(folder, {keys.publicKey})->version, 11);
    // The legacy pair is only ever read.
    QVERIFY(!QFile::exists(folder + "/rules.json"));
    QVERIFY(!QFile::exists(folder + "/rules.json.sig"));
}

// Editions numbered by date and time are newer than any 32-bit number.
void TestRulesUpdater::versionsBeyond32Bits() {
    // Cut to 32 bits, 202612171530 would become 748708618, which is below the active 2147483647,
    // and the download would pass for an old one.
    const SignedRulesCatalog catalog = keys.signedCatalog(cleanCatalog(202612171530));
    auto h = makeUpdater([&](const QUrl&) { return catalog; }, 2147483647);
    QCOMPARE(await(h->updater->check(false, catalogURL)), RulesUpdater::Outcome::makeUpdated(202612171530));
    QCOMPARE(RulesUpdater::cachedRules(folder, {keys.publicKey})->version, 202612171530);

    // The minimum is 0 this time, so only the stored edition can hold back a download that is
    // older by one. The check is forced because the first one, at the same clock time and URL, has
    // already used up the day.
    auto again = makeUpdater([&](const QUrl&) { return keys.signedCatalog(cleanCatalog(202612171529)); }, 0);
    QCOMPARE(await(again->updater->check(true, catalogURL)),
             RulesUpdater::Outcome::makeCurrent(202612171530));
    QCOMPARE(again->installs.load(), 0);
}

// The expected version is the higher of the active one, 10, and the stored one: a download of 9
// gives 10, while a stored 12 outranks the active 10 and gives 12.
void TestRulesUpdater::notNewer_data() {
    QTest::addColumn<int>("stored"); // 0: nothing stored
    QTest::addColumn<int>("downloaded");
    QTest::addColumn<int>("expected");
    QTest::newRow("same-as-active") << 0 << 10 << 10;
    QTest::newRow("older-than-active") << 0 << 9 << 10;
    QTest::newRow("same-as-stored") << 12 << 12 << 12;
}

void TestRulesUpdater::notNewer() {
    QFETCH(int, stored);
    QFETCH(int, downloaded);
    QFETCH(int, expected);
    if (stored) writeFile(folder + "/rules-catalog.json", keys.signedCatalog(cleanCatalog(stored)).encode());
    // Read back from the disk, so that the same comparison at the end also serves the rows that
    // store nothing.
    const QByteArray before = readFile(folder + "/rules-catalog.json");
    auto h = makeUpdater([&](const QUrl&) { return keys.signedCatalog(cleanCatalog(downloaded)); });

    QCOMPARE(await(h->updater->check(true, catalogURL)), RulesUpdater::Outcome::makeCurrent(expected));
    QCOMPARE(h->installs.load(), 0);
    QCOMPARE(readFile(folder + "/rules-catalog.json"), before);
}

// Each refused download leaves the stored catalogue exactly as it was, runs no
// reload and says why.
void TestRulesUpdater::refusals_data() {
    QTest::addColumn<SignedRulesCatalog>("answer");
    QTest::addColumn<int>("kind"); // UpdateError::Kind, -1 for an error of another layer
    QTest::addColumn<QString>("text");

    const TestKeyPair stranger = TestKeyPair::make();
    QByteArray exactlyLargest = cleanCatalog(20);
    // Ends up one byte over the limit: a catalogue of n bytes gets max - n + 1 blanks. JSON allows
    // blanks at the end and the result is properly signed, so its size is the only thing wrong
    // with it.
    exactlyLargest.append(QByteArray(SignedRulesCatalog::maxRulesBytes - exactlyLargest.size() + 1, ' '));
    SignedRulesCatalog shortSignature = keys.signedCatalog(cleanCatalog(20));
    shortSignature.signature.chop(1);
    SignedRulesCatalog tampered = keys.signedCatalog(cleanCatalog(20));
    // Both catalogues are well formed, and only the signature, made for version 20, gives the
    // exchange away.
    tampered.rules = cleanCatalog(21);

    QTest::newRow("one-byte-too-large")
        << keys.signedCatalog(exactlyLargest) << int(RulesUpdater::UpdateError::tooLarge)
        << "The catalogue is too large or its signature has the wrong length";
    // The length is judged before the signature is verified, which is why this is reported as
    // tooLarge and not as badSignature.
    QTest::newRow("63-byte-signature") << shortSignature << int(RulesUpdater::UpdateError::tooLarge)
                                       << "The catalogue is too large or its signature has the wrong length";
    // The signature is correct in itself, but its key is not on the updater's list.
    QTest::newRow("other-signer") << stranger.signedCatalog(cleanCatalog(20))
                                  << int(RulesUpdater::UpdateError::badSignature)
                                  << "The catalogue's signature is missing or does not verify";
    QTest::newRow("tampered") << tampered << int(RulesUpdater::UpdateError::badSignature)
                              << "The catalogue's signature is missing or does not verify";
    // Signed with the right key and still refused: a single warning is enough, and its text
    // becomes the error's text.
    QTest::newRow("one-warning") << keys.signedCatalog(catalogWithOneWarning(20))
                                 << int(RulesUpdater::UpdateError::invalid) << oneWarningText();
    // This error comes from reading the catalogue and is no UpdateError, hence the -1.
    QTest::newRow("schema-too-new") << keys.signedCatalog(R"({"schema":2,"version":20,"locations":[]})") << -1
                                    << "schema 2 is newer than this app understands (1)";
}

void TestRulesUpdater::refusals() {
    QFETCH(SignedRulesCatalog, answer);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // Version 15 is older than all the versions offered, so none of them can be turned down merely
    // for not being newer.
    const QByteArray stored = keys.signedCatalog(cleanCatalog(15)).encode();
    writeFile(folder + "/rules-catalog.json", stored);
    auto h = makeUpdater([&](const QUrl&) { return answer; });

    const auto [errorKind, errorText] = failure(h->updater->check(true, catalogURL));
    QCOMPARE(errorKind, kind);
    QCOMPARE(errorText, text);
    QCOMPARE(h->installs.load(), 0);
    QCOMPARE(readFile(folder + "/rules-catalog.json"), stored);
}

void TestRulesUpdater::failedWriteChangesNothing() {
    // The cache folder's place is taken by a file.
    writeFile(folder, "not a folder");
    auto h = makeUpdater([&](const QUrl&) { return keys.signedCatalog(cleanCatalog(30)); });

    // The download itself is good and newer, so the check gets as far as storing it. The error is
    // then one of the file layer, and its text has to name the path.
    const auto [kind, text] = failure(h->updater->check(true, catalogURL));
    QCOMPARE(kind, -1);
    QVERIFY2(text.contains(folder), qPrintable(text));
    // Storing comes before the install callback, so a failed write must not lead to a reload.
    QCOMPARE(h->installs.load(), 0);
    QCOMPARE(readFile(folder), QByteArray("not a folder"));
}

void TestRulesUpdater::oncePerDayPerURL() {
    // Version 5 is below the active 10, so no check ever installs anything and the load counter
    // alone tells whether a download took place.
    auto h = makeUpdater([&](const QUrl&) { return keys.signedCatalog(cleanCatalog(5)); });
    QCOMPARE(await(h->updater->check(false, catalogURL)), RulesUpdater::Outcome::makeCurrent(10));
    QCOMPARE(h->loads.load(), 1);
    const UserDefaults defaults(settingsFile);
    // The time is kept as seconds in a double; the factor gives both sides the same type, which
    // QCOMPARE asks for.
    QCOMPARE(defaults.value("rulesLastCheck").toDouble(), fixedNow.toSecsSinceEpoch() * 1.0);
    QCOMPARE(defaults.value("rulesLastCheckedURL").toString(), catalogURL.toString());

    Clock::setNow([] { return fixedNow.addSecs(3600); });
    // An hour later the same URL is not due, and the empty outcome comes without a download.
    QCOMPARE(await(h->updater->check(false, catalogURL)), std::nullopt);
    QCOMPARE(h->loads.load(), 1);
    // The first flag forces a check that is not due.
    QVERIFY(await(h->updater->check(true, catalogURL)));
    QCOMPARE(h->loads.load(), 2);
    // Another URL is due at once, without force, though the last check was made at this very clock
    // time.
    QVERIFY(await(h->updater->check(false, QUrl("https://mirror.example.test/rules/catalog.json"))));
    QCOMPARE(h->loads.load(), 3);

    // A day after the last check of the first URL it is due again.
    Clock::setNow([] { return fixedNow.addSecs(3600 + 86'400); });
    QVERIFY(await(h->updater->check(false, catalogURL)));
    QCOMPARE(h->loads.load(), 4);
}

void TestRulesUpdater::failedCheckCountsForTheDay() {
    // The lambda only throws, so its return type has to be written out; deduced, it would be void
    // and would not fit the expected function type.
    auto h = makeUpdater(
        [](const QUrl&) -> SignedRulesCatalog { throw RulesUpdater::UpdateError::makeHttp(404); });
    const auto [kind, text] = failure(h->updater->check(false, catalogURL));
    QCOMPARE(kind, int(RulesUpdater::UpdateError::http));
    QCOMPARE(text, QStringLiteral("The catalogue server answered with status 404"));

    Clock::setNow([] { return fixedNow.addSecs(60); });
    // A minute after the 404 the check is not due: the attempt is noted even though it failed, so
    // a broken server is not asked again and again.
    QCOMPARE(await(h->updater->check(false, catalogURL)), std::nullopt);
    QCOMPARE(h->loads.load(), 1);
}

void TestRulesUpdater::concurrentCallersShareOneCheck_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("shared-outcome") << false;
    QTest::newRow("shared-error") << true;
}

void TestRulesUpdater::concurrentCallersShareOneCheck() {
    QFETCH(bool, fails);
    // The first semaphore tells the test that the download has begun, the second holds it there.
    // Without them the first check could be over before the second call, which would then rightly
    // start its own.
    QSemaphore started, release;
    auto h = makeUpdater([&](const QUrl&) {
        started.release();
        release.acquire();
        if (fails) throw RulesUpdater::UpdateError::makeHttp(500);
        return keys.signedCatalog(cleanCatalog(12));
    });

    auto first = h->updater->check(false, catalogURL);
    started.acquire(); // the download is under way
    // A second caller joins whatever its flag and URL.
    auto second = h->updater->check(true, QUrl("https://mirror.example.test/rules/catalog.json"));
    // One permit lets one download go on. A second download would wait here for good instead of
    // slipping through unnoticed.
    release.release();

    if (fails) {
        // Both callers must get the same kind and the same text, so neither is left with a
        // substitute error.
        QCOMPARE(failure(first),
                 std::make_pair(int(RulesUpdater::UpdateError::http), failure(second).second));
        QCOMPARE(failure(second).first, int(RulesUpdater::UpdateError::http));
    } else {
        QCOMPARE(await(first), RulesUpdater::Outcome::makeUpdated(12));
        QCOMPARE(await(second), RulesUpdater::Outcome::makeUpdated(12));
        QCOMPARE(h->installs.load(), 1);
    }
    // Holds for both rows: a failure is shared like a success and not tried again for the second
    // caller.
    QCOMPARE(h->loads.load(), 1);
}

// The program's own updater: the real download refuses plain HTTP before
// connecting, and neither the active catalogue nor the cache folder changes.
void TestRulesUpdater::sharedUpdaterRefusesPlainHttp() {
    // A copy, so that a change of the active catalogue would show in the comparisons below.
    const Rules before = Rules::current();
    const QUrl plain("http://127.0.0.1:9/rules/catalog.json");
    const auto [kind, text] = failure(RulesUpdater::shared().check(true, plain));
    QCOMPARE(kind, int(RulesUpdater::UpdateError::invalid));
    QCOMPARE(text, QStringLiteral("Invalid response"));
    QCOMPARE(Rules::current().version, before.version);
    QCOMPARE(Rules::current().source, before.source);
    // The shared updater uses the program's own cache path, so this needs a data directory in
    // which nobody has created that folder before.
    QVERIFY(!QFileInfo::exists(RulesUpdater::cacheDirectory()));
    // The refused check has still been noted, with its URL, in the standard settings.
    QCOMPARE(UserDefaults::standard().value("rulesLastCheckedURL").toUrl(), plain);
}

QTEST_GUILESS_MAIN(TestRulesUpdater)
#include "tst_rulesupdater.moc"
