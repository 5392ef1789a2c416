/*
 * Drives a cleanup session from its confirmation to its finish, and below it the runner that
 * executes the lines of an item. Most model cases replace the clean with a fake that answers from
 * tables and can also serve as the disk being measured; the runner's cases start real shells and
 * touch real files in a throw-away home. A model case sets a result and a selection, begins a
 * cleanup, runs it, waits for the finished phase and then compares the session, the items, the
 * tree and the totals. The runner's timeout and elevation hooks are shared by the whole process,
 * so they are set again around each case.
 */
#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "platform/ProcessRunner.h"
#include "platform/Trash.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using namespace CleanupFixture;

namespace {

// Without a tool name the item becomes a manual step, which the session lists but does not run.
// The last part of the command, the fallback for a missing tool, stays empty here. The item has no
// entries, so there is no place to measure unless the caller adds some.
CleanupItem withRun(const QString& id, std::optional<QString> tool, const QString& run,
                    qint64 size = 2'000'000) {
    CleanupItem i = item(id, {}, size);
    i.command = ToolCommand{std::move(tool), run, std::nullopt};
    return i;
}

CleanupTask task(const CleanupItem& i, CleanupTask::Status status) {
    return CleanupTask{i, status, QString()};
}

// The entry measures a single byte, because the cases that use it give the item its size
// separately. The path need not be a file: a docker image is named here the same way.
CleanupEntry commanded(const QString& path, const QString& command, bool isBlocked = false) {
    CleanupEntry e = entry(path, 1);
    e.command = command;
    if (isBlocked) e.blocked = QStringLiteral("in use");
    return e;
}

// Cleans by answering from a table: ids that fail, everything else succeeds.
// Its disk holds the sizes of the places: a clean leaves in a place what
// `left` says, else nothing when it succeeded and all when it failed.
struct FakeCleaner {
    // The cases fill these tables before the run and read them after the session has finished; in
    // between they belong to the cleaning and measuring calls, which take the lock.
    QSet<QString> failing;
    // The id and the lines of each clean, in the order they ran, so a case can check both the
    // order and the exact script.
    QList<QPair<QString, QStringList>> calls;
    // A path that is not listed measures 0, and a clean does not add it.
    QHash<QString, qint64> disk;
    QHash<QString, qint64> left;
    QMutex lock;
    Shell::RunResult operator()(const CleanupItem& i, const QStringList& lines) {
        QMutexLocker hold(&lock);
        calls.append({i.id, lines});
        const bool fails = failing.contains(i.id);
        // An explicit value in the second table wins over the outcome. A failing clean of a 30 MB
        // place with 12 MB given as left ends at 12 MB; with nothing given it stays at 30, and a
        // successful one drops to 0.
        for (const CleanupEntry& e : i.entries)
            if (disk.contains(e.path)) disk[e.path] = left.value(e.path, fails ? disk.value(e.path) : 0);
        if (fails) return {false, QStringLiteral("it broke")};
        return {true, QStringLiteral("cleaned ") + i.id};
    }
    // Gives one size for each path, in the order asked, since the caller matches them by position.
    QList<qint64> sizes(const QStringList& paths) {
        QMutexLocker hold(&lock);
        QList<qint64> found;
        for (const QString& path : paths)
            found.append(disk.value(path));
        return found;
    }
};

QString h() {
    return PathUtil::home();
}

} // namespace

class SessionTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCleaner> fake;
    // Answers of the free-space probe in order; the last one repeats.
    QList<qint64> freeAnswers{0};
    // Atomic because the probe may be asked from another thread than the one that runs the case.
    std::atomic<int> freeCalls{0};

    // Makes a new fake cleaner each time, so a case has to call this before it fills the tables of
    // the fake; filling them earlier would reach the previous one.
    AppServices services() {
        AppServices s = quietServices();
        fake = std::make_shared<FakeCleaner>();
        // The service holds its own reference, so a clean still running keeps its fake even after
        // the member points to a new one.
        auto cleaner = fake;
        s.clean = [cleaner](const CleanupItem& i, const QStringList& lines) { return (*cleaner)(i, lines); };
        freeCalls = 0;
        s.volumeFree = [this](const QString&) {
            const int call = freeCalls++;
            // The list is read at the time of the call, so a case may set it after the model was
            // made. With {100, 7'000'100} the first call gives 100 and the second 7'000'100, as
            // does each later one. The list must not be empty.
            return freeAnswers.at(qMin<qsizetype>(call, freeAnswers.size() - 1));
        };
        return s;
    }

    // The same, measuring the fake cleaner's disk.
    AppServices servicesOnFakeDisk() {
        // This has to come first: it creates the fake whose disk is measured below.
        AppServices s = services();
        auto cleaner = fake;
        s.quickSizes = [cleaner](const QStringList& paths) { return cleaner->sizes(paths); };
        return s;
    }

    // Runs the session to its end.
    static void runToEnd(AppModel& model) {
        // Needs a session that was begun before. The clean works in the background, so the wait
        // keeps the event loop turning until its results have arrived.
        model.runCleanup();
        QTRY_VERIFY(model.session() && model.session()->phase == CleanupSession::Phase::finished);
    }

