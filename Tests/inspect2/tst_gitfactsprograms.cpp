#include "GitRepos.h"
#include "ProcessFakes.h"
#include "inspectors/GitCall.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorProjectInfo.h"

#include <QtTest>
#include <unistd.h>

// How a project's facts are read: which programs run, on which repository,
// and which remote they find.
class TestGitFactsPrograms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void programsPerRepository_data();
    void programsPerRepository();
    void remoteAsGitReadsIt_data();
    void remoteAsGitReadsIt();
    void otherConfigFiles_data();
    void otherConfigFiles();
    void onlyTheProjectsOwnRepository_data();
    void onlyTheProjectsOwnRepository();

private:
    GitRepos repos;
};

namespace {

const char* rewrite = "[url \"https://rewritten.invalid/\"]\n\tinsteadOf = https://example.invalid/\n";

} // namespace

void TestGitFactsPrograms::programsPerRepository_data() {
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
    QTest::newRow("long-history") << manyCommits(301) << QString() << 3;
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

void TestGitFactsPrograms::programsPerRepository() {
    QFETCH(QString, script);
    QFETCH(QString, userConfig);
    QFETCH(int, programs);
    const QString dir =
        repos.makeRepo(QStringLiteral("count-") + QString::fromLatin1(QTest::currentDataTag()), script);
    const QByteArray testConfig = qgetenv("GIT_CONFIG_GLOBAL");
    const QString userFile = dir + QStringLiteral(".user-config");
    if (!userConfig.isEmpty()) {
        Fixture::writeText(userFile, userConfig);
        qputenv("GIT_CONFIG_GLOBAL", userFile.toUtf8());
    }
    const auto restore = qScopeGuard([&] { qputenv("GIT_CONFIG_GLOBAL", testConfig); });
    ProjectInfo info;
    {
        ProcessFakes::ScopedRunner runner([](const QString& program, const QStringList& arguments,
                                             double timeout, const QStringList& environment) {
            return Shell::runProcess(program, arguments, timeout, environment);
        });
        info = Inspector::projectInfo(dir);
        QVERIFY(info.gitKnown());
        QCOMPARE(runner.calls().size(), programs);
        for (const auto& call : runner.calls()) {
            // git itself, with no program in between, told its repository
            QCOMPARE(call.executable, GitProbe::gitProgram());
            QVERIFY(call.environment.contains(QStringLiteral("GIT_WORK_TREE=") + dir));
            QVERIFY(call.timeout > 0 && call.timeout <= GitProbe::timeLimit.seconds());
        }
    }
    // The same remote as git's own listing gives, whichever way it was read.
    const auto listed = GitProbe::readRemote(Fixture::zsh(dir, QStringLiteral("git remote -v")).output);
    QCOMPARE(info.remote, listed ? std::optional(GitProbe::withoutCredentials(*listed)) : std::nullopt);
}

// Where a config file beside the repository's rewrites the address, the remote
// is the one git uses, not the one the repository's own config names. Variables
// that name another repository or add settings for one git call are not the
// project's: its own address stands. "$T" stands for a folder of the case's own.
void TestGitFactsPrograms::remoteAsGitReadsIt_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("file"); // written with the rewrite
    QTest::addColumn<QString>("remote");
    const QString rewritten = QStringLiteral("https://rewritten.invalid/r.git");
    const QString own = QStringLiteral("https://example.invalid/r.git");
    QTest::newRow("git-dir") << QStringList{"GIT_DIR=$T/other/.git"} << QString() << own;
    QTest::newRow("git-dir-and-work-tree")
        << QStringList{"GIT_DIR=$T/other/.git", "GIT_WORK_TREE=$T/other"} << QString() << own;
    QTest::newRow("config-parameters") << QStringList{"GIT_CONFIG_PARAMETERS='url.https://rewritten.invalid/"
                                                      ".insteadof'='https://example.invalid/'"}
                                       << QString() << own;
    QTest::newRow("config-count") << QStringList{"GIT_CONFIG_COUNT=1",
                                                 "GIT_CONFIG_KEY_0=url.https://rewritten.invalid/.insteadOf",
                                                 "GIT_CONFIG_VALUE_0=https://example.invalid/"}
                                  << QString() << own;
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

void TestGitFactsPrograms::remoteAsGitReadsIt() {
    QFETCH(QStringList, environment);
    QFETCH(QString, file);
    QFETCH(QString, remote);
    const QString dir =
        repos.makeRepo(QStringLiteral("as-git-") + QString::fromLatin1(QTest::currentDataTag()),
                       QStringLiteral("git commit -q --allow-empty -m one\n"
                                      "git remote add origin https://example.invalid/r.git\n"));
    const QString own = dir + QStringLiteral(".case");
    repos.makeRepo(QStringLiteral("as-git-") + QString::fromLatin1(QTest::currentDataTag()) +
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
    QCOMPARE(info.commits, 1);
    if (!file.isEmpty()) QCOMPARE(listed, std::optional<QString>(remote));
    QCOMPARE(info.remote, std::optional<QString>(remote));
}

void TestGitFactsPrograms::otherConfigFiles_data() {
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
void TestGitFactsPrograms::otherConfigFiles() {
    QFETCH(QStringList, environment);
    QFETCH(QString, git);
    QFETCH(QStringList, files);
    ScopedEnvironment scoped(environment);
    QCOMPARE(GitProbe::otherConfigFiles(git), std::optional<QStringList>(files));
}

// A folder git does not take as a repository of its own is never read as the
// repository around it, nor is one that another user owns.
void TestGitFactsPrograms::onlyTheProjectsOwnRepository_data() {
    QTest::addColumn<QString>("script"); // in the outer repository; the project is "inner"
    QTest::addColumn<bool>("needsRoot");
    QTest::newRow("nested-clone-without-refs")
        << "git init -q inner; git -C inner commit -q --allow-empty -m inner; rm -rf inner/.git/refs"
        << false;
    QTest::newRow("nested-clone-without-head")
        << "git init -q inner; git -C inner commit -q --allow-empty -m inner; rm inner/.git/HEAD" << false;
    QTest::newRow("owned-by-another-user")
        << "git init -q inner; git -C inner commit -q --allow-empty -m inner; chown -R nobody inner" << true;
}

void TestGitFactsPrograms::onlyTheProjectsOwnRepository() {
    QFETCH(QString, script);
    QFETCH(bool, needsRoot);
    if (needsRoot && ::geteuid() != 0) QSKIP("giving a folder to another user needs root");
    const QString outer =
        repos.makeRepo(QStringLiteral("outer-") + QString::fromLatin1(QTest::currentDataTag()),
                       QStringLiteral("git commit -q --allow-empty -m outer\n"
                                      "git remote add origin https://example.invalid/outer.git\n") +
                           script);
    const ProjectInfo info = Inspector::projectInfo(outer + QStringLiteral("/inner"));
    QVERIFY(info.isGit);
    QCOMPARE(info.gitFacts, ProjectInfo::GitFacts::failed);
    QVERIFY(!info.remote);
    QVERIFY(!info.commits);
}

QTEST_GUILESS_MAIN(TestGitFactsPrograms)
#include "tst_gitfactsprograms.moc"
