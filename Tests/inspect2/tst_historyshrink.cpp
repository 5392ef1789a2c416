#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"

#include <QtTest>

namespace {

// What a refused or stopped run must leave as it was: the refs (the command's
// own namespace apart, which it clears), the submodules' refs, origin's fetch
// refspec and the shallow state.
QString kept(const GitRepos& repos, const QString& repository) {
    return repos.git(repository,
                     QStringLiteral("for-each-ref | grep -v refs/dustrel/;"
                                    " git submodule --quiet foreach --recursive 'git for-each-ref';"
                                    " git config --local --get-all remote.origin.fetch;"
                                    " git rev-parse --is-shallow-repository"));
}

QString namespaceRefs(const GitRepos& repos, const QString& repository) {
    return repos.git(repository, QStringLiteral("for-each-ref refs/dustrel/"));
}

// Origin as a mirror of the shared remote, for the cases that change origin.
const QString ownOrigin =
    QStringLiteral("o=$PWD.origin.git; git clone -q --mirror \"$(git remote get-url origin)\" $o;"
                   "git remote set-url origin file://$o;");

} // namespace

// The shrink command run for real: what it keeps, and when it refuses.
class TestHistoryShrink : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void shrinkKeepsEverythingOnTheRemote();
    void shrinkRefuses_data();
    void shrinkRefuses();
    void commitsOnlyHereSurvive_data();
    void commitsOnlyHereSurvive();
    void hostileBranchNames();
    void shrinksWhereOnlyOriginHoldsTheHistory_data();
    void shrinksWhereOnlyOriginHoldsTheHistory();
    void stoppedRunPutsEverythingBack_data();
    void stoppedRunPutsEverythingBack();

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
    for (const QString& sha : localCommits)
        QCOMPARE(Fixture::zsh(repos.remote, QStringLiteral("git cat-file -e %1^{commit}").arg(sha)).status,
                 0);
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
    const QString state = ::kept(repos, repository);

    const auto run = Fixture::zsh(repos.path(), *inspected.command);
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse --is-shallow-repository")),
             QStringLiteral("false"));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count --all")), count);
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse ") + kept), keptObject);
    QCOMPARE(::kept(repos, repository), state);
    QCOMPARE(namespaceRefs(repos, repository), QString());
}

