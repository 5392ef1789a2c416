#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "model/PathUtil.h"
#include "model/Shell.h"

#include <QtTest>

// A project's git facts and its large files' statuses come from the project's
// own repository and work tree, whatever variables the program inherited and
// wherever the repository's config puts a work tree.
class TestGitFactsEnvironment : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ownRepositoryOnly_data();
    void ownRepositoryOnly();

private:
    GitRepos repos;
    QString other;
};

namespace {

// Two commits, a tracked large file, an ignored one and a changed source file.
const char* project = "print one > a.txt; head -c 2000 /dev/zero > tracked.bin; git add -A;"
                      "git commit -q -m one; print two > a.txt; git commit -q -am two; print three > a.txt;"
                      "print ignored.bin >> .git/info/exclude; head -c 2000 /dev/zero > ignored.bin";

} // namespace

void TestGitFactsEnvironment::initTestCase() {
    QVERIFY(repos.setUp());
    // Another repository: one commit, other files, nothing ignored.
    other = repos.makeRepo(QStringLiteral("other"),
                           QStringLiteral("print x > x.txt; git add -A; git commit -q -m x"));
}

void TestGitFactsEnvironment::ownRepositoryOnly_data() {
    QTest::addColumn<QStringList>("environment"); // $OTHER is the other repository
    QTest::addColumn<QString>("setup");           // after the project is made
    QTest::newRow("index-file") << QStringList{"GIT_INDEX_FILE=$OTHER/.git/index"} << QString();
    QTest::newRow("common-dir") << QStringList{"GIT_COMMON_DIR=$OTHER/.git"} << QString();
    QTest::newRow("config-work-tree-elsewhere") << QStringList() << "git config core.worktree $OTHER";
}

void TestGitFactsEnvironment::ownRepositoryOnly() {
    QFETCH(QStringList, environment);
    QFETCH(QString, setup);
    // Large files are looked up only in repositories below home.
    const QString dir =
        PathUtil::home() + QStringLiteral("/code/") + QString::fromLatin1(QTest::currentDataTag());
    QDir().mkpath(dir);
    QVERIFY(Fixture::zsh(dir, QStringLiteral("set -e; git init -q .; %1; OTHER=%2; %3")
                                  .arg(QString::fromLatin1(project), Shell::quote(other), setup))
                .status == 0);
    QStringList settings;
    for (const QString& setting : std::as_const(environment))
        settings << QString(setting).replace(QStringLiteral("$OTHER"), other);
    ScopedEnvironment scoped(settings);

    const ProjectInfo info = Inspector::projectInfo(dir);
    QVERIFY(info.gitKnown());
    QCOMPARE(info.commits, std::optional<int>(2));
    QCOMPARE(info.uncommitted, 1);

    CleanupEntry tracked, ignored;
    tracked.path = dir + QStringLiteral("/tracked.bin");
    ignored.path = dir + QStringLiteral("/ignored.bin");
    const QList<CleanupEntry> files = Inspector::largeFiles({tracked, ignored});
    QVERIFY2(files[0].tags.contains(QStringLiteral("Committed to git")),
             qPrintable(files[0].tags.join(", ")));
    QVERIFY2(files[1].tags.contains(QStringLiteral("Ignored by git: not source")),
             qPrintable(files[1].tags.join(", ")));
}

QTEST_GUILESS_MAIN(TestGitFactsEnvironment)
#include "tst_gitfactsenvironment.moc"
