#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"

#include <QtTest>
#include <unistd.h>

// One set of facts decides the inspection and the command, on the chosen
// repository and no other: where the inspection offers the shrink the command
// shrinks, where it refuses the command refuses for the same reason in words,
// and no commit, ref or file version that exists only here is lost.
class TestHistoryAgreement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void inspectionAndCommandAgree_data();
    void inspectionAndCommandAgree();

private:
    GitRepos repos;
};

void TestHistoryAgreement::inspectionAndCommandAgree_data() {
    QTest::addColumn<QString>("setup");           // in a clone
    QTest::addColumn<QString>("project");         // the repository inspected, below the clone
    QTest::addColumn<QStringList>("environment"); // $OTHER is a fully pushed clone beside it
    QTest::addColumn<QString>("blocked");   // how the inspection's blockers begin; empty: "Fully pushed"
    QTest::addColumn<QString>("untouched"); // a script whose output the command must not change
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<QString>("detail"); // what the summary ends with

    const QString none;
    const QStringList noEnvironment;
    const QString origin =
        QStringLiteral("git -C \"$OTHER\" for-each-ref; git -C \"$OTHER\" rev-parse --is-shallow-repository");
    QTest::newRow("branch-tracking-origin-main-under-another-name")
        << "git checkout -q -b work --track origin/main; git branch -q -D main" << none << noEnvironment
        << none << none << false << none;
    QTest::newRow("branch-main-old-beside-main")
        << ownOrigin + "git push -q origin main~1:refs/heads/main-old; git fetch -q origin;"
                       "git branch -q --track main-old origin/main-old"
        << none << noEnvironment << none << none << false << none;
    QTest::newRow("branch-named-dash-x")
        << ownOrigin + "git update-ref refs/heads/-x HEAD~1; git push -q origin refs/heads/-x:refs/heads/-x;"
                       "git fetch -q origin; git config branch.-x.remote origin;"
                       "git config branch.-x.merge refs/heads/-x"
        << none << noEnvironment << none << none << false << none;
    QTest::newRow("push-instead-of") << "git config \"url.ssh://origin.invalid/elsewhere.git.pushInsteadOf\" "
                                        "\"$(git remote get-url origin)\""
                                     << none << noEnvironment << "Origin pushes to another address" << none
                                     << false << none;
    QTest::newRow("remote-named-origin-slash-fork")
        << "f=$PWD.fork.git; git init -q --bare $f; git remote add origin/fork ssh://origin.invalid$f;"
           "git checkout -q -b topic; git commit -q --allow-empty -m only-on-fork;"
           "git push -q -u origin/fork topic; git checkout -q main"
        << none << noEnvironment << "Branch never pushed: topic" << none << false << none;
    QTest::newRow("unborn-head") << "git checkout -q --orphan fresh" << none << noEnvironment
                                 << "No commits yet" << none << false << none;
    QTest::newRow("behind-origin") << "git reset -q --hard HEAD~1" << none << noEnvironment
                                   << "main is not identical to origin/main" << none << false << none;
    QTest::newRow("index-lock") << "touch .git/index.lock" << none << noEnvironment
                                << "Another git is at work here (index.lock)" << none << false << none;
    QTest::newRow("reflog-only-commit")
        << "git commit -q --allow-empty -m dropped; git reset -q --hard HEAD~1" << none << noEnvironment
        << none << none << false << "shrinking drops 1 commit kept only by reflogs";
    // A clone inside the clone whose git folder git no longer accepts.
    QTest::newRow("nested-clone-without-refs")
        << "git clone -q \"$(git remote get-url origin)\" inner; rm -rf inner/.git/refs; print inner >> "
           ".git/info/exclude"
        << "inner" << noEnvironment << "Git can't read this repository"
        << "git -C .. for-each-ref; git -C .. rev-parse --is-shallow-repository" << false << none;
    QTest::newRow("git-dir-exported")
        << "git commit -q --allow-empty -m only-here" << none << QStringList{"GIT_DIR=$OTHER/.git"}
        << "Unpushed commits: main:1" << origin << false << none;
    QTest::newRow("work-tree-and-index-exported")
        << "git commit -q --allow-empty -m only-here" << none
        << QStringList{"GIT_WORK_TREE=$OTHER", "GIT_INDEX_FILE=$OTHER/.git/index",
                       "GIT_OBJECT_DIRECTORY=$OTHER/.git/objects"}
        << "Unpushed commits: main:1" << origin << false << none;
    QTest::newRow("bare-git-folder-with-a-work-tree")
        << "git config core.bare true; print new > staged.txt; git --git-dir=.git --work-tree=. add "
           "staged.txt"
        << none << noEnvironment << "1 uncommitted change" << none << false << none;
    QTest::newRow("owned-by-another-user") << "chown -R nobody ." << none << noEnvironment
                                           << "Git can't read this repository" << none << true << none;
    // Neither fetch recurses into a submodule, whose own fetch would prune the
    // stale branch that alone holds a commit.
    QTest::newRow("submodule-with-stale-branch")
        << ownOrigin + "s=$PWD.sub.git; git init -q --bare $s; w=$PWD.sub-work; git init -q $w;"
                       "git -C $w commit -q --allow-empty -m sub; git -C $w push -q $s main;"
                       "git -C $w checkout -q -b old; git -C $w commit -q --allow-empty -m sub-only-on-old;"
                       "git -C $w push -q $s old;"
                       "git -c protocol.file.allow=always submodule --quiet add file://$s sub;"
                       "git commit -q -m sub; git push -q origin main;"
                       "git -C sub config protocol.file.allow always; git -C sub fetch -q origin;"
                       "git -C $s branch -q -D old; rm -rf $w;"
                       "git config fetch.recurseSubmodules true; git config protocol.file.allow always"
        << none << noEnvironment << none << "git -C sub for-each-ref" << false << none;
}

