// The Trash item removes the files the scan measured in the Trash, nothing that
// entered it afterwards: a Trash move of the same cleanup (before or after the
// Trash item), a file the explorer or another program trashed after the scan,
// under a new name or under the name of a measured file that was taken out, and
// a file without a record that appeared later. The runner and the exported
// script alike; the window's figures then agree with the disk.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "platform/Trash.h"
#include "scanner/DiskScanner.h"
#include "scanner/TrashedFiles.h"

#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class MeasuredTrashTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;

private slots:
    void initTestCase() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        Cleaner::setTimeoutForTesting(60);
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
            << QByteArray("[Trash Info]\nPath=/a\nDeletionDate=2024-05-06T07:08:09\n") << "2024-05-06T07:08:09";
        QTest::newRow("with spaces and a carriage return")
            << QByteArray("[Trash Info]\r\n DeletionDate = 2024-05-06T07:08:09 \r\n") << "2024-05-06T07:08:09";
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
        bin.entries = TrashedFiles::measured(PathUtil::decodeName(trash()), QDateTime::currentDateTime());
        QCOMPARE(bin.entries.size(), 4);
        for (const CleanupEntry& e : std::as_const(bin.entries))
            bin.size += e.size;
        const QList<qint64> measured = DiskScanner::quickSizes(
            {h() + "/.local/share/Trash/files/old.iso", h() + "/.local/share/Trash/info/old.iso.trashinfo",
             h() + "/.local/share/Trash/files/orphan"});
        CleanupItem installers = item(QStringLiteral("installers"), {entry(h() + "/Downloads/setup.zip", 400'000)});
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
            QVERIFY2(binTask->output.contains("entered the Trash after the scan"), qPrintable(binTask->output));
            QCOMPARE(binTask->freed.value_or(-1), removed);
            QCOMPARE(homeBefore - homeAfter, removed);
        }
        QCOMPARE(model->result()->scannedBytes, homeAfter);
        QCOMPARE(model->result()->root->size, homeAfter);
    }
};

QTEST_GUILESS_MAIN(MeasuredTrashTest)
#include "tst_measuredtrash.moc"
