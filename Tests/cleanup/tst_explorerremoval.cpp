// The explorer's Delete and Move to Trash act on the place that was chosen,
// as it is when the user answers: a folder on its way that became a link while
// the question was open leads nowhere else; the question's answer swaps it
// here, so the test is the same every run. The figures follow what the disk
// lost, and a failure says which of the two failed and why.

#include "CleanupFixture.h"

#include "platform/Trash.h"
#include "scanner/DiskScanner.h"

#include <QTest>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>

using namespace CleanupFixture;

namespace {

QString h() {
    return PathUtil::home();
}

QString trashFiles() {
    return Trash::homeTrash() + QStringLiteral("/files");
}

qint64 sizeOf(const QString& path) {
    return DiskScanner::quickSizes({path}).first();
}

// Sets or clears a file's immutable flag, which not even root can delete past.
bool setImmutable(const QByteArray& path, bool on) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

FolderNodePtr nodeAt(const FolderNodePtr& root, const QString& path) {
    for (FolderNodePtr node = root; node; node = node->childToward(path))
        if (node->path() == path) return node;
    return nullptr;
}

AppServices answeringYes(const std::shared_ptr<QList<AlertSpec>>& alerts) {
    AppServices s = AppServices::live();
    s.accessProbe = [] { return true; };
    s.currentRules = [] { return Rules(); };
    s.alert = [alerts](const AlertSpec& alert) {
        alerts->append(alert);
        return 0;
    };
    return s;
}

} // namespace

