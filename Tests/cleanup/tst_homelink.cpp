// The home folder reached through a link (a "/home" that leads to another
// disk): the mount table names the real folders, the removals name them through
// the link, and the guard still finds a mount inside what is removed, in the
// window, in the runner and in the exported script.

#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "platform/MountTable.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>

using namespace CleanupFixture;

// Runs three kinds of removal on a folder that has a bind mount two levels below it, and checks
// that each leaves the whole tree as it was. HOME is switched to the link once, for the entire
// run. Before each row the tree is rebuilt and mounted under its real path; the row then names the
// folder through the link, and the mount is detached afterwards.
class HomeLinkTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QByteArray realHome;
    QByteArray elsewhere;
    QByteArray point;

private slots:
    void initTestCase() {
        // Before anything reads the home folder: from here on it is the link.
        realHome = qgetenv("HOME");
        // Emptying the home before each row makes this check essential: /tmp/dustrel-test.ab/home
        // passes, /home/ann is skipped.
        const QFileInfo home(QString::fromUtf8(realHome));
        if (!realHome.endsWith("/home") || !home.dir().dirName().startsWith(QLatin1String("dustrel-test.")))
            QSKIP("works only in the throw-away home of run-test.sh");
        if (::geteuid() != 0) QSKIP("mounting a folder needs root");
        const QByteArray link = bytes(scratch.path()) + "/users/home";
        QVERIFY(QDir().mkpath(scratch.filePath("users")));
        QVERIFY(::symlink(realHome.constData(), link.constData()) == 0);
        qputenv("HOME", link);
        // The home must keep the link's spelling. If it were resolved, the removals would name the
        // same paths as the mount table and the rows would prove nothing.
        QCOMPARE(PathUtil::home(), PathUtil::decodeName(link));
        Cleaner::setTimeoutForTesting(60);
    }
    void init() {
        emptyFolder(PathUtil::decodeName(realHome));
        elsewhere = bytes(scratch.path()) + "/elsewhere";
        QVERIFY(QDir().mkpath(PathUtil::decodeName(elsewhere)));
        QVERIFY(writeFile(elsewhere + "/precious", "outside the home\n"));
        point = realHome + "/chosen/inner/bound";
        QVERIFY(QDir().mkpath(PathUtil::decodeName(point)));
        QVERIFY(writeFile(realHome + "/chosen/own", "own\n"));
        if (::mount(elsewhere.constData(), point.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("no folder could be bind-mounted here");
    }
    // Runs after a failed check too, so the next row does not start by emptying a home with the
    // mount still in it. The result is ignored because init may have skipped before mounting.
    void cleanup() { ::umount2(point.constData(), MNT_DETACH); }

    void theGuardSeesThroughTheLink_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("explorer Delete") << "delete";
        QTest::newRow("runner") << "runner";
        QTest::newRow("exported script") << "script";
    }
    void theGuardSeesThroughTheLink() {
        QFETCH(QString, way);
        const QString chosen = PathUtil::home() + "/chosen";
        const Tree before = snapshot(PathUtil::decodeName(realHome));
        QString output;
        if (way == "delete") {
            const Shell::RunResult removed = Cleaner::remove(chosen);
            QVERIFY(!removed.ok);
            output = removed.output;
        } else if (way == "runner") {
            const CleanupItem i = item(QStringLiteral("chosen"), {entry(chosen, 10)});
            const Shell::RunResult ran = Cleaner::run(i, AppModel::commandLines(i));
            QVERIFY(!ran.ok);
            output = ran.output;
        } else {
            const QString script = scratch.filePath("cleanup.sh");
            QVERIFY(writeFile(bytes(script), scriptOf({item(QStringLiteral("chosen"), {entry(chosen, 10)})}).toUtf8()));
            ProcessRunner::Options options;
            options.mergeErrors = true;
            // Only the output is kept, so a refusal shows in its text; merging the errors catches
            // it on either stream.
            output = QString::fromUtf8(ProcessRunner::run("/bin/zsh", {script}, 120, options).output);
        }
        QCOMPARE(readFile(elsewhere + "/precious"), QByteArray("outside the home\n"));
        // The refusal covers the folder whole: chosen/own, which lies outside the mount, must stay
        // as well.
        QCOMPARE(snapshot(PathUtil::decodeName(realHome)), before);
        // An unchanged tree could also come from an unrelated failure, so the reason is checked
        // too.
        QVERIFY2(output.contains("mounted at"), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(HomeLinkTest)
#include "tst_homelink.moc"
