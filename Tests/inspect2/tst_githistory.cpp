#include "Fixture.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"

#include <QTemporaryDir>
#include <QtTest>

// Repositories are real: a bare "remote" with history on two branches and a
// tag, and a clone of it that each case changes before it is inspected.
class TestGitHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inspection_data();
    void inspection();
    void summaryOfRemote_data();
    void summaryOfRemote();
    void emptyProbe();
    void shrinkKeepsEverythingOnTheRemote();
    void shrinkRefuses_data();
    void shrinkRefuses();
    void hostileBranchNames();

private:
    QTemporaryDir tmp;
    int counter = 0;
    QString remote;
    // A fresh clone; `script` then runs inside it.
    QString clone(const QString& script, const QString& cloneOptions = QString());
    static CleanupEntry entryFor(const QString& repository);
    QString git(const QString& dir, const QString& args);
};

void TestGitHistory::initTestCase() {
    QVERIFY(tmp.isValid());
    Fixture::useTestGitConfig(tmp.path());
    remote = tmp.path() + QStringLiteral("/remote.git");
    const auto r = Fixture::zsh(tmp.path(), QStringLiteral(R"(set -e
git init -q --bare remote.git
git init -q seed && cd seed
git commit -q --allow-empty -m one
git commit -q --allow-empty -m two
git tag -a v1 -m v1
git commit -q --allow-empty -m three
git checkout -q -b feature
git commit -q --allow-empty -m feature-one
git checkout -q main
git remote add origin ../remote.git
git push -q origin main feature v1
)"));
    QVERIFY2(r.status == 0, qPrintable(r.output));
}

QString TestGitHistory::clone(const QString& script, const QString& cloneOptions) {
    const QString name = QStringLiteral("clone%1").arg(++counter);
    const auto r = Fixture::zsh(tmp.path(), QStringLiteral("set -e\ngit clone -q %1 file://%2 %3\ncd %3\n%4")
                                                .arg(cloneOptions, remote, name, script));
    if (r.status != 0) qWarning("%s", qPrintable(r.output));
    return tmp.path() + QLatin1Char('/') + name;
}

QString TestGitHistory::git(const QString& dir, const QString& args) {
    return Fixture::zsh(dir, QStringLiteral("git ") + args).output.trimmed();
}

CleanupEntry TestGitHistory::entryFor(const QString& repository) {
    CleanupEntry entry;
    entry.path = repository + QStringLiteral("/.git");
    entry.label = QStringLiteral("repo");
    entry.size = 200'000'000;
    entry.blocked = QStringLiteral("set by the scanner");
    return entry;
}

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
    const QString repository = clone(script, cloneOptions);
    const CleanupEntry before = entryFor(repository);
    const CleanupEntry after = Inspector::gitHistory(before);

    QCOMPARE(after.tags, QStringList{tag});
    QCOMPARE(after.blocked.value_or(QString()), blocked);
    QVERIFY2(after.detail->endsWith(detailEnd), qPrintable(*after.detail));
    if (!detailEnd.startsWith(QLatin1String("no remote")))
        QVERIFY2(after.detail->startsWith(QStringLiteral("on file///") + remote.chopped(4) +
                                          QStringLiteral(" · ")),
                 qPrintable(*after.detail));
    QCOMPARE(after.lastUsed.has_value(), true);
    QCOMPARE(after.path, before.path);
    QCOMPARE(after.label, before.label);
    QCOMPARE(after.size, before.size);
    if (blocked.isEmpty())
        QCOMPARE(after.command, std::optional<QString>(GitHistory::shrinkCommand(repository)));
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
}

void TestGitHistory::summaryOfRemote() {
    QFETCH(QString, url);
    QFETCH(QString, summary);
    QLocale::setDefault(QLocale::c());
    const auto state = GitHistory::parse(QStringLiteral("B=main\nR=%1\nC=1234\n").arg(url));
    QCOMPARE(GitHistory::summary(state), summary);
}

void TestGitHistory::emptyProbe() {
    CleanupEntry entry = entryFor(tmp.path() + QStringLiteral("/does-not-exist"));
    entry.command = QStringLiteral("kept");
    const CleanupEntry after = Inspector::gitHistory(entry);
    QCOMPARE(*after.detail, QStringLiteral("no remote · 0 commits"));
    QCOMPARE(*after.blocked,
             QStringLiteral("No remote: this is the only copy of the history · Detached HEAD"));
    QCOMPARE(after.tags, QStringList{QStringLiteral("Not safe to shrink")});
    QCOMPARE(after.command, std::optional<QString>(QStringLiteral("kept")));
    QVERIFY(!after.lastUsed);
}

