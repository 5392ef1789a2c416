// The Trash item removes the files the scan measured in the Trash, nothing that
// entered it afterwards: a Trash move of the same cleanup (before or after the
// Trash item), a file the explorer or another program trashed after the scan,
// under a new name or under the name of a measured file that was taken out, and
// a file without a record that appeared later. The runner and the exported
// script alike; the window's figures then agree with the disk.
//
// A trashed file is known by its device, inode and change time, not by its name
// and its record's date text: what changed after the scan began stays, in the
// runner, the script and the explorer. Only files of the Trash's "files" folder
// ever go, each before its record, and the script reads a record as the scan did.

#include "CleanupFixture.h"

#include "Privileges.h"

#include "app/Cleaner.h"
#include "platform/MountTable.h"
#include "platform/Trash.h"
#include "scanner/DiskScanner.h"
#include "scanner/TrashedFiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <sys/mount.h>

using namespace CleanupFixture;

namespace {

QString h() {
    return PathUtil::home();
}

QByteArray trash() {
    return bytes(h()) + "/.local/share/Trash";
}

// Moves a new file of `size` bytes, named `name`, to the Trash from Downloads.
bool trashNew(const QByteArray& name, qsizetype size) {
    const QByteArray file = bytes(h()) + "/Downloads/" + name;
    return writeFile(file, QByteArray(size, 'n')) && Trash::moveToTrash(PathUtil::decodeName(file)).ok;
}

// A file in the Trash with a record written long before any scan.
bool trashedLongAgo(const QByteArray& name, qsizetype size) {
    return writeFile(trash() + "/files/" + name, QByteArray(size, 'o')) &&
           writeFile(trash() + "/info/" + name + ".trashinfo",
                     "[Trash Info]\nPath=/somewhere/" + name + "\nDeletionDate=2020-01-02T03:04:05\n");
}

// Takes a measured file out of the Trash, record and all (restored, say).
void takeOut(const QByteArray& name) {
    ::unlink((trash() + "/files/" + name).constData());
    ::unlink((trash() + "/info/" + name + ".trashinfo").constData());
}

bool inTrash(const QByteArray& name) {
    struct stat st {};
    return ::lstat((trash() + "/files/" + name).constData(), &st) == 0;
}

bool hasRecord(const QByteArray& name) {
    struct stat st {};
    return ::lstat((trash() + "/info/" + name + ".trashinfo").constData(), &st) == 0;
}

QByteArray recordDated(const QByteArray& date) {
    return "[Trash Info]\nPath=/somewhere/x\nDeletionDate=" + date + "\n";
}

// Puts a new file into the Trash as another program does: the record first,
// then the file renamed in from Downloads.
bool trashFromDownloads(const QByteArray& name, const QByteArray& record) {
    const QByteArray file = bytes(h()) + "/Downloads/" + name;
    return writeFile(file, QByteArray(20'000, 'n')) &&
           writeFile(trash() + "/info/" + name + ".trashinfo", record) &&
           ::rename(file.constData(), (trash() + "/files/" + name).constData()) == 0;
}

// The Trash item of a scan that began at `began`.
CleanupItem trashItem(const QDateTime& began) {
    CleanupItem bin = item(QStringLiteral("trash"));
    bin.entries = TrashedFiles::measured(PathUtil::decodeName(trash()), began);
    for (const CleanupEntry& e : std::as_const(bin.entries))
        bin.size += e.size;
    return bin;
}

struct Ran {
    bool ok = false;
    QString output;
};

// Cleans the item by `way`: the runner, or the exported script under zsh.
Ran clean(const QString& way, const CleanupItem& bin, const QString& script) {
    if (way == "runner") {
        const Shell::RunResult ran = Cleaner::run(bin, AppModel::commandLines(bin));
        return {ran.ok, ran.output};
    }
    if (!writeFile(bytes(script), scriptOf({bin}).toUtf8())) return {false, "not written"};
    ProcessRunner::Options options;
    options.mergeErrors = true;
    const ProcessRunner::Outcome ran = ProcessRunner::run("/bin/zsh", {script}, 120, options);
    return {ran.exitedWithZero, QString::fromUtf8(ran.output)};
}

// Deletes `path` from the explorer of a model that holds the scan's Trash
// item; the failure's text, or nothing when it went.
std::optional<QString> deleteInExplorer(const QString& path, const CleanupItem& bin, const QDateTime& began) {
    auto answers = std::make_shared<QList<AlertSpec>>();
    AppModel model(answeringServices(answers));
    ScanResult r;
    r.root = node(h(), 10'000'000);
    r.items = {bin};
    r.began = began;
    model.setResult(r);
    model.remove(FolderNode::make(path, PathUtil::lastComponent(path), 10, false), true);
    if (!QTest::qWaitFor([&] { return !model.deleting(); }, 60'000)) return QStringLiteral("still running");
    if (answers->size() < 2) return std::nullopt;
    return answers->last().informative;
}

} // namespace

class MeasuredTrashTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;

private slots:
    void initTestCase() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        Cleaner::setTimeoutForTesting(60);
        // Records are read as local time, here UTC; another program may write its own.
        qputenv("TZ", "UTC");
    }
    void cleanup() {
        MountTable::setSourceForTesting(std::nullopt);
        if (const auto table = MountTable::read())
            for (const QByteArray& point : table->mountPoints())
                if (point.startsWith(bytes(h()) + '/')) ::umount2(point.constData(), MNT_DETACH);
    }
    void init() {
        emptyFolder(h());
        // The home Trash inside the home, as on most machines.
        qputenv("XDG_DATA_HOME", bytes(h()) + "/.local/share");
        QVERIFY(QDir().mkpath(h() + "/Downloads"));
        QVERIFY(QDir().mkpath(PathUtil::decodeName(trash() + "/files")));
        QVERIFY(QDir().mkpath(PathUtil::decodeName(trash() + "/info")));
    }

    void recordDates_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("date");
        QTest::newRow("written by a file manager")
            << QByteArray("[Trash Info]\nPath=/a\nDeletionDate=2024-05-06T07:08:09\n")
            << "2024-05-06T07:08:09";
        QTest::newRow("with spaces and a carriage return")
            << QByteArray("[Trash Info]\r\n DeletionDate = 2024-05-06T07:08:09 \r\n")
            << "2024-05-06T07:08:09";
        QTest::newRow("none") << QByteArray("[Trash Info]\nPath=/a\n") << QString();
    }
    void recordDates() {
        QFETCH(QByteArray, record);
        QFETCH(QString, date);
        QCOMPARE(TrashedFiles::deletionDate(record), date);
    }

    void removesOnlyWhatWasMeasured_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("trashItemFirst");
        QTest::addColumn<bool>("namesReused"); // measured names taken out and trashed anew after the scan
        QTest::newRow("runner, the Trash item first") << "runner" << true << false;
        QTest::newRow("runner, the Trash move first") << "runner" << false << false;
        QTest::newRow("runner, names trashed anew after the scan") << "runner" << true << true;
        QTest::newRow("script, the Trash item first") << "script" << true << false;
        QTest::newRow("script, the Trash move first") << "script" << false << false;
        QTest::newRow("script, names trashed anew after the scan") << "script" << false << true;
    }
    void removesOnlyWhatWasMeasured() {
        QFETCH(QString, way);
        QFETCH(bool, trashItemFirst);
        QFETCH(bool, namesReused);

        // Before the scan: two files with records, two without.
        QVERIFY(trashedLongAgo("old.iso", 300'000));
        QVERIFY(trashedLongAgo("reused", 50'000));
        QVERIFY(writeFile(trash() + "/files/orphan", QByteArray(70'000, 'o')));
        QVERIFY(writeFile(trash() + "/files/orphan gets a record", QByteArray(20'000, 'o')));
        QVERIFY(writeFile(bytes(h()) + "/Downloads/setup.zip", QByteArray(400'000, 's')));

        CleanupItem bin = item(QStringLiteral("trash"));
        bin.entries = TrashedFiles::measured(PathUtil::decodeName(trash()), TrashedFiles::scanStart());
        QCOMPARE(bin.entries.size(), 4);
        for (const CleanupEntry& e : std::as_const(bin.entries))
            bin.size += e.size;
        const QList<qint64> measured = DiskScanner::quickSizes(
            {h() + "/.local/share/Trash/files/old.iso", h() + "/.local/share/Trash/info/old.iso.trashinfo",
             h() + "/.local/share/Trash/files/orphan"});
        CleanupItem installers =
            item(QStringLiteral("installers"), {entry(h() + "/Downloads/setup.zip", 400'000)});
        installers.moveToTrash = true;

        // After the scan: the explorer trashes a file; a file without a record
        // appears; measured names are taken out and trashed anew.
        QVERIFY(trashNew("explorer.iso", 500'000));
        QVERIFY(writeFile(trash() + "/files/late orphan", QByteArray(30'000, 'l')));
        if (namesReused) {
            takeOut("reused");
            QVERIFY(trashNew("reused", 90'000));
            takeOut("orphan gets a record");
            QVERIFY(trashNew("orphan gets a record", 60'000));
        }
        const QList<CleanupItem> tasks =
            trashItemFirst ? QList<CleanupItem>{bin, installers} : QList<CleanupItem>{installers, bin};

        std::optional<CleanupTask> binTask;
        qint64 homeBefore = DiskScanner::quickSizes({h()}).first();
        std::unique_ptr<AppModel> model;
        if (way == "runner") {
            AppServices s = quietServices();
            s.clean = [](const CleanupItem& i, const QStringList& lines) { return Cleaner::run(i, lines); };
            model = std::make_unique<AppModel>(s);
            ScanResult r;
            r.root = node(h(), homeBefore);
            r.scannedBytes = homeBefore;
            r.items = tasks;
            model->setResult(r);
            model->beginCleanup(tasks);
            model->runCleanup();
            QTRY_VERIFY(model->session()->phase == CleanupSession::Phase::finished);
            binTask = model->session()->tasks.at(trashItemFirst ? 0 : 1);
            QCOMPARE(int(model->session()->tasks.at(trashItemFirst ? 1 : 0).status),
                     int(CleanupTask::Status::done));
        } else {
            const QString script = scratch.filePath("cleanup.sh");
            QVERIFY(writeFile(bytes(script), scriptOf(tasks).toUtf8()));
            ProcessRunner::Options options;
            options.mergeErrors = true;
            const ProcessRunner::Outcome ran = ProcessRunner::run("/bin/zsh", {script}, 120, options);
            QVERIFY2(ran.output.contains("Free after: "), ran.output.constData());
        }

        // What was measured went, its records with it.
        QVERIFY(!inTrash("old.iso") && !hasRecord("old.iso"));
        QVERIFY(!inTrash("orphan"));
        // What came later stays, with its record.
        QVERIFY(inTrash("setup.zip") && hasRecord("setup.zip"));
        QCOMPARE(readFile(trash() + "/files/setup.zip").size(), 400'000);
        QVERIFY(inTrash("explorer.iso") && hasRecord("explorer.iso"));
        QVERIFY(inTrash("late orphan"));
        QCOMPARE(inTrash("reused"), namesReused);
        QCOMPARE(hasRecord("reused"), namesReused);
        QCOMPARE(inTrash("orphan gets a record"), namesReused);
        if (namesReused) {
            QCOMPARE(readFile(trash() + "/files/reused").size(), 90'000);
            QCOMPARE(readFile(trash() + "/files/orphan gets a record").size(), 60'000);
        }
        if (way != "runner") return;

        // The freed figure is what went, and the window's figures are the disk's.
        const qint64 removed = measured.at(0) + measured.at(1) + measured.at(2);
        // The record the Trash move wrote is not the Trash item's to count.
        const qint64 moveRecord =
            DiskScanner::quickSizes({h() + "/.local/share/Trash/info/setup.zip.trashinfo"}).first();
        const qint64 homeAfter = DiskScanner::quickSizes({h()}).first() - moveRecord;
        if (!namesReused) {
            QCOMPARE(int(binTask->status), int(CleanupTask::Status::done));
            QCOMPARE(homeBefore - homeAfter, bin.size);
        } else {
            QCOMPARE(int(binTask->status), int(CleanupTask::Status::failed));
            QVERIFY2(binTask->output.contains("entered the Trash after the scan"),
                     qPrintable(binTask->output));
            QCOMPARE(binTask->freed.value_or(-1), removed);
            QCOMPARE(homeBefore - homeAfter, removed);
        }
        QCOMPARE(model->result()->scannedBytes, homeAfter);
        QCOMPARE(model->result()->root->size, homeAfter);
    }

    // What changed in the Trash after the scan began stays, whatever its name and
    // its record's date say; what the scan measured and nothing touched goes.
    void changedAfterTheScanStays_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("kept"); // below Trash/files
        for (const QString way : {"runner", "script", "explorer"}) {
            QTest::addRow("%s, a file moved into a trashed folder", qPrintable(way))
                << way << "moved in" << QByteArray("project/late");
            QTest::addRow("%s, a name trashed anew with the same date", qPrintable(way))
                << way << "same date" << QByteArray("same");
            QTest::addRow("%s, a file without a record replaced", qPrintable(way))
                << way << "replaced" << QByteArray("loose");
            // As after a clock set back: only the inode tells it from the measured one.
            QTest::addRow("%s, another file with an old change time", qPrintable(way))
                << way << "another inode" << QByteArray("same");
        }
        for (const QString way : {"runner", "script"})
            QTest::addRow("%s, trashed during the scan in Los Angeles", qPrintable(way))
                << way << "los angeles" << QByteArray("la.iso");
    }
    void changedAfterTheScanStays() {
        QFETCH(QString, way);
        QFETCH(QString, change);
        QFETCH(QByteArray, kept);
        const QByteArray date = "2020-01-02T03:04:05";
        QVERIFY(trashedLongAgo("old.iso", 30'000));
        QVERIFY(QDir().mkpath(PathUtil::decodeName(trash() + "/files/project/src")));
        QVERIFY(writeFile(trash() + "/files/project/src/main.c", "int main;\n"));
        QVERIFY(writeFile(trash() + "/info/project.trashinfo", recordDated(date)));
        QVERIFY(trashedLongAgo("same", 30'000));
        QVERIFY(writeFile(trash() + "/files/loose", QByteArray(30'000, 'l')));

        const QDateTime began = TrashedFiles::scanStart();
        if (change == "los angeles") {
            // DeletionDate is local time without a zone: hours behind UTC there.
            const QTimeZone losAngeles("America/Los_Angeles");
            const QByteArray there = QDateTime::currentDateTimeUtc()
                                         .toTimeZone(losAngeles)
                                         .toString("yyyy-MM-ddTHH:mm:ss")
                                         .toLatin1();
            QVERIFY(trashFromDownloads("la.iso", recordDated(there)));
        }
        CleanupItem bin = trashItem(began);
        for (CleanupEntry& e : bin.entries) {
            QVERIFY(e.label != "la.iso");
            if (change == "another inode" && e.label == "same") e.trashed->inode += 1'000'000;
        }
        if (change == "moved in") {
            QVERIFY(writeFile(bytes(h()) + "/Downloads/late", "new\n"));
            QVERIFY(::rename((bytes(h()) + "/Downloads/late").constData(),
                             (trash() + "/files/project/late").constData()) == 0);
        } else if (change == "same date") {
            takeOut("same");
            QVERIFY(trashFromDownloads("same", recordDated(date)));
        } else if (change == "replaced") {
            QVERIFY(::unlink((trash() + "/files/loose").constData()) == 0);
            QVERIFY(writeFile(trash() + "/files/loose", "new\n"));
        }
        const QByteArray top = kept.left(kept.indexOf('/') < 0 ? kept.size() : kept.indexOf('/'));
        const QByteArray content = readFile(trash() + "/files/" + kept);

        if (way == "explorer") {
            const std::optional<QString> refused =
                deleteInExplorer(PathUtil::decodeName(trash() + "/files/" + top), bin, began);
            QVERIFY(refused);
            QVERIFY2(refused->contains("after the scan"), qPrintable(*refused));
        } else {
            const Ran ran = clean(way, bin, scratch.filePath("cleanup.sh"));
            // Trashed after the scan began: never measured, so nothing to report.
            if (way == "runner") QCOMPARE(ran.ok, change == "los angeles");
            if (change != "los angeles")
                QVERIFY2(ran.output.contains("after the scan"), qPrintable(ran.output));
            QVERIFY(!inTrash("old.iso") && !hasRecord("old.iso"));
        }
        QCOMPARE(readFile(trash() + "/files/" + kept), content);
        if (change != "replaced") QVERIFY(hasRecord(top));
    }

    // Only files of the Trash's "files" folder go, each before its record, and a
    // record reads the same to the scan and to the lines.
    void theTrashKeepsItsOwnFiles_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("trashed");
        QTest::addColumn<QByteArray>("afterDate"); // in the record, after its date
        for (const QString way : {"runner", "script"}) {
            QTest::addRow("%s, a Trash without files", qPrintable(way))
                << way << "no files folder" << QByteArray();
            QTest::addRow("%s, a trashed folder with read-only folders", qPrintable(way))
                << way << "read-only" << QByteArray();
            QTest::addRow("%s, a byte 0xff after the date", qPrintable(way))
                << way << "file" << QByteArray("\xff");
            QTest::addRow("%s, a Unicode space after the date", qPrintable(way))
                << way << "file" << QByteArray("\xe2\x80\x83");
        }
    }
    void theTrashKeepsItsOwnFiles() {
        QFETCH(QString, way);
        QFETCH(QString, trashed);
        QFETCH(QByteArray, afterDate);
        if (trashed == "read-only") RUN_WHERE_PERMISSIONS_BIND();
        if (trashed == "no files folder") {
            QVERIFY(QDir(PathUtil::decodeName(trash() + "/files")).removeRecursively());
            QVERIFY(writeFile(trash() + "/info/gone.trashinfo", recordDated("2020-01-02T03:04:05")));
            QVERIFY(QDir().mkpath(PathUtil::decodeName(trash() + "/expunged/x")));
            QVERIFY(writeFile(trash() + "/expunged/x/blob", QByteArray(30'000, 'x')));
            QVERIFY(writeFile(trash() + "/directorysizes", "30000 1577934245 go\n"));
            const Tree before = snapshot(PathUtil::decodeName(trash()));
            const CleanupItem bin = trashItem(TrashedFiles::scanStart());
            clean(way, bin, scratch.filePath("cleanup.sh"));
            QCOMPARE(snapshot(PathUtil::decodeName(trash())), before);
            return;
        }
        if (trashed == "read-only") {
            // A trashed ~/go: Go makes its module cache read-only.
            const QByteArray module = trash() + "/files/go/pkg/mod/example.com/m@v1.0.0";
            QVERIFY(QDir().mkpath(PathUtil::decodeName(module)));
            QVERIFY(writeFile(module + "/go.mod", QByteArray(30'000, 'm')));
            QVERIFY(::chmod(module.constData(), 0555) == 0);
            QVERIFY(::chmod((trash() + "/files/go/pkg/mod/example.com").constData(), 0555) == 0);
        } else {
            QVERIFY(writeFile(trash() + "/files/go", QByteArray(30'000, 'g')));
        }
        QVERIFY(writeFile(trash() + "/info/go.trashinfo", recordDated("2020-01-02T03:04:05" + afterDate)));
        const CleanupItem bin = trashItem(TrashedFiles::scanStart());
        QCOMPARE(bin.entries.size(), 1);
        const Ran ran = clean(way, bin, scratch.filePath("cleanup.sh"));
        QVERIFY2(!inTrash("go"), qPrintable(ran.output));
        QVERIFY(!hasRecord("go"));
        if (way == "runner") QVERIFY2(ran.ok, qPrintable(ran.output));
    }

    // A file the scan measured stays, with its record, when its record is gone
    // or came without a date since, a file system is mounted in it, or a folder
    // in it cannot be read (what it holds is unknown).
    void leftAloneWithItsRecord_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        for (const QString way : {"runner", "script"}) {
            QTest::addRow("%s, the record gone since the scan", qPrintable(way)) << way << "record gone"
                                                                                 << "record is gone";
            QTest::addRow("%s, a record without a date since the scan", qPrintable(way))
                << way << "record without a date"
                << "record changed";
            QTest::addRow("%s, a bind mount in the table", qPrintable(way)) << way << "listed mount"
                                                                            << "mounted at";
            QTest::addRow("%s, a mount the table does not show", qPrintable(way)) << way << "unlisted mount"
                                                                                  << "different device";
        }
        for (const QString way : {"runner", "script", "explorer"})
            QTest::addRow("%s, a folder in it that cannot be read", qPrintable(way)) << way << "unreadable"
                                                                                     << "could not be read";
    }
    void leftAloneWithItsRecord() {
        QFETCH(QString, way);
        QFETCH(QString, change);
        QFETCH(QString, reason);
        if (change == "unreadable") RUN_WHERE_PERMISSIONS_BIND();
        const QByteArray box = trash() + "/files/box";
        QVERIFY(QDir().mkpath(PathUtil::decodeName(box + "/inner")));
        QVERIFY(writeFile(box + "/own", QByteArray(30'000, 'b')));
        if (change == "unreadable") QVERIFY(::chmod((box + "/inner").constData(), 0) == 0);
        // The record comes later in one row: the scan sees a file without one.
        if (change != "record without a date")
            QVERIFY(writeFile(trash() + "/info/box.trashinfo", recordDated("2020-01-02T03:04:05")));
        const QString table = scratch.filePath("mountinfo");
        QByteArray lines = "1 0 8:1 / / rw - ext4 /dev/root rw\n";
        if (change == "listed mount") lines += "40 1 8:1 /srv " + box + "/inner rw - ext4 /dev/root rw\n";
        QVERIFY(writeFile(bytes(table), lines));
        if (change == "unlisted mount") {
            if (::geteuid() != 0) QSKIP("mounting a file system needs root");
            if (::mount("dustrel-test", (box + "/inner").constData(), "tmpfs", 0, "size=1m") != 0)
                QSKIP("no tmpfs could be mounted here");
            QVERIFY(writeFile(box + "/inner/precious", "on another file system\n"));
        }
        if (change.endsWith("mount")) MountTable::setSourceForTesting(table);
        const QDateTime began = TrashedFiles::scanStart();
        const CleanupItem bin = trashItem(began);
        QCOMPARE(bin.entries.size(), 1);
        if (change == "record gone") QVERIFY(::unlink((trash() + "/info/box.trashinfo").constData()) == 0);
        if (change == "record without a date")
            QVERIFY(writeFile(trash() + "/info/box.trashinfo", "[Trash Info]\nPath=/x\n"));
        const QByteArray record = readFile(trash() + "/info/box.trashinfo");

        if (way == "explorer") {
            const std::optional<QString> refused = deleteInExplorer(PathUtil::decodeName(box), bin, began);
            QVERIFY(refused);
            QVERIFY2(refused->contains(reason), qPrintable(*refused));
        } else {
            const Ran ran = clean(way, bin, scratch.filePath("cleanup.sh"));
            QVERIFY2(ran.output.contains(reason), qPrintable(ran.output));
            QVERIFY(!ran.ok || way != "runner");
        }
        QVERIFY(inTrash("box"));
        QCOMPARE(readFile(trash() + "/info/box.trashinfo"), record);
        if (change == "unlisted mount")
            QCOMPARE(readFile(box + "/inner/precious"), QByteArray("on another file system\n"));
        else
            QCOMPARE(readFile(box + "/own").size(), 30'000);
    }
};

QTEST_GUILESS_MAIN(MeasuredTrashTest)
#include "tst_measuredtrash.moc"
