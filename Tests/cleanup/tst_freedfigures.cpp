// What a cleanup says it freed, and what the window then shows of the home,
// is what the disk says afterwards: a file that keeps another hard link outside
// the removed places frees nothing, and a failed task whose place is now hidden
// under a mount or behind a link did not free what can no longer be seen there.

#include "CleanupFixture.h"

#include "scanner/DiskScanner.h"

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
};

QTEST_GUILESS_MAIN(FreedFiguresTest)
#include "tst_freedfigures.moc"
