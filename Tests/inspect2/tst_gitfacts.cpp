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
    void factsMatchTheCommandLine_data();
    void factsMatchTheCommandLine();
    void programsPerRepository_data();
    void programsPerRepository();
    void withoutGitTheFactsAreUnknown();
    void whenGitFailsTheFactsAreUnknown();
    void readStatus_data();
    void readStatus();
    void readRemote_data();
    void readRemote();
    void onlyTheAgentHistoryIsSearched();
    void remoteAsGitReadsIt_data();
    void remoteAsGitReadsIt();
    void otherConfigFiles_data();
    void otherConfigFiles();

private:
    QTemporaryDir tmp;
    GitRepos repos;
    QString makeRepo(const QString& name, const QString& script);
};

void TestGitFacts::initTestCase() {
    QVERIFY(tmp.isValid());
    QVERIFY(repos.setUp());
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

void TestGitFacts::readingLeavesTheIndexAlone() {
    // A tracked file whose times no longer match the index: a status allowed to
    // take optional locks would store the refreshed times in the index.
    const QString dir =
        makeRepo(QStringLiteral("index-alone"), QStringLiteral("print -r one > a.txt\n"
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
    const QString dir = makeRepo(QStringLiteral("cred-") + QString::fromLatin1(QTest::currentDataTag()),
                                 QStringLiteral("git remote add origin '%1'\n").arg(url));
    QCOMPARE(Inspector::projectInfo(dir).remote, std::optional<QString>(shown));
}

namespace {

// The facts as the git command line tells them, one command or pipe per fact.
ProjectInfo commandLineFacts(const QString& dir) {
    const QString script = QStringLiteral(R"sh(print -r -- "C=$(git rev-list --count HEAD 2>/dev/null)"
print -r -- "R=$(git remote get-url origin 2>/dev/null || git remote | head -1)"
print -r -- "D=$(git status --porcelain 2>/dev/null | head -500 | wc -l | tr -d ' ')"
print -r -- "U=$(git rev-list --count @{u}..HEAD 2>/dev/null)"
print -r -- "L=$(git log -1 --format=%ct 2>/dev/null)"
print -r -- "F=$(git log --reverse --format=%ct 2>/dev/null | head -1)"
print -r -- "A=$(git log -300 --format='%an %ae%n%b' 2>/dev/null | grep -ciE '%1')")sh")
                               .arg(GitProbe::agentPattern());
    QHash<QString, QString> facts;
    for (const QString& line : Fixture::zsh(dir, script).output.split(QLatin1Char('\n')))
        if (const auto pair = GitProbe::fact(line)) facts.insert(pair->first, pair->second);
    const auto number = [&](const char* key) -> std::optional<int> {
        bool ok = false;
        const int value = facts.value(QLatin1String(key)).toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    ProjectInfo info;
    info.isGit = true;
    info.commits = number("C");
    if (facts.contains(QStringLiteral("R")))
        info.remote = GitProbe::withoutCredentials(facts.value(QStringLiteral("R")));
    info.uncommitted = number("D").value_or(0);
    info.unpushed = number("U");
    info.lastCommit = GitProbe::secondsDate(facts.value(QStringLiteral("L")));
    info.firstCommit = GitProbe::secondsDate(facts.value(QStringLiteral("F")));
    info.aiCommits = number("A").value_or(0);
    return info;
}

// Commits whose messages carry agents' marks, and ones that only look alike.
const char* agentCommits = R"(
git commit -q --allow-empty -m "agent work

Co-authored-by: Claude <noreply@example.invalid>
Generated with [Claude Code]"
git commit -q --allow-empty -m "plain work mentioning a pilot"
GIT_AUTHOR_EMAIL=bot@cursoragent.invalid git commit -q --allow-empty -m "by an agent"
)";

} // namespace

void TestGitFacts::factsMatchTheCommandLine_data() {
    QTest::addColumn<QString>("dir");
    const QString agents = QString::fromLatin1(agentCommits);
    QTest::newRow("pushed") << repos.clone(QString());
    QTest::newRow("unpushed") << repos.clone(agents);
    QTest::newRow("no-remote") << makeRepo(QStringLiteral("fx-no-remote"), agents);
    QTest::newRow("no-commits") << makeRepo(QStringLiteral("fx-no-commits"),
                                            QStringLiteral("echo a > a.txt\n"));
    QTest::newRow("detached") << repos.clone(QStringLiteral("git checkout -q --detach HEAD~1\n"));
    QTest::newRow("feature-branch") << repos.clone(QStringLiteral("git checkout -q feature\n") + agents);
    QTest::newRow("shallow") << repos.clone(QString(), QStringLiteral("--depth 2"));
    QTest::newRow("upstream-gone") << repos.clone(
        QStringLiteral("git update-ref -d refs/remotes/origin/main\n"));
    QTest::newRow("partial-clone") << repos.clone(QString(), QStringLiteral("--filter=blob:none"));
    QTest::newRow("dirty") << repos.clone(QStringLiteral(R"(
for f in a b c; do print $f > $f.txt; done
git add a.txt b.txt c.txt && git commit -q -m files
print changed > a.txt
git mv b.txt renamed.txt
git rm -q c.txt
print staged > new.txt && git add new.txt
mkdir -p untracked/deep && print u > untracked/deep/u.txt
print "line
break" > $'name\nwith break.txt'
)"));
    QTest::newRow("other-remote-only")
        << makeRepo(QStringLiteral("fx-other-remote"),
                    QStringLiteral("git commit -q --allow-empty -m one\n"
                                   "git remote add zeta https://example.invalid/z.git\n"
                                   "git remote add beta https://user:token@example.invalid/b.git\n"));
    QTest::newRow("origin-without-address")
        << makeRepo(QStringLiteral("fx-origin-push-only"),
                    QStringLiteral("git commit -q --allow-empty -m one\n"
                                   "git config remote.origin.pushurl https://example.invalid/p.git\n"));

    QTest::newRow("several-remotes-without-origin")
        << makeRepo(QStringLiteral("fx-several-remotes"),
                    QStringLiteral("git commit -q --allow-empty -m one\n"
                                   "git remote add zeta https://example.invalid/z.git\n"
                                   "git remote add _mid https://example.invalid/m.git\n"
                                   "git remote add Alpha https://example.invalid/a.git\n"));
    QTest::newRow("origin-without-url")
        << makeRepo(QStringLiteral("fx-origin-fetch-only"),
                    QStringLiteral("git commit -q --allow-empty -m one\n"
                                   "git config remote.origin.fetch '+refs/heads/*:refs/remotes/origin/*'\n"
                                   "git remote add beta https://example.invalid/b.git\n"));
    // Written as a person might write it: quotes, escapes, comments, a continued line, the old section form.
    QTest::newRow("quoted-escaped-url")
        << makeRepo(QStringLiteral("fx-quoted-url"), QStringLiteral(R"(git commit -q --allow-empty -m one
cat >> .git/config <<'END'
[remote.Mirror]
	url = https://example.invalid/mirror.git
[remote "origin"] ; the main one
	URL = "https://user:pw@example.invalid/a \"b\"\\c;d" # note
	url = second
END
)"));
    QTest::newRow("continued-url") << makeRepo(QStringLiteral("fx-continued-url"),
                                               QStringLiteral(R"(git commit -q --allow-empty -m one
cat >> .git/config <<'END'
[remote "origin"]
	url = "https://example.invalid/continued/"\
  here\t.git   ; trailing space and a comment
END
)"));
    QTest::newRow("legacy-section-only")
        << makeRepo(QStringLiteral("fx-legacy-section"),
                    QStringLiteral("git commit -q --allow-empty -m one\n"
                                   "printf '[remote.Up]\\n\\turl = https://example.invalid/u.git\\n' "
                                   ">> .git/config\n"));
    repos.clone(QStringLiteral("git worktree add -q ../linked-worktree\n"));
    QTest::newRow("linked-worktree") << repos.path() + QStringLiteral("/linked-worktree");
    QTest::newRow("url-rewrite") << repos.clone(
        QStringLiteral("git config url.https://rewritten.invalid/.insteadOf file://\n"));
    QTest::newRow("include") << makeRepo(
        QStringLiteral("fx-include"),
        QStringLiteral("git commit -q --allow-empty -m one\n"
                       "printf '[remote \"extra\"]\\n\\turl = https://example.invalid/e.git\\n' "
                       "> .git/extra.config\n"
                       "git config include.path extra.config\n"));

    // A folder and files whose names are not UTF-8, reached through the scanner's byte mapping.
    const QByteArray rawName = QByteArrayLiteral("caf\xe9-repo");
    const auto made = Fixture::zsh(tmp.path(), QStringLiteral(R"(set -e
mkdir $'caf\xe9-repo' && cd $'caf\xe9-repo'
git init -q .
print one > $'caf\xe9.txt' && git add -A && git commit -q -m one
print two > $'na\xefve.txt'
print more >> $'caf\xe9.txt'
)"));
    if (made.status != 0) qWarning("%s", qPrintable(made.output));
    QTest::newRow("non-utf8-names") << tmp.path() + QLatin1Char('/') + PathUtil::decodeName(rawName);
}

void TestGitFacts::factsMatchTheCommandLine() {
    QFETCH(QString, dir);
    const ProjectInfo expected = commandLineFacts(dir);
    const ProjectInfo info = Inspector::projectInfo(dir);
    QVERIFY(info.isGit);
    QVERIFY(info.gitKnown());
    QCOMPARE(info.commits, expected.commits);
    QCOMPARE(info.remote, expected.remote);
    QCOMPARE(info.uncommitted, expected.uncommitted);
    QCOMPARE(info.unpushed, expected.unpushed);
    QCOMPARE(info.lastCommit, expected.lastCommit);
    QCOMPARE(info.firstCommit, expected.firstCommit);
    QCOMPARE(info.aiCommits, expected.aiCommits);
}

void TestGitFacts::programsPerRepository_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("userConfig");
    QTest::addColumn<int>("programs");
    const QString commit = QStringLiteral("git commit -q --allow-empty -m one\n");
    const QString origin = commit + QStringLiteral("git remote add origin https://example.invalid/o.git\n");
    // The remotes come from the config: status and log.
    QTest::newRow("ordinary") << commit + QStringLiteral("print x > x.txt\n") << QString() << 2;
    QTest::newRow("with-remote") << origin << QString() << 2;
    QTest::newRow("no-commits") << QStringLiteral("print x > x.txt\n") << QString() << 1;
    // Only a history longer than the agent history is listed a second time.
    QTest::newRow("long-history") << QStringLiteral(
                                         "for i in {1..301}; do git commit -q --allow-empty -m c$i; done\n")
                                  << QString() << 3;
    // Where a config could change git's reading, git lists the remotes itself.
    QTest::newRow("url-rewrite") << origin +
                                        QStringLiteral("git config url.git@r.invalid:.insteadOf https://\n")
                                 << QString() << 3;
    QTest::newRow("user-url-rewrite")
        << origin << QStringLiteral("[url \"git@r.invalid:\"]\n\tinsteadOf = https://\n") << 3;
    QTest::newRow("user-remote") << commit << QStringLiteral("[remote \"origin\"]\n\turl = u\n") << 3;
    QTest::newRow("old-remotes-file") << commit + QStringLiteral("mkdir -p .git/remotes\n"
                                                                 "print 'URL: https://example.invalid/r.git' "
                                                                 "> .git/remotes/origin\n")
                                      << QString() << 3;
}

void TestGitFacts::programsPerRepository() {
    QFETCH(QString, script);
    QFETCH(QString, userConfig);
    QFETCH(int, programs);
    const QString dir =
        makeRepo(QStringLiteral("count-") + QString::fromLatin1(QTest::currentDataTag()), script);
    const QByteArray testConfig = qgetenv("GIT_CONFIG_GLOBAL");
    const QString userFile = dir + QStringLiteral(".user-config");
    if (!userConfig.isEmpty()) {
        Fixture::writeText(userFile, userConfig);
        qputenv("GIT_CONFIG_GLOBAL", userFile.toUtf8());
    }
    const auto restore = qScopeGuard([&] { qputenv("GIT_CONFIG_GLOBAL", testConfig); });
    ProjectInfo info;
    {
        ProcessFakes::ScopedRunner runner(
            [](const QString& program, const QStringList& arguments, double timeout) {
                return Shell::runProcess(program, arguments, timeout);
            });
        info = Inspector::projectInfo(dir);
        QVERIFY(info.gitKnown());
        QCOMPARE(runner.calls().size(), programs);
        for (const auto& call : runner.calls()) {
            QCOMPARE(call.executable, GitProbe::gitProgram()); // git itself, no shell in between
            QVERIFY(call.timeout > 0 && call.timeout <= 20);
        }
    }
    // The same remote as git's own listing gives, whichever way it was read.
    const auto listed = GitProbe::readRemote(Fixture::zsh(dir, QStringLiteral("git remote -v")).output);
    QCOMPARE(info.remote, listed ? std::optional(GitProbe::withoutCredentials(*listed)) : std::nullopt);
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
    const QString dir = makeRepo(QStringLiteral("long-history"), QStringLiteral(R"(
for i in {1..302}; do
  msg="c$i"
  (( i <= 2 || i == 302 )) && msg="c$i

Co-authored-by: Copilot <x@example.invalid>"
  GIT_COMMITTER_DATE="@$((1700000000 + i)) +0000" git commit -q --allow-empty -m "$msg"
done
)"));
    const ProjectInfo info = Inspector::projectInfo(dir);
    QCOMPARE(info.commits, 302);
    QCOMPARE(info.aiCommits, 1); // the newest commit's trailer only
    QCOMPARE(info.firstCommit, QDateTime::fromSecsSinceEpoch(1700000001, Qt::UTC));
    QCOMPARE(info.lastCommit, QDateTime::fromSecsSinceEpoch(1700000302, Qt::UTC));
    const ProjectInfo expected = commandLineFacts(dir);
    QCOMPARE(info.aiCommits, expected.aiCommits);
}

namespace {

// Sets environment variables ("NAME=value", or "NAME" to unset) and puts the
// old values back when it goes.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QStringList& settings) {
        for (const QString& setting : settings) {
            const QByteArray name = setting.section(QLatin1Char('='), 0, 0).toUtf8();
            saved.append(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            if (setting.contains(QLatin1Char('=')))
                qputenv(name, setting.section(QLatin1Char('='), 1).toUtf8());
            else
                qunsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (auto it = saved.crbegin(); it != saved.crend(); ++it)
            it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
    }

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved;
};

const char* rewrite = "[url \"https://rewritten.invalid/\"]\n\tinsteadOf = https://example.invalid/\n";

} // namespace

// Where the environment or a config file beside the repository's rewrites the
// address, the remote is the one git uses, not the one the repository's own
// config names. "$T" stands for a folder of the case's own.
void TestGitFacts::remoteAsGitReadsIt_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("file"); // written with the rewrite
    QTest::addColumn<QString>("remote");
    const QString rewritten = QStringLiteral("https://rewritten.invalid/r.git");
    QTest::newRow("git-dir") << QStringList{"GIT_DIR=$T/other/.git"} << QString()
                             << "https://elsewhere.invalid/r.git";
    QTest::newRow("config-parameters") << QStringList{"GIT_CONFIG_PARAMETERS='url.https://rewritten.invalid/"
                                                      ".insteadof'='https://example.invalid/'"}
                                       << QString() << rewritten;
    QTest::newRow("config-count") << QStringList{"GIT_CONFIG_COUNT=1",
                                                 "GIT_CONFIG_KEY_0=url.https://rewritten.invalid/.insteadOf",
                                                 "GIT_CONFIG_VALUE_0=https://example.invalid/"}
                                  << QString() << rewritten;
    QTest::newRow("home-gitconfig") << QStringList{"GIT_CONFIG_GLOBAL", "HOME=$T/home"}
                                    << "$T/home/.gitconfig" << rewritten;
    QTest::newRow("xdg-config") << QStringList{"GIT_CONFIG_GLOBAL", "HOME=$T/home", "XDG_CONFIG_HOME=$T/xdg"}
                                << "$T/xdg/git/config" << rewritten;
    QTest::newRow("xdg-config-by-default")
        << QStringList{"GIT_CONFIG_GLOBAL", "HOME=$T/home", "XDG_CONFIG_HOME"} << "$T/home/.config/git/config"
        << rewritten;
    QTest::newRow("system-config") << QStringList{"GIT_CONFIG_NOSYSTEM", "GIT_CONFIG_SYSTEM=$T/system"}
                                   << "$T/system" << rewritten;
}

void TestGitFacts::remoteAsGitReadsIt() {
    QFETCH(QStringList, environment);
    QFETCH(QString, file);
    QFETCH(QString, remote);
    const QString dir = makeRepo(QStringLiteral("as-git-") + QString::fromLatin1(QTest::currentDataTag()),
                                 QStringLiteral("git commit -q --allow-empty -m one\n"
                                                "git remote add origin https://example.invalid/r.git\n"));
    const QString own = dir + QStringLiteral(".case");
    makeRepo(QStringLiteral("as-git-") + QString::fromLatin1(QTest::currentDataTag()) +
                 QStringLiteral(".case/other"),
             QStringLiteral("git commit -q --allow-empty -m other\n"
                            "git remote add origin https://elsewhere.invalid/r.git\n"));
    if (!file.isEmpty()) Fixture::writeText(QString(file).replace(QStringLiteral("$T"), own), rewrite);
    QStringList settings;
    for (const QString& setting : environment)
        settings << QString(setting).replace(QStringLiteral("$T"), own);
    // Without the environment the repository's own address stands.
    QCOMPARE(Inspector::projectInfo(dir).remote, std::optional<QString>("https://example.invalid/r.git"));
    ProjectInfo info;
    std::optional<QString> listed;
    {
        ScopedEnvironment scoped(settings);
        info = Inspector::projectInfo(dir);
        listed = GitProbe::readRemote(Fixture::zsh(dir, QStringLiteral("git remote -v")).output);
    }
    QVERIFY(info.gitKnown());
    QCOMPARE(listed, std::optional<QString>(remote));
    QCOMPARE(info.remote, std::optional<QString>(remote));
}

void TestGitFacts::otherConfigFiles_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("git");
    QTest::addColumn<QStringList>("files");
    const QStringList user{"GIT_CONFIG_GLOBAL", "HOME=/h", "XDG_CONFIG_HOME"};
    const QStringList userFiles{"/h/.config/git/config", "/h/.gitconfig"};
    QTest::newRow("system-of-usr") << user + QStringList{"GIT_CONFIG_NOSYSTEM", "GIT_CONFIG_SYSTEM"}
                                   << "/usr/bin/git"
                                   << userFiles + QStringList{"/etc/gitconfig", "/usr/etc/gitconfig"};
    QTest::newRow("system-of-a-prefix")
        << user + QStringList{"GIT_CONFIG_NOSYSTEM", "GIT_CONFIG_SYSTEM"} << "/opt/git/bin/git"
        << userFiles + QStringList{"/etc/gitconfig", "/opt/git/etc/gitconfig"};
    QTest::newRow("no-system") << user + QStringList{"GIT_CONFIG_NOSYSTEM=true", "GIT_CONFIG_SYSTEM=/s"}
                               << "/usr/bin/git" << userFiles;
    QTest::newRow("named-files") << QStringList{"GIT_CONFIG_GLOBAL=/g", "GIT_CONFIG_NOSYSTEM=0",
                                                "GIT_CONFIG_SYSTEM=/s"}
                                 << "/usr/bin/git" << QStringList{"/g", "/s"};
}

// The files are the ones git reads, whichever of them exist.
void TestGitFacts::otherConfigFiles() {
    QFETCH(QStringList, environment);
    QFETCH(QString, git);
    QFETCH(QStringList, files);
    ScopedEnvironment scoped(environment);
    QCOMPARE(GitProbe::otherConfigFiles(git), std::optional<QStringList>(files));
}

QTEST_GUILESS_MAIN(TestGitFacts)
#include "tst_gitfacts.moc"