void TestGitHistory::shrinkKeepsEverythingOnTheRemote() {
    // Two pushed branches, the annotated tag fetched, a second tag pushed by hand.
    const QString repository = clone(QStringLiteral("git checkout -q feature; git checkout -q main\n"
                                                    "git tag v0 HEAD~2; git push -q origin v0\n"));
    const QStringList localCommits = git(repository, QStringLiteral("rev-list --all")).split('\n');
    QCOMPARE(localCommits.size(), 4);
    const CleanupEntry inspected = Inspector::gitHistory(entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});

    const auto run = Fixture::zsh(tmp.path(), *inspected.command);
    QVERIFY2(run.status == 0, qPrintable(run.output));
    QCOMPARE(git(repository, QStringLiteral("rev-parse --is-shallow-repository")), QStringLiteral("true"));
    QCOMPARE(git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
    QCOMPARE(git(repository, QStringLiteral("rev-parse HEAD")),
             git(repository, QStringLiteral("rev-parse origin/main")));
    QCOMPARE(git(repository, QStringLiteral("status --porcelain")), QString());
    for (const QString& sha : localCommits)
        QCOMPARE(Fixture::zsh(remote, QStringLiteral("git cat-file -e %1^{commit}").arg(sha)).status, 0);
    // The history comes back from the remote.
    QCOMPARE(Fixture::zsh(repository, QStringLiteral("git fetch -q --unshallow")).status, 0);
    QCOMPARE(git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("3"));
}

void TestGitHistory::shrinkRefuses_data() {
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
    // The tag name exists on the remote, but here it points at a commit that only exists locally.
    QTest::newRow("tag-moved-locally")
        << "git checkout -q --detach; git commit -q --allow-empty -m tagged-only; git tag -f -a v1 -m moved;"
           "git checkout -q main"
        << ""
        << "Tag v1 only exists locally"
        << "refs/tags/v1^{commit}";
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
}

void TestGitHistory::shrinkRefuses() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    const QString repository = clone(before);
    const CleanupEntry inspected = Inspector::gitHistory(entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    QCOMPARE(Fixture::zsh(repository, after).status, 0);
    const QString keptObject = git(repository, QStringLiteral("rev-parse ") + kept);
    const QString count = git(repository, QStringLiteral("rev-list --count --all"));

    const auto run = Fixture::zsh(tmp.path(), *inspected.command);
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(git(repository, QStringLiteral("rev-parse --is-shallow-repository")), QStringLiteral("false"));
    QCOMPARE(git(repository, QStringLiteral("rev-list --count --all")), count);
    QCOMPARE(git(repository, QStringLiteral("rev-parse ") + kept), keptObject);
}

void TestGitHistory::hostileBranchNames() {
    // Branch names are text from the disk: they must reach git and the output
    // as data, never as shell code.
    const QString repository = clone(QStringLiteral(R"(git branch 'a$(touch${IFS}HACKED1)'
git branch 'b`touch${IFS}HACKED2`'
git branch 'c";touch${IFS}HACKED3;"'
)"));
    const CleanupEntry inspected = Inspector::gitHistory(entryFor(repository));
    QCOMPARE(*inspected.blocked,
             QStringLiteral("Branch never pushed: a$(touch${IFS}HACKED1), b`touch${IFS}HACKED2`, "
                            "c\";touch${IFS}HACKED3;\""));
    // The command is refused for the same branches, and nothing ran.
    const QString command = GitHistory::shrinkCommand(repository);
    const auto run = Fixture::zsh(tmp.path(), command);
    QVERIFY(run.status != 0);
    QVERIFY2(run.output.contains(QStringLiteral("Branch a$(touch${IFS}HACKED1) was never pushed")),
             qPrintable(run.output));
    const auto found =
        Fixture::zsh(tmp.path(), QStringLiteral("find . \"$HOME\" -name 'HACKED*' 2>/dev/null | head -1"));
    QCOMPARE(found.output, QString());
}

QTEST_GUILESS_MAIN(TestGitHistory)
#include "tst_githistory.moc"
