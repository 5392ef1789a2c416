/*
 * Starts a private Xvfb server and the built executable as child processes, then looks at the
 * window from outside with xwininfo and import. initTestCase prepares the server, the display name
 * and the fixture home once, and startProgram relies on all three. waitForWindow supplies the
 * frame by which the captured screen is cut down to the program's window. After each test cleanup
 * ends the program, while the server stays up until cleanupTestCase.
 */
#include "RenderCheck.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The program as a user starts it: the built executable on a real X server
// (Xvfb started here), with HOME at a fixture home; the screen is captured.
class TestXDisplay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void windowShows();
    void dashboardShowsTheScannedFigures();

private:
    struct Window {
        QString title;
        QRect frame;
    };
    // The program's top-level window as the X server lists it, once its title
    // matches `title`; nothing when none does before the deadline.
    std::optional<Window> waitForWindow(const QRegularExpression& title, int seconds);
    QImage captureScreen();
    void startProgram();

    // Declared before the processes, so it is destroyed after them and the fixture home outlasts
    // the program.
    QTemporaryDir dir;
    QString home;
    QString display;
    QProcess server;
    QProcess program;
};

namespace {

// Makes the parent directories and fills the file with one repeated letter. The path needs a
// slash, as the part before the last one becomes the directory. The content is built in memory and
// its size passes through int, so this suits sizes of some megabytes.
void write(const QString& path, qint64 bytes) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    // A short write counts as a failure too, since the fixture sizes matter. qFatal stops the
    // whole run, while a QVERIFY here would only leave this helper.
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(int(bytes), 'z')) != bytes)
        qFatal("cannot write fixture");
}

} // namespace

void TestXDisplay::initTestCase() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) QSKIP("Xvfb is not installed");
    // Both tools are looked for before anything starts, so a machine without them gets a skip and
    // no stray server.
    for (const char* tool : {"xwininfo", "import"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) QSKIP("the X screen tools are not installed");
    QVERIFY(dir.isValid());
    home = dir.filePath("home");
    // Together 52'000'100 bytes, so a scan that counts every file comes to about 52 MB.
    write(home + "/.cache/tool/blob", 25'000'000);
    write(home + "/code/site/package.json", 100);
    write(home + "/code/site/node_modules/lib/index.js", 24'000'000);
    write(home + "/Documents/report.txt", 3'000'000);

    // The server names its display on the descriptor we give it.
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"});
    QVERIFY(server.waitForStarted(10'000));
    QByteArray number;
    // Waits for a whole line, because half a number would name another display: "1" could be the
    // start of "12".
    while (!number.contains('\n') && server.waitForReadyRead(15'000))
        number += server.readAllStandardOutput();
    // Text that is no number also converts to 0, so a real 0 is recognised by its text.
    QVERIFY2(number.trimmed().toInt() > 0 || number.trimmed() == "0", number.constData());
    display = ":" + QString::fromLatin1(number.trimmed());
}

void TestXDisplay::cleanupTestCase() {
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        server.waitForFinished(5'000);
    }
}

void TestXDisplay::cleanup() {
    if (program.state() != QProcess::NotRunning) {
        // The program may still be running when a test ends or fails; it has to be gone before the
        // same QProcess can start again.
        program.kill();
        program.waitForFinished(5'000);
    }
}

void TestXDisplay::startProgram() {
    // Builds on the inherited environment, so library paths and the like stay, and replaces only
    // what ties the program to the real home and screen.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(env);
    program.start(DUSTREL_BINARY, {});
    QVERIFY(program.waitForStarted(10'000));
}

// Polls the server's window tree and returns the first line whose title and width fit. An empty
// result means that the time ran out or that the program ended, and the program's error output
// helps to tell which.
std::optional<TestXDisplay::Window> TestXDisplay::waitForWindow(const QRegularExpression& title,
                                                                int seconds) {
    // A line of the tree: 0x400007 "Dustrel": ("dustrel" "dustrel")  1280x860+0+0  +0+0
    static const QRegularExpression line(
        "^\\s*0x[0-9a-f]+ \"([^\"]*)\".*\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s");
    QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        QProcess tree;
        tree.start("xwininfo", {"-display", display, "-root", "-tree"});
        tree.waitForFinished(10'000);
        for (const QString& text : QString::fromUtf8(tree.readAllStandardOutput()).split('\n')) {
            const auto m = line.match(text);
            if (!m.hasMatch() || !title.match(m.captured(1)).hasMatch()) continue;
            // The captures are title, width, height, x and y in that order, while QRect takes x
            // and y first.
            const QRect frame(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(),
                              m.captured(3).toInt());
            // Requires more than 200 pixels in width, so a tiny window with a fitting title is not
            // returned.
            if (frame.width() > 200) return Window{m.captured(1), frame};
        }
        QTest::qWait(200);
    }
    return std::nullopt;
}

QImage TestXDisplay::captureScreen() {
    const QString file = dir.filePath("screen.png");
    // Without this a failed import would leave the last picture in place and it would be loaded
    // again.
    QFile::remove(file);
    QProcess capture;
    capture.start("import", {"-display", display, "-window", "root", "png:" + file});
    capture.waitForFinished(30'000);
    return QImage(file);
}

void TestXDisplay::windowShows() {
    startProgram();
    const auto window = waitForWindow(QRegularExpression("Dustrel$"), 60);
    QVERIFY2(window, qPrintable(QString::fromUtf8(program.readAllStandardError())));
    // The frame is used below to cut the window out of the picture, so its size is settled first.
    QCOMPARE(window->frame.size(), QSize(1280, 860));

    const QImage screen = captureScreen();
    // The size given to Xvfb at its start. A null image from a failed capture is caught here,
    // before its pixels are counted.
    QCOMPARE(screen.size(), QSize(1600, 1000));
    const QImage shown = screen.copy(window->frame);
    QVERIFY(RenderCheck::inkedPixels(shown) > 5'000);
    QCOMPARE(program.state(), QProcess::Running);
}

void TestXDisplay::dashboardShowsTheScannedFigures() {
    QSKIP("needs the scan life cycle of the application model");
    startProgram();
    // The title carries the subtitle once a result is shown: "Scanned … · 52 MB in 0s — Dustrel".
    const auto window =
        waitForWindow(QRegularExpression("^Scanned .* · \\d+(\\.\\d+)? MB in \\d+s — Dustrel$"), 120);
    QVERIFY2(window, qPrintable(QString::fromUtf8(program.readAllStandardError())));
    QCOMPARE(window->frame.size(), QSize(1280, 860));
    const QImage shown = captureScreen().copy(window->frame);
    QVERIFY(RenderCheck::inkedPixels(shown) > 50'000);
}

QTEST_MAIN(TestXDisplay)
#include "tst_xdisplay.moc"
