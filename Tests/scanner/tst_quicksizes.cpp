#include "Fixture.h"
#include "Privileges.h"
#include "scanner/DiskScanner.h"

#include <QtTest>

class QuickSizesTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void sizesEachPathInOrder() {
        const QString root = tmp.path();
        const QString tree = Fixture::dir(root + "/tree");
        Fixture::write(tree + "/a.bin", 300'000);
        Fixture::write(tree + "/deep/er/b.bin", 120'000);
        // A hard link inside one path counts once.
        QVERIFY(::link(QFile::encodeName(tree + "/a.bin"), QFile::encodeName(tree + "/deep/a-link")) == 0);
        // A link to a big folder counts only its own blocks and is not followed.
        const QString big = Fixture::dir(root + "/big");
        Fixture::write(big + "/blob", 500'000);
        QVERIFY(QFile::link(big, tree + "/to-big"));
        const QString file = Fixture::write(root + "/loose.bin", 70'000);

        const qint64 treeBytes = Fixture::treeSize(tree);
        QVERIFY(treeBytes >= 420'000);
        const QList<qint64> sizes =
            DiskScanner::quickSizes({tree, root + "/missing", file, tree + "/to-big", big});
        QCOMPARE(sizes.size(), 5);
        QCOMPARE(sizes[0], treeBytes);
        QCOMPARE(sizes[1], 0);
        QCOMPARE(sizes[2], Fixture::allocated(file));
        QCOMPARE(sizes[3], Fixture::allocated(tree + "/to-big"));
        // A folder counts its own blocks too, as du does.
        QCOMPARE(sizes[4], Fixture::allocated(big) + Fixture::allocated(big + "/blob"));
        QCOMPARE(sizes[4], Fixture::treeSize(big));
        QVERIFY(DiskScanner::quickSizes({}).isEmpty());
    }

    void countsWhatIsReadableOfAnUnreadableTree() {
        RUN_WHERE_PERMISSIONS_BIND();
        const QString tree = Fixture::dir(tmp.path() + "/partly");
        const QString open = Fixture::write(tree + "/open.bin", 90'000);
        Fixture::write(tree + "/closed/inside.bin", 90'000);
        QFile::setPermissions(tree + "/closed", QFileDevice::Permissions());
        // The unreadable folder's own blocks count, as du counts them; what is inside does not.
        QCOMPARE(DiskScanner::quickSizes({tree}).value(0),
                 Fixture::allocated(tree) + Fixture::allocated(tree + "/closed") + Fixture::allocated(open));
        QCOMPARE(DiskScanner::quickSizes({tree + "/closed"}).value(0), Fixture::allocated(tree + "/closed"));
        QFile::setPermissions(tree + "/closed",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(QuickSizesTest)
#include "tst_quicksizes.moc"
