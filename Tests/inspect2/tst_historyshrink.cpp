#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"

#include <QtTest>

// test-shards 4

// The shrink command run for real: what it keeps, and when it refuses.
class TestHistoryShrink : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void shrinkKeepsEverythingOnTheRemote();
    void shrinkRefuses_data();
    void shrinkRefuses();
    void hostileBranchNames();
    void shrinksWhereOnlyOriginHoldsTheHistory_data();
    void shrinksWhereOnlyOriginHoldsTheHistory();

private:
    GitRepos repos;
};

void TestHistoryShrink::shrinkKeepsEverythingOnTheRemote() {
    // Two pushed branches, the annotated tag fetched, a second tag pushed by hand.
    const QString repository = repos.clone(QStringLiteral("git checkout -q feature; git checkout -q main\n"
                                                          "git tag v0 HEAD~2; git push -q origin v0\n"));
    const QStringList localCommits = repos.git(repository, QStringLiteral("rev-list --all")).split('\n');
    QCOMPARE(localCommits.size(), 4);
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});

    const auto run = Fixture::zsh(repos.path(), *inspected.command);
    QVERIFY2(run.status == 0, qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse --is-shallow-repository")),
             QStringLiteral("true"));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse HEAD")),
             repos.git(repository, QStringLiteral("rev-parse origin/main")));
    QCOMPARE(repos.git(repository, QStringLiteral("status --porcelain")), QString());
    // Nothing else keeps the old history.
    QCOMPARE(repos.git(repository, QStringLiteral("for-each-ref --format='%(refname)'")),
             QStringLiteral("refs/heads/main\nrefs/remotes/origin/main"));
    // The newest commit and its empty tree are all that is stored.
    QCOMPARE(repos.git(repository, QStringLiteral("cat-file --batch-all-objects --batch-check | wc -l")),
             QStringLiteral("2"));
    QCOMPARE(repos.missingFrom(repos.remote, localCommits), QStringList());
    // The history comes back from the remote.
    QCOMPARE(Fixture::zsh(repository, QStringLiteral("git fetch -q --unshallow")).status, 0);
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("3"));
}

void TestHistoryShrink::shrinkRefuses_data() {
    QTest::addColumn<QString>("before");  // before the inspection
    QTest::addColumn<QString>("after");   // between the inspection and the command
    QTest::addColumn<QString>("message"); // on standard error
    QTest::addColumn<QString>("kept");    // an object that must survive

    // A branch deleted on the remote leaves a stale remote-tracking branch that
    // still holds its unmerged commit; the inspection cannot know without a fetch.
    QTest::newRow("branch-deleted-on-remote")
        << "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git push -q -u origin topic;"
           "git checkout -q main; git -C ../remote.git branch -q -D topic"
        << ""
        << "Branch topic was never pushed"
        << "refs/heads/topic";
    QTest::newRow("local-only-tag") << "git tag local-only"
                                    << ""
                                    << "Tag local-only only exists locally"
                                    << "refs/tags/local-only";
    QTest::newRow("changed-since-inspection") << ""
                                              << "echo new > new.txt"
                                              << "Uncommitted changes"
                                              << "HEAD";
    QTest::newRow("stashed-since-inspection") << ""
                                              << "echo new > a.txt; git add a.txt; git stash -q"
                                              << "Stashed changes"
                                              << "refs/stash";
    QTest::newRow("branch-made-since-inspection") << ""
                                                  << "git branch later"
                                                  << "Branch later was never pushed"
                                                  << "refs/heads/later";
    QTest::newRow("worktree-added-since-inspection") << ""
                                                     << "git worktree add -q --detach \"$(mktemp -d)\""
                                                     << "Other worktrees exist"
                                                     << "HEAD";
    // The remote-tracking branch still says HEAD is on origin; origin has moved on.
    QTest::newRow("origin-moved-ahead-since-last-fetch")
        << ownOrigin
        << "o=$PWD.origin.git; c=$(git -C $o commit-tree -p main -m ahead \"$(git -C $o rev-parse "
           "'main^{tree}')\");"
           "git -C $o update-ref refs/heads/main $c"
        << "main is not identical to origin/main"
        << "HEAD";
    // A hook refuses the cut itself: no ref moved, and the hook's words are the reason.
    QTest::newRow("hook-refuses-the-cut")
        << "print -rl -- '#!/bin/sh' '[ \"$1\" = prepared ] || exit 0'"
           " 'while read -r old new ref; do case $ref in refs/tags/*) echo \"tags stay here\" >&2; exit 1;;"
           " esac; done' > .git/hooks/reference-transaction; chmod +x .git/hooks/reference-transaction"
        << ""
        << "Git refused the cut: ref updates aborted by hook"
        << "refs/tags/v1";
    // The third connection, the one that lists origin's tags, is dropped.
    QTest::newRow("tag-listing-dropped")
        << "git config core.sshCommand \"${PWD:h}/dropping-ssh $PWD.connections 3\""
        << ""
        << "Origin could not be asked: Could not read from remote repository"
        << "refs/tags/v1";
}

