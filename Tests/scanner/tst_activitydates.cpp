/*
 * Checks which dates DiskScanner::activityDates reports for a path and how its second argument, a
 * budget of entries, limits the search. Each test builds its own subtree in one shared temporary
 * folder, sets modification times back to fixed seconds and compares the result.
 */
#include "Fixture.h"
#include "scanner/DiskScanner.h"

#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Sets the modification (and access) time of a path, in seconds since 1970.
void setMTime(const QString& path, qint64 secs) {
    // Slot 0 is the access time and slot 1 the modification time.
    const timespec times[2] = {{secs, 0}, {secs, 0}};
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}
} // namespace

class ActivityDatesTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void missingPathHasNoDates() {
        const auto dates = DiskScanner::activityDates(tmp.path() + "/nothing", 100);
        QVERIFY(!dates.created);
        QVERIFY(!dates.touched);
    }

    void fileGivesItsOwnModificationTime() {
        const QString file = Fixture::write(tmp.path() + "/one.bin", 4096);
        setMTime(file, 1'600'000'000);
        const auto dates = DiskScanner::activityDates(file, 1);
        QCOMPARE(dates.touched->toSecsSinceEpoch(), 1'600'000'000);
    }

    // The exact match also shows that the fresh times of the project folder and of .git are left
    // out, as either would be far later.
    void ignoredFoldersCostNothingAndGitHeadCounts() {
        const QString project = Fixture::dir(tmp.path() + "/proj");
        Fixture::write(project + "/node_modules/x/index.js", 4096);
        Fixture::write(project + "/.git/logs/HEAD", 100);
        setMTime(project + "/node_modules", 1'500'000'000);
        setMTime(project + "/.git/logs/HEAD", 1'650'000'000);
        const auto dates = DiskScanner::activityDates(project, 6000);
        QCOMPARE(dates.touched->toSecsSinceEpoch(), 1'650'000'000);
    }

    void budgetOfOneExaminesNoEntry() {
        const QString folder = Fixture::dir(tmp.path() + "/budget");
        const QString old = Fixture::write(folder + "/old.txt", 10);
        setMTime(old, 1'400'000'000);
        // The entry's birth time (now) would count if it were examined.
        QVERIFY(!DiskScanner::activityDates(folder, 1).touched);
        // A second unit of budget is enough to reach old.txt.
        const auto seen = DiskScanner::activityDates(folder, 2);
        QVERIFY(seen.touched);
        QVERIFY(seen.touched->toSecsSinceEpoch() >= 1'400'000'000);
    }

    void nestedEntriesCountDownToTheDepthLimit() {
        const QString folder = Fixture::dir(tmp.path() + "/nest");
        const QString file = Fixture::write(folder + "/a/b/c.txt", 10);
        // Times are set after the write, because creating an entry renews its parent folder's
        // modification time.
        for (const QString& p : {folder + "/a", folder + "/a/b"})
            setMTime(p, 1'300'000'000);
        setMTime(file, 1'700'000'000);
        const auto dates = DiskScanner::activityDates(folder, 100);
        // Only a lower bound holds, since the file's birth time may count and is later.
        QVERIFY(dates.touched->toSecsSinceEpoch() >= 1'700'000'000);
    }
};

QTEST_GUILESS_MAIN(ActivityDatesTest)
#include "tst_activitydates.moc"
