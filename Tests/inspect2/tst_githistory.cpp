#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"

#include <QtTest>

// test-shards 3

// What the state script finds in real repositories, and how the entry reads.
class TestGitHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void inspection_data();
    void inspection();
    void summaryOfRemote_data();
    void summaryOfRemote();
    void emptyProbe();
    void unknownFactsBlock_data();
    void unknownFactsBlock();
    void lineBreakInRemote();
    void aGitThatNeverAnswersRunsOutOfTime();

private:
    GitRepos repos;
};

void TestGitHistory::inspection_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("cloneOptions");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("detailEnd");

    QTest::newRow("clean-clone") << ""
                                 << ""
                                 << "Fully pushed"
                                 << ""
                                 << " · 3 commits · branch main";
    QTest::newRow("uncommitted-and-stash")
        << "echo a > a.txt; git add a.txt; git stash -q; echo b > b.txt; echo c > c.txt"
        << ""
        << "Not safe to shrink"
        << "2 uncommitted changes · 1 stash"
        << " · 3 commits · branch main";
    QTest::newRow("one-change-two-stashes") << "echo a > a.txt; git add a.txt; git stash -q; echo b > b.txt; "
                                               "git add b.txt; git stash -q; echo c > c.txt"
                                            << ""
                                            << "Not safe to shrink"
                                            << "1 uncommitted change · 2 stashes"
                                            << " · 3 commits · branch main";
    QTest::newRow("changes-counted-up-to-200") << "for i in {1..300}; do print $i > f$i; done"
                                               << ""
                                               << "Not safe to shrink"
                                               << "200 uncommitted changes"
                                               << " · 3 commits · branch main";
    QTest::newRow("shallow-clone") << ""
                                   << "--depth 1"
                                   << "Already shallow"
                                   << "Already shallow"
                                   << " · 1 commits · branch main";
    QTest::newRow("shallow-with-stash") << "echo a > a.txt; git add a.txt; git stash -q"
                                        << "--depth 1"
                                        << "Not safe to shrink"
                                        << "Already shallow · 1 stash"
                                        << " · 1 commits · branch main";
    QTest::newRow("unpushed-commits")
        << "git commit -q --allow-empty -m four; git commit -q --allow-empty -m five"
        << ""
        << "Not safe to shrink"
        << "Unpushed commits: main:2"
        << " · 5 commits · branch main";
    QTest::newRow("five-branches-never-pushed") << "for b in e d c b a; do git branch $b; done"
                                                << ""
                                                << "Not safe to shrink"
                                                << "Branch never pushed: a, b, c"
                                                << " · 3 commits · branch main";
    QTest::newRow("detached-head") << "git checkout -q --detach HEAD~1"
                                   << ""
                                   << "Not safe to shrink"
                                   << "Detached HEAD"
                                   << " · 2 commits";
    QTest::newRow("other-worktree") << "git worktree add -q --detach ../wt-other"
                                    << ""
                                    << "Not safe to shrink"
                                    << "Has other worktrees"
                                    << " · 3 commits · branch main";
    // Another remote's branches are no copy of the history.
    QTest::newRow("commits-only-on-another-remote")
        << "bk=$PWD.backup.git; git init -q --bare $bk; git remote add backup file://$bk;"
           "git checkout -q -b topic; git commit -q --allow-empty -m a; git commit -q --allow-empty -m b;"
           "git push -q backup topic; git checkout -q main; git branch -q -D topic"
        << ""
        << "Not safe to shrink"
        << "2 commits only on remote-tracking branches"
        << " · 3 commits · branch main";
    QTest::newRow("another-remote-holding-origins-commits")
        << "bk=$PWD.backup.git; git init -q --bare $bk; git remote add backup file://$bk;"
           "git push -q backup main origin/feature:refs/heads/feature"
        << ""
        << "Fully pushed"
        << ""
        << " · 3 commits · branch main";
    // Pushes go to another address, yet move origin's remote-tracking branches here.
    QTest::newRow("push-address-elsewhere")
        << "git config remote.origin.pushurl https://me:token@example.invalid/elsewhere.git"
        << ""
        << "Not safe to shrink"
        << "Origin pushes to another address: https://example.invalid/elsewhere.git"
        << " · 3 commits · branch main";
    QTest::newRow("push-address-is-the-fetch-address")
        << "git config remote.origin.pushurl \"$(git remote get-url origin)\""
        << ""
        << "Fully pushed"
        << ""
        << " · 3 commits · branch main";
    // Tags whose commits no branch of origin holds, of either kind.
    QTest::newRow("tags-off-origins-branches")
        << "git checkout -q --detach; git commit -q --allow-empty -m a; git tag light;"
           "git commit -q --allow-empty -m b; git tag -a annotated -m b; git checkout -q main; git tag "
           "on-main"
        << ""
        << "Not safe to shrink"
        << "Tags not on origin's branches: annotated, light"
        << " · 3 commits · branch main";
    // A fork: a tag holds the upstream's newest commit, so only the tag is named.
    QTest::newRow("fork-whose-upstream-tip-is-tagged")
        << "up=$PWD.upstream.git; git init -q --bare $up;"
           "c=$(git commit-tree -p HEAD -m upstream-only \"$(git rev-parse 'HEAD^{tree}')\");"
           "git push -q $up ${c}:refs/heads/main; git remote add upstream file://$up;"
           "git fetch -q upstream; git tag -a release -m release $c"
        << ""
        << "Not safe to shrink"
        << "Tags not on origin's branches: release"
        << " · 3 commits · branch main";
    QTest::newRow("no-remote")
        << "git remote remove origin"
        << ""
        << "Not safe to shrink"
        << "No remote: this is the only copy of the history · Branch never pushed: main"
        << "no remote · 3 commits · branch main";
}

