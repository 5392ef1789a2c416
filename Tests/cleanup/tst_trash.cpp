/*
 * Moves real files and folders to the Trash and checks where they end up, what record is written
 * beside them and what is left alone when a move is refused. Each test gets a fresh home Trash
 * through XDG_DATA_HOME, below one scratch folder that lasts for the whole run. Tests that mount
 * something note it in a shared field as soon as the mount succeeds, so that the cleanup after
 * each test can undo it even when a check fails. They need root and are skipped without it. The
 * mount table parser and the record text are checked on fixed input, without touching the disk.
 */
#include "CleanupFixture.h"

#include "platform/MountTable.h"
#include "platform/Trash.h"

#include <QTemporaryDir>
#include <QTest>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>

using namespace CleanupFixture;

namespace {

// Returns the value still percent-encoded, or nothing when there is no such line. Splitting at
// line feeds is sound because a line feed inside a name is written as %0A.
QByteArray pathField(const QByteArray& record) {
    for (const QByteArray& line : record.split('\n'))
        if (line.startsWith("Path=")) return line.mid(5);
    return {};
}

// A folder that is missing gives the same empty list as one that holds nothing, so the checks for
// "no record" hold whether or not the Trash had made its folders. The names are sorted because
// readdir promises no order.
QStringList namesIn(const QByteArray& folder) {
    QStringList names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return names;
    while (const dirent* d = ::readdir(dir))
        if (qstrcmp(d->d_name, ".") && qstrcmp(d->d_name, "..")) names << QString::fromUtf8(d->d_name);
    ::closedir(dir);
    names.sort();
    return names;
}

// This thread without the powers that let root write where the mode forbids
// it, for as long as it lives: permissions then apply as to any user.
class AsPlainUser {
public:
    // Only the effective set is reduced. The permitted set keeps the powers, which is what allows
    // the destructor to raise them again.
    AsPlainUser() {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        // Capabilities are spread over two words of 32 bits. These three have the numbers 1, 2 and
        // 3, so all fall in word 0 and the masks clear its bits 1 to 3.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        dropped = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    // Restores the saved sets only if they were really changed; after a failed capget they would
    // be all zero.
    ~AsPlainUser() {
        if (dropped) ::syscall(SYS_capset, &header, saved);
    }
    // False only for root whose powers could not be dropped. Any other user is bound by the
    // permissions anyway.
    bool active() const { return dropped || ::geteuid() != 0; }

private:
    // The process number stays zero, which means the calling thread.
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
};

} // namespace

class TrashTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    // Kept as bytes, like the other paths here, because a file name on Linux need not be valid
    // UTF-8.
    QByteArray dataHome;
    QByteArray trash;
    // Empty when there is nothing to unmount. Set it only after mount() has succeeded, and before
    // the first check that can end the test.
    QString mounted;
    // Shared by init and by tests that run once per data row, so numbers may skip but no folder
    // name comes up twice.
    int counter = 0;

private slots:
    void init() {
        // A data folder that does not exist yet: the Trash makes its folders.
        dataHome = bytes(scratch.path()) + "/data-" + QByteArray::number(++counter) + "/deep";
        // The expected folders change with each test, so the Trash has to look at this variable
        // anew for each move.
        qputenv("XDG_DATA_HOME", dataHome);
        trash = dataHome + "/Trash";
    }
    void cleanup() {
        // Detaching works even while something in the mount is still in use. It has to happen
        // before the scratch folder is removed, or the removal would descend into the mounted
        // folder.
        if (!mounted.isEmpty()) ::umount2(bytes(mounted).constData(), MNT_DETACH);
        mounted.clear();
        // A folder holding a mount that was moved after all took the mount along.
        if (const auto table = MountTable::read())
            for (const QByteArray& point : table->mountPoints())
                if (point.startsWith(bytes(scratch.path()) + '/')) ::umount2(point.constData(), MNT_DETACH);
    }

