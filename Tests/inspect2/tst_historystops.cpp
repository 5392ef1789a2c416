#include "GitRepos.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "model/Shell.h"

#include <QtTest>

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
}

void TestHistoryStops::stoppedRunPutsEverythingBack() {
    QFETCH(QString, stopAt);
    QFETCH(QString, signal);
    QFETCH(bool, asItWas);
    QFETCH(QString, tag);
    repos.stoppedRunLosesNothing(stopAt, signal, asItWas, tag);
}

QTEST_GUILESS_MAIN(TestHistoryStops)
#include "tst_historystops.moc"
