#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"

#include <QtTest>

// test-shards 5

// The shrink command never loses a commit that exists only here, whatever
// origin holds or is.
class TestHistorySurviveOrigin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void commitsOnlyHereSurvive_data();
    void commitsOnlyHereSurvive();

private:
    GitRepos repos;
};

void TestHistorySurviveOrigin::commitsOnlyHereSurvive_data() {
    GitRepos::addSurviveColumns();
    // The cases below change origin, so each gets an origin of its own.
    // A forced fetch refspec that maps origin's branches onto local ones: a
    // fetch that honours it resets the local branch before it is checked.

    QTest::newRow("fetch-refspec-onto-local-branches")
        << ownOrigin + "git checkout -q -b feat/x; git commit -q --allow-empty -m pushed;"
                       "git push -q -u origin feat/x; git commit -q --allow-empty -m only-here;"
                       "git checkout -q main;"
                       "git config --add remote.origin.fetch '+refs/heads/feat/*:refs/heads/feat/*'"
        << "Unpushed commits: feat/x:1"
        << "Branch feat/x has unpushed commits";
    // Commits that only a remote-tracking branch holds.
    QTest::newRow("another-remote-that-is-gone")
        << "bk=$PWD.backup.git; git init -q --bare $bk; git remote add backup file://$bk;"
           "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git push -q backup topic;"
           "git checkout -q main; git branch -q -D topic; rm -rf $bk"
        << "1 commit only on remote-tracking branches"
        << "Commits only on remote-tracking branches";
    const QString deletedOnOrigin =
        ownOrigin +
        "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git push -q -u origin topic;"
        "git checkout -q main; git branch -q -D topic; git -C $o branch -q -D topic";
    QTest::newRow("stale-branch-of-origin") << deletedOnOrigin << ""
                                            << "Commits only on remote-tracking branches";
    // A stopped run left origin's branches of that time in the command's
    // namespace; origin has deleted one of them since.
    QTest::newRow("left-over-namespace-of-a-stopped-run")
        << ownOrigin +
               "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git push -q -u origin "
               "topic;"
               "git checkout -q main; git for-each-ref --format='%(refname:lstrip=3)' refs/remotes/origin"
               " | while read -r b; do git update-ref refs/dustrel/origin/$b refs/remotes/origin/$b; done;"
               "git -C $o branch -q -D topic"
        << ""
        << "Branch topic was never pushed";
    // A refused run fetches none of origin's tags.
    QTest::newRow("tag-added-on-origin")
        << ownOrigin +
               "git -C $o tag late main; git -C $o tag -a late-annotated -m late main;"
               "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git checkout -q main"
        << "Branch never pushed: topic"
        << "Branch topic was never pushed";
    // Origin is this repository: every comparison would be with itself.
    const QString topicPushedTo = QStringLiteral(
        "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git checkout -q main;"
        "git remote set-url origin %1; git push -q -u origin topic; git fetch -q --prune origin");
    QTest::newRow("origin-is-this-folder") << topicPushedTo.arg("file://$PWD") << "Origin is on this computer"
                                           << "Origin is on this computer";
    QTest::newRow("origin-is-this-git-folder")
        << topicPushedTo.arg("$PWD/.git") << "Origin is on this computer"
        << "Origin is on this computer";
    QTest::newRow("origin-shares-the-object-store")
        << "o=$PWD.store.git; git init -q --bare $o; rm -rf $o/objects; ln -s $PWD/.git/objects $o/objects;" +
               topicPushedTo.arg("file://$o") + "; git push -q origin main --tags"
        << "Origin is on this computer"
        << "Origin is on this computer";
    // A backup made with `git clone --bare --shared`: its objects are this repository's.
    QTest::newRow("origin-borrows-objects")
        << "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git checkout -q main;"
           "o=$PWD.backup.git; git clone -q --bare --shared . $o; git remote set-url origin file://$o;"
           "git fetch -q --prune origin; git branch -q -u origin/topic topic"
        << "Origin is on this computer"
        << "Origin is on this computer";
    // A submodule whose stale remote-tracking branch alone holds a commit: a
    // fetch that recursed into it would prune that branch.
    QTest::newRow("submodule-with-stale-branch")
        << ownOrigin + "s=$PWD.sub.git; git init -q --bare $s; w=$PWD.sub-work; git init -q $w;"
                       "git -C $w commit -q --allow-empty -m sub; git -C $w push -q $s main;"
                       "git -C $w checkout -q -b old; git -C $w commit -q --allow-empty -m sub-only-on-old;"
                       "git -C $w push -q $s old;"
                       "git -c protocol.file.allow=always submodule --quiet add file://$s sub;"
                       "git commit -q -m sub; git push -q origin main;"
                       "git -C sub config protocol.file.allow always; git -C sub fetch -q origin;"
                       "git -C $s branch -q -D old; rm -rf $w;"
                       "git config fetch.recurseSubmodules true; git config protocol.file.allow always;"
                       "git commit -q --allow-empty -m only-here; git tag keep; git reset -q --hard HEAD~1"
        << "Tags not on origin's branches: keep"
        << "Tag keep only exists locally";
    // Another check refuses first: the stale branch must not be pruned by then.
    QTest::newRow("stale-branch-of-origin-and-local-tag") << deletedOnOrigin + "; git tag local-only"
                                                          << ""
                                                          << "Tag local-only only exists locally";
}

// The command composed for the repository, run whatever the inspection said:
// every commit that exists nowhere but here must still exist afterwards.
void TestHistorySurviveOrigin::commitsOnlyHereSurvive() {
    repos.commitsOnlyHereSurvive();
}

QTEST_GUILESS_MAIN(TestHistorySurviveOrigin)
#include "tst_historysurviveorigin.moc"