    // The mount table names a mount point with its space, tab, line feed and
    // backslash escaped; a name that is not UTF-8 stands as its bytes.
    void mountTableFindsAMountAtOrBelow_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("found");
        // Part of each table: "/" lies above any path asked for and must never be reported as a
        // mount at or below it.
        const QByteArray root = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        QTest::newRow("nothing below") << root << QByteArray("/home/u/a") << QByteArray();
        QTest::newRow("the path itself")
            << root + "30 22 8:1 /srv /home/u/a rw shared:1 - ext4 /dev/sda1 rw\n"
            << QByteArray("/home/u/a") << QByteArray("/home/u/a");
        // The escapes are octal: \040 is a space, \011 a tab, \012 a line feed and \134 a
        // backslash. The f after \134 is an ordinary letter, so the name ends in a backslash and
        // an f.
        QTest::newRow("below, with escapes")
            << root + "31 22 8:1 /srv /home/u/a/b\\040c\\011d\\012e\\134f rw - ext4 /dev/sda1 rw\n"
            << QByteArray("/home/u/a") << QByteArray("/home/u/a/b c\td\ne\\f");
        // The optional fields before the lone "-" vary: "shared:1" in one row, "master:2" here,
        // none in others. The mount point stands ahead of them, as the fifth field.
        QTest::newRow("below, not UTF-8")
            << root + "32 22 0:40 / /home/u/a/\xff\xfe rw master:2 - tmpfs tmpfs rw\n"
            << QByteArray("/home/u/a") << QByteArray("/home/u/a/\xff\xfe");
        // "/home/u/ab" begins with "/home/u/a" but is not inside it; a match has to end at a slash
        // or at the end of the path.
        QTest::newRow("a neighbour with the same beginning")
            << root + "33 22 8:1 /srv /home/u/ab rw - ext4 /dev/sda1 rw\n"
            << QByteArray("/home/u/a") << QByteArray();
        QTest::newRow("above only") << root + "34 22 8:1 /srv /home/u rw - ext4 /dev/sda1 rw\n"
                                    << QByteArray("/home/u/a") << QByteArray();
    }
    void mountTableFindsAMountAtOrBelow() {
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, found);
        // No mount found becomes an empty array, which is what the rows without a result expect.
        QCOMPARE(MountTable::parse(table).mountAtOrBelow(path).value_or(QByteArray()), found);
    }

    // A folder moved to the Trash takes a mount inside it along, and emptying
    // the Trash would delete what lies there; a folder mounted from the same disk
    // would even move with it.
    void aFolderHoldingAMountStays() {
        if (::geteuid() != 0) QSKIP("mounting a folder needs root");
        const QByteArray source = bytes(scratch.path()) + "/source";
        const QByteArray folder = bytes(scratch.path()) + "/holder";
        // The space in the name reaches the mount table as \040, so the mount is found only if the
        // table is decoded before comparing.
        QVERIFY(makeFolder(source) && makeFolder(folder) && makeFolder(folder + "/in side"));
        QVERIFY(writeFile(source + "/precious", "x"));
        if (::mount(source.constData(), (folder + "/in side").constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("no folder could be bind-mounted here");
        mounted = PathUtil::decodeName(folder + "/in side");
        const Shell::RunResult moved = Trash::moveToTrash(PathUtil::decodeName(folder));
        QVERIFY(!moved.ok);
        QVERIFY2(moved.output.contains("mounted at") && moved.output.contains("holder/in side"),
                 qPrintable(moved.output));
        // Read through the mount, this shows that the folder, the mount and the file behind it are
        // all in place.
        QCOMPARE(readFile(folder + "/in side/precious"), QByteArray("x"));
        QVERIFY(namesIn(trash + "/info").isEmpty());
    }

    void recordIsPercentEncoded() {
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        // Each byte is encoded by itself: the two bytes of the accented letter give %C3%A9, and
        // the lone byte that is not UTF-8 gives %FF. The percent sign becomes %25, so decoding is
        // unambiguous, while slashes stay readable.
        QCOMPARE(
            Trash::infoRecord("/home/u/a b%c/\xc3\xa9\n\xff'x", when),
            QByteArray(
                "[Trash Info]\nPath=/home/u/a%20b%25c/%C3%A9%0A%FF%27x\nDeletionDate=2026-03-04T05:06:07\n"));
    }

    void movesIntoTheHomeTrashWithItsRecord() {
        const QByteArray folder = bytes(scratch.path()) + "/home-move";
        QVERIFY(makeFolder(folder));
        // The last byte is not valid UTF-8. The name has to survive the way into a QString and
        // back, or the file would not be found.
        const QByteArray name = "a b\xff";
        QVERIFY(writeFile(folder + '/' + name, "data"));
        const Shell::RunResult moved = Trash::moveToTrash(PathUtil::decodeName(folder + '/' + name));
        QVERIFY2(moved.ok, qPrintable(moved.output));
        // In the Trash the file keeps its raw name; only the path in the record is encoded.
        QCOMPARE(readFile(trash + "/files/" + name), QByteArray("data"));
        const QByteArray record = readFile(trash + "/info/" + name + ".trashinfo");
        QVERIFY(record.startsWith("[Trash Info]\n"));
        QCOMPARE(QByteArray::fromPercentEncoding(pathField(record)), folder + '/' + name);
        // Compares the day alone, as the time of the move is not known here.
        QVERIFY(
            record.contains("\nDeletionDate=" + QDate::currentDate().toString(Qt::ISODate).toLatin1() + "T"));
        struct stat st {};
        QVERIFY(::lstat((folder + '/' + name).constData(), &st) != 0);
        // The Trash is open to its owner only.
        QVERIFY(::stat(trash.constData(), &st) == 0 && (st.st_mode & 0777) == 0700);
    }

    // Renaming a folder into another folder rewrites its "..", which needs write
    // permission on the folder itself: a read-only one (a Go module's) is made
    // writable for the move, and keeps its mode in the Trash.
    void aReadOnlyFolderMoves_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("a Go module folder") << 0555;
        QTest::newRow("a folder only its owner may read") << 0500;
    }
    void aReadOnlyFolderMoves() {
        QFETCH(int, mode);
        const QByteArray folder = bytes(scratch.path()) + "/mod-" + QByteArray::number(++counter);
        QVERIFY(makeFolder(folder) && makeFolder(folder + "/m@v1.2.3"));
        QVERIFY(writeFile(folder + "/m@v1.2.3/go.mod", "module m\n"));
        // Comes after go.mod is written, because a plain user could not create a file in the
        // folder once it is read-only.
        QVERIFY(::chmod((folder + "/m@v1.2.3").constData(), mode_t(mode)) == 0);
        // Declared outside the block so that the result outlives the guard: the powers are back
        // before the checks read the files.
        Shell::RunResult moved;
        {
            const AsPlainUser plain;
            if (!plain.active()) QSKIP("root's powers over permissions cannot be set aside here");
            moved = Trash::moveToTrash(PathUtil::decodeName(folder + "/m@v1.2.3"));
        }
        QVERIFY2(moved.ok, qPrintable(moved.output));
        QCOMPARE(readFile(trash + "/files/m@v1.2.3/go.mod"), QByteArray("module m\n"));
        struct stat st {};
        QVERIFY(::lstat((trash + "/files/m@v1.2.3").constData(), &st) == 0);
        // The mask takes in the set-id and sticky bits too, so none of them may be left changed by
        // the move.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    void nothingInTheTrashIsOverwritten() {
        const QByteArray folder = bytes(scratch.path()) + "/clash";
        QVERIFY(makeFolder(folder));
        // An earlier "x" with its record, an orphan record "x.2" and an unrecorded "x.3".
        QVERIFY(writeFile(folder + "/x", "first"));
        // This move also creates the info and files folders that the next two entries are put
        // into.
        QVERIFY(Trash::moveToTrash(PathUtil::decodeName(folder + "/x")).ok);
        QVERIFY(writeFile(trash + "/info/x.2.trashinfo", "orphan"));
        QVERIFY(writeFile(trash + "/files/x.3", "stray"));
        QVERIFY(writeFile(folder + "/x", "second"));
        // The name "x" is taken by both file and record, "x.2" by a record alone and "x.3" by a
        // file alone. A name has to be free in both folders, so the second file becomes "x.4".
        QVERIFY(Trash::moveToTrash(PathUtil::decodeName(folder + "/x")).ok);

        QCOMPARE(readFile(trash + "/files/x"), QByteArray("first"));
        QCOMPARE(readFile(trash + "/info/x.2.trashinfo"), QByteArray("orphan"));
        QCOMPARE(readFile(trash + "/files/x.3"), QByteArray("stray"));
        QCOMPARE(readFile(trash + "/files/x.4"), QByteArray("second"));
        // No record for "x.3" was left behind while a free name was sought.
        QCOMPARE(namesIn(trash + "/info"), QStringList({"x.2.trashinfo", "x.4.trashinfo", "x.trashinfo"}));
    }

    void aMissingPathLeavesNoRecord() {
        const Shell::RunResult moved = Trash::moveToTrash(scratch.filePath("no-such-thing"));
        QVERIFY(!moved.ok);
        // A refusal has to come with a message.
        QVERIFY(!moved.output.isEmpty());
        QVERIFY(namesIn(trash + "/info").isEmpty());
    }

    void anotherVolumeUsesItsOwnTrash_data() {
        QTest::addColumn<bool>("sharedTrash");
        QTest::newRow("the user's .Trash-uid") << false;
        QTest::newRow("the administrator's .Trash with the sticky bit") << true;
    }
    void anotherVolumeUsesItsOwnTrash() {
        QFETCH(bool, sharedTrash);
        if (::geteuid() != 0) QSKIP("mounting a volume needs root");
        const QByteArray volume = bytes(scratch.path()) + "/volume-" + QByteArray::number(++counter);
        QVERIFY(makeFolder(volume));
        // A tmpfs is a file system of its own, so a plain rename from it into the home Trash is
        // impossible.
        if (::mount("dustrel-test", volume.constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("tmpfs not mountable");
        mounted = PathUtil::decodeName(volume);
        QVERIFY(makeFolder(volume + "/sub"));
        QVERIFY(writeFile(volume + "/sub/file", "on the volume"));
        if (sharedTrash) {
            QVERIFY(makeFolder(volume + "/.Trash"));
            // The sticky bit keeps users from removing each other's entries in a folder all may
            // write to. Setting the mode with chmod keeps the umask out of it.
            QVERIFY(::chmod((volume + "/.Trash").constData(), 01777) == 0);
        }
        const Shell::RunResult moved = Trash::moveToTrash(PathUtil::decodeName(volume + "/sub/file"));
        QVERIFY2(moved.ok, qPrintable(moved.output));
        const QByteArray uid = QByteArray::number(::getuid());
        // The shared folder holds one subfolder per user, named by the number alone; without it
        // the number is part of the folder's own name.
        const QByteArray volumeTrash = sharedTrash ? volume + "/.Trash/" + uid : volume + "/.Trash-" + uid;
        QCOMPARE(readFile(volumeTrash + "/files/file"), QByteArray("on the volume"));
        // The record names the file relative to the top of its volume.
        QCOMPARE(pathField(readFile(volumeTrash + "/info/file.trashinfo")), QByteArray("sub/file"));
        // The home Trash received nothing, so the file never left its volume.
        QVERIFY(namesIn(trash + "/files").isEmpty());
    }

    void aMountPointStaysWhereItIs() {
        if (::geteuid() != 0) QSKIP("mounting a volume needs root");
        const QByteArray volume = bytes(scratch.path()) + "/mount-point";
        QVERIFY(makeFolder(volume));
        if (::mount("dustrel-test", volume.constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("tmpfs not mountable");
        mounted = PathUtil::decodeName(volume);
        QVERIFY(writeFile(volume + "/kept", "x"));
        // Here the item to move is itself the root of a mount, not a folder holding one. It has to
        // be refused with its content untouched and no record written.
        QVERIFY(!Trash::moveToTrash(mounted).ok);
        QCOMPARE(readFile(volume + "/kept"), QByteArray("x"));
        QVERIFY(namesIn(trash + "/info").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TrashTest)
#include "tst_trash.moc"
