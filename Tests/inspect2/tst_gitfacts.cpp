#include "Fixture.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorProjectInfo.h"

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
    void credentialsAreDropped_data();
    void credentialsAreDropped();

private:
    QTemporaryDir tmp;
    QString makeRepo(const QString& name, const QString& script);
};

void TestGitFacts::initTestCase() {
    QVERIFY(tmp.isValid());
    Fixture::useTestGitConfig(tmp.path());
}

QString TestGitFacts::makeRepo(const QString& name, const QString& script) {
    const QString dir = tmp.path() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    const auto r = Fixture::zsh(dir, QStringLiteral("set -e\ngit init -q .\n") + script);
    if (r.status != 0) qWarning("%s", qPrintable(r.output));
    return dir;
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
    const QString dir =
        makeRepo(QStringLiteral("ws/.claude/worktrees/app"),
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
    const QString dir = makeRepo(QStringLiteral("history"), QStringLiteral(R"(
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
    const QString dir = makeRepo(QString::fromLatin1(QTest::currentDataTag()), script);
    const ProjectInfo info = Inspector::projectInfo(dir);
    QCOMPARE(info.remote, remote);
    QCOMPARE(info.uncommitted, uncommitted);
    QCOMPARE(info.unpushed, unpushed);
}

void TestGitFacts::linkedWorktree() {
    const QString main =
        makeRepo(QStringLiteral("wt-main"), QStringLiteral("git commit -q --allow-empty -m one\n"
                                                           "git worktree add -q ../wt-linked\n"));
    const QString linked = tmp.path() + QStringLiteral("/wt-linked");
    QVERIFY(QFileInfo(linked + QStringLiteral("/.git")).isFile());
    const ProjectInfo info = Inspector::projectInfo(linked);
    QVERIFY(info.isGit);
    QCOMPARE(info.commits, 1);
    Q_UNUSED(main);
}

void TestGitFacts::rootWithShellCharacters() {
    // Each character would change the probe if the root were not one quoted word.
    const QString name = QStringLiteral("odd \"name\" $HOME `touch pwned` \\ 'x'");
    const QString dir = makeRepo(name, QStringLiteral("git commit -q --allow-empty -m one\n"
                                                      "git commit -q --allow-empty -m two\n"));
    const ProjectInfo info = Inspector::projectInfo(dir);
    QCOMPARE(info.commits, 2);
    QVERIFY(!QFile::exists(dir + QStringLiteral("/pwned")));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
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
    const QString dir = makeRepo(QStringLiteral("cred-") + QString::fromLatin1(QTest::currentDataTag()),
                                 QStringLiteral("git remote add origin '%1'\n").arg(url));
    QCOMPARE(Inspector::projectInfo(dir).remote, std::optional<QString>(shown));
}

QTEST_GUILESS_MAIN(TestGitFacts)
#include "tst_gitfacts.moc"