class ExplorerRemovalTest : public QObject {
    Q_OBJECT

    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    QByteArray immutable;

private slots:
    void init() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        emptyFolder(h());
        QDir(Trash::homeTrash()).removeRecursively();
    }
    void cleanup() {
        if (!immutable.isEmpty()) setImmutable(immutable, false);
        immutable.clear();
        qputenv("XDG_DATA_HOME", dataHome);
    }

    void aFolderOnTheWaySwappedDuringTheQuestion_data() {
        QTest::addColumn<bool>("permanently");
        QTest::addColumn<QString>("swapped"); // relative to home; empty: nothing changes
        QTest::newRow("Delete, nothing swapped") << true << "";
        QTest::newRow("Move to Trash, nothing swapped") << false << "";
        QTest::newRow("Delete, the parent swapped") << true << "work/app";
        QTest::newRow("Move to Trash, the parent swapped") << false << "work/app";
        QTest::newRow("Delete, a folder higher up swapped") << true << "work";
        QTest::newRow("Move to Trash, a folder higher up swapped") << false << "work";
    }
    void aFolderOnTheWaySwappedDuringTheQuestion() {
        QFETCH(bool, permanently);
        QFETCH(QString, swapped);
        const QByteArray home = bytes(h());
        // The chosen folder, with a read-only folder and a link out of it inside.
        for (const char* folder : {"/work", "/work/app", "/work/app/cache", "/work/app/cache/ro"})
            QVERIFY(makeFolder(home + folder));
        QVERIFY(writeFile(home + "/work/app/cache/blob", QByteArray(64 * 1024, 'c')));
        QVERIFY(writeFile(home + "/work/app/cache/ro/kept", "read-only\n"));
        QVERIFY(::chmod(home + "/work/app/cache/ro", 0555) == 0);
        // Where the swapped-in link leads: a folder of the same shape, not chosen.
        for (const char* folder : {"/other", "/other/app", "/other/app/cache"})
            QVERIFY(makeFolder(home + folder));
        QVERIFY(writeFile(home + "/other/app/cache/precious", "not chosen\n"));
        QVERIFY(::symlink((home + "/other").constData(), (home + "/work/app/cache/out").constData()) == 0);

        const QString chosen = h() + "/work/app/cache";
        const qint64 chosenSize = sizeOf(chosen);
        auto questions = std::make_shared<QList<AlertSpec>>();
        auto atAnswer = std::make_shared<Tree>();
        AppServices s = AppServices::live();
        s.accessProbe = [] { return true; };
        s.currentRules = [] { return Rules(); };
        s.alert = [=](const AlertSpec& alert) {
            if (questions->isEmpty() && !swapped.isEmpty()) {
                const QByteArray place = home + '/' + swapped.toUtf8();
                const QByteArray target = home + "/other" + place.mid((home + "/work").size());
                if (::rename(place.constData(), (place + ".was").constData()) != 0 ||
                    ::symlink(target.constData(), place.constData()) != 0)
                    return -1;
            }
            if (questions->isEmpty()) *atAnswer = snapshot(h());
            questions->append(alert);
            return 0;
        };
        AppModel model(s);
        const auto cache = node(chosen, 200'000);
        ScanResult r;
        r.root =
            node(h(), 1'000'000, {node(h() + "/work", 200'000, {node(h() + "/work/app", 200'000, {cache})})});
        model.setResult(r);
        model.remove(cache, permanently);
        QVERIFY(QTest::qWaitFor([&] { return !model.deleting(); }, 60'000));
        QVERIFY(!questions->isEmpty());

        const Tree after = snapshot(h());
        if (swapped.isEmpty()) {
            QCOMPARE(questions->size(), 1);
            const Tree expected = without(*atAnswer, {"work/app/cache"});
            QVERIFY2(after == expected, qPrintable(difference(expected, after)));
            QCOMPARE(QFileInfo::exists(trashFiles() + "/cache"), !permanently);
            // The figures lose what the disk lost, as measured, not the tile's size.
            QCOMPARE(model.result()->root->size, qint64(1'000'000) - chosenSize);
            return;
        }
        // Nothing moved or went, on either side of the link; the user is told why.
        QVERIFY2(after == *atAnswer, qPrintable(difference(*atAnswer, after)));
        QVERIFY(!QFileInfo::exists(trashFiles() + "/cache"));
        QCOMPARE(questions->size(), 2);
        QVERIFY2(questions->last().informative.contains(QLatin1String("link ~/") + swapped),
                 qPrintable(questions->last().informative));
        QCOMPARE(model.result()->root->size, qint64(1'000'000));
    }

    // The figures lose what the removal took, measured before and after it,
    // whatever its outcome; bytes moved to the Trash stay in the home, under
    // the Trash.
    void figuresFollowTheDisk_data() {
        QTest::addColumn<bool>("permanently");
        QTest::newRow("Delete stopped part-way by a file it cannot remove") << true;
        QTest::newRow("Move to Trash in a home that had no Trash") << false;
    }
    void figuresFollowTheDisk() {
        QFETCH(bool, permanently);
        const QByteArray home = bytes(h());
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        for (const char* folder : {"/.local", "/.local/share", "/dl", "/dl/pkg", "/dl/pkg/a", "/dl/pkg/b"})
            QVERIFY(makeFolder(home + folder));
        QVERIFY(writeFile(home + "/dl/pkg/a/blob", QByteArray(600 * 1024, 'a')));
        QVERIFY(writeFile(home + "/dl/pkg/b/kept", QByteArray(100 * 1024, 'b')));
        if (permanently) {
            if (!setImmutable(home + "/dl/pkg/b/kept", true)) QSKIP("files cannot be made immutable here");
            immutable = home + "/dl/pkg/b/kept";
        }
        const QString chosen = h() + "/dl/pkg";
        const ScanResult r = DiskScanner(h(), true, Rules()).run([](const ScanProgress&) {});
        const qint64 rootBefore = r.root->size;
        const qint64 chosenBefore = sizeOf(chosen);
        auto alerts = std::make_shared<QList<AlertSpec>>();
        AppModel model(answeringYes(alerts));
        model.setResult(r);
        model.remove(nodeAt(r.root, chosen), permanently);
        QVERIFY(QTest::qWaitFor([&] { return !model.deleting(); }, 60'000));
        const FolderNodePtr root = model.result()->root;

        if (permanently) {
            QCOMPARE(alerts->size(), 2);
            const qint64 left = sizeOf(chosen);
            QVERIFY(left > 0 && left < chosenBefore);
            QCOMPARE(root->size, rootBefore - (chosenBefore - left));
            QCOMPARE(model.result()->scannedBytes, r.scannedBytes - (chosenBefore - left));
            const FolderNodePtr stays = nodeAt(root, chosen);
            QVERIFY(stays);
            QCOMPARE(stays->size, left);
            return;
        }
        QCOMPARE(alerts->size(), 1);
        // Moved within the home: its total stays, and the Trash shows what went there.
        QCOMPARE(root->size, rootBefore);
        QVERIFY(!nodeAt(root, chosen));
        const FolderNodePtr trash = nodeAt(root, trashFiles());
        QVERIFY(trash);
        QCOMPARE(trash->size, chosenBefore);
        QCOMPARE(sizeOf(trashFiles() + "/pkg"), chosenBefore);
    }

    // A removal that failed is named for what was asked, and says why.
    void failuresSayWhatFailed_data() {
        QTest::addColumn<bool>("permanently");
        QTest::addColumn<bool>("procHidden"); // the mount table cannot be read
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("informative");
        const QString unreadable = "Left alone: the list of mounted file systems could not be read.";
        QTest::newRow("Move to Trash refused") << false << false << "Couldn't move “x” to the Trash"
                                               << "Left alone: its way goes through the link ~/via.";
        QTest::newRow("Delete, /proc hidden") << true << true << "Couldn't delete “x”" << unreadable;
        QTest::newRow("Move to Trash, /proc hidden")
            << false << true << "Couldn't move “x” to the Trash" << unreadable;
    }
    void failuresSayWhatFailed() {
        QFETCH(bool, permanently);
        QFETCH(bool, procHidden);
        QFETCH(QString, message);
        QFETCH(QString, informative);
        if (procHidden && !inPrivateMounts()) return rerunInPrivateMounts("ExplorerRemovalTest");
        const QByteArray home = bytes(h());
        QVERIFY(makeFolder(home + "/real") && writeFile(home + "/real/x", "kept\n"));
        QString chosen = h() + "/real/x";
        if (!procHidden) {
            QVERIFY(::symlink((home + "/real").constData(), (home + "/via").constData()) == 0);
            chosen = h() + "/via/x";
        }
        auto alerts = std::make_shared<QList<AlertSpec>>();
        AppModel model(answeringYes(alerts));
        const auto x = node(chosen, 4096);
        ScanResult r;
        r.root = node(h(), 1'000'000, {node(h() + "/real", 4096, {x})});
        model.setResult(r);
        if (procHidden)
            QVERIFY2(::mount("dustrel-test", "/proc", "tmpfs", 0, "size=16k") == 0, strerror(errno));
        model.remove(x, permanently);
        QVERIFY(QTest::qWaitFor([&] { return !model.deleting(); }, 60'000));
        if (procHidden) ::umount2("/proc", MNT_DETACH);
        QCOMPARE(alerts->size(), 2);
        QCOMPARE(alerts->last().message, message);
        QCOMPARE(alerts->last().informative, informative);
        QCOMPARE(readFile(home + "/real/x"), QByteArray("kept\n"));
    }
};

QTEST_GUILESS_MAIN(ExplorerRemovalTest)
#include "tst_explorerremoval.moc"