void TestGitHistory::inspection() {
    QFETCH(QString, script);
    QFETCH(QString, cloneOptions);
    QFETCH(QString, tag);
    QFETCH(QString, blocked);
    QFETCH(QString, detailEnd);
    const QString repository = repos.clone(script, cloneOptions);
    const CleanupEntry before = GitRepos::entryFor(repository);
    const CleanupEntry after = Inspector::gitHistory(before);

    QCOMPARE(after.tags, QStringList{tag});
    QCOMPARE(after.blocked.value_or(QString()), blocked);
    QVERIFY2(after.detail->endsWith(detailEnd), qPrintable(*after.detail));
    if (!detailEnd.startsWith(QLatin1String("no remote")))
        QVERIFY2(after.detail->startsWith(QStringLiteral("on origin.invalid") + repos.remote.chopped(4) +
                                          QStringLiteral(" · ")),
                 qPrintable(*after.detail));
    QCOMPARE(after.lastUsed.has_value(), true);
    QCOMPARE(after.path, before.path);
    QCOMPARE(after.label, before.label);
    QCOMPARE(after.size, before.size);
    if (blocked.isEmpty())
        QCOMPARE(after.command, std::optional<QString>(repos.shrinkCommand(repository)));
    else
        QCOMPARE(after.command, before.command);
}

void TestGitHistory::summaryOfRemote_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("summary");
    QTest::newRow("https") << "https://example.invalid/owner/repo.git"
                           << "on example.invalid/owner/repo · 1234 commits · branch main";
    QTest::newRow("ssh") << "git@example.invalid:owner/repo.git"
                         << "on example.invalid/owner/repo · 1234 commits · branch main";
    QTest::newRow("https-with-token") << "https://me:ghp_secret@example.invalid/owner/repo.git"
                                      << "on example.invalid/owner/repo · 1234 commits · branch main";
    QTest::newRow("ipv6-address") << "ssh://git@[2001:db8::7]/owner/repo.git"
                                  << "on [2001:db8::7]/owner/repo · 1234 commits · branch main";
}

