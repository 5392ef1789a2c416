#include "GitRepos.h"
#include "inspectors/GitOrigin.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"

#include <QNetworkInterface>
#include <QtTest>

// test-shards 3

// Whether origin is this repository is asked of origin itself, and the shrink
// cuts only what it checked, as it checked it.
class TestHistoryAsks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { GitOrigin::setHostsFileForTesting(std::nullopt); }
    void originIsThisRepository_data();
    void originIsThisRepository();
    void originChangedSinceTheInspection();
    void refMovedAfterTheChecks_data();
    void refMovedAfterTheChecks();
    void theUsersGitAfterTheChecks_data();
    void theUsersGitAfterTheChecks();
    void originMovesDuringTheRun();
    void alreadyShallow();
    void noCredentialsInTheCommand_data();
    void noCredentialsInTheCommand();

private:
    GitRepos repos;
    QString ownAddress; // an IPv4 address of this machine's, not a loopback one
};

void TestHistoryAsks::initTestCase() {
    QVERIFY(repos.setUp());
    // A name the hosts file gives this machine, and an ssh alias for it.
    const QString hosts = repos.path() + QStringLiteral("/hosts");
    Fixture::writeText(hosts, QStringLiteral("127.0.1.1 fancybox\n"));
    GitOrigin::setHostsFileForTesting(hosts);
    Fixture::writeText(qEnvironmentVariable("HOME") + QStringLiteral("/.ssh/config"),
                       QStringLiteral("Host mybox\n  HostName 127.0.0.1\n"));
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            ownAddress = address.toString();
}

// Origin's address leads back to this very repository (the ssh stand-in
// reaches whatever path it is given). The inspection knows the spellings that
// name this machine; the command, whatever it was given, asks origin.
void TestHistoryAsks::originIsThisRepository_data() {
    QTest::addColumn<QString>("address"); // $PWD is the repository
    QTest::addColumn<QString>("blocked"); // empty: "Fully pushed"
    QTest::addColumn<QString>("message"); // the command's refusal
    const QString here = QStringLiteral("Origin is on this computer");
    QTest::newRow("name-no-check-knows") << "ssh://elsewhere.invalid$PWD"
                                         << ""
                                         << "Origin is this repository";
    QTest::newRow("local-name") << "ssh://$HOST.local$PWD" << here << here;
    QTest::newRow("zoned-loopback") << "ssh://[::1%25lo]$PWD" << here << here;
    QTest::newRow("mapped-own-address") << "ssh://[::ffff:$OWN]$PWD" << here << here;
    QTest::newRow("name-from-the-hosts-file") << "ssh://fancybox$PWD" << here << here;
    QTest::newRow("ssh-alias") << "mybox:$PWD" << here << here;
}

void TestHistoryAsks::originIsThisRepository() {
    QFETCH(QString, address);
    QFETCH(QString, blocked);
    QFETCH(QString, message);
    if (address.contains(QLatin1String("$OWN")) && ownAddress.isEmpty()) QSKIP("no address but loopback");
    const QString repository =
        repos.clone(QStringLiteral("git remote set-url origin \"%1\"")
                        .arg(QString(address).replace(QStringLiteral("$OWN"), ownAddress)));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.blocked.value_or(QString()), blocked);
    const QString state = repos.kept(repository);
    const auto run = Fixture::zsh(repos.path(), inspected.command.value_or(repos.shrinkCommand(repository)));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(repos.kept(repository), state);
    QCOMPARE(repos.namespaceRefs(repository), QString());
}

void TestHistoryAsks::originChangedSinceTheInspection() {
    const QString repository = repos.clone(QString());
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    QCOMPARE(Fixture::zsh(repository, QStringLiteral("git remote set-url origin ssh://elsewhere.invalid$PWD"))
                 .status,
             0);
    const QString state = repos.kept(repository);
    const auto run = Fixture::zsh(repos.path(), *inspected.command);
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QLatin1String("Origin has changed since the inspection")),
             qPrintable(run.output));
    QCOMPARE(repos.kept(repository), state);
}

// A commit made while the command runs, after its checks and before its cut.
void TestHistoryAsks::refMovedAfterTheChecks_data() {
    QTest::addColumn<QString>("ref");
    QTest::newRow("another-branch") << "refs/heads/feature";
    QTest::newRow("the-checked-branch") << "refs/heads/main";
}

