#include "Fixture.h"
#include "scanner/DiskScanner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <sys/mount.h>

// A file system mounted inside home is not measured as part of it, whether it
// sits directly in home (where the scan plans its jobs) or deeper (where the
// workers walk). The mounts live in a private mount namespace of a child run
// of this test, so nothing outside the test ever sees them.
class MountsTest : public QObject {
    Q_OBJECT

private slots:
    void mountPointsAreNotCrossed() {
        const QByteArray inner = qgetenv("DUSTREL_MOUNT_FIXTURE");
        if (inner.isEmpty()) {
            runInPrivateNamespace();
            return;
        }
        const QString h = QString::fromLocal8Bit(inner);
        const QStringList points = {h + "/mnt", h + "/data/mnt"};
        // The mount points' own blocks stay hidden under the mounts.
        qint64 expected = Fixture::treeSize(h);
        for (const QString& point : points)
            expected -= Fixture::allocated(point);
        for (const QString& point : points) {
            QVERIFY2(mount("none", QFile::encodeName(point).constData(), "tmpfs", 0, "size=8m") == 0,
                     strerror(errno));
            Fixture::write(point + "/hidden.bin", 2'000'000);
        }
        DiskScanner scanner(h, true, Rules{});
        const ScanResult result = scanner.run({});
        QCOMPARE(scanner.homeSize, expected);
        QVERIFY(scanner.measuredFolder(h + "/data"));
        QVERIFY(!scanner.measuredFolder(h + "/mnt"));
        QVERIFY(!scanner.measuredFolder(h + "/data/mnt"));
        QVERIFY(result.deniedPaths.isEmpty());
    }

private:
    void runInPrivateNamespace() {
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty()) QSKIP("unshare is not installed");
        // As root a mount namespace alone will do; otherwise a user namespace grants the mount.
        const QStringList flags =
            geteuid() == 0 ? QStringList{"--mount"} : QStringList{"--map-root-user", "--mount"};
        QProcess probe;
        probe.start(unshare, flags + QStringList{"--", "true"});
        if (!probe.waitForFinished(30'000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            QSKIP("private mount namespaces are not permitted here");

        QTemporaryDir tmp;
        const QString h = Fixture::dir(tmp.path() + "/home");
        Fixture::write(h + "/kept.bin", 60'000);
        Fixture::write(h + "/data/kept.bin", 60'000);
        Fixture::dir(h + "/mnt");
        Fixture::dir(h + "/data/mnt");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DUSTREL_MOUNT_FIXTURE", h);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(unshare, flags + QStringList{"--", QCoreApplication::applicationFilePath(),
                                                 "mountPointsAreNotCrossed"});
        if (!child.waitForFinished(240'000)) child.kill();
        child.waitForFinished();
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains("PASS   : MountsTest::mountPointsAreNotCrossed"), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(MountsTest)
#include "tst_mounts.moc"
