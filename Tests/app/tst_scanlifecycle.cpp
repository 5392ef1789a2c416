/*
 * Takes AppModel through reading its settings, asking for access, scanning, checking the rules
 * catalogue and being closed halfway. A FakeWorld made anew for each test supplies the scan
 * results, access answers and rules version and records the calls, while a temporary folder holds
 * the settings files. Gates and unfinished promises hold a scan or a check in the middle, so a
 * test can look at the model or delete it there. Answers arrive through the event loop, which is
 * why tests wait with the QTRY macros or settle() before they look.
 */
#include "ModelFakes.h"
#include "app/FolderTrail.h"
#include "model/PathUtil.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Make::folder;
using Make::item;

// A failed QVERIFY here leaves this helper only, and the calling test runs on, though it is marked
// as failed. The file is closed on return, so the text is on disk before a model reads it.
void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Compares folders by path, where the nodes themselves may come from different trees.
QStringList pathsOf(const QList<FolderNodePtr>& nodes) {
    return FolderTrail::paths(nodes);
}

// A catalogue check the test finishes when it likes.
struct HeldCheck {
    // A promise destroyed before it is finished cancels its future. The tests therefore declare
    // the held check before the model, so that it goes last.
    QPromise<std::optional<RulesUpdater::Outcome>> promise;
    // The future stays unfinished until the test calls finish() on the promise; adding a result
    // alone does not end it.
    QFuture<std::optional<RulesUpdater::Outcome>> start() {
        promise.start();
        return promise.future();
    }
};

} // namespace

class ScanLifecycleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> config;
    std::shared_ptr<FakeWorld> world;

    // Each call builds services on the same world and the same settings folder, so a second model
    // in a test reads what the first one stored.
    AppServices services() { return fakeServices(world, config->path()); }

