#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"

#include <QtTest>

// test-shards 3

// One set of facts decides the inspection and the command, on the chosen
// repository and no other: where the inspection offers the shrink the command
// shrinks, where it refuses the command refuses for the same reason in words,
// and no commit, ref or file version that exists only here is lost.
class TestHistoryAgreement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void inspectionAndCommandAgree_data();
    void inspectionAndCommandAgree();

private:
    GitRepos repos;
};

void TestHistoryAgreement::inspectionAndCommandAgree_data() {
    GitRepos::addAgreementColumns();
    const QString none;
    const QStringList noEnvironment;

    QTest::newRow("branch-tracking-origin-main-under-another-name")
        << "git checkout -q -b work --track origin/main; git branch -q -D main" << none << noEnvironment
        << none << none << false << none;
    QTest::newRow("branch-main-old-beside-main")
        << ownOrigin + "git push -q origin main~1:refs/heads/main-old; git fetch -q origin;"
                       "git branch -q --track main-old origin/main-old"
        << none << noEnvironment << none << none << false << none;
    QTest::newRow("branch-named-dash-x")
        << ownOrigin + "git update-ref refs/heads/-x HEAD~1; git push -q origin refs/heads/-x:refs/heads/-x;"
                       "git fetch -q origin; git config branch.-x.remote origin;"
                       "git config branch.-x.merge refs/heads/-x"
        << none << noEnvironment << none << none << false << none;
    QTest::newRow("push-instead-of") << "git config \"url.ssh://origin.invalid/elsewhere.git.pushInsteadOf\" "
                                        "\"$(git remote get-url origin)\""
                                     << none << noEnvironment << "Origin pushes to another address" << none
                                     << false << none;
    QTest::newRow("remote-named-origin-slash-fork")
        << "f=$PWD.fork.git; git init -q --bare $f; git remote add origin/fork ssh://origin.invalid$f;"
           "git checkout -q -b topic; git commit -q --allow-empty -m only-on-fork;"
           "git push -q -u origin/fork topic; git checkout -q main"
        << none << noEnvironment << "Branch does not track origin: topic" << none << false << none;
    QTest::newRow("unborn-head") << "git checkout -q --orphan fresh" << none << noEnvironment
                                 << "No commits yet" << none << false << none;
    QTest::newRow("behind-origin") << "git reset -q --hard HEAD~1" << none << noEnvironment
                                   << "main is not identical to origin/main" << none << false << none;
    QTest::newRow("index-lock") << "touch .git/index.lock" << none << noEnvironment
                                << "Another git is at work here (index.lock)" << none << false << none;
    QTest::newRow("reflog-only-commit")
        << "git commit -q --allow-empty -m dropped; git reset -q --hard HEAD~1" << none << noEnvironment
        << none << none << false << "shrinking drops 1 commit kept only by reflogs";
    // The reflog holds the newer commit only; a replacement object must not
    // hide the older one behind a commit a branch holds.
    QTest::newRow("reflog-only-commits-replaced")
        << "h=$(git rev-parse HEAD); d=$(git commit-tree -p HEAD -m dropped 'HEAD^{tree}');"
           " c=$(git commit-tree -p $d -m dropped-too 'HEAD^{tree}');"
           " git reset -q --hard $c; git reset -q --hard $h; git replace $c HEAD"
        << none << noEnvironment << none << none << false << "shrinking drops 2 commits kept only by reflogs";
    // gc keeps the old history: the cut would drop branches and free nothing.
    QTest::newRow("packs-marked-keep")
        << "for p in .git/objects/pack/*.pack; do : > ${p%.pack}.keep; done" << none << noEnvironment
        << "Nothing can be freed: packs are marked to be kept (.keep)" << none << false << none;
    QTest::newRow("precious-objects")
        << "git config extensions.preciousObjects true" << none << noEnvironment
        << "Nothing can be freed: objects are marked precious" << none << false << none;
}

void TestHistoryAgreement::inspectionAndCommandAgree() {
    repos.inspectionAndCommandAgree();
}

QTEST_GUILESS_MAIN(TestHistoryAgreement)
#include "tst_historyagreement.moc"