void TestHistoryAgreement::inspectionAndCommandAgree() {
    QFETCH(QString, setup);
    QFETCH(QString, project);
    QFETCH(QStringList, environment);
    QFETCH(QString, blocked);
    QFETCH(QString, untouched);
    QFETCH(bool, needsRoot);
    QFETCH(QString, detail);
    if (needsRoot && ::geteuid() != 0) QSKIP("giving a folder to another user needs root");
    // Read whoever owns the folder.
    const auto git = [&](const QString& dir, const QString& args) {
        return repos.git(dir, QStringLiteral("-c 'safe.directory=*' ") + args);
    };
    const QString other = repos.clone(QString());
    const QString clone = repos.clone(setup);
    const QString repository = project.isEmpty() ? clone : clone + QLatin1Char('/') + project;
    QStringList settings;
    for (const QString& setting : std::as_const(environment))
        settings << QString(setting).replace(QStringLiteral("$OTHER"), other);
    const QString check = QStringLiteral("OTHER=%1\n%2").arg(other, untouched);
    const QString before = Fixture::zsh(repository, check).output;
    // The commits that no ref of origin holds.
    QStringList onlyHere;
    for (const QString& sha : git(clone, QStringLiteral("rev-list --all")).split('\n'))
        if (!sha.isEmpty() && !git(clone, QStringLiteral("branch -r --contains ") + sha).contains("origin/"))
            onlyHere << sha;

    CleanupEntry inspected;
    Fixture::Result run;
    {
        ScopedEnvironment scoped(settings);
        inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
        const QString origin =
            Fixture::zsh(clone, QStringLiteral("env -u GIT_DIR -u GIT_WORK_TREE -u GIT_INDEX_FILE"
                                               " -u GIT_OBJECT_DIRECTORY git remote get-url origin"))
                .output.trimmed();
        run = Fixture::zsh(repos.path(), GitHistory::shrinkCommand(repository, origin));
    }
    QCOMPARE(Fixture::zsh(repository, check).output, before);
    QVERIFY2(inspected.detail->endsWith(detail), qPrintable(*inspected.detail));
    for (const QString& sha : std::as_const(onlyHere))
        QVERIFY2(git(clone, QStringLiteral("cat-file -t ") + sha) == QLatin1String("commit"),
                 qPrintable(sha));
    if (blocked.isEmpty()) {
        QCOMPARE(inspected.blocked.value_or(QString()), QString());
        QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
        QVERIFY2(run.status == 0, qPrintable(run.output));
        QCOMPARE(git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
        return;
    }
    QVERIFY2(inspected.blocked.value_or(QString()).startsWith(blocked), qPrintable(*inspected.blocked));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Not safe to shrink")});
    QVERIFY(run.status != 0);
    // The refusal in words: the inspection's, or the command's own for it.
    const QString words = blocked.section(QLatin1Char(':'), 0, 0);
    const QHash<QString, QString> commandWords = {
        {QStringLiteral("Branch never pushed"), QStringLiteral("was never pushed")},
        {QStringLiteral("Unpushed commits"), QStringLiteral("has unpushed commits")},
        {QStringLiteral("1 uncommitted change"), QStringLiteral("Uncommitted changes")}};
    QVERIFY2(run.output.contains(commandWords.value(words, words)), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("ambiguous")), qPrintable(run.output));
    QCOMPARE(git(clone, QStringLiteral("rev-parse --is-shallow-repository")), QStringLiteral("false"));
}

QTEST_GUILESS_MAIN(TestHistoryAgreement)
#include "tst_historyagreement.moc"
