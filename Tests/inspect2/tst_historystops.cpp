/*
 * Stops the shrink with a signal at steps that come before any ref is cut, once per table row; the
 * shared GitRepos fixture supplies the columns, runs the stop and checks the result.
 */
#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"

#include <QtTest>

// test-shards 3

// A shrink stopped before it cuts the refs, even killed, leaves the repository
// as it was.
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
    GitRepos::addStopColumns();
    QTest::newRow("term-after-namespace-fetch") << "fetch --quiet --no-tags"
                                                << "TERM" << true << "Fully pushed";
    // KILL cannot be caught, so no exit handler gets to tidy up after this stop, while the TERM
    // row at the same step leaves room for one.
    QTest::newRow("kill-after-namespace-fetch") << "fetch --quiet --no-tags"
                                                << "KILL" << true << "Fully pushed";
    QTest::newRow("term-after-tag-listing") << "ls-remote"
                                            << "TERM" << true << "Fully pushed";
}

void TestHistoryStops::stoppedRunPutsEverythingBack() {
    repos.stoppedRunLosesNothing();
}

QTEST_GUILESS_MAIN(TestHistoryStops)
#include "tst_historystops.moc"
