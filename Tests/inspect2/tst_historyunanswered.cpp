#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "inspectors/SshLookup.h"

#include <QtTest>

// test-shards 4

// A question about origin that gets no sure answer stops the shrink: where an
// alias, a zone or a lookup cannot say which machine origin is on, where origin
// could not be asked or might hide the answer, and where its own ref could not
// be removed again.
class TestHistoryUnanswered : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commitsOnlyHereSurvive_data();
    void commitsOnlyHereSurvive();
    void probeThatCannotBeRemoved();

private:
    GitRepos repos;
};

void TestHistoryUnanswered::initTestCase() {
    QVERIFY(repos.setUp());
    // An ssh that never answers -G, for the rows that put it first on the path.
    Fixture::writeScript(repos.path() + QStringLiteral("/still-bin/ssh"),
                         QStringLiteral("#!/bin/sh\nexec sleep 600\n"));
}

void TestHistoryUnanswered::commitsOnlyHereSurvive_data() {
    GitRepos::addSurviveColumns();
    QTest::addColumn<bool>("lookupStandsStill"); // ssh -G never answers
    const QString cannotTell = QStringLiteral("Can't tell where origin is");
    // Origin is a `clone --bare --shared` backup of this repository, holding a
    // branch that exists nowhere else, reached at `%1` ($o its folder).
    const QString backup = QStringLiteral(
        "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git checkout -q main;"
        "o=$PWD.backup.git; git clone -q --bare --shared . $o;"
        "print -rl -- 'Host backup-host' ' HostName elsewhere.invalid' ' ProxyCommand false' > "
        "$PWD.ssh-config;"
        "git remote set-url origin \"%1\"; git fetch -q --prune origin; git branch -q -u origin/topic topic");
    QTest::newRow("alias-through-a-proxy-command")
        << "git config core.sshCommand \"$(git config --global core.sshCommand) -F $PWD.ssh-config\";" +
               backup.arg("backup-host:$o")
        << cannotTell << cannotTell << false;
    QTest::newRow("zone-not-escaped")
        << backup.arg("ssh://[fe80::1%eth0]$o") << cannotTell << cannotTell << false;
    QTest::newRow("scp-like-zone") << backup.arg("[fe80::1%eth0]:$o") << cannotTell << cannotTell << false;
    QTest::newRow("lookup-out-of-time") << backup.arg("backup-host:$o") << cannotTell << cannotTell << true;

    // Origin is this very repository, under a name no check knows.
    const QString itself = QStringLiteral(
        "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git checkout -q main;"
        "git remote set-url origin ssh://elsewhere.invalid$PWD; git push -q -u origin topic;"
        "git fetch -q --prune origin;");
    // The first connection is dropped: the question about the probe.
    QTest::newRow("asking-fails-once")
        << itself + "git config core.sshCommand \"${PWD:h}/dropping-ssh $PWD.connections 1\""
        << ""
        << "Origin could not be asked: Could not read from remote repository" << false;
    // Only branches and tags are shown to those who ask.
    QTest::newRow("hidden-refs")
        << itself + "git config transfer.hideRefs refs; git config --add transfer.hideRefs '!refs/heads';"
                    "git config --add transfer.hideRefs '!refs/tags'"
        << "Origin could not be asked: transfer.hiderefs = refs"
        << "Origin could not be asked: transfer.hiderefs = refs" << false;
    // A push would publish a probe ref that a killed run left behind.
    QTest::newRow("origin-mirrors-on-push") << itself + "git config remote.origin.mirror true"
                                            << "Pushes mirror every ref to: origin"
                                            << "Pushes mirror every ref to: origin" << false;
}

void TestHistoryUnanswered::commitsOnlyHereSurvive() {
    QFETCH(bool, lookupStandsStill);
    const QString bin = repos.path() + QStringLiteral("/still-bin:");
    ScopedEnvironment path(lookupStandsStill ? QStringList{"PATH=" + bin + qEnvironmentVariable("PATH")}
                                             : QStringList());
    if (lookupStandsStill) SshLookup::timeLimit.setForTesting(1);
    const auto lifted = qScopeGuard(&Fixture::liftTimeLimits);
    repos.commitsOnlyHereSurvive();
}

// A hook keeps the probe's ref from being deleted: the run stops and says so,
// and nothing of the user's changed.
void TestHistoryUnanswered::probeThatCannotBeRemoved() {
    const QString repository = repos.clone(QString());
    Fixture::writeScript(repository + QStringLiteral("/.git/hooks/reference-transaction"),
                         QStringLiteral("#!/bin/sh\n[ \"$1\" = prepared ] || exit 0\n"
                                        "while read -r old new ref; do case \"$new $ref\" in\n"
                                        "0000000000000000000000000000000000000000\\ refs/dustrel/probe/*)"
                                        " echo 'probe refs stay' >&2; exit 1;;\nesac; done\n"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    const QString state = repos.kept(repository);
    const auto run = Fixture::zsh(repos.path(), *inspected.command);
    QVERIFY(run.status != 0);
    QVERIFY2(
        run.output.contains(QLatin1String("A ref of this check could not be removed: refs/dustrel/probe/")),
        qPrintable(run.output));
    QCOMPARE(repos.kept(repository), state);
    QVERIFY(repos.namespaceRefs(repository).contains(QLatin1String("refs/dustrel/probe/")));
}

QTEST_GUILESS_MAIN(TestHistoryUnanswered)
#include "tst_historyunanswered.moc"
