// The Trash of another volume is used only where it is safe: an administrator's
// shared ".Trash" counts only as a real folder with the sticky bit, and a
// ".Trash-$uid" must be this user's own real folder, or nothing moves.
//
// Each case runs again in a child of this test in a private mount namespace,
// where a small tmpfs is the other volume; nothing outside the child sees it.

#include "CleanupFixture.h"

#include "platform/Trash.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <sys/mount.h>

using namespace CleanupFixture;

namespace {

// A user id that is not this process's.
uid_t someoneElse() {
    return ::getuid() == 4242 ? 4243 : 4242;
}

// What a folder holds, hidden names included; a link is followed.
QStringList namesIn(const QByteArray& folder) {
    return QDir(PathUtil::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TrashVolumesTest : public QObject {
    Q_OBJECT

private slots:
    void anotherVolumesTrashMustBeSafe_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expected"); // shared, own or refused
        QTest::newRow("a sticky .Trash") << "sticky"
                                         << "shared";
        QTest::newRow("a .Trash without the sticky bit") << "not sticky"
                                                         << "own";
        QTest::newRow("a .Trash that is a link to a sticky folder") << "linked"
                                                                    << "own";
        QTest::newRow("a .Trash/$uid of someone else") << "foreign shared"
                                                       << "own";
        QTest::newRow("a .Trash-$uid of someone else") << "foreign own"
                                                       << "refused";
        QTest::newRow("a .Trash-$uid that is a link") << "linked own"
                                                      << "refused";
    }
    void anotherVolumesTrashMustBeSafe() {
        QFETCH(QString, layout);
        QFETCH(QString, expected);
        if (!inPrivateMounts()) {
            rerunInPrivateMounts("TrashVolumesTest");
            return;
        }

        QTemporaryDir scratch;
        const QByteArray volume = bytes(scratch.path()) + "/volume";
        QVERIFY(makeFolder(volume));
        QVERIFY2(::mount("dustrel-test", volume.constData(), "tmpfs", 0, "size=1m") == 0, strerror(errno));
        const QByteArray uid = QByteArray::number(::getuid());
        const QByteArray shared = volume + "/.Trash";
        const QByteArray own = volume + "/.Trash-" + uid;
        const QByteArray elsewhere = volume + "/elsewhere";
        QVERIFY(makeFolder(elsewhere));
        QVERIFY(::chmod(elsewhere.constData(), 01777) == 0);

        if (layout == "sticky" || layout == "not sticky" || layout == "foreign shared") {
            QVERIFY(makeFolder(shared));
            QVERIFY(::chmod(shared.constData(), layout == "not sticky" ? 0777 : 01777) == 0);
        }
        if (layout == "linked") QVERIFY(::symlink(elsewhere.constData(), shared.constData()) == 0);
        if (layout == "foreign shared") {
            QVERIFY(makeFolder(shared + '/' + uid));
            if (::chown((shared + '/' + uid).constData(), someoneElse(), someoneElse()) != 0)
                QSKIP("this process cannot give a folder away");
        }
        if (layout == "foreign own") {
            QVERIFY(::mkdir(own.constData(), 0777) == 0);
            if (::chown(own.constData(), someoneElse(), someoneElse()) != 0)
                QSKIP("this process cannot give a folder away");
        }
        if (layout == "linked own") QVERIFY(::symlink(elsewhere.constData(), own.constData()) == 0);

        QVERIFY(makeFolder(volume + "/sub"));
        QVERIFY(writeFile(volume + "/sub/file", "on the volume"));
        const Shell::RunResult moved = Trash::moveToTrash(PathUtil::decodeName(volume + "/sub/file"));

        if (expected == "refused") {
            QVERIFY(!moved.ok);
            QCOMPARE(moved.output,
                     "The Trash folder " + PathUtil::decodeName(own) + " is not a folder of yours.");
            QCOMPARE(readFile(volume + "/sub/file"), QByteArray("on the volume"));
        } else {
            QVERIFY2(moved.ok, qPrintable(moved.output));
            const QByteArray used = expected == "shared" ? shared + '/' + uid : own;
            QCOMPARE(readFile(used + "/files/file"), QByteArray("on the volume"));
            QVERIFY(readFile(used + "/info/file.trashinfo").contains("\nPath=sub/file\n"));
        }
        // Nothing was written where it must not be.
        if (expected != "shared") {
            QCOMPARE(namesIn(shared),
                     layout == "foreign shared" ? QStringList{QString::fromLatin1(uid)} : QStringList());
            if (layout == "foreign shared") QCOMPARE(namesIn(shared + '/' + uid), QStringList());
        }
        if (expected == "refused") QCOMPARE(namesIn(own), QStringList());
        QCOMPARE(namesIn(elsewhere), QStringList());
        QCOMPARE(namesIn(bytes(Trash::homeTrash()) + "/files"), QStringList());
    }
};

QTEST_GUILESS_MAIN(TrashVolumesTest)
#include "tst_trashvolumes.moc"
