/*
 * Stops the shrink with a signal at successive steps from the ref cut to the reflog expiry, once
 * per table row, and hands each row to the shared GitRepos fixture to run and check.
 */
#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"

#include <QtTest>

// test-shards 7

// A shrink stopped after it cut the refs, even killed, loses nothing and
// leaves nothing half done.
class TestHistoryStopsAfterCut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(repos.setUp()); }
    void stoppedRunPutsEverythingBack_data();
    void stoppedRunPutsEverythingBack();

private:
    GitRepos repos;
};

void TestHistoryStopsAfterCut::stoppedRunPutsEverythingBack_data() {
    GitRepos::addStopColumns();
    QTest::newRow("int-after-cut") << "update-ref --no-deref --stdin"
                                   << "INT" << false << "Fully pushed";
    QTest::newRow("kill-after-cut") << "update-ref --no-deref --stdin"
                                    << "KILL" << false << "Fully pushed";
    // From this row on the last value is "Already shallow", because a fetch with --depth=1 is what
    // makes a repository shallow; a stop right after update-ref comes before that, hence "Fully
    // pushed" above.
    QTest::newRow("hup-after-shallow-fetch") << "--depth=1"
                                             << "HUP" << false << "Already shallow";
    QTest::newRow("kill-after-shallow-fetch") << "--depth=1"
                                              << "KILL" << false << "Already shallow";
    QTest::newRow("kill-after-narrowing") << "--replace-all"
                                          << "KILL" << false << "Already shallow";
    QTest::newRow("term-after-narrowing") << "--replace-all"
                                          << "TERM" << false << "Already shallow";
    QTest::newRow("kill-after-reflog-expiry") << "reflog expire"
                                              << "KILL" << false << "Already shallow";
}

void TestHistoryStopsAfterCut::stoppedRunPutsEverythingBack() {
    // No arguments are passed: Qt Test calls this once per row, and the row's values can be
    // fetched inside the helper.
    repos.stoppedRunLosesNothing();
}

QTEST_GUILESS_MAIN(TestHistoryStopsAfterCut)
#include "tst_historystopsaftercut.moc"
