#include "RealDisplay.h"
#include "ShellFixture.h"
#include "app/BackgroundTask.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SheetPresenter.h"

#include <QApplication>
#include <QtTest>
#include <atomic>
#include <semaphore>
#include <xcb/xcb.h>

// The window manager's close button on the main window while a cleanup runs:
// the running sheet blocks the window, yet the click is not lost. As with
// Quit, the program ends when the step under way has finished.
class TestCloseDuringCleanup : public QObject {
    Q_OBJECT
private slots:
    void closeButtonEndsAfterTheStepUnderWay();
};

namespace {

bool started = false;

// What the title bar's close button sends: WM_DELETE_WINDOW in WM_PROTOCOLS.
void pressCloseButton(QWidget* window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

} // namespace

void TestCloseDuringCleanup::closeButtonEndsAfterTheStepUnderWay() {
    if (!started) QSKIP("no X server with a window manager");
    QTemporaryDir dir;
    auto state = std::make_shared<ShellFixture::Services>();
    state->result = ShellFixture::sampleResult();
    AppServices services = ShellFixture::services(dir, state);
    // A stand-in removal that runs until the test lets it finish.
    auto release = std::make_shared<std::binary_semaphore>(0);
    auto steps = std::make_shared<std::atomic<int>>(0);
    services.clean = [release, steps](const CleanupItem&, const QStringList&) {
        ++*steps;
        release->acquire();
        return Shell::RunResult{true, QString()};
    };
    auto* model = new AppModel(services);
    auto* window = new MainWindow(model);
    model->setResult(state->result);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    model->beginCleanup(state->result.items);
    model->runCleanup();
    QTRY_COMPARE(steps->load(), 1);
    QTRY_VERIFY(window->sheets()->cleanupHost() && window->sheets()->cleanupHost()->isVisible());

    QTimer::singleShot(0, window, [window] { pressCloseButton(window); });
    // Only a failure waits this long: the click was lost.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(30'000);
    const int code = QApplication::exec();
    watchdog.stop();

    // As the program does once its event loop has ended: the views, then the model.
    delete window;
    delete model;
    release->release();
    BackgroundTask::pool().waitForDone();
    QCOMPARE(code, 0);
    // The removal under way finished; none started after it.
    QCOMPARE(steps->load(), 1);
}

int main(int argc, char** argv) {
    // The test's own X server with a window manager, before Qt chooses its
    // platform (the test runner asks for the offscreen one, which has no close button).
    RealDisplay server;
    started = server.start();
    if (!started) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!started) qInfo("skipping: %s", qPrintable(server.missing));
    TestCloseDuringCleanup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closeduringcleanup.moc"
