#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/PathUtil.h"

#include <QtTest>

// test-shards 2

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
    // Each row's repository is made when the row runs: "clone" a copy of the
    // clone changed by `script` (a clone of its own with `cloneOptions`), "repo"
    // a new repository, "here" what `script` makes in the temporary folder. The
    // facts are read at `inspected`, relative to what was made.
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("cloneOptions");
    QTest::addColumn<QString>("inspected");
    const QString agents = QString::fromLatin1(agentCommits);
    const QString clone = QStringLiteral("clone");
    const QString repo = QStringLiteral("repo");
    const QString none;
    QTest::newRow("pushed") << clone << none << none << none;
    QTest::newRow("unpushed") << clone << agents << none << none;
    QTest::newRow("no-remote") << repo << agents << none << none;
    QTest::newRow("no-commits") << repo << QStringLiteral("echo a > a.txt\n") << none << none;
    QTest::newRow("detached") << clone << QStringLiteral("git checkout -q --detach HEAD~1\n") << none << none;
    QTest::newRow("feature-branch") << clone << QStringLiteral("git checkout -q feature\n") + agents << none
                                    << none;
    QTest::newRow("shallow") << clone << none << QStringLiteral("--depth 2") << none;
    QTest::newRow("upstream-gone") << clone << QStringLiteral("git update-ref -d refs/remotes/origin/main\n")
                                   << none << none;
    QTest::newRow("partial-clone") << clone << none << QStringLiteral("--filter=blob:none") << none;
    QTest::newRow("dirty") << clone << QStringLiteral(R"(
for f in a b c; do print $f > $f.txt; done
git add a.txt b.txt c.txt && git commit -q -m files
print changed > a.txt
git mv b.txt renamed.txt
git rm -q c.txt
print staged > new.txt && git add new.txt
mkdir -p untracked/deep && print u > untracked/deep/u.txt
print "line
break" > $'name\nwith break.txt'
)") << none << none;
    QTest::newRow("other-remote-only") << repo
                                       << QStringLiteral("git commit -q --allow-empty -m one\n"
                                                         "git remote add zeta https://example.invalid/z.git\n"
                                                         "git remote add beta "
                                                         "https://user:token@example.invalid/b.git\n")
                                       << none << none;
    QTest::newRow("origin-without-address")
        << repo
        << QStringLiteral("git commit -q --allow-empty -m one\n"
                          "git config remote.origin.pushurl https://example.invalid/p.git\n")
        << none << none;
    QTest::newRow("several-remotes-without-origin")
        << repo
        << QStringLiteral("git commit -q --allow-empty -m one\n"
                          "git remote add zeta https://example.invalid/z.git\n"
                          "git remote add _mid https://example.invalid/m.git\n"
                          "git remote add Alpha https://example.invalid/a.git\n")
        << none << none;
    QTest::newRow("origin-without-url")
        << repo
        << QStringLiteral("git commit -q --allow-empty -m one\n"
                          "git config remote.origin.fetch '+refs/heads/*:refs/remotes/origin/*'\n"
                          "git remote add beta https://example.invalid/b.git\n")
        << none << none;
    // Written as a person might write it: quotes, escapes, comments, a continued line, the old section form.
    QTest::newRow("quoted-escaped-url") << repo << QStringLiteral(R"(git commit -q --allow-empty -m one
cat >> .git/config <<'END'
[remote.Mirror]
	url = https://example.invalid/mirror.git
[remote "origin"] ; the main one
	URL = "https://user:pw@example.invalid/a \"b\"\\c;d" # note
	url = second
END
)") << none << none;
    QTest::newRow("continued-url") << repo << QStringLiteral(R"(git commit -q --allow-empty -m one
cat >> .git/config <<'END'
[remote "origin"]
	url = "https://example.invalid/continued/"\
  here\t.git   ; trailing space and a comment
END
)") << none << none;
    QTest::newRow("legacy-section-only")
        << repo
        << QStringLiteral("git commit -q --allow-empty -m one\n"
                          "printf '[remote.Up]\\n\\turl = https://example.invalid/u.git\\n' >> .git/config\n")
        << none << none;
    QTest::newRow("linked-worktree") << clone << QStringLiteral("git worktree add -q ../linked-worktree\n")
                                     << none << QStringLiteral("../linked-worktree");
    QTest::newRow("url-rewrite") << clone
                                 << QStringLiteral("git config url.https://rewritten.invalid/.insteadOf file://\n")
                                 << none << none;
    QTest::newRow("include") << repo
                             << QStringLiteral("git commit -q --allow-empty -m one\n"
                                               "printf '[remote \"extra\"]\\n\\turl = https://example.invalid/e.git\\n' "
                                               "> .git/extra.config\n"
                                               "git config include.path extra.config\n")
                             << none << none;
    // A folder and files whose names are not UTF-8, reached through the scanner's byte mapping.
    QTest::newRow("non-utf8-names") << QStringLiteral("here") << QStringLiteral(R"(set -e
mkdir $'caf\xe9-repo' && cd $'caf\xe9-repo'
git init -q .
print one > $'caf\xe9.txt' && git add -A && git commit -q -m one
print two > $'na\xefve.txt'
print more >> $'caf\xe9.txt'
)") << none << PathUtil::decodeName(QByteArrayLiteral("caf\xe9-repo"));
}

void TestGitFactsMatch::factsMatchTheCommandLine() {
    QFETCH(QString, make);
    QFETCH(QString, script);
    QFETCH(QString, cloneOptions);
    QFETCH(QString, inspected);
    QString made = repos.path();
    if (make == QLatin1String("clone"))
        made = repos.clone(script, cloneOptions);
    else if (make == QLatin1String("repo"))
        made = repos.makeRepo(QStringLiteral("fx-") + QLatin1String(QTest::currentDataTag()), script);
    else
        QCOMPARE(Fixture::zsh(made, script).status, 0);
    const QString dir = QDir::cleanPath(made + QLatin1Char('/') + inspected);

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
