#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"

#include <QtTest>

// A shrink stopped at any step, even killed, loses nothing.
class TestHistoryStops : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void stoppedRunPutsEverythingBack_data();
    void stoppedRunPutsEverythingBack();

private:
    GitRepos repos;
};

void TestHistoryStops::stoppedRunPutsEverythingBack_data() {
    QTest::addColumn<QString>("stopAt"); // in the arguments of the git call after which the run is stopped
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("asItWas"); // stopped before the cut: every ref as it was
    QTest::addColumn<QString>("tag");  // of the next inspection
    QTest::newRow("term-after-namespace-fetch") << "fetch --quiet --no-tags"
                                                << "TERM" << true << "Fully pushed";
    QTest::newRow("kill-after-namespace-fetch") << "fetch --quiet --no-tags"
                                                << "KILL" << true << "Fully pushed";
    QTest::newRow("term-after-tag-listing") << "ls-remote"
                                            << "TERM" << true << "Fully pushed";
    QTest::newRow("int-after-cut") << "update-ref --no-deref --stdin"
                                   << "INT" << false << "Fully pushed";
    QTest::newRow("kill-after-cut") << "update-ref --no-deref --stdin"
                                    << "KILL" << false << "Fully pushed";
    QTest::newRow("hup-after-shallow-fetch") << "--depth=1"
                                             << "HUP" << false << "Already shallow";
    QTest::newRow("kill-after-shallow-fetch") << "--depth=1"
                                              << "KILL" << false << "Already shallow";
    QTest::newRow("kill-after-narrowing") << "--replace-all"
                                          << "KILL" << false << "Already shallow";
    QTest::newRow("term-after-narrowing") << "--replace-all"
                                          << "TERM" << false << "Already shallow";
}

// The run is stopped as the runner stops a task, a signal to its whole process
// group (or killed outright), sent here by a git that stands in front of the
// real one right after the call named. The command runs as the runner runs it,
// its removals confined. Stopped before the cut, the repository is as it was;
// after it, the cut stands and nothing else is half done: every branch left is
// on origin, no fetch refspec was lost, the history comes back from origin,
// and the next inspection and run read it as it is.
void TestHistoryStops::stoppedRunPutsEverythingBack() {
    QFETCH(QString, stopAt);
    QFETCH(QString, signal);
    QFETCH(bool, asItWas);
    QFETCH(QString, tag);
    const QString repository = repos.clone(QStringLiteral("git checkout -q feature; git checkout -q main\n"));
    const CleanupEntry inspected = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(inspected.tags, QStringList{QStringLiteral("Fully pushed")});
    const QString state = repos.kept(repository);
    const QString head = repos.git(repository, QStringLiteral("rev-parse HEAD"));

    const QString bin = repository + QStringLiteral(".bin");
    Fixture::writeScript(bin + QStringLiteral("/git"),
                         QStringLiteral("#!/bin/zsh\n\"$REAL_GIT\" \"$@\"; s=$?\n"
                                        "[[ \"$*\" == *\"$STOP_AT\"* ]] && kill -$STOP_SIGNAL 0\nexit $s\n"));
    const auto run = Fixture::zsh(
        repos.path(), QStringLiteral("export REAL_GIT=$(command -v git) STOP_AT=%1 STOP_SIGNAL=%2\n"
                                     "export PATH=%3:$PATH\n%4")
                          .arg(Shell::quote(stopAt), signal, Shell::quote(bin),
                               Shell::confineRemovals(*inspected.command)));
    QVERIFY(run.status != 0);
    if (asItWas) QCOMPARE(repos.kept(repository), state);
    if (signal != QLatin1String("KILL")) QCOMPARE(repos.namespaceRefs(repository), QString());
    QCOMPARE(repos.git(repository, QStringLiteral("rev-parse HEAD")), head);
    QCOMPARE(Fixture::zsh(repository, QStringLiteral("git fsck --no-progress")).status, 0);
    QVERIFY(!repos.git(repository, QStringLiteral("config --get-all remote.origin.fetch")).isEmpty());
    const CleanupEntry again = Inspector::gitHistory(GitRepos::entryFor(repository));
    QCOMPARE(again.tags, QStringList{tag});
    QVERIFY2(!again.blocked.value_or(QString()).contains(QLatin1String("never pushed")),
             qPrintable(*again.blocked));

    if (tag == QLatin1String("Fully pushed")) {
        const auto rerun = Fixture::zsh(repos.path(), *again.command);
        QVERIFY2(rerun.status == 0, qPrintable(rerun.output));
        QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("1"));
    }
    QCOMPARE(repos.namespaceRefs(repository), QString());
    // Whatever was cut comes back from origin.
    QCOMPARE(Fixture::zsh(repository, QStringLiteral("git fetch -q --unshallow origin main 2>/dev/null ||"
                                                     " git fetch -q origin main"))
                 .status,
             0);
    QCOMPARE(repos.git(repository, QStringLiteral("rev-list --count HEAD")), QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(TestHistoryStops)
#include "tst_historystops.moc"