void TestHistoryShrink::shrinkRefuses() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    const QString repository = repos.clone(before);
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    QCOMPARE(Fixture::zsh(repository, after).status, 0);
    const QString keptObject = repos.git(repository, QStringLiteral("rev-parse ") + kept);
    const QString count = repos.git(repository, QStringLiteral("rev-list --count --all"));
    const QString state = repos.kept(repository);

    const auto run = Fixture::zsh(repos.path(), *inspected.command);
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse --is-shallow-repository")),
             QStringLiteral("false"));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count --all")), count);
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse ") + kept), keptObject);
    QCOMPARE(repos.kept(repository), state);
    QCOMPARE(repos.namespaceRefs(repository), QString());
}

void TestHistoryShrink::hostileBranchNames() {
    // Branch names are text from the disk: they must reach git and the output
    // as data, never as shell code.
    const QString repository = repos.clone(QStringLiteral(R"(git branch 'a$(touch${IFS}HACKED1)'
git branch 'b`touch${IFS}HACKED2`'
git branch 'c";touch${IFS}HACKED3;"'
)"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(*inspected.blocked,
             QStringLiteral("Branch never pushed: a$(touch${IFS}HACKED1), b`touch${IFS}HACKED2`, "
                            "c\";touch${IFS}HACKED3;\""));
    // The command is refused for the same branches, and nothing ran.
    const QString command = repos.shrinkCommand(repository);
    const auto run = Fixture::zsh(repos.path(), command);
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QStringLiteral("Branch a$(touch${IFS}HACKED1) was never pushed")),
             qPrintable(run.output));
    const auto found =
        Fixture::zsh(repos.path(), QStringLiteral("find . \"$HOME\" -name 'HACKED*' 2>/dev/null | head -1"));
    QCOMPARE(found.output, QString());
}
void TestHistoryShrink::shrinksWhereOnlyOriginHoldsTheHistory_data() {
    QTest::addColumn<QString>("setup");
    // A fork: the upstream's newest commit is on no branch of origin, but a
    // tag on origin holds it.
    QTest::newRow("fork-whose-upstream-tip-is-tagged-on-origin")
        << ownOrigin + "up=$PWD.upstream.git; git init -q --bare $up;"
                       "c=$(git commit-tree -p HEAD -m upstream-only \"$(git rev-parse 'HEAD^{tree}')\");"
                       "git push -q $up ${c}:refs/heads/main; git remote add upstream file://$up;"
                       "git fetch -q upstream; git tag -a release -m release $c; git push -q origin release";
    QTest::newRow("another-remote-holding-origins-commits")
        << ownOrigin + "bk=$PWD.backup.git; git init -q --bare $bk; git remote add backup file://$bk;"
                       "git push -q backup main origin/feature:refs/heads/feature";
}

// The command run whatever the inspection said: it cuts the history, and every
// commit it had is on origin.
void TestHistoryShrink::shrinksWhereOnlyOriginHoldsTheHistory() {
    QFETCH(QString, setup);
    const QString repository = repos.clone(setup);
    const QString origin = repository + QStringLiteral(".origin.git");
    const QStringList commits = repos.git(repository, QStringLiteral("rev-list --all")).split('\n');
    const auto run = Fixture::zsh(repos.path(), repos.shrinkCommand(repository));
    QVERIFY2(run.status == 0, qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
    QCOMPARE(repos.missingFrom(origin, commits), QStringList());
}

QTEST_GUILESS_MAIN(TestHistoryShrink)
#include "tst_historyshrink.moc"
