#include "RealDisplay.h"
#include "RunningCleanup.h"

#include <QtTest>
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
    RunningCleanup cleanup;
    QVERIFY(QTest::qWaitForWindowExposed(cleanup.window));
    QVERIFY(cleanup.underWay());
    MainWindow* window = cleanup.window;
    QCOMPARE(cleanup.endAfter([window] { pressCloseButton(window); }), 0);
    // The removal under way finished; none started after it.
    QCOMPARE(cleanup.removals(), 1);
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