private slots:
    // A skip here skips the whole class, so no case can touch a real home folder.
    void initTestCase() {
        // Some cases make and remove files in the home folder.
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
    }
    // Runs before each data row too, so a row does not inherit the timeout or the free-space
    // answers of the one before.
    void init() {
        Cleaner::setTimeoutForTesting(20);
        freeAnswers = {0};
    }
    // Runs after a failed case as well. An elevation hook may refer to local variables of its
    // case, so it must not outlive it.
    void cleanup() {
        Cleaner::setTimeoutForTesting(std::nullopt);
        Cleaner::setElevateForTesting({});
    }

    void sessionRecords_data() {
        QTest::addColumn<QList<CleanupTask>>("tasks");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("cleaned");
        QTest::addColumn<bool>("needsRescan");
        // The sizes 5, 3, 7, 11 and 13 million differ, so a total that counts the wrong item shows
        // up as a wrong number.
        const CleanupItem plain = item("plain", {entry(h() + "/a", 5)}, 5'000'000);
        CleanupItem rmCommands = item("rm", {commanded(h() + "/b", "rm -rf \"$HOME/b\"")}, 3'000'000);
        const CleanupItem tool = withRun("tool", "brew", "brew cleanup", 7'000'000);
        const CleanupItem manual = withRun("manual", std::nullopt, "echo 'Open the app'", 11'000'000);
        const CleanupItem docker =
            item("docker", {commanded("docker:image:1", "docker image rm 1", true)}, 13'000'000);

        // A removal written as an entry's own rm command counts like a plain path: what it took is
        // known, so 5 + 3 = 8 million are cleaned and no new scan is needed.
        QTest::newRow("paths only: no rescan")
            << QList<CleanupTask>{task(plain, CleanupTask::Status::done),
                                  task(rmCommands, CleanupTask::Status::done)}
            << qint64(8'000'000) << qint64(8'000'000) << false;
        // What a tool removes cannot be told from the paths, so once it is done the tree needs a
        // new scan.
        QTest::newRow("a done tool: rescan") << QList<CleanupTask>{task(plain, CleanupTask::Status::done),
                                                                   task(tool, CleanupTask::Status::done)}
                                             << qint64(12'000'000) << qint64(12'000'000) << true;
        QTest::newRow("a failed tool: no rescan")
            << QList<CleanupTask>{task(tool, CleanupTask::Status::failed)} << qint64(7'000'000) << qint64(0)
            << false;
        // The 11 million of the manual step are in neither sum: the total is the 5 million of the
        // plain item, and nothing is cleaned while that is pending.
        QTest::newRow("manual counts nowhere")
            << QList<CleanupTask>{task(manual, CleanupTask::Status::manual),
                                  task(plain, CleanupTask::Status::pending)}
            << qint64(5'000'000) << qint64(0) << false;
        // A command other than rm on a single entry asks for a new scan just as a tool does, and
        // the entry being blocked does not change that.
        QTest::newRow("an entry command, even blocked: rescan")
            << QList<CleanupTask>{task(docker, CleanupTask::Status::done)} << qint64(13'000'000)
            << qint64(13'000'000) << true;
    }
    // No model takes part. The session is filled by hand and nothing was measured, so the cleaned
    // sum rests on the status and the size of each task.
    void sessionRecords() {
        QFETCH(QList<CleanupTask>, tasks);
        QFETCH(qint64, total);
        QFETCH(qint64, cleaned);
        QFETCH(bool, needsRescan);
        CleanupSession session;
        session.tasks = tasks;
        QCOMPARE(session.total(), total);
        QCOMPARE(session.cleaned(), cleaned);
        QCOMPARE(session.needsRescan(), needsRescan);
        for (const CleanupTask& t : session.runnable())
            QVERIFY(t.status != CleanupTask::Status::manual);
    }

    void beginOpensAConfirmation() {
        AppModel model(services());
        // Nothing chosen, no session: an empty list must not open an empty sheet.
        model.beginCleanup({});
        QVERIFY(!model.session());
        const CleanupItem manual = withRun("manual", std::nullopt, "echo'Open the app'");
        model.beginCleanup({item("a", {}, 1), manual});
        QVERIFY(model.session());
        QCOMPARE(model.session()->phase, CleanupSession::Phase::confirm);
        QCOMPARE(model.session()->tasks.size(), 2);
        QCOMPARE(model.session()->tasks.at(0).status, CleanupTask::Status::pending);
        QCOMPARE(model.session()->tasks.at(1).status, CleanupTask::Status::manual);
        const QUuid first = model.session()->id;
        model.beginCleanup({item("b", {}, 1)});
        QVERIFY(model.session()->id != first); // a confirmation is replaced
    }

    void nothingStartsDuringADeletion() {
        AppServices s = services();
        auto gate = std::make_shared<QSemaphore>();
        s.alert = [](const AlertSpec&) { return 0; };
        // The deletion hangs in the background until the gate opens, which keeps the model in its
        // deleting state for the checks below.
        s.remove = [gate](const QString&) {
            gate->acquire();
            return Shell::RunResult{true, QString()};
        };
        AppModel model(s);
        ScanResult r;
        r.root = node(h(), 100, {node(h() + "/x", 10)});
        model.setResult(r);
        model.remove(r.root->children.first(), true);
        QVERIFY(model.deleting());
        model.beginCleanup({item("a", {}, 1)});
        QVERIFY(!model.session());
        // A session put in place directly gets round the refusal to begin one, so the refusal to
        // run one is checked by itself. The phase staying at confirm shows that nothing started.
        CleanupSession confirm;
        confirm.tasks = {task(item("a", {}, 1), CleanupTask::Status::pending)};
        model.setSession(confirm);
        model.runCleanup();
        QCOMPARE(model.session()->phase, CleanupSession::Phase::confirm);
        // Let the deletion end before the model goes out of scope.
        gate->release();
        QTRY_VERIFY(!model.deleting());
    }

    // One item of each outcome goes through a single run: a success, a failure, a tool and a
    // manual step. The checks afterwards tell which of them leave the result and which stay.
    void runWorksThroughEveryTask() {
        AppModel model(servicesOnFakeDisk());
        fake->failing = {"broken"};
        // The failed task's folder is measured again: it lost nothing.
        fake->disk = {{h() + "/good", 4'000'000}, {h() + "/broken", 3'000'000}};
        const CleanupItem good = item("good", {entry(h() + "/good", 4'000'000)}, 4'000'000);
        const CleanupItem broken = item("broken", {entry(h() + "/broken", 3'000'000)}, 3'000'000);
        const CleanupItem tool = withRun("tool", "docker", "docker system prune -f", 5'000'000);
        const CleanupItem manual = withRun("manual", std::nullopt, "echo 'by hand'", 6'000'000);
        ScanResult r;
        r.root = node(h(), 20'000'000, {node(h() + "/good", 4'000'000), node(h() + "/broken", 3'000'000)});
        r.scannedBytes = 20'000'000;
        r.items = {good, broken, tool, manual};
        model.setResult(r);
        model.setSelection({"good", "broken", "tool", "manual"});
        model.beginCleanup({good, broken, tool, manual});
        // Free space before and after the run, for the two probes the session makes.
        freeAnswers = {100, 7'000'100};
        model.runCleanup();
        // These hold as soon as the call returns: the phase and the first probe are set before any
        // background result can come in, since the event loop has not turned yet.
        QCOMPARE(model.session()->phase, CleanupSession::Phase::running);
        QCOMPARE(model.session()->freeBefore, qint64(100));
        QTRY_VERIFY(model.session()->phase == CleanupSession::Phase::finished);

        const CleanupSession& s = *model.session();
        QCOMPARE(s.tasks.at(0).status, CleanupTask::Status::done);
        QCOMPARE(s.tasks.at(0).output, QString("cleaned good"));
        QCOMPARE(s.tasks.at(1).status, CleanupTask::Status::failed);
        QCOMPARE(s.tasks.at(1).output, QString("it broke"));
        QCOMPARE(s.tasks.at(2).status, CleanupTask::Status::done);
        QCOMPARE(s.tasks.at(3).status, CleanupTask::Status::manual);
        QCOMPARE(s.freeAfter, qint64(7'000'100));
        QVERIFY(s.needsRescan());
        // The runner ran exactly the lines of the script, and never the manual step.
        QCOMPARE(fake->calls.size(), 3);
        QCOMPARE(fake->calls.at(0).second, AppModel::commandLines(good));
        QCOMPARE(fake->calls.at(2).second, AppModel::commandLines(tool));

        // Cleaned items leave the result and the selection (a tool's too); the
        // failed one and the manual one stay.
        QStringList ids;
        for (const CleanupItem& i : model.result()->items)
            ids << i.id;
        QCOMPARE(ids, QStringList({"broken", "manual"}));
        QCOMPARE(model.selection(), Selection({"broken", "manual"}));
        QCOMPARE(model.result()->volumeFree, qint64(7'000'100));
        // Only the good folder was lost: 20 - 4 = 16 million. The failed one still measures 3
        // million, and the tool has no places to measure, so its 5 million are not taken off the
        // tree.
        QCOMPARE(model.result()->root->size, qint64(16'000'000));
        QCOMPARE(model.result()->root->children.size(), 1);
        QCOMPARE(model.result()->scannedBytes, qint64(16'000'000));
    }

    // With nothing to run the session still passes through to its end. Both probes read 42,
    // because the single answer repeats.
    void allManualFinishesAtOnce() {
        freeAnswers = {42};
        AppModel model(services());
        model.beginCleanup({withRun("m", std::nullopt, "echo 'x'")});
        runToEnd(model);
        QCOMPARE(model.session()->freeBefore, qint64(42));
        QCOMPARE(model.session()->freeAfter, qint64(42));
        QVERIFY(fake->calls.isEmpty());
    }

    // An item that loses the picked entries stays while at least one million bytes and one entry
    // remain. Each entry takes 2'000'000: 3'000'000 leaves exactly one million and stays,
    // 2'999'999 leaves 999'999 and goes. With both entries picked 46 million would remain, yet no
    // entry does, so the item goes as well.
    void subSelectionKeepsOrDropsItsParent_data() {
        QTest::addColumn<qint64>("parentSize");
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("parentStays");
        QTest::newRow("still large enough") << qint64(5'000'000) << 1 << true;
        QTest::newRow("just one million stays") << qint64(3'000'000) << 1 << true;
        QTest::newRow("below one million leaves") << qint64(2'999'999) << 1 << false;
        QTest::newRow("no entry left leaves") << qint64(50'000'000) << 2 << false;
    }
    void subSelectionKeepsOrDropsItsParent() {
        QFETCH(qint64, parentSize);
        QFETCH(int, picked);
        QFETCH(bool, parentStays);
        AppModel model(services());
        // The parent's own id holds "#": still recognised as the parent.
        CleanupItem parent =
            item("tool#1", {entry(h() + "/p/a", 2'000'000), entry(h() + "/p/b", 2'000'000)}, parentSize);
        // The part holds the first one or two entries of the parent. The session cleans the part,
        // while the result and the selection know the parent alone, so the model has to find one
        // from the other.
        const CleanupItem part = parent.only(parent.entries.mid(0, picked));
        ScanResult r;
        r.root = node(h(), 100'000'000);
        r.items = {parent};
        model.setResult(r);
        model.setSelection({parent.id});
        model.beginCleanup({part});
        runToEnd(model);
        QCOMPARE(!model.result()->items.isEmpty(), parentStays);
        QCOMPARE(model.selection().contains(parent.id), parentStays);
        if (parentStays) {
            QCOMPARE(model.result()->items.first().entries.size(), 1);
            // The rest is taken from the item's own size, not summed up again from the entry that
            // stays: 5'000'000 becomes 3'000'000 although that entry has 2'000'000.
            QCOMPARE(model.result()->items.first().size, parentSize - 2'000'000);
        }
    }

    void wholeItemWithHashInItsIdLeaves() {
        AppModel model(services());
        const CleanupItem first = item("a", {entry(h() + "/a", 2'000'000)}, 2'000'000);
        // The id consists of "a", a hash sign and the path of that item's own entry, so going by
        // the id alone it would pass for a part of "a". Its entry is another folder.
        const CleanupItem hashed = item("a#" + h() + "/a", {entry(h() + "/b", 2'000'000)}, 2'000'000);
        ScanResult r;
        r.root = node(h(), 100'000'000);
        r.items = {first, hashed};
        model.setResult(r);
        model.setSelection({first.id, hashed.id});
        model.beginCleanup({hashed});
        runToEnd(model);
        // The item went; "a" was not mistaken for its parent and keeps its entry.
        QCOMPARE(model.result()->items.size(), 1);
        QCOMPARE(model.result()->items.first().id, QString("a"));
        QCOMPARE(model.result()->items.first().entries.size(), 1);
        QCOMPARE(model.selection(), Selection({"a"}));
    }

    void contentsOnlyKeepsTheFolderNode() {
        AppModel model(servicesOnFakeDisk());
        // The folder measures 100'000 bytes more than its contents, and these are still there
        // after the clean. The loss is 6'100'000 - 100'000 = 6'000'000, which brings the root from
        // 10 to 4 million; the node stays, without its child.
        fake->disk = {{h() + "/cache", 6'100'000}};
        fake->left = {{h() + "/cache", 100'000}};
        CleanupItem contents = item("c", {entry(h() + "/cache", 6'000'000)}, 6'000'000);
        contents.contentsOnly = true;
        auto cache = node(h() + "/cache", 6'100'000, {node(h() + "/cache/x", 6'000'000)});
        ScanResult r;
        r.root = node(h(), 10'000'000, {cache});
        r.scannedBytes = 10'000'000;
        r.items = {contents};
        model.setResult(r);
        model.beginCleanup({contents});
        runToEnd(model);
        QCOMPARE(model.result()->root->children.size(), 1);
        QCOMPARE(model.result()->root->children.first()->size, qint64(100'000));
        QVERIFY(model.result()->root->children.first()->children.isEmpty());
        QCOMPARE(model.result()->root->size, qint64(4'000'000));
    }

    // The folder of a contents-only clean stays, and so do its own blocks: the
    // corrected sizes are those a scan of the disk finds afterwards.
    void aContentsOnlyCleanAgreesWithAFreshScan_data() {
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("newerScan");
        QTest::newRow("deleted") << false << false;
        QTest::newRow("moved to the Trash") << true << false;
        QTest::newRow("deleted while a newer scan came in") << false << true;
    }
    void aContentsOnlyCleanAgreesWithAFreshScan() {
        QFETCH(bool, trash);
        QFETCH(bool, newerScan);
        const QString kept = h() + "/kept-cache";
        QVERIFY(QDir().mkpath(kept + "/sub"));
        QVERIFY(writeFile(bytes(kept) + "/a", QByteArray(40'000, 'a')));
        QVERIFY(writeFile(bytes(kept) + "/sub/b", QByteArray(40'000, 'b')));
        // Real sizes of the home folder and the cache in it, taken before anything is removed.
        // They make up the scan result that the clean has to correct.
        const QList<qint64> before = DiskScanner::quickSizes({h(), kept});

        CleanupItem contents = item("contents", {entry(kept, before.at(1))}, before.at(1));
        contents.contentsOnly = true;
        contents.moveToTrash = trash;
        // Builds new nodes at each call, because the model changes them in place. The values are
        // captured as copies, so the scan can use them from its own thread.
        const auto scanned = [home = h(), kept, before, contents] {
            ScanResult r;
            r.root = node(home, before.at(0), {node(kept, before.at(1))});
            r.scannedBytes = before.at(0);
            r.items = {contents};
            return r;
        };
        auto go = std::make_shared<QSemaphore>();
        // A check that fails early still lets the clean end.
        const auto unblock = qScopeGuard([go] { go->release(); });
        AppServices s = services();
        // The real runner, held back by the semaphore until the newer scan, if there is one, has
        // replaced the result.
        s.clean = [go](const CleanupItem& i, const QStringList& lines) {
            go->acquire();
            return Cleaner::run(i, lines);
        };
        s.checkRules = [](bool) { return QtFuture::makeReadyFuture(std::optional<RulesUpdater::Outcome>()); };
        s.scan = [scanned](const QString&, bool, const Rules&, const DiskScanner::ProgressCallback&) {
            return scanned();
        };
        AppModel model(s);
        model.setResult(scanned());
        model.beginCleanup({contents});
        model.runCleanup();
        // The files are still there at this point, so the newer scan rightly shows the sizes from
        // before, and the clean has to correct that result instead of the one it began with.
        if (newerScan) {
            model.scan();
            QTRY_VERIFY(!model.isScanning());
        }
        go->release();
        QTRY_VERIFY(model.session()->phase == CleanupSession::Phase::finished);
        QCOMPARE(int(model.session()->tasks.first().status), int(CleanupTask::Status::done));

        // The expected sizes are measured and not written down, since the blocks a folder takes
        // depend on the file system. The check for more than 0 makes sure that the folder has
        // blocks of its own here; otherwise the case would prove nothing.
        const QList<qint64> fresh = DiskScanner::quickSizes({h(), kept});
        QVERIFY(fresh.at(1) > 0);
        QCOMPARE(model.result()->root->size, fresh.at(0));
        QCOMPARE(model.result()->scannedBytes, fresh.at(0));
        QCOMPARE(model.result()->root->children.size(), 1);
        QCOMPARE(model.result()->root->children.first()->size, fresh.at(1));
        // Removing a folder this way works only when it is empty, so this also checks that the
        // subfolder went, and it clears the path for the next row.
        QVERIFY(QDir().rmdir(kept));
    }

    // ---------------------------------------------------------------- Cleaner

    void childProcesses_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("output");
        QTest::newRow("chatty: the last 12 non-empty lines, errors included")
            << "for i in {1..30}; do echo line $i; echo; done\necho oops >&2" << true
            << "line 20\nline 21\nline 22\nline 23\nline 24\nline 25\nline 26\nline 27\nline 28\nline "
               "29\nline 30\noops";
        // A failure does not stop the lines after it; it is remembered and decides the result at
        // the end.
        QTest::newRow("one failing line fails the item") << "false\necho later" << false << "later";
        QTest::newRow("a failing condition does not")
            << "if command -v no-such-tool-here >/dev/null 2>&1; then\n  x\nelse\n  echo fallback\nfi" << true
            << "fallback";
        // The shell's own stop-on-error setting passes over a failure to the left of &&, so this
        // row holds the runner to the status of the whole list.
        QTest::newRow("a failure before && fails the item")
            << "false && echo never\necho later" << false << "later";
        QTest::newRow("a failure before || that the rest recovers does not")
            << "false || echo recovered" << true << "recovered";
        QTest::newRow("a failing list in a tool's fallback fails the item")
            << "if command -v no-such-tool-here >/dev/null 2>&1; then\n  x\nelse\n  false && echo "
               "never\nfi\necho "
               "later"
            << false << "later";
        // Reading at the end of input fails at once and leaves the answer empty, so a prompt
        // cannot hang. The failure counts even though the echo on the same line succeeds.
        QTest::newRow("a prompt reads the end of input, and fails")
            << "read -r answer; echo \"got[$answer]\"" << false << "got[]";
        QTest::newRow("no terminal to prompt on")
            << "{ : </dev/tty } 2>/dev/null && echo tty || echo no tty" << true << "no tty";
        // Zsh counts array fields from 1, so fields 5 and 6 of the stat line are the process group
        // and the session. Both equal to the shell's own process id means that it leads both.
        QTest::newRow("its own session and process group")
            << "read -r -A stat </proc/$$/stat; [[ $stat[5] == $$ && $stat[6] == $$ ]] && echo leader" << true
            << "leader";
        // The helper moves to a session of its own and keeps the output pipe open for 8 seconds.
        // The run has to end with the shell, not with the end of the pipe.
        QTest::newRow("a helper left holding the pipe is not waited for")
            << "setsid sh -c 'sleep 8; echo late' & disown\necho started" << true << "started";
    }
    void childProcesses() {
        QFETCH(QString, lines);
        QFETCH(bool, ok);
        QFETCH(QString, output);
        // Longer than the helper that holds the pipe: waiting for it would read "late".
        Cleaner::setTimeoutForTesting(30);
        // The item is a mere label here: what runs are the lines.
        const Shell::RunResult result = Cleaner::run(item("x"), lines.split('\n'));
        QCOMPARE(result.output, output);
        QCOMPARE(result.ok, ok);
    }

    // The limit of one second ends a sleep of ten minutes. What was printed before it is kept, and
    // the notice about the stop follows on its own line.
    void aHangingChildIsStopped() {
        Cleaner::setTimeoutForTesting(1);
        const Shell::RunResult result = Cleaner::run(item("x"), {"echo waiting", "sleep 600"});
        QVERIFY(!result.ok);
        QVERIFY(result.output.startsWith("waiting\nStopped: still running after 1 seconds."));
    }

    void administratorText() {
        QStringList texts;
        // Takes the place of the real elevation: it records the script and reports success, so
        // nothing in it is run.
        Cleaner::setElevateForTesting([&](const QString& text) {
            texts << text;
            return Shell::RunResult{true, QString()};
        });
        CleanupItem admin = item("admin", {entry("/opt/sudo tools/x"), entry(h() + "/own")});
        admin.needsAdmin = true;
        admin.command = ToolCommand{QStringLiteral("brew"), QStringLiteral("brew cleanup"), std::nullopt};
        QVERIFY(Cleaner::run(admin, AppModel::commandLines(admin)).ok);
        // Both paths and the tool go up together in one script, so the user is asked once for the
        // item.
        QCOMPARE(texts.size(), 1);
        const QString text = texts.first();
        QVERIFY(text.startsWith(Cleaner::shellDefaults() + "\nexport HOME='" + h() + "'\n"));
        // Only the prefix goes; "sudo " inside a path stays.
        QVERIFY(text.contains("\n  unless_linked unless_mounted rm -rf --one-file-system --preserve-root=all "
                              "\"/opt/sudo tools/x\"\n"));
        // The prefix could stand at the start of a line or behind either of the two guards, so all
        // three places are checked. In the folder name it follows a slash and matches none of
        // them.
        QVERIFY(!text.contains("\n  sudo ") && !text.contains("unless_mounted sudo ") &&
                !text.contains("unless_linked sudo "));
        QVERIFY(text.contains("\n  brew cleanup\n"));

        // Run as administrator, HOME is someone else's: the lines still mean the user's.
        const QByteArray here = bytes(h());
        QVERIFY(makeFolder(here + "/admin-target") || QFileInfo(h() + "/admin-target").isDir());
        writeFile(here + "/admin-target/f", "x");
        // If the script did not set HOME itself, the line would mean a folder below the foreign
        // home. Removing a missing path with rm -rf succeeds, so the exit status would not tell;
        // the folder being gone does.
        const QString rootText = Cleaner::adminScript({"rm -rf \"$HOME/admin-target\""});
        const ProcessRunner::Outcome ran = ProcessRunner::run(
            "/usr/bin/env", {"HOME=/nonexistent-root-home", "/bin/zsh", "-c", rootText}, 20);
        QVERIFY(ran.exitedWithZero);
        QVERIFY(!QFileInfo::exists(h() + "/admin-target"));
    }

    // What pkexec would run, run by zsh with someone else's HOME.
    void administratorTextCountsEveryLine_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("ok");
        // The sudo in these lines is taken out before the script runs, so the row needs neither
        // rights nor a password.
        QTest::newRow("all succeed") << QStringList{"true", "sudo true && true"} << true;
        // The second line succeeds, and must not cover the failure of the first.
        QTest::newRow("a failure before &&") << QStringList{"sudo false && true", "true"} << false;
        QTest::newRow("a failure in the fallback")
            << QStringList{"if command -v no-such-tool-here >/dev/null 2>&1; then", "  x", "else",
                           "  false && true", "fi"}
            << false;
        QTest::newRow("a recovered failure") << QStringList{"false || true"} << true;
    }
    void administratorTextCountsEveryLine() {
        QFETCH(QStringList, lines);
        QFETCH(bool, ok);
        // Runs the finished script for real, only without the rights, and hands its exit status
        // back as the answer of the elevation.
        Cleaner::setElevateForTesting([](const QString& text) {
            const ProcessRunner::Outcome ran = ProcessRunner::run(
                "/usr/bin/env", {"HOME=/nonexistent-root-home", "/bin/zsh", "-c", text}, 20);
            return Shell::RunResult{ran.exitedWithZero, QString::fromUtf8(ran.output)};
        });
        CleanupItem admin = item("admin");
        admin.needsAdmin = true;
        QCOMPARE(Cleaner::run(admin, lines).ok, ok);
        Cleaner::setElevateForTesting({});
    }

    // The fallback of a missing tool whose first step fails removed nothing: the
    // task failed, the item stays chosen, nothing counts as freed.
    void aFallbackWhoseFirstStepFailsFailsTheTask() {
        QTemporaryDir tools;
        // A chmod that always fails stands in for the system's, which would succeed on the user's
        // own folder.
        QVERIFY(writeFile(
            bytes(tools.filePath("chmod")),
            "#!/bin/sh\necho \"chmod: changing permissions: Operation not permitted\" >&2\nexit 1\n"));
        QVERIFY(::chmod(bytes(tools.filePath("chmod")).constData(), 0755) == 0);
        Shell::setToolPathForTesting(tools.path());
        QVERIFY(QDir().mkpath(h() + "/go/pkg/mod/example.com/m"));
        QVERIFY(writeFile(bytes(h()) + "/go/pkg/mod/example.com/m/go.mod", "module example.com/m\n"));

        AppServices s = services();
        // The real runner takes the place of the fake cleaner, because the case is about how a
        // script's failure reaches the model.
        s.clean = [](const CleanupItem& i, const QStringList& lines) { return Cleaner::run(i, lines); };
        AppModel model(s);
        // The item counts the folder as the scan measured it, which the failed
        // task's measurement finds again.
        const qint64 folder = DiskScanner::quickSizes({h() + "/go/pkg/mod"}).first();
        CleanupItem modules = item("go-modcache", {entry(h() + "/go/pkg/mod", folder)}, 26'000'000);
        // The tool does not exist, so the third part runs. Its chmod fails, && keeps the rm from
        // starting, and the module file must still be there at the end.
        modules.command =
            ToolCommand{QStringLiteral("no-such-tool-here"), QStringLiteral("go clean -modcache"),
                        QStringLiteral("chmod -R u+w \"$HOME/go/pkg/mod\" && rm -rf \"$HOME/go/pkg/mod\"")};
        ScanResult r;
        r.root = node(h(), 30'000'000);
        r.scannedBytes = 30'000'000;
        r.items = {modules};
        model.setResult(r);
        model.setSelection({modules.id});
        model.beginCleanup({modules});
        runToEnd(model);
        // Set back before the checks, since a failed one leaves the function at once and the
        // clean-up after each case does not cover this setting.
        Shell::setToolPathForTesting(std::nullopt);

        const CleanupTask& done = model.session()->tasks.first();
        QCOMPARE(int(done.status), int(CleanupTask::Status::failed));
        QVERIFY2(done.output.contains("Operation not permitted"), qPrintable(done.output));
        QCOMPARE(model.session()->cleaned(), qint64(0));
        QCOMPARE(model.result()->items.size(), 1);
        QCOMPARE(model.selection(), Selection{modules.id});
        QCOMPARE(model.result()->scannedBytes, qint64(30'000'000));
        QVERIFY(QFileInfo::exists(h() + "/go/pkg/mod/example.com/m/go.mod"));
    }

    // A task that failed part way may have removed some of its places: they are
    // measured again, and the item, the tree and the selection keep what is left.
    void aFailedTaskIsMeasuredAgain_data() {
        QTest::addColumn<qint64>("left");        // measured in the 30 MB folder afterwards
        QTest::addColumn<qint64>("itemSize");    // -1: the item left the result and the selection
        QTest::addColumn<int>("folderChildren"); // -1: the folder left the tree
        // The other folder keeps its 2 million in each row, so the item ends at what is left plus
        // 2'000'000. When only part went, nobody knows which part, so the folder stays with its
        // new size but without its children; at 0 it leaves the tree.
        QTest::newRow("nothing went") << qint64(30'000'000) << qint64(32'000'000) << 1;
        QTest::newRow("part went") << qint64(12'000'000) << qint64(14'000'000) << 0;
        QTest::newRow("all but a little went") << qint64(4'096) << qint64(2'004'096) << 0;
        QTest::newRow("the folder went") << qint64(0) << qint64(2'000'000) << -1;
    }
    void aFailedTaskIsMeasuredAgain() {
        QFETCH(qint64, left);
        QFETCH(qint64, itemSize);
        QFETCH(int, folderChildren);
        AppModel model(servicesOnFakeDisk());
        fake->failing = {"c"};
        fake->disk = {{h() + "/cache", 30'000'000}, {h() + "/other", 2'000'000}};
        fake->left = {{h() + "/cache", left}};
        const CleanupItem cache =
            item("c", {entry(h() + "/cache", 30'000'000), entry(h() + "/other", 2'000'000)}, 32'000'000);
        ScanResult r;
        r.root = node(h(), 40'000'000,
                      {node(h() + "/cache", 30'000'000, {node(h() + "/cache/x", 30'000'000)}),
                       node(h() + "/other", 2'000'000)});
        r.scannedBytes = 40'000'000;
        r.items = {cache};
        model.setResult(r);
        model.setSelection({"c"});
        model.beginCleanup({cache});
        runToEnd(model);

        QCOMPARE(model.session()->tasks.first().status, CleanupTask::Status::failed);
        // What it took counts, failed or not.
        const qint64 lost = 30'000'000 - left;
        QCOMPARE(model.session()->cleaned(), lost);
        QCOMPARE(model.result()->root->size, 40'000'000 - lost);
        QCOMPARE(model.result()->scannedBytes, 40'000'000 - lost);
        const FolderNodePtr folder = model.result()->root->childToward(h() + "/cache");
        // A missing folder is turned into -1, so one comparison covers both the number of children
        // and the folder being gone.
        QCOMPARE(folder ? int(folder->children.size()) : -1, folderChildren);
        if (folder) QCOMPARE(folder->size, left);
        if (itemSize < 0) {
            QVERIFY(model.result()->items.isEmpty());
            QVERIFY(model.selection().isEmpty());
            return;
        }
        QCOMPARE(model.result()->items.size(), 1);
        QCOMPARE(model.result()->items.first().size, itemSize);
        QCOMPARE(model.selectedBytes(), itemSize);
        // The entries have to add up to the size of their item, or the two would drift apart after
        // a failed clean.
        qint64 entries = 0;
        for (const CleanupEntry& e : model.result()->items.first().entries)
            entries += e.size;
        QCOMPARE(entries, itemSize);
    }

    // A tool's command empties what it chooses: the places of its item are
    // measured again, and only what they lost counts as freed.
    void aToolCountsOnlyWhatItEmptied_data() {
        QTest::addColumn<QList<qint64>>("left"); // measured in the two places afterwards
        QTest::addColumn<qint64>("freed");
        // The item claims 70 million, but the second place still holds its 20, so 50 are freed.
        QTest::newRow("one place of two emptied") << QList<qint64>{0, 20'000'000} << qint64(50'000'000);
        // A folder that was emptied still takes 4'096 bytes, which do not count as freed:
        // 69'995'904 remain.
        QTest::newRow("both emptied, one folder kept")
            << QList<qint64>{0, 4'096} << qint64(70'000'000 - 4'096);
        QTest::newRow("nothing emptied") << QList<qint64>{50'000'000, 20'000'000} << qint64(0);
    }
    void aToolCountsOnlyWhatItEmptied() {
        QFETCH(QList<qint64>, left);
        QFETCH(qint64, freed);
        const QStringList places{h() + "/.npm/_cacache", h() + "/.npm/_npx"};
        AppModel model(servicesOnFakeDisk());
        fake->disk = {{places[0], 50'000'000}, {places[1], 20'000'000}};
        fake->left = {{places[0], left.at(0)}, {places[1], left.at(1)}};
        CleanupItem npm = withRun("npm", "npm", "npm cache clean --force", 70'000'000);
        // The places are added by hand, because they are what gets measured; the command itself
        // does not name them.
        npm.entries = {entry(places[0], 50'000'000), entry(places[1], 20'000'000)};
        ScanResult r;
        r.root = node(
            h(), 100'000'000,
            {node(h() + "/.npm", 70'000'000, {node(places[0], 50'000'000), node(places[1], 20'000'000)})});
        r.scannedBytes = 100'000'000;
        r.items = {npm};
        model.setResult(r);
        model.setSelection({"npm"});
        model.beginCleanup({npm});
        runToEnd(model);

        QCOMPARE(model.session()->tasks.first().status, CleanupTask::Status::done);
        QCOMPARE(model.session()->cleaned(), freed);
        QCOMPARE(model.result()->root->size, 100'000'000 - freed);
        QCOMPARE(model.result()->scannedBytes, 100'000'000 - freed);
        const FolderNodePtr dotNpm = model.result()->root->children.first();
        QCOMPARE(dotNpm->size, 70'000'000 - freed);
        qint64 places_ = 0;
        // Adding up the places gives the same sum whether an emptied one left the tree or stayed
        // with 0 bytes, so the case does not depend on which it is.
        for (const FolderNodePtr& place : dotNpm->children)
            places_ += place->size;
        QCOMPARE(places_, left.at(0) + left.at(1));
        // The item leaves once its command succeeded, even in the row where nothing was freed.
        QVERIFY(model.result()->items.isEmpty());
    }

    // An item with both marks goes by the Trash: an elevated move would not put the file in the
    // user's own Trash. The given line is no real command, and the success shows that it was not
    // run.
    void administratorTrashItemMovesAsTheUser() {
        bool elevated = false;
        Cleaner::setElevateForTesting([&](const QString&) {
            elevated = true;
            return Shell::RunResult{true, QString()};
        });
        writeFile(bytes(h()) + "/to-trash", "x");
        CleanupItem both = item("both", {entry(h() + "/to-trash")});
        both.moveToTrash = true;
        both.needsAdmin = true;
        QVERIFY(Cleaner::run(both, {"whatever"}).ok);
        QVERIFY(!elevated);
        QVERIFY(!QFileInfo::exists(h() + "/to-trash"));
        QVERIFY(QFileInfo::exists(Trash::homeTrash() + "/files/to-trash"));
    }

    void trashContentsReportsAFolderThatCannotBeListed() {
        writeFile(bytes(h()) + "/plain-file", "x");
        QDir().mkpath(h() + "/box");
        writeFile(bytes(h()) + "/box/.hidden", "x");
        // The entry that cannot be listed comes first, so the emptied box shows that a failure
        // does not keep the later entries from being moved.
        CleanupItem contents = item("t", {entry(h() + "/plain-file"), entry(h() + "/box")});
        contents.moveToTrash = true;
        contents.contentsOnly = true;
        const Shell::RunResult result = Cleaner::run(contents, {});
        QVERIFY(!result.ok);
        // A plain file has no contents to list, and the system's reason for that is reported
        // behind the path, with the home folder shortened to a tilde.
        QCOMPARE(result.output, "~/plain-file: " + qt_error_string(ENOTDIR));
        QVERIFY(QDir(h() + "/box").exists());
        // Hidden files are asked for by name here; without that flag a box that still held its
        // file would pass for empty.
        QVERIFY(QDir(h() + "/box").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};

// No window system is needed, but the application object is: the waits in the cases depend on its
// event loop.
QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
