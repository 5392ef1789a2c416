/*
 * Runs the built executable as a separate process and judges it from outside: titles and sizes
 * come from xwininfo, pixels from import, the rest from exit codes and error output. initTestCase
 * starts one X server and fills one fixture home, which all tests share, and sets the `home` and
 * `display` that every start of the program needs. Each test starts its own program, and cleanup
 * kills it if it still runs. Where a needed tool is missing, tests are skipped rather than failed.
 */
#include "FixtureFile.h"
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
    void closingTheWindowEndsTheProgram();
    void missingPlatformPluginIsNamed();

private:
    struct Window {
        QString id;
        QString title;
        QRect frame;
    };
    // The program's top-level window as the X server lists it, once its title
    // matches `title`; nothing when none does before the deadline.
    std::optional<Window> waitForWindow(const QRegularExpression& title, int seconds);
    QImage captureScreen();
    void startProgram();

    // Holds the fixture home, the screenshot and the closing script, and is removed together with
    // the test object.
    QTemporaryDir dir;
    QString home;
    QString display;
    QProcess server;
    // Reused by every test, so the program of one test must have ended before the next one starts
    // its own.
    QProcess program;
};

void TestXDisplay::initTestCase() {
    // A skip in initTestCase skips all tests of the class, so none of them runs without a display.
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) QSKIP("Xvfb is not installed");
    for (const char* tool : {"xwininfo", "import"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) QSKIP("the X screen tools are not installed");
    QVERIFY(dir.isValid());
    home = dir.filePath("home");
    // The four files add up to 52'000'100 bytes, which is the 52 MB in the example title further
    // down.
    writeFixture(home + "/.cache/tool/blob", 25'000'000);
    writeFixture(home + "/code/site/package.json", 100);
    writeFixture(home + "/code/site/node_modules/lib/index.js", 24'000'000);
    writeFixture(home + "/Documents/report.txt", 3'000'000);

    // The server names its display on the descriptor we give it.
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"});
    QVERIFY(server.waitForStarted(10'000));
    QByteArray number;
    // The number may arrive in pieces, so reading goes on until the line end, or until 15 seconds
    // pass without output.
    while (!number.contains('\n') && server.waitForReadyRead(15'000))
        number += server.readAllStandardOutput();
    // toInt gives 0 for text that is no number, so display 0, which is valid, has to be compared
    // as text.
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
        // A failed check leaves its test at once with the program still up, so it is ended here
        // without asking. QProcess refuses to start while its previous process runs.
        program.kill();
        program.waitForFinished(5'000);
    }
}

void TestXDisplay::startProgram() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("DISPLAY", display);
    // The xcb plugin is forced and the Wayland variable removed, so the window lands on the test's
    // X server even when the tests run inside a Wayland session.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(env);
    program.start(DUSTREL_BINARY, {});
    QVERIFY(program.waitForStarted(10'000));
}

// Lists the window tree about every 200 ms until a line fits. It gives up early when the program
// has ended, as no window can come then. The deadline is looked at only between rounds, so a slow
// xwininfo can stretch the wait.
std::optional<TestXDisplay::Window> TestXDisplay::waitForWindow(const QRegularExpression& title,
                                                                int seconds) {
    // A line of the tree: 0x400007 "Dustrel": ("dustrel" "dustrel")  1280x860+0+0  +0+0
    static const QRegularExpression line(
        "^\\s*(0x[0-9a-f]+) \"([^\"]*)\".*\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s");
    QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        QProcess tree;
        tree.start("xwininfo", {"-display", display, "-root", "-tree"});
        tree.waitForFinished(10'000);
        for (const QString& text : QString::fromUtf8(tree.readAllStandardOutput()).split('\n')) {
            const auto m = line.match(text);
            // Capture 1 is the window id, 2 the title, 3 and 4 the size, 5 and 6 the position. The
            // example line gives 0x400007, Dustrel, 1280x860 and 0,0.
            if (!m.hasMatch() || !title.match(m.captured(2)).hasMatch()) continue;
            // QRect wants the position before the size, while the line prints the size first;
            // hence the order 5, 6, 3, 4.
            const QRect frame(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(),
                              m.captured(4).toInt());
            // A window of 200 pixels or less in width is passed over even if its title fits.
            if (frame.width() > 200) return Window{m.captured(1), m.captured(2), frame};
        }
        QTest::qWait(200);
    }
    return std::nullopt;
}

QImage TestXDisplay::captureScreen() {
    const QString file = dir.filePath("screen.png");
    // The previous picture is removed first. If import fails there is then no file and the image
    // is null, instead of an old screen passing for a new one.
    QFile::remove(file);
    QProcess capture;
    capture.start("import", {"-display", display, "-window", "root", "png:" + file});
    capture.waitForFinished(30'000);
    return QImage(file);
}

void TestXDisplay::windowShows() {
    startProgram();
    // Anchored only at the end, so it fits the plain title as well as one with the scan's subtitle
    // in front.
    const auto window = waitForWindow(QRegularExpression("Dustrel$"), 60);
    QVERIFY2(window, qPrintable(QString::fromUtf8(program.readAllStandardError())));
    QCOMPARE(window->frame.size(), QSize(1280, 860));

    // Mapped comes before painted: capture until the window shows its screen.
    QImage shown;
    QDeadlineTimer deadline(30'000);
    do {
        const QImage screen = captureScreen();
        // A capture that failed has another size and ends the test here instead of being tried
        // again.
        QCOMPARE(screen.size(), QSize(1600, 1000));
        shown = screen.copy(window->frame);
    } while (RenderCheck::inkedPixels(shown) <= 5'000 && !deadline.hasExpired() && (QTest::qWait(200), true));
    // Asked once more because the loop also ends when its time runs out.
    QVERIFY(RenderCheck::inkedPixels(shown) > 5'000);
    QCOMPARE(program.state(), QProcess::Running);
}

void TestXDisplay::dashboardShowsTheScannedFigures() {
    startProgram();
    // The title carries the subtitle once a result is shown: "Scanned … · 52 MB in 0s — Dustrel".
    const auto window =
        waitForWindow(QRegularExpression("^Scanned .* · \\d+(\\.\\d+)? MB in \\d+s — Dustrel$"), 120);
    // On failure the message is what the program wrote to its error output, the best hint at why
    // no window came.
    QVERIFY2(window, qPrintable(QString::fromUtf8(program.readAllStandardError())));
    QCOMPARE(window->frame.size(), QSize(1280, 860));
    QImage shown;
    QDeadlineTimer deadline(30'000);
    do
        shown = captureScreen().copy(window->frame);
    while (RenderCheck::inkedPixels(shown) <= 50'000 && !deadline.hasExpired() && (QTest::qWait(200), true));
    // Ten times the ink that windowShows asks for, so a nearly empty window does not pass as a
    // dashboard.
    QVERIFY(RenderCheck::inkedPixels(shown) > 50'000);
}

// The window manager's close request, as the title bar's close button sends it.
void TestXDisplay::closingTheWindowEndsTheProgram() {
    // Only this test needs Python, so its absence skips this one alone.
    if (QStandardPaths::findExecutable("python3").isEmpty()) QSKIP("python3 is not installed");
    startProgram();
    const auto window = waitForWindow(QRegularExpression("Dustrel$"), 60);
    QVERIFY(window);
    const QString script = dir.filePath("close-window.py");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // No window manager is started on this server, so the script sends the WM_DELETE_WINDOW
    // message itself. The declared ctypes types matter: by default results are taken as int, which
    // would cut a 64-bit display pointer. The padding of 24 longs gives the event the full size of
    // an XEvent, which Xlib expects to read.
    file.write(R"(import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(2)
window = int(sys.argv[1], 16)
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]
event = Event()
event.message.type = 33  # ClientMessage
event.message.window = window
event.message.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.message.format = 32
event.message.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
)");
    // Closing writes out what is still buffered, so Python reads the whole script.
    file.close();

    QProcess close;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script opens its display with None, which makes Xlib take the name from this variable.
    env.insert("DISPLAY", display);
    close.setProcessEnvironment(env);
    close.start("python3", {script, window->id});
    QVERIFY(close.waitForFinished(30'000));
    // The script exits with 2 when it cannot open the display, which keeps that case apart from a
    // program that ignores the request.
    QCOMPARE(close.exitCode(), 0);

    QVERIFY(program.waitForFinished(30'000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// A platform Qt has no plugin for (Wayland without Qt's Wayland plugin) is
// named, not taken for a display that cannot be opened.
void TestXDisplay::missingPlatformPluginIsNamed() {
    // Does not use startProgram, which would force the xcb plugin. DISPLAY still names a working
    // server, so the unknown platform is the only obstacle.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    program.setProcessEnvironment(env);
    program.start(DUSTREL_BINARY, {});
    QVERIFY(program.waitForFinished(60'000));
    // Qt by itself aborts when the platform plugin is missing, which would count as a crash. The
    // program has to end in order, with code 1.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    static const QRegularExpression line(
        "^dustrel: could not find the Qt platform plugin \"no-such-platform\" "
        "\\(installed: [^)]*xcb[^)]*\\); --dump and --check-rules work "
        "without one\n$");
    // Nothing may stand before the message. The list in brackets may name further plugins but has
    // to contain xcb.
    QVERIFY2(line.match(err).hasMatch(), qPrintable(err));
}

QTEST_MAIN(TestXDisplay)
#include "tst_xdisplay.moc"