void TestHistoryShrink::commitsOnlyHereSurvive_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("blocked"); // at the inspection, empty when "Fully pushed"
    QTest::addColumn<QString>("message"); // the command's refusal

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
        << "1 commit not on origin"
        << "Commits not on origin";
    QTest::newRow("upstream-is-another-local-branch")
        << "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git branch copy;"
           "git branch -q -u copy topic; git branch -q -u topic copy; git checkout -q main"
        << "1 commit not on origin"
        << "Commits not on origin";
    // A stale remote-tracking branch of origin holds the commit; origin does not.
    QTest::newRow("upstream-is-the-branch-itself-and-stale-origin-branch")
        << "git checkout -q -b topic; git commit -q --allow-empty -m only-here;"
           "git config branch.topic.remote .; git config branch.topic.merge refs/heads/topic;"
           "git update-ref refs/remotes/origin/topic topic; git checkout -q main"
        << ""
        << "Commits not on origin";
    QTest::newRow("upstream-on-a-remote-that-dropped-it")
        << "bk=$(mktemp -d); git init -q --bare $bk; git remote add backup $bk;"
           "git checkout -q -b topic; git commit -q --allow-empty -m only-here;"
           "git commit -q --allow-empty -m only-here-too; git push -q -u backup topic;"
           "git -C $bk branch -q -D topic; git checkout -q main"
        << "2 commits not on origin"
        << "Commits not on origin";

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
    // Origin is this repository: every comparison is with itself.
    const QString topicPushedTo = QStringLiteral(
        "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git checkout -q main;"
        "git remote set-url origin %1; git push -q -u origin topic; git fetch -q --prune origin");
    QTest::newRow("origin-is-this-folder") << topicPushedTo.arg("file://$PWD") << "Origin is this repository"
                                           << "Origin is this repository";
    QTest::newRow("origin-is-this-git-folder")
        << topicPushedTo.arg("$PWD/.git") << "Origin is this repository"
        << "Origin is this repository";
    QTest::newRow("origin-shares-the-object-store")
        << "o=$PWD.store.git; git init -q --bare $o; rm -rf $o/objects; ln -s $PWD/.git/objects $o/objects;" +
               topicPushedTo.arg("file://$o") + "; git push -q origin main --tags"
        << "Origin is this repository"
        << "Origin is this repository";
    // A backup made with `git clone --bare --shared`: its objects are this repository's.
    QTest::newRow("origin-borrows-objects")
        << "git checkout -q -b topic; git commit -q --allow-empty -m only-here; git checkout -q main;"
           "o=$PWD.backup.git; git clone -q --bare --shared . $o; git remote set-url origin file://$o;"
           "git fetch -q --prune origin; git branch -q -u origin/topic topic"
        << "Origin borrows this repository's objects"
        << "Origin borrows this repository's objects";
    // A submodule whose stale remote-tracking branch alone holds a commit: a
    // fetch that recursed into it would prune that branch.
    QTest::newRow("submodule-with-stale-branch")
        << "s=$PWD.sub.git; git init -q --bare $s; w=$PWD.sub-work; git init -q $w;"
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
void TestHistoryShrink::commitsOnlyHereSurvive() {
    QFETCH(QString, setup);
    QFETCH(QString, blocked);
    QFETCH(QString, message);
    const QString repository = repos.clone(setup);
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.blocked.value_or(QString()), blocked);
    QCOMPARE(inspected.tags.value(0) == QLatin1String("Fully pushed"), blocked.isEmpty());

    QStringList onlyHere;
    for (const QString& sha : repos.git(repository, QStringLiteral("rev-list --all")).split('\n'))
        if (Fixture::zsh(repos.remote, QStringLiteral("git cat-file -e %1^{commit}").arg(sha)).status != 0)
            onlyHere << sha;
    QVERIFY(!onlyHere.isEmpty());
    const QString refs = kept(repos, repository);

    const auto run = Fixture::zsh(repos.path(), GitHistory::shrinkCommand(repository));
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    for (const QString& sha : onlyHere)
        QVERIFY2(Fixture::zsh(repository, QStringLiteral("git cat-file -e %1^{commit}").arg(sha)).status == 0,
                 qPrintable(sha));
    QCOMPARE(kept(repos, repository), refs);
    QCOMPARE(namespaceRefs(repos, repository), QString());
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
    const QString command = GitHistory::shrinkCommand(repository);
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
    const auto run = Fixture::zsh(repos.path(), GitHistory::shrinkCommand(repository));
    QVERIFY2(run.status == 0, qPrintable(run.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
    for (const QString& sha : commits)
        QVERIFY2(Fixture::zsh(origin, QStringLiteral("git cat-file -e %1^{commit}").arg(sha)).status == 0,
                 qPrintable(sha));
}

void TestHistoryShrink::stoppedRunPutsEverythingBack_data() {
    QTest::addColumn<QString>("stopAt"); // in the arguments of the git call after which the run is stopped
    QTest::addColumn<QString>("signal");
    QTest::newRow("term-after-set-branches") << "remote set-branches"
                                             << "TERM";
    QTest::newRow("int-after-set-branches") << "remote set-branches"
                                            << "INT";
    QTest::newRow("hup-after-set-branches") << "remote set-branches"
                                            << "HUP";
    QTest::newRow("term-after-shallow-fetch") << "--depth=1"
                                              << "TERM";
    QTest::newRow("term-after-namespace-fetch") << "fetch --quiet --no-tags"
                                                << "TERM";
}

// The run is stopped as the runner stops a task: a signal to its whole process
// group, sent here by a git that stands in front of the real one right after
// the call named. The command runs as the runner runs it, its removals
// confined. The repository is then as it was, and a later run goes through.
void TestHistoryShrink::stoppedRunPutsEverythingBack() {
    QFETCH(QString, stopAt);
    QFETCH(QString, signal);
    const QString repository = repos.clone(QStringLiteral("git checkout -q feature; git checkout -q main\n"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    const QString state = kept(repos, repository);
    const QString count = repos.git(repository, QStringLiteral("rev-list --count --all"));

    const QString bin = repository + QStringLiteral(".bin");
    Fixture::writeScript(bin + QStringLiteral("/git"),
                         QStringLiteral("#!/bin/zsh\n\"$REAL_GIT\" \"$@\"; s=$?\n"
                                        "[[ \"$*\" == *\"$STOP_AT\"* ]] && kill -$STOP_SIGNAL 0\nexit $s\n"));
    const auto run = Fixture::zsh(
        repos.path(), QStringLiteral("export REAL_GIT=$(command -v git) STOP_AT=%1 STOP_SIGNAL=%2\n"
                                     "export PATH=%3:$PATH\n%4")
                          .arg(Shell::quote(stopAt), signal, Shell::quote(bin),
                               Shell::confineRemovals(*inspected.command)));
    QVERIFY(run.status != 0);
    QCOMPARE(kept(repos, repository), state);
    QCOMPARE(namespaceRefs(repos, repository), QString());
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count --all")), count);
    QCOMPARE(Inspector::gitHistory(GitRepos::entryFor(repository)).tags,
             QStringList{QStringLiteral("Fully pushed")});

    const auto again = Fixture::zsh(repos.path(), *inspected.command);
    QVERIFY2(again.status == 0, qPrintable(again.output));
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestHistoryShrink)
#include "tst_historyshrink.moc"
