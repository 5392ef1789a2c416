#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"
#include "platform/MountTable.h"
#include "scanner/DiskScanner.h"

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
    void finishOnlyWhatAShrinkBegan();
    void whatTheInspectionSays_data();
    void whatTheInspectionSays();

private:
    GitRepos repos;
};

// Another repository anywhere in the home, made from this one, borrows its
// objects: the scan finds its alternates file, and both the inspection and
// the command refuse.
void TestHistoryNeighbours::borrowersBlock_data() {
    QTest::addColumn<QString>("setup");    // run in the repository, makes the borrower
    QTest::addColumn<QString>("borrower"); // its folder below the home, %1 the repository's name
    QTest::newRow("clone-shared") << "git clone -q --shared . $PWD.borrower"
                                  << "%1.borrower";
    QTest::newRow("clone-reference")
        << "git clone -q --reference . \"$(git remote get-url origin)\" $PWD.borrower"
        << "%1.borrower";
    QTest::newRow("nested-in-another-project")
        << "git init -q $PWD.outer; git clone -q --shared . $PWD.outer/vendor/lib"
        << "%1.outer/vendor/lib";
    QTest::newRow("in-a-hidden-folder") << "git clone -q --shared . ../.${PWD:t}/lib"
                                        << ".%1/lib";
    QTest::newRow("separate-git-dir") << "git clone -q --shared --separate-git-dir=$PWD.gitdir . $PWD.work"
                                      << "%1.work";
    QTest::newRow("submodule-by-reference")
        << "git init -q $PWD.super;"
           " git -C $PWD.super submodule add -q --reference $PWD \"$(git remote get-url origin)\" sub"
        << "%1.super/sub";
    // git reads a relative line from the borrower's own objects folder.
    QTest::newRow("bare-with-a-relative-line")
        << "git clone -q --bare --shared . $PWD.bare.git;"
           " print -r -- ../../${PWD:t}/.git/objects > $PWD.bare.git/objects/info/alternates"
        << "%1.bare.git";
}

void TestHistoryNeighbours::borrowersBlock() {
    QFETCH(QString, setup);
    QFETCH(QString, borrower);
    const QString repository = repos.clone(setup);
    borrower = repos.path() + QLatin1Char('/') + borrower.arg(QFileInfo(repository).fileName());
    // The temporary folder stands for the home.
    DiskScanner scanner(repos.path(), true, Rules{});
    const QStringList alternates = scanner.run({}).alternates;
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository), alternates);
    QCOMPARE(inspected.blocked.value_or(QString()),
             QStringLiteral("Other repositories borrow this one's objects"));
    const QString state = repos.kept(repository);
    const auto run = Fixture::zsh(
        repos.path(),
        GitHistory::shrinkCommand(repository, repos.git(repository, QStringLiteral("remote get-url origin")),
                                  alternates));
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
    // The commit of the other branch checked out before, which the cut left to HEAD's reflog.
    QVERIFY2(again.detail->endsWith(QStringLiteral(
                 " · a stopped shrink can be finished · shrinking drops 1 commit kept only by reflogs")),
             qPrintable(*again.detail));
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

// A shallow repository that no shrink touched, as a CI job makes it, is not
// offered a finish, and the finish refuses it: its commit kept only by the
// reflog and its fetch refspec stay.
void TestHistoryNeighbours::finishOnlyWhatAShrinkBegan() {
    const QString repository = repos.makeRepo(
        QStringLiteral("ci-checkout"),
        QStringLiteral("git remote add origin %1; git fetch -q --depth=1 origin main;"
                       " git checkout -q --track origin/main;"
                       " git commit -q --allow-empty -m local-only; git reset -q --hard origin/main")
            .arg(GitRepos::remoteAddress(repos.remote)));
    const QString localOnly = repos.git(repository, QStringLiteral("rev-parse 'HEAD@{1}'"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Already shallow")});
    QCOMPARE(inspected.blocked.value_or(QString()), QStringLiteral("Already shallow"));
    QVERIFY(!inspected.command);
    const QString state = repos.kept(repository);
    const auto run = Fixture::zsh(
        repos.path(), GitHistory::finishCommand(
                          repository, repos.git(repository, QStringLiteral("remote get-url origin"))));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QLatin1String("Not a stopped shrink")), qPrintable(run.output));
    QCOMPARE(repos.kept(repository), state);
    QCOMPARE(repos.missingFrom(repository, {localOnly}), QStringList());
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
