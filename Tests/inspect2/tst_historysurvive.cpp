#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"

#include <QtTest>

// test-shards 3

// The shrink command never loses a commit that exists only here.
class TestHistorySurvive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void commitsOnlyHereSurvive_data();
    void commitsOnlyHereSurvive();

private:
    GitRepos repos;
};

void TestHistorySurvive::commitsOnlyHereSurvive_data() {
    GitRepos::addSurviveColumns();
    // Settings that make a pruning fetch prune tags too: the tag that holds the
    // only reference to a commit must still be there to be checked.
    const QString taggedHere = QStringLiteral(
        "; git commit -q --allow-empty -m only-here; git tag keep; git reset -q --hard HEAD~1");
    const QString tagBlocked = QStringLiteral("Tags not on origin's branches: keep");

    QTest::newRow("fetch-prune-tags")
        << "git config fetch.pruneTags true" + taggedHere << tagBlocked << "Tag keep only exists locally";
    QTest::newRow("remote-prune-tags") << "git config remote.origin.pruneTags true" + taggedHere << tagBlocked
                                       << "Tag keep only exists locally";
    QTest::newRow("tag-fetch-refspec")
        << "git config --add remote.origin.fetch '+refs/tags/*:refs/tags/*'" + taggedHere << tagBlocked
        << "Tag keep only exists locally";
    // The tag name exists on the remote, but here it points at a commit that only exists locally.
    QTest::newRow("tag-moved-locally")
        << "git checkout -q --detach; git commit -q --allow-empty -m tagged-only; git tag -f -a v1 -m moved;"
           "git checkout -q main"
        << "Tags not on origin's branches: v1"
        << "Tag v1 only exists locally";
    // Upstreams with nothing missing that are no copy on origin.
    QTest::newRow("upstream-is-the-branch-itself")
        << "git checkout -q -b topic; git commit -q --allow-empty -m only-here;"
           "git config branch.topic.remote .; git config branch.topic.merge refs/heads/topic;"
           "git checkout -q main"
        << "Branch never pushed: topic"
        << "Branch topic was never pushed";
    QTest::newRow("upstream-is-another-local-branch")
        << "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git branch copy;"
           "git branch -q -u copy topic; git branch -q -u topic copy; git checkout -q main"
        << "Branch never pushed: copy, topic"
        << "was never pushed";
    // A stale remote-tracking branch of origin holds the commit; origin does not.
    QTest::newRow("upstream-is-the-branch-itself-and-stale-origin-branch")
        << "git checkout -q -b topic; git commit -q --allow-empty -m only-here;"
           "git config branch.topic.remote .; git config branch.topic.merge refs/heads/topic;"
           "git update-ref refs/remotes/origin/topic topic; git checkout -q main"
        << "Branch never pushed: topic"
        << "Branch topic was never pushed";
    QTest::newRow("upstream-on-a-remote-that-dropped-it")
        << "bk=$(mktemp -d); git init -q --bare $bk; git remote add backup $bk;"
           "git checkout -q -b topic; git commit -q --allow-empty -m only-here;"
           "git commit -q --allow-empty -m only-here-too; git push -q -u backup topic;"
           "git -C $bk branch -q -D topic; git checkout -q main"
        << "Branch does not track origin: topic"
        << "Branch does not track origin: topic";
}

// The command composed for the repository, run whatever the inspection said:
// every commit that exists nowhere but here must still exist afterwards.
void TestHistorySurvive::commitsOnlyHereSurvive() {
    repos.commitsOnlyHereSurvive();
}

QTEST_GUILESS_MAIN(TestHistorySurvive)
#include "tst_historysurvive.moc"
