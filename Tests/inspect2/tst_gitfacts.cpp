#include "Fixture.h"
#include "GitRepos.h"
#include "ProcessFakes.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/PathUtil.h"

#include <QTemporaryDir>
#include <QtTest>

class TestGitFacts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void agentTools();
    void agentToolsFromCatalogue();
    void notARepository();
    void historyFacts();
    void remoteAndCounts_data();
    void remoteAndCounts();
    void linkedWorktree();
    void rootWithShellCharacters();
    void readingLeavesTheIndexAlone();
    void credentialsAreDropped_data();
    void credentialsAreDropped();
    void withoutGitTheFactsAreUnknown();
    void whenGitFailsTheFactsAreUnknown();
    void readStatus_data();
    void readStatus();
    void readRemote_data();
    void readRemote();
    void onlyTheAgentHistoryIsSearched();
    void aGitThatNeverAnswersRunsOutOfTime();

private:
    QTemporaryDir tmp;
    GitRepos repos;
};

void TestGitFacts::initTestCase() {
    QVERIFY(tmp.isValid());
    QVERIFY(repos.setUp());
    Fixture::useTestGitConfig(tmp.path());
}

void TestGitFacts::agentTools() {
    const QString root = tmp.path() + QStringLiteral("/.claude-work/app");
    Fixture::write(root + QStringLiteral("/CLAUDE.md"), 100);
    const QList<AIMarker> markers = {{QStringLiteral("AGENTS.md"), QStringLiteral("Codex")},
                                     {QStringLiteral("CLAUDE.md"), QStringLiteral("Claude Code")}};
    const QList<AILocation> fragments = {{QStringLiteral("/.claude-work/"), QStringLiteral("Claude Code")},
                                         {QStringLiteral("/.cursor/"), QStringLiteral("Cursor")}};
    // The marker and the fragment name the same tool: listed once.
    QCOMPARE(GitProbe::agentTools(root, markers, fragments), QStringList{QStringLiteral("Claude Code")});
}

void TestGitFacts::agentToolsFromCatalogue() {
    // The shipped catalogue's markers and fragments; agent commits do not add
    // "AI commits" once a marker names a tool.
    const QString dir = repos.makeRepo(
        QStringLiteral("ws/.claude/worktrees/app"),
        QStringLiteral("echo notes > AGENTS.md\n"
                       "git commit -q --allow-empty -m 'x\n\nCo-authored-by: Claude <a@b>'\n"));
    const ProjectInfo info = Inspector::projectInfo(dir);
    QCOMPARE(info.aiTools, (QStringList{QStringLiteral("Codex"), QStringLiteral("Claude Code")}));
    QCOMPARE(info.aiCommits, 1);
}

void TestGitFacts::notARepository() {
    const QString dir = tmp.path() + QStringLiteral("/plain");
    Fixture::write(dir + QStringLiteral("/a.txt"), 10);
    const ProjectInfo info = Inspector::projectInfo(dir);
    QVERIFY(!info.isGit);
    QVERIFY(!info.commits);
    QVERIFY(!info.remote);
    QVERIFY(!info.unpushed);
}

