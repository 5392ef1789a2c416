#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"
#include "platform/MountTable.h"

#include <QtTest>

// test-shards 3

// A shrink damages no other repository, leaves one git calls sound, can be
// finished after a stop, and the inspection says what it found.
class TestHistoryNeighbours : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void borrowersBlock_data();
    void borrowersBlock();
    void chosenRepositoryOnly_data();
    void chosenRepositoryOnly();
    void soundAfterwards();
    void finishAfterAStop();
    void whatTheInspectionSays_data();
    void whatTheInspectionSays();

private:
    GitRepos repos;
};

// Another project made from this repository borrows its objects.
void TestHistoryNeighbours::borrowersBlock_data() {
    QTest::addColumn<QString>("setup"); // makes "$PWD.borrower"
    QTest::newRow("clone-shared") << "git clone -q --shared . $PWD.borrower";
    QTest::newRow("clone-reference")
        << "git clone -q --reference . \"$(git remote get-url origin)\" $PWD.borrower";
}

void TestHistoryNeighbours::borrowersBlock() {
    QFETCH(QString, setup);
    const QString repository = repos.clone(setup);
    const QString borrower = repository + QStringLiteral(".borrower");
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository), {borrower});
    QCOMPARE(inspected.blocked.value_or(QString()),
             QStringLiteral("Other repositories borrow this one's objects"));
    const QString state = repos.kept(repository);
    const auto run = Fixture::zsh(
        repos.path(),
        GitHistory::shrinkCommand(repository, repos.git(repository, QStringLiteral("remote get-url origin")),
                                  GitHistory::alternatesFiles({borrower})));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QLatin1String("Other repositories borrow this one's objects")),
             qPrintable(run.output));
    QCOMPARE(repos.kept(repository), state);
    QCOMPARE(Fixture::zsh(borrower, QStringLiteral("git fsck --no-progress")).status, 0);
}

void TestHistoryNeighbours::chosenRepositoryOnly_data() {
    GitRepos::addAgreementColumns();
    const QString none;
    const QStringList noEnvironment;
    // The folder above the project has a ":", which splits a list of folders.
    QTest::newRow("colon-above-a-nested-clone-git-does-not-accept")
        << "mkdir a:b; git clone -q \"$(git remote get-url origin)\" a:b/inner; rm -rf a:b/inner/.git/refs;"
           "print a:b >> .git/info/exclude"
        << "a:b/inner" << noEnvironment << "Git can't read this repository"
        << "git -C ../.. for-each-ref; git -C ../.. rev-parse --is-shallow-repository" << false << none;
    QTest::newRow("bare-repository-named-dot-git")
        << "mkdir bp; git clone -q --bare \"$(git remote get-url origin)\" bp/.git; print bp >> "
           ".git/info/exclude"
        << "bp" << noEnvironment << "Git can't read this repository"
        << "git for-each-ref; git rev-parse --is-shallow-repository" << false << none;
}

void TestHistoryNeighbours::chosenRepositoryOnly() {
    repos.inspectionAndCommandAgree();
}

// git itself finds nothing wrong after a shrink of a repository with a
// commit-graph.
void TestHistoryNeighbours::soundAfterwards() {
    const QString repository = repos.clone(QStringLiteral("git commit-graph write --reachable"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    const auto run = Fixture::zsh(repos.path(), *inspected.command);
    QVERIFY2(run.status == 0, qPrintable(run.output));
    const auto fsck = Fixture::zsh(repository, QStringLiteral("git fsck --no-progress"));
    QVERIFY2(fsck.status == 0, qPrintable(fsck.output));
}

// Killed after the shallow fetch, the shrink is offered to be finished.
void TestHistoryNeighbours::finishAfterAStop() {
    const QString repository = repos.clone(QStringLiteral("git checkout -q feature; git checkout -q main"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    QVERIFY(
        repos.runPausing(*inspected.command, QStringLiteral("*--depth=1*"), QStringLiteral("kill -KILL 0"))
            .status != 0);
    const CleanupEntry again = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(again.tags, QStringList{QStringLiteral("Already shallow")});
    QCOMPARE(again.blocked, std::nullopt);
    QVERIFY(again.command);
    const auto run = Fixture::zsh(repos.path(), MountTable::shellFunction() + QLatin1Char('\n') +
                                                    Shell::confineRemovals(*again.command));
    QVERIFY2(run.status == 0, qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("cat-file --batch-all-objects --batch-check | wc -l")),
             QStringLiteral("2"));
    QCOMPARE(repos.git(repository, QStringLiteral("config --get-all remote.origin.fetch")),
             QStringLiteral("+refs/heads/main:refs/remotes/origin/main"));
    QCOMPARE(Fixture::zsh(repository, QStringLiteral("git fsck --no-progress")).status, 0);
    // Finished, it is no longer offered.
    QVERIFY(!Inspector::gitHistory(GitRepos::entryFor(repository)).command);
}

void TestHistoryNeighbours::whatTheInspectionSays_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("blocked");
    // Remote-tracking branches of a remote named "origin/fork" are not origin's.
    QTest::newRow("upstream-under-a-remote-named-origin-slash-fork")
        << "f=$PWD.fork.git; git init -q --bare $f; git remote add origin/fork ssh://origin.invalid$f;"
           "git checkout -q -b topic; git commit -q --allow-empty -m only-on-fork; git push -q origin/fork "
           "topic;"
           "git fetch -q origin/fork; git config branch.topic.remote origin;"
           "git config branch.topic.merge refs/heads/fork/topic; git checkout -q main"
        << "1 commit not on origin";
    QTest::newRow("branch-tracking-another-remote")
        << "bk=$PWD.backup.git; git init -q --bare $bk; git remote add backup ssh://origin.invalid$bk;"
           "git checkout -q -b topic; git commit -q --allow-empty -m on-backup; git push -q -u backup topic;"
           "git checkout -q main"
        << "Branch does not track origin: topic";
}

void TestHistoryNeighbours::whatTheInspectionSays() {
    QFETCH(QString, setup);
    QFETCH(QString, blocked);
    const QString repository = repos.clone(setup);
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.blocked.value_or(QString()), blocked);
}

QTEST_GUILESS_MAIN(TestHistoryNeighbours)
#include "tst_historyneighbours.moc"
