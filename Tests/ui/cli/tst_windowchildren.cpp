#include "BlockedGitProbe.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using BlockedGitProbe::Kind;

// The window and the command-line modes as a user runs them (the built
// program, drawn off screen) on a home with a project whose git probe never
// returns: when the program is asked to quit, or killed outright, it ends, and
// so does every process it started.
class TestWindowChildren : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nothingOutlivesTheWindow_data();
    void nothingOutlivesTheWindow();
};

void TestWindowChildren::initTestCase() {
    if (QStandardPaths::findExecutable("git").isEmpty()) QSKIP("git is not installed");
    QVERIFY(BlockedGitProbe::adoptOrphans());
}

void TestWindowChildren::nothingOutlivesTheWindow_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<int>>("requests"); // the signals sent, in order
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hangUpIgnored"); // started as nohup starts it
    QTest::addColumn<int>("endedBy");        // the signal that ends the program; 0: it exits with 0
    const QStringList window;
    const QStringList snapshot{"--snapshot", "shot.png", "--both"};
    QTest::newRow("config-is-a-fifo-then-terminate")
        << Kind::configFifo << QList<int>{SIGTERM} << window << false << 0;
    QTest::newRow("fsmonitor-hook-then-hang-up")
        << Kind::fsmonitorHook << QList<int>{SIGHUP} << window << false << 0;
    QTest::newRow("config-is-a-fifo-then-interrupt")
        << Kind::configFifo << QList<int>{SIGINT} << window << false << 0;
    QTest::newRow("snapshot-interrupted")
        << Kind::fsmonitorHook << QList<int>{SIGINT} << snapshot << false << int(SIGINT);
    QTest::newRow("snapshot-terminated")
        << Kind::configFifo << QList<int>{SIGTERM} << snapshot << false << int(SIGTERM);
    // The probe itself ends with the program; what it started is its own.
    QTest::newRow("snapshot-killed-outright")
        << Kind::configFifo << QList<int>{SIGKILL} << snapshot << false << int(SIGKILL);
    // The hang-up is passed over, the next signal ends the program.
    QTest::newRow("snapshot-under-nohup")
        << Kind::configFifo << QList<int>{SIGHUP, SIGTERM} << snapshot << true << int(SIGTERM);
}

void TestWindowChildren::nothingOutlivesTheWindow() {
    QFETCH(Kind, kind);
    QFETCH(QList<int>, requests);
    QFETCH(QStringList, arguments);
    QFETCH(bool, hangUpIgnored);
    QFETCH(int, endedBy);
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    BlockedGitProbe::Project project(home + "/code/site", kind, dir.path());
    QVERIFY(project.ready);
    QFile manifest(home + "/code/site/package.json");
    QVERIFY(manifest.open(QIODevice::WriteOnly) && manifest.write("{}\n") == 3);
    manifest.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    if (hangUpIgnored) program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    program.start(DUSTREL_BINARY, arguments);
    QVERIFY(program.waitForStarted(10'000));

    // The scan is done and the background analysis has started git on the project.
    const bool blocked = project.waitUntilBlocked();
    const QList<pid_t> started = BlockedGitProbe::livingDescendants();
    if (blocked)
        for (int request : requests)
            ::kill(pid_t(program.processId()), request);
    const bool ended = program.waitForFinished(30'000);
    if (!ended)
        for (pid_t pid : started)
            ::kill(pid, SIGKILL);
    program.waitForFinished(5'000);
    const QList<pid_t> survivors = BlockedGitProbe::survivors(started);
    BlockedGitProbe::reapOrphans();

    QVERIFY2(blocked, qPrintable("the probe never blocked: " + program.readAllStandardError()));
    QVERIFY(started.size() >= (kind == Kind::fsmonitorHook ? 4 : 2)); // the program and git (and the hook)
    QVERIFY2(ended, "the program did not end");
    QCOMPARE(program.exitStatus(), endedBy == 0 ? QProcess::NormalExit : QProcess::CrashExit);
    QCOMPARE(program.exitCode(), endedBy);
    QCOMPARE(survivors, QList<pid_t>());
}

QTEST_GUILESS_MAIN(TestWindowChildren)
#include "tst_windowchildren.moc"
