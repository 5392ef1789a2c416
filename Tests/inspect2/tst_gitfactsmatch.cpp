#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/PathUtil.h"

#include <QtTest>

// A project's facts are the ones the git command line gives, for every kind of repository.
class TestGitFactsMatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void factsMatchTheCommandLine_data();
    void factsMatchTheCommandLine();

private:
    GitRepos repos;
};

namespace {

// Commits whose messages carry agents' marks, and ones that only look alike.
const char* agentCommits = R"(
git commit -q --allow-empty -m "agent work

Co-authored-by: Claude <noreply@example.invalid>
Generated with [Claude Code]"
git commit -q --allow-empty -m "plain work mentioning a pilot"
GIT_AUTHOR_EMAIL=bot@cursoragent.invalid git commit -q --allow-empty -m "by an agent"
)";

} // namespace

void TestGitFactsMatch::factsMatchTheCommandLine_data() {
    QTest::addColumn<QString>("dir");
    const QString agents = QString::fromLatin1(agentCommits);
    QTest::newRow("pushed") << repos.clone(QString());
    QTest::newRow("unpushed") << repos.clone(agents);
    QTest::newRow("no-remote") << repos.makeRepo(QStringLiteral("fx-no-remote"), agents);
    QTest::newRow("no-commits") << repos.makeRepo(QStringLiteral("fx-no-commits"),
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
        << repos.makeRepo(QStringLiteral("fx-other-remote"),
                          QStringLiteral("git commit -q --allow-empty -m one\n"
                                         "git remote add zeta https://example.invalid/z.git\n"
                                         "git remote add beta https://user:token@example.invalid/b.git\n"));
    QTest::newRow("origin-without-address")
        << repos.makeRepo(QStringLiteral("fx-origin-push-only"),
                          QStringLiteral("git commit -q --allow-empty -m one\n"
                                         "git config remote.origin.pushurl https://example.invalid/p.git\n"));

    QTest::newRow("several-remotes-without-origin")
        << repos.makeRepo(QStringLiteral("fx-several-remotes"),
                          QStringLiteral("git commit -q --allow-empty -m one\n"
                                         "git remote add zeta https://example.invalid/z.git\n"
                                         "git remote add _mid https://example.invalid/m.git\n"
                                         "git remote add Alpha https://example.invalid/a.git\n"));
    QTest::newRow("origin-without-url") << repos.makeRepo(
        QStringLiteral("fx-origin-fetch-only"),
        QStringLiteral("git commit -q --allow-empty -m one\n"
                       "git config remote.origin.fetch '+refs/heads/*:refs/remotes/origin/*'\n"
                       "git remote add beta https://example.invalid/b.git\n"));
    // Written as a person might write it: quotes, escapes, comments, a continued line, the old section form.
    QTest::newRow("quoted-escaped-url") << repos.makeRepo(QStringLiteral("fx-quoted-url"),
                                                          QStringLiteral(R"(git commit -q --allow-empty -m one
cat >> .git/config <<'END'
[remote.Mirror]
	url = https://example.invalid/mirror.git
[remote "origin"] ; the main one
	URL = "https://user:pw@example.invalid/a \"b\"\\c;d" # note
	url = second
END
)"));
    QTest::newRow("continued-url") << repos.makeRepo(QStringLiteral("fx-continued-url"),
                                                     QStringLiteral(R"(git commit -q --allow-empty -m one
cat >> .git/config <<'END'
[remote "origin"]
	url = "https://example.invalid/continued/"\
  here\t.git   ; trailing space and a comment
END
)"));
    QTest::newRow("legacy-section-only")
        << repos.makeRepo(QStringLiteral("fx-legacy-section"),
                          QStringLiteral("git commit -q --allow-empty -m one\n"
                                         "printf '[remote.Up]\\n\\turl = https://example.invalid/u.git\\n' "
                                         ">> .git/config\n"));
    repos.clone(QStringLiteral("git worktree add -q ../linked-worktree\n"));
    QTest::newRow("linked-worktree") << repos.path() + QStringLiteral("/linked-worktree");
    QTest::newRow("url-rewrite") << repos.clone(
        QStringLiteral("git config url.https://rewritten.invalid/.insteadOf file://\n"));
    QTest::newRow("include") << repos.makeRepo(
        QStringLiteral("fx-include"),
        QStringLiteral("git commit -q --allow-empty -m one\n"
                       "printf '[remote \"extra\"]\\n\\turl = https://example.invalid/e.git\\n' "
                       "> .git/extra.config\n"
                       "git config include.path extra.config\n"));

    // A folder and files whose names are not UTF-8, reached through the scanner's byte mapping.
    const QByteArray rawName = QByteArrayLiteral("caf\xe9-repo");
    const auto made = Fixture::zsh(repos.path(), QStringLiteral(R"(set -e
mkdir $'caf\xe9-repo' && cd $'caf\xe9-repo'
git init -q .
print one > $'caf\xe9.txt' && git add -A && git commit -q -m one
print two > $'na\xefve.txt'
print more >> $'caf\xe9.txt'
)"));
    if (made.status != 0) qWarning("%s", qPrintable(made.output));
    QTest::newRow("non-utf8-names") << repos.path() + QLatin1Char('/') + PathUtil::decodeName(rawName);
}

void TestGitFactsMatch::factsMatchTheCommandLine() {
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

QTEST_GUILESS_MAIN(TestGitFactsMatch)
#include "tst_gitfactsmatch.moc"
