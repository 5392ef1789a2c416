#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"

#include <QtTest>

// test-shards 3

// Origin is a copy the history can come back from only when it is a whole
// repository on another machine: every address that leads to this machine is
// refused, by the inspection and by the command.
class TestHistoryOrigin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void originOnThisComputer_data();
    void originOnThisComputer();
    void partialClone();

private:
    GitRepos repos;
};

void TestHistoryOrigin::originOnThisComputer_data() {
    QTest::addColumn<QString>("address"); // origin's address; $o is a bare copy of the repository
    QTest::newRow("this-folder") << "file://$PWD";
    QTest::newRow("this-git-folder") << "$PWD/.git";
    QTest::newRow("path") << "$o";
    QTest::newRow("relative-path") << "../${o:t}";
    QTest::newRow("file-url") << "file://$o";
    QTest::newRow("file-url-with-escaped-space") << "file://${o// /%20}";
    QTest::newRow("file-localhost") << "file://localhost$o";
    QTest::newRow("bundle")
        << "$(git bundle create -q \"$o.bundle\" --all 2>/dev/null; print -r -- \"$o.bundle\")";
    QTest::newRow("ssh-localhost") << "ssh://localhost$o";
    QTest::newRow("ssh-loopback-address") << "ssh://127.0.0.2$o";
    QTest::newRow("ssh-loopback-short-form") << "ssh://127.1$o";
    QTest::newRow("ssh-ipv6-loopback") << "ssh://[::1]$o";
    QTest::newRow("ssh-user-at-localhost-port") << "ssh://me@LOCALHOST.:22$o";
    QTest::newRow("scp-like-localhost") << "localhost:$o";
    QTest::newRow("this-machines-name") << "ssh://$HOST$o";
    QTest::newRow("git-protocol-localhost") << "git://localhost$o";
    QTest::newRow("escaped-localhost") << "ssh://%6cocalhost$o";
    QTest::newRow("remote-helper") << "ext::git %s $o";
    // Copies that hold less than this repository: shallow (as a shrunk one is),
    // or borrowing objects through alternates that name each other.
    QTest::newRow("shallow-origin")
        << "$(git clone -q --bare --depth 1 file://$PWD \"$o.shallow\" && print -r -- \"$o.shallow\")";
    QTest::newRow("chained-relative-alternates")
        << "$(git clone -q --bare --shared \"$o\" \"$o.2\" && print -r -- ../../${o:t}/objects"
           " > \"$o.2/objects/info/alternates\" && print -r -- \"file://$o.2\")";
}

void TestHistoryOrigin::originOnThisComputer() {
    QFETCH(QString, address);
    // Origin holds everything, through a folder whose name has a space, so that
    // only where it is can refuse it.
    const QString repository =
        repos.clone(QStringLiteral("o=\"$PWD.My Backup.git\"; git clone -q --bare --shared . \"$o\";"
                                   "git remote set-url origin \"%1\"")
                        .arg(address));
    const QString count = repos.git(repository, QStringLiteral("rev-list --count --all"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Not safe to shrink")});
    QVERIFY2(inspected.blocked->startsWith(QLatin1String("Origin is on this computer")),
             qPrintable(*inspected.blocked));
    QVERIFY(!inspected.command);

    const auto run = Fixture::zsh(repos.path(), repos.shrinkCommand(repository));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QLatin1String("Origin is on this computer")), qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse --is-shallow-repository")),
             QStringLiteral("false"));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count --all")), count);
}

// A partial clone lacks file versions that only its origin has.
void TestHistoryOrigin::partialClone() {
    const QString repository = repos.clone(QString(), QStringLiteral("--filter=blob:none"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(*inspected.blocked, QStringLiteral("Partial clone: older file versions are only on origin"));
    const auto run = Fixture::zsh(repos.path(), repos.shrinkCommand(repository));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QLatin1String("Partial clone")), qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse --is-shallow-repository")),
             QStringLiteral("false"));
}

QTEST_GUILESS_MAIN(TestHistoryOrigin)
#include "tst_historyorigin.moc"
