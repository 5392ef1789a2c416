/*
 * Feeds hand-built items to Inspector::inspect and checks the kind of outcome, the entries that
 * come back and, in places, their verdicts. Qt Test runs initTestCase first, which puts fake
 * docker and xcrun scripts and a small Android SDK in a temporary directory and points Shell and
 * ANDROID_HOME at them; the docker, simulator and Android tests depend on that state. The other
 * tests write under subpaths of their own in the same directory. cleanupTestCase undoes the
 * overrides, which are process-wide.
 */
#include "Fixture.h"
#include "inspectors/Inspector.h"
#include "model/Shell.h"

#include <QTemporaryDir>
#include <QtTest>

// Each breakdown reaches its inspector; folder children and plain entries are
// judged by the advisor on the way out.
class TestDispatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void childrenWithoutEntries();
    void childrenHonourSkip();
    void plainEntriesKeepTheirDates();
    void gitTempPacksComeBackUnchanged();
    void dockerDownNeedsDocker();
    void gitHistoryInEntryOrder();
    void simulatorsAndAndroid();

private:
    QTemporaryDir tmp;
    static CleanupItem item(const QString& id, Breakdown breakdown, const QList<CleanupEntry>& entries = {});
    static CleanupEntry entry(const QString& path);
};

void TestDispatch::initTestCase() {
    // The path of an invalid QTemporaryDir is empty, so the paths built from it below would start
    // at the file system root.
    QVERIFY(tmp.isValid());
    Fixture::useTestGitConfig(tmp.path());
    Fixture::liftTimeLimits();
    const QString bin = tmp.path() + QStringLiteral("/bin");
    // Fails whatever the arguments, which is how dockerDownNeedsDocker gets a docker that is
    // installed but does not answer.
    Fixture::writeScript(bin + QStringLiteral("/docker"), QStringLiteral("#!/bin/sh\nexit 1\n"));
    Shell::setToolPathForTesting(bin);
    // Prints the same listing for any arguments. Its one device, U1, is the source of the single
    // entry and the delete command in simulatorsAndAndroid.
    Fixture::writeScript(
        tmp.path() + QStringLiteral("/xcrun"),
        QStringLiteral("#!/bin/sh\necho '{\"devices\":{\"r.iOS-17-2\":[{\"udid\":\"U1\"}]}}'\n"));
    Shell::setXcrunPathForTesting(tmp.path() + QStringLiteral("/xcrun"));
    qputenv("ANDROID_HOME", (tmp.path() + QStringLiteral("/sdk")).toUtf8());
    Fixture::write(tmp.path() + QStringLiteral("/sdk/platforms/android-34/android.jar"), 50'000);
    // Lies under the home directory, outside tmp, so the temporary directory does not take it
    // away; cleanupTestCase has to.
    Fixture::write(QDir::homePath() + QStringLiteral("/.android/cache/a.zip"), 50'000);
}

void TestDispatch::cleanupTestCase() {
    Shell::setToolPathForTesting(std::nullopt);
    Shell::setXcrunPathForTesting(std::nullopt);
    qunsetenv("ANDROID_HOME");
    QDir(QDir::homePath() + QStringLiteral("/.android")).removeRecursively();
}

CleanupItem TestDispatch::item(const QString& id, Breakdown breakdown, const QList<CleanupEntry>& entries) {
    CleanupItem it;
    it.id = id;
    it.breakdown = breakdown;
    it.entries = entries;
    return it;
}

// Only the path is set, so a verdict or reason seen later must have been filled in by inspect.
CleanupEntry TestDispatch::entry(const QString& path) {
    CleanupEntry e;
    e.path = path;
    return e;
}

void TestDispatch::childrenWithoutEntries() {
    const auto outcome = Inspector::inspect(item("user-logs", Breakdown::makeChildren(1)), {}, {}, 30);
    // An item with nothing to list still yields an entries outcome, just an empty one; the kind
    // and the emptiness are separate facts.
    QCOMPARE(outcome.kind, Inspector::Outcome::entries);
    QVERIFY(outcome.list.isEmpty());
}

void TestDispatch::childrenHonourSkip() {
    const QString logs = tmp.path() + QStringLiteral("/logs");
    Fixture::write(logs + QStringLiteral("/a/a.log"), 30'000);
    Fixture::write(logs + QStringLiteral("/b/b.log"), 30'000);
    const CleanupItem logsItem = item("user-logs", Breakdown::makeChildren(1), {entry(logs)});

    const auto all = Inspector::inspect(logsItem, {}, {}, 30);
    QCOMPARE(all.list.size(), 2);
    // The skip list holds full paths of children, not names: with logs/b skipped, two children
    // become one and logs/a is left.
    const auto skipped = Inspector::inspect(logsItem, {logs + QStringLiteral("/b")}, {}, 30);
    QCOMPARE(skipped.list.size(), 1);
    QCOMPARE(skipped.list[0].path, logs + QStringLiteral("/a"));
    // The advisor judged what was listed.
    QCOMPARE(skipped.list[0].verdict, Verdict::safe);
    QCOMPARE(*skipped.list[0].reason, QStringLiteral("Log files: apps write new ones."));
}

void TestDispatch::plainEntriesKeepTheirDates() {
    const QString file = tmp.path() + QStringLiteral("/trash/old.bin");
    Fixture::write(file, 10'000);
    CleanupEntry dated = entry(file);
    // The file was written a moment ago, so a date in 2020 in the result can only come from the
    // entry and not from the disk.
    dated.lastUsed = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    const auto outcome =
        Inspector::inspect(item("trash", Breakdown::of(Breakdown::none), {dated}), {}, {}, 30);
    QCOMPARE(outcome.list.size(), 1);
    QCOMPARE(outcome.list[0].lastUsed, dated.lastUsed);
    QCOMPARE(outcome.list[0].verdict, Verdict::safe);
}

void TestDispatch::gitTempPacksComeBackUnchanged() {
    // No such file is created. Path, blocked text and size 123 must be carried over from the
    // input, as nothing on disk could supply them.
    CleanupEntry pack = entry(tmp.path() + QStringLiteral("/repo/.git/objects/pack/tmp_pack_1"));
    pack.blocked = QStringLiteral("in use");
    pack.size = 123;
    const QList<CleanupEntry> entries = {pack, entry(tmp.path() + QStringLiteral("/other"))};
    const auto outcome = Inspector::inspect(
        item("git-temp-packs", Breakdown::of(Breakdown::gitTempPacks), entries), {}, {}, 30);
    QCOMPARE(outcome.list.size(), 2);
    QCOMPARE(outcome.list[0].path, pack.path);
    QCOMPARE(outcome.list[0].blocked, pack.blocked);
    QCOMPARE(outcome.list[0].size, 123);
    // Unlike folder children and plain entries, these come back without a verdict.
    QVERIFY(!outcome.list[0].verdict);
}

void TestDispatch::dockerDownNeedsDocker() {
    const auto outcome = Inspector::inspect(item("docker", Breakdown::of(Breakdown::docker)), {}, {}, 30);
    QCOMPARE(outcome.kind, Inspector::Outcome::needsDocker);
}

void TestDispatch::gitHistoryInEntryOrder() {
    const QString repo = tmp.path() + QStringLiteral("/repo-a");
    QDir().mkpath(repo);
    // An empty commit is enough for a count of 1. No branch name is passed to init, so the main
    // expected below rests on git's configured default.
    QCOMPARE(Fixture::zsh(repo, QStringLiteral("git init -q . && git commit -q --allow-empty -m one")).status,
             0);
    // The missing repository comes first on purpose: it must keep its place and report 0 commits
    // without a branch, rather than be dropped or moved behind the real one.
    const QList<CleanupEntry> entries = {entry(tmp.path() + QStringLiteral("/missing/.git")),
                                         entry(repo + QStringLiteral("/.git"))};
    const auto outcome =
        Inspector::inspect(item("git-history", Breakdown::of(Breakdown::gitHistory), entries), {}, {}, 30);
    QCOMPARE(outcome.list.size(), 2);
    QCOMPARE(*outcome.list[0].detail, QStringLiteral("no remote · 0 commits"));
    QCOMPARE(*outcome.list[1].detail, QStringLiteral("no remote · 1 commits · branch main"));
}

void TestDispatch::simulatorsAndAndroid() {
    const auto sims =
        Inspector::inspect(item("sim-devices", Breakdown::of(Breakdown::simulators)), {}, {}, 30);
    QCOMPARE(sims.list.size(), 1);
    QCOMPARE(*sims.list[0].command, QStringLiteral("xcrun simctl delete U1"));

    const auto sdk =
        Inspector::inspect(item("android-sdk", Breakdown::of(Breakdown::androidSDK)), {}, {}, 30);
    QCOMPARE(sdk.list.size(), 1);
    QCOMPARE(*sdk.list[0].label, QStringLiteral("SDK Platform · Android 14 · API 34"));

    // No virtual device exists here, so the one entry is the download cache that initTestCase
    // wrote under the home directory.
    const auto avds =
        Inspector::inspect(item("android-avd", Breakdown::of(Breakdown::androidAVDs)), {}, {}, 30);
    QCOMPARE(avds.list.size(), 1);
    QCOMPARE(*avds.list[0].label, QStringLiteral("SDK Manager download cache"));
}

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