void TestHistoryAsks::refMovedAfterTheChecks() {
    QFETCH(QString, ref);
    const QString repository = repos.clone(QStringLiteral("git checkout -q feature; git checkout -q main"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    const auto run = repos.runPausing(
        *inspected.command, QStringLiteral("rev-parse -q --verify refs/dustrel/origin/main"),
        QStringLiteral("git update-ref %1 \"$(git commit-tree -p %1 -m later '%1^{tree}')\"").arg(ref));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QLatin1String("A ref moved since it was checked")), qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("log -1 --format=%s ") + ref), QStringLiteral("later"));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count --all")), QStringLiteral("5"));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse --is-shallow-repository")),
             QStringLiteral("false"));
    QCOMPARE(repos.namespaceRefs(repository), QString());
}

// The user's own git at work while the command runs, after its checks: the
// command fails before it drops what the user made.
void TestHistoryAsks::theUsersGitAfterTheChecks_data() {
    QTest::addColumn<QString>("at");     // the command's git call the user's git runs after
    QTest::addColumn<QString>("action"); // in the repository
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("check"); // a script whose output is `expected` afterwards
    QTest::addColumn<QString>("expected");
    QTest::newRow("two-stashes-after-the-shallow-fetch")
        << "*--depth=1*"
        << "for i in 1 2; do print $i > s; git add s; git stash -q; done"
        << "Stashed changes"
        << "git stash list | wc -l"
        << "2";
    QTest::newRow("checkout-before-the-cut")
        << "rev-parse -q --verify refs/dustrel/origin/main"
        << "git checkout -q feature"
        << "A ref moved since it was checked"
        << "git symbolic-ref HEAD; git log -1 --format=%s; git rev-parse --is-shallow-repository"
        << "refs/heads/feature\nfeature-one\nfalse";
}

void TestHistoryAsks::theUsersGitAfterTheChecks() {
    QFETCH(QString, at);
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    const QString repository = repos.clone(QString());
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    const auto run = repos.runPausing(*inspected.command, at, action);
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(Fixture::zsh(repository, check).output.trimmed(), expected);
}

// Origin gets a new commit after the cut: the command fails, and what it
// keeps still holds every commit HEAD had.
void TestHistoryAsks::originMovesDuringTheRun() {
    const QString repository = repos.clone(ownOrigin);
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    const QStringList history = repos.git(repository, QStringLiteral("rev-list HEAD")).split('\n');
    const auto run = repos.runPausing(
        *inspected.command, QStringLiteral("update-ref --no-deref --stdin"),
        QStringLiteral(
            "o=$PWD.origin.git; git -C $o update-ref refs/heads/main"
            " \"$(git -C $o commit-tree -p main -m ahead \"$(git -C $o rev-parse 'main^{tree}')\")\""));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QLatin1String("The history was not shrunk as checked")),
             qPrintable(run.output));
    QCOMPARE(repos.missingFrom(repository, history), QStringList());
}

void TestHistoryAsks::alreadyShallow() {
    const QString repository = repos.clone(QString(), QStringLiteral("--depth 1"));
    const QString state = repos.kept(repository);
    const auto run = Fixture::zsh(repos.path(), repos.shrinkCommand(repository));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QLatin1String("Already shallow")), qPrintable(run.output));
    QCOMPARE(repos.kept(repository), state);
}

// A token in origin's address is never written into the command, which still
// knows origin as the same. Through the ssh stand-in, origin's folder has the
// token in its name.
void TestHistoryAsks::noCredentialsInTheCommand_data() {
    QTest::addColumn<QString>("setup");
    QTest::newRow("user-info") << "git remote set-url origin \"$(git remote get-url origin | sed "
                                  "'s,//,//me:s3cret-t0ken@,')\"";
    QTest::newRow("query") << "o=\"$PWD.origin.git?access_token=s3cret-t0ken\";"
                              " cp -a \"${$(git remote get-url origin)#ssh://origin.invalid}\" $o;"
                              " git remote set-url origin \"ssh://origin.invalid$o\"";
}

void TestHistoryAsks::noCredentialsInTheCommand() {
    QFETCH(QString, setup);
    const QString repository = repos.clone(setup);
    QVERIFY(repos.git(repository, QStringLiteral("remote get-url origin"))
                .contains(QLatin1String("s3cret-t0ken")));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    QVERIFY(!inspected.command->contains(QLatin1String("s3cret")));
    const auto run = Fixture::zsh(repos.path(), *inspected.command);
    QVERIFY2(run.status == 0, qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestHistoryAsks)
#include "tst_historyasks.moc"
