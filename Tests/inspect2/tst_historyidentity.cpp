#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"

#include <QtTest>

// test-shards 2

// The inspection and the command read the chosen repository and no other, and
// agree: where the inspection offers the shrink the command
// shrinks, where it refuses the command refuses for the same reason in words,
// and no commit, ref or file version that exists only here is lost.
class TestHistoryIdentity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void inspectionAndCommandAgree_data();
    void inspectionAndCommandAgree();

private:
    GitRepos repos;
};

void TestHistoryIdentity::inspectionAndCommandAgree_data() {
    GitRepos::addAgreementColumns();
    const QString none;
    const QStringList noEnvironment;
    const QString origin =
        QStringLiteral("git -C \"$OTHER\" for-each-ref; git -C \"$OTHER\" rev-parse --is-shallow-repository");
    // A clone inside the clone whose git folder git no longer accepts.

    QTest::newRow("nested-clone-without-refs")
        << "git clone -q \"$(git remote get-url origin)\" inner; rm -rf inner/.git/refs; print inner >> "
           ".git/info/exclude"
        << "inner" << noEnvironment << "Git can't read this repository"
        << "git -C .. for-each-ref; git -C .. rev-parse --is-shallow-repository" << false << none;
    QTest::newRow("git-dir-exported")
        << "git commit -q --allow-empty -m only-here" << none << QStringList{"GIT_DIR=$OTHER/.git"}
        << "Unpushed commits: main:1" << origin << false << none;
    QTest::newRow("work-tree-and-index-exported")
        << "git commit -q --allow-empty -m only-here" << none
        << QStringList{"GIT_WORK_TREE=$OTHER", "GIT_INDEX_FILE=$OTHER/.git/index",
                       "GIT_OBJECT_DIRECTORY=$OTHER/.git/objects"}
        << "Unpushed commits: main:1" << origin << false << none;
    // A bare repository has no work tree, whatever folder it stands in.
    QTest::newRow("bare-git-folder-with-a-work-tree")
        << "git config core.bare true; print new > staged.txt; git --git-dir=.git --work-tree=. add "
           "staged.txt"
        << none << noEnvironment << "Git can't read this repository" << none << false << none;
    QTest::newRow("owned-by-another-user") << "chown -R nobody ." << none << noEnvironment
                                           << "Git can't read this repository" << none << true << none;
    // Neither fetch recurses into a submodule, whose own fetch would prune the
    // stale branch that alone holds a commit.
    QTest::newRow("submodule-with-stale-branch")
        << ownOrigin + "s=$PWD.sub.git; git init -q --bare $s; w=$PWD.sub-work; git init -q $w;"
                       "git -C $w commit -q --allow-empty -m sub; git -C $w push -q $s main;"
                       "git -C $w checkout -q -b old; git -C $w commit -q --allow-empty -m sub-only-on-old;"
                       "git -C $w push -q $s old;"
                       "git -c protocol.file.allow=always submodule --quiet add file://$s sub;"
                       "git commit -q -m sub; git push -q origin main;"
                       "git -C sub config protocol.file.allow always; git -C sub fetch -q origin;"
                       "git -C $s branch -q -D old; rm -rf $w;"
                       "git config fetch.recurseSubmodules true; git config protocol.file.allow always"
        << none << noEnvironment << none << "git -C sub for-each-ref" << false << none;
}

void TestHistoryIdentity::inspectionAndCommandAgree() {
    repos.inspectionAndCommandAgree();
}

QTEST_GUILESS_MAIN(TestHistoryIdentity)
#include "tst_historyidentity.moc"
