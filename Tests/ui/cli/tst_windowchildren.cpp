#include "BlockedGitProbe.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using BlockedGitProbe::Kind;

// The window as a user runs it (the built program, drawn off screen) on a home
// with a project whose git probe never returns: when the program is asked to
// quit, it ends, and so does every process it started.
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
    QTest::addColumn<int>("request"); // the signal that asks the program to end
    QTest::newRow("config-is-a-fifo-then-terminate") << Kind::configFifo << int(SIGTERM);
    QTest::newRow("fsmonitor-hook-then-hang-up") << Kind::fsmonitorHook << int(SIGHUP);
    QTest::newRow("config-is-a-fifo-then-interrupt") << Kind::configFifo << int(SIGINT);
}

void TestWindowChildren::nothingOutlivesTheWindow() {
    QFETCH(Kind, kind);
    QFETCH(int, request);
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
    program.start(DUSTREL_BINARY, {});
    QVERIFY(program.waitForStarted(10'000));

    // The scan is done and the background analysis has started git on the project.
    const bool blocked = project.waitUntilBlocked();
    const QList<pid_t> started = BlockedGitProbe::livingDescendants();
    if (blocked) ::kill(pid_t(program.processId()), request);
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
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(survivors, QList<pid_t>());
}

QTEST_GUILESS_MAIN(TestWindowChildren)
#include "tst_windowchildren.moc"