void TestGitFacts::historyFacts() {
    const QString dir = repos.makeRepo(QStringLiteral("history"), QStringLiteral(R"(
GIT_AUTHOR_DATE='@1700000000 +0000' GIT_COMMITTER_DATE='@1700000000 +0000' git commit -q --allow-empty -m first
GIT_COMMITTER_DATE='@1700100000 +0000' git commit -q --allow-empty -m "second

Co-Authored-By: Claude <noreply@example.invalid>"
GIT_COMMITTER_DATE='@1700200000 +0000' git commit -q --allow-empty -m "third

co-authored-by:   codex <x@example.invalid>
Plain line"
)"));
    const ProjectInfo info = Inspector::projectInfo(dir);
    QVERIFY(info.isGit);
    QCOMPARE(info.commits, 3);
    QCOMPARE(info.aiCommits, 2);
    QCOMPARE(info.aiTools, QStringList{QStringLiteral("AI commits")});
    QCOMPARE(info.firstCommit, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    QCOMPARE(info.lastCommit, QDateTime::fromSecsSinceEpoch(1700200000, Qt::UTC));
    QVERIFY(!info.remote);
    QVERIFY(!info.unpushed); // no upstream
    QCOMPARE(info.uncommitted, 0);
}

void TestGitFacts::remoteAndCounts_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<std::optional<QString>>("remote");
    QTest::addColumn<int>("uncommitted");
    QTest::addColumn<std::optional<int>>("unpushed");

    const QString clone = QStringLiteral(R"(
git init -q --bare ../%1.git
git commit -q --allow-empty -m one
git remote add origin ../%1.git
git push -q -u origin main
)");
    QTest::newRow("level-with-upstream")
        << clone.arg(QStringLiteral("level")) << std::optional<QString>("../level.git") << 0
        << std::optional<int>(0);
    QTest::newRow("unpushed-and-untracked")
        << clone.arg(QStringLiteral("ahead")) + QStringLiteral("git commit -q --allow-empty -m two\n"
                                                               "echo a > a.txt; echo b > b.txt\n")
        << std::optional<QString>("../ahead.git") << 2 << std::optional<int>(1);
    QTest::newRow("only-remote-not-origin")
        << QStringLiteral(
               "git commit -q --allow-empty -m one\ngit remote add upstream https://example.invalid/r.git\n")
        << std::optional<QString>("upstream") << 0 << std::optional<int>();
    // A line break in the address must not print an unpushed count of its own.
    QTest::newRow("line-break-in-remote")
        << QStringLiteral(
               "git commit -q --allow-empty -m one\ngit remote add origin \"$(printf 'x\\nU=0')\"\n")
        << std::optional<QString>("xU=0") << 0 << std::optional<int>();
    QTest::newRow("changes-counted-up-to-500")
        << QStringLiteral(
               "git commit -q --allow-empty -m one\nfor i in {1..800}; do print $i > f$i.txt; done\n")
        << std::optional<QString>() << 500 << std::optional<int>();
}

void TestGitFacts::remoteAndCounts() {
    QFETCH(QString, script);
    QFETCH(std::optional<QString>, remote);
    QFETCH(int, uncommitted);
    QFETCH(std::optional<int>, unpushed);
    const QString dir = repos.makeRepo(QString::fromLatin1(QTest::currentDataTag()), script);
    const ProjectInfo info = Inspector::projectInfo(dir);
    QCOMPARE(info.remote, remote);
    QCOMPARE(info.uncommitted, uncommitted);
    QCOMPARE(info.unpushed, unpushed);
}

void TestGitFacts::linkedWorktree() {
    const QString main =
        repos.makeRepo(QStringLiteral("wt-main"), QStringLiteral("git commit -q --allow-empty -m one\n"
                                                                 "git worktree add -q ../wt-linked\n"));
    const QString linked = repos.path() + QStringLiteral("/wt-linked");
    QVERIFY(QFileInfo(linked + QStringLiteral("/.git")).isFile());
    const ProjectInfo info = Inspector::projectInfo(linked);
    QVERIFY(info.isGit);
    QCOMPARE(info.commits, 1);
    Q_UNUSED(main);
}

void TestGitFacts::rootWithShellCharacters() {
    // Each character would change the probe if the root were not one quoted word.
    const QString name = QStringLiteral("odd \"name\" $HOME `touch pwned` \\ 'x'");
    const QString dir = repos.makeRepo(name, QStringLiteral("git commit -q --allow-empty -m one\n"
                                                            "git commit -q --allow-empty -m two\n"));
    const ProjectInfo info = Inspector::projectInfo(dir);
    QCOMPARE(info.commits, 2);
    QVERIFY(!QFile::exists(dir + QStringLiteral("/pwned")));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TestGitFacts::readingLeavesTheIndexAlone() {
    // A tracked file whose times no longer match the index: a status allowed to
    // take optional locks would store the refreshed times in the index.
    const QString dir =
        repos.makeRepo(QStringLiteral("index-alone"), QStringLiteral("print -r one > a.txt\n"
                                                                     "git add a.txt\n"
                                                                     "git commit -q -m one\n"
                                                                     "touch -d 2020-01-01 a.txt\n"));
    QFile index(dir + QStringLiteral("/.git/index"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QByteArray before = index.readAll();
    index.close();
    const ProjectInfo info = Inspector::projectInfo(dir);
    QCOMPARE(info.uncommitted, 0);
    QVERIFY(index.open(QIODevice::ReadOnly));
    QCOMPARE(index.readAll(), before);
}

void TestGitFacts::credentialsAreDropped_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user-and-token") << "https://user:ghp_secret@example.invalid/o/r.git"
                                    << "https://example.invalid/o/r.git";
    QTest::newRow("token-only") << "https://secret@example.invalid/o/r.git"
                                << "https://example.invalid/o/r.git";
    QTest::newRow("at-sign-in-path") << "https://example.invalid/o/@r.git"
                                     << "https://example.invalid/o/@r.git";
    QTest::newRow("scp-style") << "git@example.invalid:o/r.git"
                               << "git@example.invalid:o/r.git";
    QTest::newRow("plain-path") << "/srv/git/r.git"
                                << "/srv/git/r.git";
}

void TestGitFacts::credentialsAreDropped() {
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QCOMPARE(GitProbe::withoutCredentials(url), shown);
    const QString dir = repos.makeRepo(QStringLiteral("cred-") + QString::fromLatin1(QTest::currentDataTag()),
                                       QStringLiteral("git remote add origin '%1'\n").arg(url));
    QCOMPARE(Inspector::projectInfo(dir).remote, std::optional<QString>(shown));
}

void TestGitFacts::withoutGitTheFactsAreUnknown() {
    const QString dir = repos.clone(QStringLiteral("git commit -q --allow-empty -m mine\nprint x > x.txt\n"));
    QTemporaryDir noTools;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", noTools.path().toUtf8());
    const ProjectInfo info = Inspector::projectInfo(dir);
    qputenv("PATH", path);
    QVERIFY(info.isGit);
    QCOMPARE(info.gitFacts, ProjectInfo::GitFacts::gitMissing);
    QVERIFY(!info.gitKnown());
    // The defaults stay, and say nothing.
    QVERIFY(!info.remote);
    QVERIFY(!info.unpushed);
    QVERIFY(!info.commits);
    QCOMPARE(info.uncommitted, 0);
    // With git on the search path the same clone has its facts.
    const ProjectInfo found = Inspector::projectInfo(dir);
    QCOMPARE(found.gitFacts, ProjectInfo::GitFacts::known);
    QCOMPARE(found.unpushed, std::optional<int>(1));
}

void TestGitFacts::whenGitFailsTheFactsAreUnknown() {
    // A linked worktree whose repository is gone: git refuses the folder.
    const QString dir = tmp.path() + QStringLiteral("/orphan");
    Fixture::writeText(dir + QStringLiteral("/.git"),
                       QStringLiteral("gitdir: %1/gone/.git/worktrees/x\n").arg(tmp.path()));
    Fixture::write(dir + QStringLiteral("/a.txt"), 10);
    const ProjectInfo info = Inspector::projectInfo(dir);
    QVERIFY(info.isGit);
    QCOMPARE(info.gitFacts, ProjectInfo::GitFacts::failed);
    QVERIFY(!info.remote);
    QVERIFY(!info.commits);
}

void TestGitFacts::readStatus_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("uncommitted");
    QTest::addColumn<std::optional<int>>("unpushed");
    QTest::addColumn<bool>("hasCommits");
    const QString head =
        QStringLiteral("# branch.oid 0123456789abcdef0123456789abcdef01234567\n# branch.head main\n");
    QTest::newRow("clean-no-upstream") << head << 0 << std::optional<int>() << true;
    QTest::newRow("ahead-and-behind")
        << head + QStringLiteral("# branch.upstream origin/main\n# branch.ab +3 -7\n") << 0
        << std::optional<int>(3) << true;
    QTest::newRow("level") << head + QStringLiteral("# branch.upstream origin/main\n# branch.ab +0 -0\n") << 0
                           << std::optional<int>(0) << true;
    QTest::newRow("upstream-gone") << head + QStringLiteral("# branch.upstream origin/main\n") << 0
                                   << std::optional<int>() << true;
    QTest::newRow("every-kind-of-change")
        << head + QStringLiteral("1 .M N... 100644 100644 100644 a a a.txt\n"
                                 "2 R. N... 100644 100644 100644 b b R100 new.txt\told.txt\n"
                                 "u UU N... 100644 100644 100644 100644 c c c c both.txt\n"
                                 "? \"name\\nwith break.txt\"\n")
        << 4 << std::optional<int>() << true;
    QTest::newRow("no-commits") << QStringLiteral("# branch.oid (initial)\n# branch.head main\n? a.txt\n")
                                << 1 << std::optional<int>() << false;
    QString many = head;
    for (int i = 0; i < 800; ++i)
        many += QStringLiteral("? f%1.txt\n").arg(i);
    QTest::newRow("counted-up-to-500") << many << 500 << std::optional<int>() << true;
}

void TestGitFacts::readStatus() {
    QFETCH(QString, output);
    QFETCH(int, uncommitted);
    QFETCH(std::optional<int>, unpushed);
    QFETCH(bool, hasCommits);
    const GitProbe::Status status = GitProbe::readStatus(output);
    QCOMPARE(status.uncommitted, uncommitted);
    QCOMPARE(status.unpushed, unpushed);
    QCOMPARE(status.hasCommits, hasCommits);
}

void TestGitFacts::readRemote_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<std::optional<QString>>("remote");
    QTest::newRow("none") << QString() << std::optional<QString>();
    QTest::newRow("origin-among-others")
        << QStringLiteral("alpha\thttps://a (fetch)\nalpha\thttps://a (push)\n"
                          "origin\thttps://o (push)\norigin\thttps://o (fetch)\n")
        << std::optional<QString>("https://o");
    QTest::newRow("first-by-name") << QStringLiteral("beta\thttps://b (fetch)\nbeta\thttps://b (push)\n"
                                                     "zeta\thttps://z (fetch)\nzeta\thttps://z (push)\n")
                                   << std::optional<QString>("beta");
    QTest::newRow("partial-clone-filter") << QStringLiteral("origin\tfile:///r.git (fetch) [blob:none]\n"
                                                            "origin\tfile:///r.git (push)\n")
                                          << std::optional<QString>("file:///r.git");
    QTest::newRow("origin-without-address")
        << QStringLiteral("origin\t\norigin\thttps://p (push)\n") << std::optional<QString>("origin");
    QTest::newRow("line-break-in-address")
        << QStringLiteral("origin\tx\nU=0 (fetch)\norigin\tx\nU=0 (push)\n")
        << std::optional<QString>("xU=0");
}

void TestGitFacts::readRemote() {
    QFETCH(QString, output);
    QFETCH(std::optional<QString>, remote);
    QCOMPARE(GitProbe::readRemote(output), remote);
}

void TestGitFacts::onlyTheAgentHistoryIsSearched() {
    // 302 commits: the two oldest carry agent trailers, which lie beyond the newest 300.
    const QString dir = repos.makeRepo(
        QStringLiteral("long-history"),
        QStringLiteral("message() { (( $1 <= 2 || $1 == 302 )) && print -r -- \"c$1\n\n"
                       "Co-authored-by: Copilot <x@example.invalid>\" || print -r -- \"c$1\"; }\n") +
            manyCommits(302));
    const ProjectInfo info = Inspector::projectInfo(dir);
    QCOMPARE(info.commits, 302);
    QCOMPARE(info.aiCommits, 1); // the newest commit's trailer only
    QCOMPARE(info.firstCommit, QDateTime::fromSecsSinceEpoch(1700000001, Qt::UTC));
    QCOMPARE(info.lastCommit, QDateTime::fromSecsSinceEpoch(1700000302, Qt::UTC));
    const ProjectInfo expected = commandLineFacts(dir);
    QCOMPARE(info.aiCommits, expected.aiCommits);
}

// The calls of one project share one limit: a git that never answers is
// ended when it runs out, and the facts are unknown.
void TestGitFacts::aGitThatNeverAnswersRunsOutOfTime() {
    const QString root = tmp.path() + QStringLiteral("/never-answers");
    ProjectInfo info;
    QVERIFY(GitRepos::whileGitNeverAnswers(root, GitProbe::timeLimit,
                                           [&] { info = Inspector::projectInfo(root); }));
    QVERIFY(info.isGit);
    QCOMPARE(info.gitFacts, ProjectInfo::GitFacts::failed);
    QVERIFY(!info.commits);
    QVERIFY(!info.remote);
}

QTEST_GUILESS_MAIN(TestGitFacts)
#include "tst_gitfacts.moc"