void TestGitHistory::summaryOfRemote() {
    QFETCH(QString, url);
    QFETCH(QString, summary);
    QLocale::setDefault(QLocale::c());
    const auto state = GitHistory::parse(QStringLiteral("B=main\nR=%1\nC=1234\n").arg(url));
    QCOMPARE(GitHistory::summary(state), summary);
}

void TestGitHistory::emptyProbe() {
    CleanupEntry entry = GitRepos::entryFor(repos.path() + QStringLiteral("/does-not-exist"));
    entry.command = QStringLiteral("kept");
    const CleanupEntry after = Inspector::gitHistory(entry);
    QCOMPARE(*after.detail, QStringLiteral("no remote · 0 commits"));
    QCOMPARE(*after.blocked, QStringLiteral("Git can't read this repository: the folder cannot be entered"));
    QCOMPARE(after.tags, QStringList{QStringLiteral("Not safe to shrink")});
    QCOMPARE(after.command, std::optional<QString>(QStringLiteral("kept")));
    QVERIFY(!after.lastUsed);
}

// A probe cut off before it counted the commits that no copy on origin holds
// cannot call the history safe.
// A fact git did not give is unknown, and an unknown fact blocks: a probe cut
// off or a git call that failed never reads as no changes or no branches.
void TestGitHistory::unknownFactsBlock_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("blockers");
    const QString known =
        QStringLiteral("B=main\nR=https://example.invalid/x\nH=1\nC=3\nS=false\nD=0\nT=0\nW=1\n");
    QTest::newRow("everything-known") << known + "O=0\nK=0\nF=0\nZ=1\n" << QStringList();
    QTest::newRow("commits-uncounted")
        << known + "Z=1\n"
        << QStringList{"Commits not on origin", "Commits only on remote-tracking branches"};
    QTest::newRow("cut-off") << known + "O=0\nK=0\n" << QStringList{"Git can't read this repository"};
    QTest::newRow("git-failed") << known + "E=detected dubious ownership in repository at '/r'\n"
                                << QStringList{
                                       "Git can't read this repository: detected dubious ownership in "
                                       "repository at '/r'"};
    QTest::newRow("failed-after-the-end") << known + "O=0\nK=0\nZ=1\nE=later\n"
                                          << QStringList{"Git can't read this repository: later"};
}

void TestGitHistory::unknownFactsBlock() {
    QFETCH(QString, output);
    QFETCH(QStringList, blockers);
    QCOMPARE(GitHistory::blockers(GitHistory::parse(output)), blockers);
}

// A remote address is text from the repository's config: its line breaks must
// not print facts of their own (here a branch on a detached HEAD).
void TestGitHistory::lineBreakInRemote() {
    const QString repository = repos.clone(QStringLiteral(
        "git checkout -q --detach; git remote set-url origin \"$(printf 'x\\nB=main\\nW=1')\""));
    const CleanupEntry after = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(*after.detail, QStringLiteral("on xB=mainW=1 · 3 commits"));
    QVERIFY2(after.blocked->contains(QLatin1String("Detached HEAD")), qPrintable(*after.blocked));
    QCOMPARE(after.tags, QStringList{QStringLiteral("Not safe to shrink")});
}

// The state script has a time limit: a git that never answers is ended when
// it runs out, and what it did not tell blocks the shrink.
void TestGitHistory::aGitThatNeverAnswersRunsOutOfTime() {
    const QString root = repos.path() + QStringLiteral("/never-answers");
    CleanupEntry after;
    QVERIFY(GitRepos::whileGitNeverAnswers(root, GitHistory::timeLimit,
                                           [&] { after = Inspector::gitHistory(GitRepos::entryFor(root)); }));
    QVERIFY2(after.blocked->startsWith(QLatin1String("Git can't read this repository")),
             qPrintable(*after.blocked));
    QCOMPARE(after.tags, QStringList{QStringLiteral("Not safe to shrink")});
}

QTEST_GUILESS_MAIN(TestGitHistory)
#include "tst_githistory.moc"
