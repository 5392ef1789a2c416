// What a cleanup says it freed, and what the window then shows of the home,
// is what the disk says afterwards: a file that keeps another hard link outside
// the removed places frees nothing, and a failed task whose place is now hidden
// under a mount or behind a link did not free what can no longer be seen there.
// A task's figure is what it took, failed or not, and what went to the Trash is
// not freed.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "platform/Trash.h"
#include "scanner/DiskScanner.h"
#include "scanner/TrashedFiles.h"

#include <QProcess>
#include <QTest>
#include <sys/mount.h>

using namespace CleanupFixture;

namespace {

QString h() {
    return PathUtil::home();
}

qint64 sizeOf(const QString& path) {
    return DiskScanner::quickSizes({path}).first();
}

qint64 blocksOf(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// What du counts at `path`, on its own file system.
qint64 du(const QString& path) {
    QProcess du;
    du.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-x"), QStringLiteral("-B1"), path});
    du.waitForFinished(60'000);
    return QString::fromUtf8(du.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).toLongLong();
}

bool writeRecord(const QByteArray& trash, const QByteArray& name, const QByteArray& date) {
    return writeFile(trash + "/info/" + name + ".trashinfo",
                     "[Trash Info]\nPath=/somewhere/" + name + "\nDeletionDate=" + date + "\n");
}

// The node the result holds at exactly `path`, if any.
FolderNodePtr nodeAt(const FolderNodePtr& root, const QString& path) {
    for (FolderNodePtr node = root; node; node = node->childToward(path))
        if (node->path() == path) return node;
    return nullptr;
}

} // namespace

class FreedFiguresTest : public QObject {
    Q_OBJECT

    QList<QByteArray> mounted;

private slots:
    void init() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        emptyFolder(h());
    }
    void cleanup() {
        for (const QByteArray& point : std::as_const(mounted))
            ::umount2(point.constData(), MNT_DETACH);
        mounted.clear();
    }

    void figuresFollowTheDisk_data() {
        QTest::addColumn<QString>("change"); // what happens to ~/proj/cache
        QTest::addColumn<bool>("contentsOnly");
        QTest::newRow("removed, a file linked outside home") << "removed" << false;
        QTest::newRow("emptied, a file linked outside home") << "removed" << true;
        QTest::newRow("failed, the place swapped for a link") << "link" << false;
        QTest::newRow("failed, a folder on the way swapped for a link") << "parent link" << false;
        QTest::newRow("failed, a file system mounted on the place") << "mount" << true;
        QTest::newRow("failed, a file system mounted below the place") << "mount below" << false;
    }
    void figuresFollowTheDisk() {
        QFETCH(QString, change);
        QFETCH(bool, contentsOnly);
        const QByteArray home = bytes(h());
        const QByteArray cache = home + "/proj/cache";
        QVERIFY(makeFolder(home + "/proj") && makeFolder(cache) && makeFolder(home + "/empty"));
        QVERIFY(makeFolder(cache + "/deep"));
        QVERIFY(writeFile(cache + "/deep/own", QByteArray(512 * 1024, 'o')));
        QVERIFY(writeFile(cache + "/linked", QByteArray(1024 * 1024, 'l')));
        // The second link lies outside home, on the same disk.
        const QByteArray outside = bytes(QDir::tempPath()) + "/outside-linked";
        ::unlink(outside.constData());
        QVERIFY(::link((cache + "/linked").constData(), outside.constData()) == 0);
        const qint64 linked = blocksOf(outside);

        const QString place = PathUtil::decodeName(cache);
        const qint64 placeSize = sizeOf(place);
        const qint64 homeSize = sizeOf(h());
        auto cacheNode = node(place, placeSize);
        ScanResult r;
        r.root = node(h(), homeSize, {node(h() + "/proj", sizeOf(h() + "/proj"), {cacheNode})});
        r.scannedBytes = homeSize;
        CleanupItem i = item(QStringLiteral("cache"), {entry(place, placeSize)}, placeSize);
        i.contentsOnly = contentsOnly;
        r.items = {i};

        AppServices s = AppServices::live();
        s.accessProbe = [] { return true; };
        s.currentRules = [] { return Rules(); };
        s.alert = [](const AlertSpec&) { return -1; };
        if (change != "removed") {
            // The task fails, and its place is no longer what it was.
            s.clean = [=, this](const CleanupItem&, const QStringList&) {
                if (change.startsWith("mount")) {
                    const QByteArray point = change == "mount" ? cache : cache + "/deep";
                    if (::mount("dustrel-test", point.constData(), "tmpfs", 0, "size=1m") == 0)
                        mounted.append(point);
                } else {
                    const QByteArray swapped = change == "link" ? cache : home + "/proj";
                    ::rename(swapped.constData(), (swapped + ".was").constData());
                    ::symlink((home + "/empty").constData(), swapped.constData());
                }
                return Shell::RunResult{false, QStringLiteral("it broke")};
            };
        }
        AppModel model(s);
        model.setResult(r);
        model.setSelection({i.id});
        model.beginCleanup({i});
        model.runCleanup();
        QVERIFY(QTest::qWaitFor(
            [&] { return model.session() && model.session()->phase == CleanupSession::Phase::finished; },
            120'000));
        if (change.startsWith("mount") && mounted.isEmpty()) QSKIP("no tmpfs could be mounted here");
        const CleanupTask& task = model.session()->tasks.first();

        if (change == "removed") {
            QCOMPARE(task.status, CleanupTask::Status::done);
            // Everything that left the place left the home; the linked file's
            // blocks are still in use and were not freed.
            const qint64 left = contentsOnly ? sizeOf(place) : 0;
            QCOMPARE(model.session()->cleaned(), placeSize - left - linked);
            QCOMPARE(model.result()->root->size, sizeOf(h()));
            QCOMPARE(blocksOf(outside), linked);
            return;
        }
        QCOMPARE(task.status, CleanupTask::Status::failed);
        QCOMPARE(model.session()->cleaned(), qint64(0));
        // The bytes are all still on the disk: the home and the item keep them.
        QCOMPARE(model.result()->root->size, homeSize);
        QCOMPARE(model.result()->items.size(), 1);
        QCOMPARE(model.result()->items.first().size, placeSize);
    }

    // Every task is measured before and after it runs, failed or not: its
    // figure is what its places lost, less what other hard links keep, and the
    // tree and the scanned total lose the same. Trash moves count apart.
    void tasksAreMeasured_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("ok");
        QTest::newRow("two places went, one refused (a mount below it)") << "mounted" << false;
        QTest::newRow("the Trash item: files restored or trashed anew meanwhile")
            << "trash moved on" << false;
        QTest::newRow("the Trash item: records leave the records' folder") << "trash" << true;
        QTest::newRow("a Trash move frees nothing; the Trash folder appears") << "trash move" << true;
        QTest::newRow("both links of a file inside the place") << "links inside" << true;
    }
    void tasksAreMeasured() {
        QFETCH(QString, fixture);
        QFETCH(bool, ok);
        Cleaner::setTimeoutForTesting(60);
        const QByteArray home = bytes(h());
        const QByteArray trash = home + "/.local/share/Trash";
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        CleanupItem task = item(QStringLiteral("task"));
        QStringList places;
        if (fixture == "mounted") {
            for (const char* folder : {"/a", "/a/deep", "/c", "/c/mnt"})
                QVERIFY(makeFolder(home + folder));
            QVERIFY(writeFile(home + "/a/deep/one", QByteArray(300 * 1024, 'a')));
            QVERIFY(writeFile(home + "/b", QByteArray(200 * 1024, 'b')));
            QVERIFY(writeFile(home + "/c/kept", QByteArray(100 * 1024, 'c')));
            if (::mount("dustrel-test", (home + "/c/mnt").constData(), "tmpfs", 0, "size=1m") != 0)
                QSKIP("no tmpfs could be mounted here");
            mounted.append(home + "/c/mnt");
            places = {h() + "/a", h() + "/b", h() + "/c"};
        } else if (fixture.startsWith("trash")) {
            for (const char* folder : {"/.local", "/.local/share", "/Downloads", "/Documents"})
                QVERIFY(makeFolder(home + folder));
            if (fixture != "trash move") {
                for (const char* folder : {"", "/files", "/info", "/files/folder"})
                    QVERIFY(makeFolder(trash + folder));
                for (const QByteArray name : {"restored", "again", "folder/inside"})
                    QVERIFY(writeFile(trash + "/files/" + name, QByteArray(120 * 1024, 't')));
                for (const QByteArray name : {"restored", "again", "folder"})
                    QVERIFY(writeRecord(trash, name, "2020-01-02T03:04:05"));
                task.entries =
                    TrashedFiles::measured(PathUtil::decodeName(trash), QDateTime::currentDateTime());
                QCOMPARE(task.entries.size(), 3);
            } else {
                QVERIFY(writeFile(home + "/Downloads/setup.zip", QByteArray(400 * 1024, 's')));
                QVERIFY(makeFolder(home + "/Downloads/sdk"));
                QVERIFY(writeFile(home + "/Downloads/sdk/lib", QByteArray(200 * 1024, 'l')));
                places = {h() + "/Downloads/setup.zip", h() + "/Downloads/sdk"};
                task.moveToTrash = true;
            }
        } else {
            QVERIFY(makeFolder(home + "/cache"));
            QVERIFY(writeFile(home + "/cache/first", QByteArray(1024 * 1024, 'f')));
            QVERIFY(::link((home + "/cache/first").constData(), (home + "/cache/second").constData()) == 0);
            QVERIFY(writeFile(home + "/cache/own", QByteArray(64 * 1024, 'o')));
            places = {h() + "/cache"};
        }
        for (const QString& place : std::as_const(places))
            task.entries.append(entry(place, sizeOf(place)));
        for (const CleanupEntry& e : std::as_const(task.entries))
            task.size += e.size;

        ScanResult r = DiskScanner(h(), true, Rules()).run([](const ScanProgress&) {});
        r.items = {task};
        // The model changes the scan's nodes in place.
        const qint64 rootBefore = r.root->size;
        const qint64 scannedBefore = r.scannedBytes;
        AppServices s = AppServices::live();
        s.accessProbe = [] { return true; };
        s.currentRules = [] { return Rules(); };
        s.alert = [](const AlertSpec&) { return -1; };
        if (fixture == "trash moved on") {
            // After the scan: one file goes back where it came from, another is
            // taken out and trashed anew under its old name.
            ::rename((trash + "/files/restored").constData(), (home + "/Documents/restored").constData());
            ::unlink((trash + "/info/restored.trashinfo").constData());
            QVERIFY(writeRecord(trash, "again", "2030-01-02T03:04:05"));
        }
        const qint64 homeBefore = du(h());
        AppModel model(s);
        model.setResult(r);
        model.beginCleanup({task});
        model.runCleanup();
        QVERIFY(QTest::qWaitFor(
            [&] { return model.session() && model.session()->phase == CleanupSession::Phase::finished; },
            120'000));
        const CleanupTask& ran = model.session()->tasks.first();
        QCOMPARE(ran.status, ok ? CleanupTask::Status::done : CleanupTask::Status::failed);

        // Trash moves make the Trash's folders and records, which no item counted.
        qint64 made = 0;
        if (fixture == "trash move")
            for (const QByteArray part :
                 {"", "/files", "/info", "/info/setup.zip.trashinfo", "/info/sdk.trashinfo"})
                made += blocksOf(trash + part);
        const qint64 homeAfter = du(h()) - made;
        const qint64 lost = homeBefore - homeAfter;
        if (fixture == "trash move") {
            QCOMPARE(lost, qint64(0));
            QCOMPARE(ran.freedBytes(), qint64(0));
            QCOMPARE(model.session()->cleaned(), qint64(0));
            const qint64 moved = du(PathUtil::decodeName(trash + "/files")) - blocksOf(trash + "/files");
            QCOMPARE(ran.movedToTrash, moved);
            QCOMPARE(model.session()->trashed(), moved);
            // The home had no Trash when it was scanned: it has one now, with what went there.
            const FolderNodePtr files = nodeAt(model.result()->root, PathUtil::decodeName(trash + "/files"));
            QVERIFY(files);
            QCOMPARE(files->size, moved);
        } else {
            QCOMPARE(ran.freedBytes(), lost);
            QCOMPARE(model.session()->cleaned(), lost);
            QCOMPARE(model.session()->trashed(), qint64(0));
        }
        // The window's figures went down by what the disk lost, no more.
        QCOMPARE(model.result()->root->size, rootBefore - lost);
        QCOMPARE(model.result()->scannedBytes, scannedBefore - lost);
        if (fixture == "trash") {
            for (const char* folder : {"/files", "/info"}) {
                const QString path = PathUtil::decodeName(trash + folder);
                const FolderNodePtr node = nodeAt(model.result()->root, path);
                QVERIFY(node);
                QCOMPARE(node->size, du(path));
            }
        }
    }
};

QTEST_GUILESS_MAIN(FreedFiguresTest)
#include "tst_freedfigures.moc"