private slots:
    void init() {
        config = std::make_unique<QTemporaryDir>();
        world = std::make_shared<FakeWorld>();
    }
    // Lets a scan go on that a failed test left waiting at the gate, and gives it time to end
    // before init() replaces the world and the folder.
    void cleanup() {
        world->scanGate.open();
        settle();
    }

    void settings_data() {
        QTest::addColumn<QByteArray>("standard");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<qint64>("idleDays");
        QTest::addColumn<bool>("limitedMode");
        QTest::newRow("nothing stored") << QByteArray() << QByteArray() << qint64(180) << false;
        // Both domains hold idleDays, and the standard one wins.
        QTest::newRow("standard domain") << QByteArray("idleDays=30\nlimitedMode=true\n")
                                         << QByteArray("idleDays=45\n") << qint64(30) << true;
        // A stored 0 differs from an absent value and does not fall back to 180.
        QTest::newRow("zero is a value") << QByteArray("idleDays=0\n") << QByteArray() << qint64(0) << false;
        QTest::newRow("second domain when the standard one has none")
            << QByteArray("limitedMode=false\n") << QByteArray("idleDays=45\n") << qint64(45) << false;
        QTest::newRow("text reads as absent")
            << QByteArray("idleDays=abc\n") << QByteArray("idleDays=45\n") << qint64(45) << false;
        QTest::newRow("fraction reads as absent")
            << QByteArray("idleDays=12.5\n") << QByteArray() << qint64(180) << false;
        QTest::newRow("Boolean reads as absent")
            << QByteArray("idleDays=true\n") << QByteArray() << qint64(180) << false;
        // Neither domain holds a usable number, so the built-in 180 is left. The comma makes the
        // settings reader see a list.
        QTest::newRow("list reads as absent")
            << QByteArray("idleDays=1, 2\n") << QByteArray("idleDays=x\n") << qint64(180) << false;
        QTest::newRow("the longest idle age the picker offers")
            << QByteArray("idleDays=730\n") << QByteArray() << qint64(730) << false;
        // One day above the limit is treated like a missing value: it is not cut down to 730, and
        // the second domain is asked next.
        QTest::newRow("longer than the picker offers reads as absent")
            << QByteArray("idleDays=731\n") << QByteArray("idleDays=90\n") << qint64(90) << false;
        // A number of days this large would overflow 64 bits once turned into seconds.
        QTest::newRow("largest 64-bit number reads as absent")
            << QByteArray("idleDays=9223372036854775807\n") << QByteArray() << qint64(180) << false;
        QTest::newRow("negative reads as absent")
            << QByteArray("idleDays=-30\n") << QByteArray() << qint64(180) << false;
        QTest::newRow("limited mode of another type reads as false")
            << QByteArray("limitedMode=1\n") << QByteArray() << qint64(180) << false;
    }

    void settings() {
        QFETCH(QByteArray, standard);
        QFETCH(QByteArray, second);
        QFETCH(qint64, idleDays);
        QFETCH(bool, limitedMode);
        // An empty column means that there is no file at all, not an empty one.
        if (!standard.isEmpty()) writeText(config->path() + "/standard.conf", standard);
        if (!second.isEmpty()) writeText(config->path() + "/second.conf", second);
        AppModel model(services());
        QCOMPARE(model.idleDays(), idleDays);
        QCOMPARE(model.limitedMode(), limitedMode);
        // The version the fake world reports unless a test sets another.
        QCOMPARE(model.rulesVersion(), qint64(1));
        // A value from the second domain is never copied into the standard one.
        if (!standard.contains("idleDays"))
            QVERIFY(!UserDefaults(config->path() + "/standard.conf").contains("idleDays"));
    }

    void settingsThatAreNotFilesReadAsAbsent_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QString("fifo");
        QTest::newRow("symbolic link to a FIFO") << QString("link");
        QTest::newRow("folder") << QString("folder");
    }

    void settingsThatAreNotFilesReadAsAbsent() {
        QFETCH(QString, kind);
        const QString standard = config->path() + "/standard.conf";
        // For "link" the FIFO lies beside the settings path, which is a link to it; for "fifo" it
        // lies at the settings path itself.
        const QString pipe = kind == "link" ? config->path() + "/pipe" : standard;
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(standard));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            if (kind == "link") QVERIFY(QFile::link(pipe, standard));
        }
        // Gives the model something to fall back on, so the end of the test can tell "reads as
        // absent" from "stops reading settings".
        writeText(config->path() + "/second.conf", "idleDays=45\n");

        // Reading a FIFO blocks until a writer comes. This thread keeps offering
        // one (and a reader, for a blocked writer) until the settings calls are
        // done, so the test never hangs; a writer that gets in shows that the
        // settings opened the FIFO.
        std::signal(SIGPIPE, SIG_IGN);
        // The one value both threads use at the same time. `read` and `contained` need no
        // protection, because this thread looks at them only after the join.
        std::atomic<bool> done = false;
        QVariant read;
        bool contained = true;
        // Writing and removing are tried as well as reading, since opening a FIFO for writing can
        // block just the same.
        std::thread settings([&] {
            const UserDefaults domain(standard);
            read = domain.value("idleDays");
            contained = domain.contains("idleDays");
            domain.setValue("idleDays", 30);
            domain.remove("limitedMode");
            done = true;
        });
        int opened = 0;
        // Opening a folder does not block, so that case needs no help and goes straight to the
        // join.
        while (!done && kind != "folder") {
            const QByteArray name = QFile::encodeName(pipe);
            // Without blocking, a FIFO opens for writing only while somebody has it open for
            // reading; otherwise the call fails at once. The reader below is closed again in each
            // round, so success here points to the settings thread.
            if (const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK); writer >= 0) {
                ++opened;
                ::close(writer);
            }
            // Opens at once even without a writer, and so releases a settings call stuck opening
            // the FIFO for writing.
            if (const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK); reader >= 0)
                ::close(reader);
            std::this_thread::yield();
        }
        settings.join();
        QCOMPARE(opened, 0);
        QVERIFY(!read.isValid());
        QVERIFY(!contained);
        // Nothing was written over it.
        struct stat info {};
        // stat() follows links, so in the "link" case this also shows that the link was not
        // replaced by an ordinary file.
        QCOMPARE(::stat(QFile::encodeName(standard).constData(), &info), 0);
        QCOMPARE(S_ISFIFO(info.st_mode), kind != "folder");

        AppModel model(services());
        QCOMPARE(model.idleDays(), qint64(45));
        QVERIFY(!model.limitedMode());
    }

    void everyAssignmentOfIdleDaysIsStored() {
        AppModel model(services());
        const UserDefaults standard(config->path() + "/standard.conf");
        // Taking up the default of 180 does not write it to the file.
        QVERIFY(!standard.contains("idleDays"));
        QSignalSpy spy(&model, &AppModel::idleDaysChanged);
        model.setIdleDays(180); // its current value
        QCOMPARE(standard.value("idleDays").toString(), QString("180"));
        model.setIdleDays(30);
        QCOMPARE(standard.value("idleDays").toString(), QString("30"));
        // Both assignments are announced, the one that changed nothing included.
        QCOMPARE(spy.count(), 2);
        AppModel reopened(services());
        QCOMPARE(reopened.idleDays(), qint64(30));
    }

    void startScansOnlyWithAccessOrLimitedMode() {
        world->access = false;
        world->results = {Make::result({})};
        AppModel model(services());
        QVERIFY(model.needsAccessPrompt());
        // Creating the model and asking it may already have probed for access, so only the
        // difference counts.
        const int probes = world->probes;
        model.start();
        QCOMPARE(world->probes, probes + 1);
        QVERIFY(!model.isScanning());
        QVERIFY(model.needsAccessPrompt());
        settle();
        // settle() gives a scan started by mistake the time to show up in the count.
        QCOMPARE(world->scans.load(), 0);

        // Limited mode stands in for the missing access: the prompt goes away and start() scans.
        model.setLimitedMode(true);
        QVERIFY(!model.needsAccessPrompt());
        model.start();
        QVERIFY(model.isScanning());
        QTRY_VERIFY(!model.isScanning());
        QCOMPARE(world->scans.load(), 1);

        world->access = true;
        // Limited mode is switched off in the stored settings too, so the next model can scan only
        // because access is granted.
        model.setLimitedMode(false);
        AppModel granted(services());
        granted.start();
        QVERIFY(granted.isScanning());
        QVERIFY(granted.hasFullDiskAccess());
    }

    void scanRunsOffTheMainThreadAndReportsOnIt() {
        // The held gate keeps the scan unfinished, so the model can be looked at while the reports
        // have already come in.
        world->scanGate.hold();
        world->reports = {{3, 300, "/h/a"}, {7, 700, "Finishing up…"}};
        // Safe but of size 0: the selection made after a scan takes it in, as checked further
        // down.
        auto safeEmpty = item("safe-empty", Breakdown::of(Breakdown::none), {}, Safety::safe, 0);
        world->results = {
            Make::result({safeEmpty, item("safe", Breakdown::of(Breakdown::none), {}, Safety::safe),
                          item("review", Breakdown::of(Breakdown::none))})};
        world->rulesVersion = 4;
        AppModel model(services());
        // What an earlier scan would have left behind. The new result replaces the selection and
        // the inspections but keeps the detail id.
        model.setSelection({"old"});
        model.setInspections({{"x", Inspection{}}});
        model.setDetailID(QString("gone"));
        ThreadWatch watch(&model);

        model.scan();
        QVERIFY(model.isScanning());
        // Still 0, because reports are delivered through the event loop, which has not run since
        // scan() was called.
        QCOMPARE(model.progress().files, 0);
        QVERIFY(!model.needsAccessPrompt());
        // 7 belongs to the second report, so both have been handled by now.
        QTRY_COMPARE(model.progress().files, qint64(7));
        QCOMPARE(model.progress().current, QString("Finishing up…"));
        QVERIFY(watch.allOnMainThread());

        // A second scan while one runs changes nothing and starts nothing.
        const int probes = world->probes;
        model.scan();
        QCOMPARE(model.progress().files, qint64(7));
        QCOMPARE(world->probes, probes);

        world->scanGate.release();
        QTRY_VERIFY(!model.isScanning());
        // Gives the refused second scan time to appear, before the next line counts just one.
        settle();
        QCOMPARE(world->scans.load(), 1);
        QCOMPARE(world->scannedHomes, QStringList{PathUtil::home()});
        QVERIFY(world->offMainThread);
        QCOMPARE(world->checks, QList<bool>{false}); // the check before the scan is never forced
        QVERIFY(model.result());
        QCOMPARE(model.rulesVersion(), qint64(4));
        // "old" is gone: finishing a scan selects the safe items afresh, and the review item is
        // left out.
        QCOMPARE(model.selection(), Selection({"safe-empty", "safe"}));
        QVERIFY(model.inspections().isEmpty());
        // The id stays although no item has it; looking it up then gives nothing.
        QCOMPARE(model.detailID(), OptString("gone"));
        QVERIFY(!model.detailItem());
        QCOMPARE(model.progress().files, qint64(7)); // the last report stays
        QVERIFY(watch.allOnMainThread());
    }

    void failedCatalogueCheckDoesNotStopTheScan() {
        // The future already holds an exception when the model gets it. The scan waits for the
        // check but does not depend on its success.
        world->answerCheck = [](bool) {
            return QtFuture::makeExceptionalFuture<std::optional<RulesUpdater::Outcome>>(
                std::make_exception_ptr(RulesUpdater::UpdateError::makeBadSignature()));
        };
        world->results = {Make::result({})};
        AppModel model(services());
        model.scan();
        QTRY_VERIFY(model.result());
        QCOMPARE(world->scans.load(), 1);
    }

    void trailRebuild_data() {
        QTest::addColumn<QStringList>("remembered");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("whole trail found") << QStringList{"/h/a", "/h/a/b"} << QStringList{"/h/a", "/h/a/b"};
        QTest::newRow("first folder gone") << QStringList{"/h/gone", "/h/gone/b"} << QStringList{};
        QTest::newRow("second folder gone") << QStringList{"/h/a", "/h/a/gone"} << QStringList{"/h/a"};
        QTest::newRow("stops at a node without children")
            << QStringList{"/h/a", "/h/a/b", "/h/a/b/c"} << QStringList{"/h/a", "/h/a/b"};
        // "/h/a" is a child of the root, but it is remembered as the second level. As the first
        // level is missing, the search ends before it.
        QTest::newRow("a later level is never searched from the root")
            << QStringList{"/h/gone", "/h/a"} << QStringList{};
        QTest::newRow("empty trail") << QStringList{} << QStringList{};
    }

    void trailRebuild() {
        QFETCH(QStringList, remembered);
        QFETCH(QStringList, expected);
        // The siblings o and x come first, so the search has to look past the first child on both
        // levels.
        auto root =
            folder("/h", 10, {folder("/h/o"), folder("/h/a", 5, {folder("/h/a/x"), folder("/h/a/b")})});
        QCOMPARE(pathsOf(FolderTrail::rebuild(root, remembered)), expected);
    }

    void finishRebuildsTheTrailInTheNewTree() {
        // Here b lies below a, while the second tree has an a without b. After the second scan the
        // trail can therefore reach only as far as a.
        auto first = folder("/h", 10, {folder("/h/a", 5, {folder("/h/a/b", 2, {folder("/h/a/b/c")})})});
        auto newA = folder("/h/a", 5, {folder("/h/a/other")});
        auto second = folder("/h", 10, {newA});
        // One result for each scan, in this order.
        world->results = {Make::result({}, first), Make::result({}, second)};
        AppModel model(services());
        model.scan();
        QTRY_VERIFY(model.result());
        model.open(first->children[0]->children[0]);
        QCOMPARE(pathsOf(model.trail()), (QStringList{"/h/a", "/h/a/b"}));
        model.scan();
        // Waits for the new root, because result() is already set from the first scan.
        QTRY_VERIFY(model.result()->root == second);
        QCOMPARE(model.trail(), Trail{newA}); // the node of the new tree
    }

    void rulesCheck_data() {
        QTest::addColumn<bool>("manually");
        QTest::addColumn<int>("answer"); // 0 current, 1 updated, 2 skipped, 3 failed
        QTest::addColumn<OptString>("status");
        // No message: the user sees nothing of a skipped check or of an automatic one.
        const OptString none;
        QTest::newRow("manual, current") << true << 0 << OptString("Your rules are up to date.");
        QTest::newRow("manual, updated") << true << 1 << OptString("New rules are ready for your next scan.");
        QTest::newRow("manual, skipped") << true << 2 << none;
        QTest::newRow("manual, failed")
            << true << 3 << OptString("Couldn’t check for updates. Your current rules are still available.");
        QTest::newRow("automatic, updated") << false << 1 << none;
        QTest::newRow("automatic, failed") << false << 3 << none;
    }

    void rulesCheck() {
        QFETCH(bool, manually);
        QFETCH(int, answer);
        QFETCH(OptString, status);
        HeldCheck held;
        world->answerCheck = [&](bool) { return held.start(); };
        AppModel model(services());
        model.checkRules(manually);
        QCOMPARE(world->checks, QList<bool>{manually}); // only a manual check is forced
        // Only a manual check shows as running.
        QCOMPARE(model.checkingRules(), manually);
        QVERIFY(!model.rulesStatus());

        // Changed while the check is still open. The model can reach 9 only by reading the version
        // again at the end, which it does even when the check failed or was skipped.
        world->rulesVersion = 9;
        if (answer == 3) {
            held.promise.setException(std::make_exception_ptr(RulesUpdater::TransportError("offline")));
        } else if (answer < 2) {
            const auto outcome =
                answer == 0 ? RulesUpdater::Outcome::makeCurrent(9) : RulesUpdater::Outcome::makeUpdated(9);
            held.promise.addResult(std::optional(outcome));
        } else {
            // An empty optional is the answer of a check that was skipped.
            held.promise.addResult(std::optional<RulesUpdater::Outcome>());
        }
        // Needed on each path, since the model acts once the future is finished.
        held.promise.finish();
        // Waits on the version because it changes in all rows; an automatic check has no running
        // state to wait for.
        QTRY_COMPARE(model.rulesVersion(), qint64(9));
        QCOMPARE(model.rulesStatus(), status);
        QVERIFY(!model.checkingRules());
    }

    void manualCheckWhileOneRunsReturnsAtOnce() {
        HeldCheck held;
        world->answerCheck = [&](bool) { return held.start(); };
        AppModel model(services());
        model.checkRules(true);
        // Would show up as version 5 if the second call went on to read the rules; it stays at 1
        // below.
        world->rulesVersion = 5;
        model.checkRules(true);
        QCOMPARE(world->checks.size(), 1);
        QCOMPARE(model.rulesVersion(), qint64(1));
        // A new manual check clears the message of the last one.
        held.promise.addResult(std::optional(RulesUpdater::Outcome::makeCurrent(5)));
        held.promise.finish();
        QTRY_VERIFY(!model.checkingRules());
        QVERIFY(model.rulesStatus());
        // A finished promise cannot be used again, so the next check gets its own.
        HeldCheck next;
        world->answerCheck = [&](bool) { return next.start(); };
        model.checkRules(true);
        // The message goes as soon as the check starts, before there is an answer.
        QVERIFY(!model.rulesStatus());
        // Finished without a result, and the model still leaves its checking state.
        next.promise.finish();
        QTRY_VERIFY(!model.checkingRules());
    }

    void monitorChecksDailyUntilStopped() {
        AppModel model(services());
        world->rulesVersion = 3;
        model.monitorRules();
        model.monitorRules(); // one monitor at a time
        // Two calls, one check, made at once and not forced.
        QCOMPARE(world->checks, QList<bool>{false});
        // Found by its object name among the model's children, so renaming the timer breaks this
        // test.
        auto* timer = model.findChild<QTimer*>("rulesMonitor");
        QVERIFY(timer);
        // The timer starts only when the check is over, so the time a check takes comes on top of
        // the day.
        QTRY_VERIFY(timer->isActive());
        QCOMPARE(model.rulesVersion(), qint64(3));
        QCOMPARE(timer->interval(), 86'400 * 1000);

        // The day passes.
        timer->start(0);
        QTRY_COMPARE(world->checks.size(), 2);
        QTRY_VERIFY(timer->isActive());
        // start(0) above also set the interval to 0, so this shows that the model sets the full
        // day again after each check.
        QCOMPARE(timer->interval(), 86'400 * 1000);

        model.stopMonitor();
        QVERIFY(!timer->isActive());
        settle();
        QCOMPARE(world->checks.size(), 2);
    }

    void stoppingTheMonitorDuringItsCheckEndsIt() {
        HeldCheck held;
        world->answerCheck = [&](bool) { return held.start(); };
        AppModel model(services());
        model.monitorRules();
        // At this point the check is open and the timer is not running yet. Stopping has to be
        // remembered, or the end of the check would start the timer.
        model.stopMonitor();
        held.promise.finish();
        settle();
        auto* timer = model.findChild<QTimer*>("rulesMonitor");
        QVERIFY(timer && !timer->isActive());
    }

    void closingDuringAScanWritesNothing() {
        world->scanGate.hold();
        world->reports = {{1, 1, "/h"}};
        world->results = {Make::result({})};
        // On the heap, so the test can destroy it in the middle of the scan.
        auto* model = new AppModel(services());
        model->scan();
        // Waits until the scan has reached the gate; otherwise the model might go before the scan
        // had begun.
        QTRY_COMPARE(world->scanGate.arrived(), 1);
        delete model;
        // Swapped while the scan waits, so a report is still to come after the model is gone.
        world->reports = {{2, 2, "/h/late"}};
        world->scanGate.release();
        settle(); // the scan's last report and its result find no model
        QCOMPARE(world->scans.load(), 1);
    }

    void closingDuringACatalogueCheckWritesNothing() {
        HeldCheck held;
        world->answerCheck = [&](bool) { return held.start(); };
        auto* model = new AppModel(services());
        model->checkRules(true);
        // A manual check and the monitor are both under way when the model is deleted, and the
        // answer given afterwards has to find neither.
        model->monitorRules();
        delete model;
        held.promise.addResult(std::optional(RulesUpdater::Outcome::makeUpdated(2)));
        held.promise.finish();
        // Runs the events that the answer set off; a callback still bound to the deleted model
        // would show here.
        settle();
    }
};

// A core application is enough: its event loop delivers the reports, the timers and the ends of
// the futures.
QTEST_GUILESS_MAIN(ScanLifecycleTest)
#include "tst_scanlifecycle.moc"
