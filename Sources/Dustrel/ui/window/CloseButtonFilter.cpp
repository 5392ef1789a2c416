/*
 * Looks at native X11 events before Qt does and takes over a single case: a close request for this
 * window while a removal runs and no other main window is open. That request goes to
 * WindowedApp::requestEnd() and is kept from Qt; everything else passes through. The constructor
 * fetches the two atoms the filter compares against, and a zero deleteWindow switches it off.
 */
#include "ui/window/CloseButtonFilter.h"

#include "ui/window/MainWindow.h"
#include "ui/window/WindowedApp.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

quint32 atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (!reply) return 0;
    const quint32 value = reply->atom;
    // The reply is allocated by xcb and belongs to the caller.
    std::free(reply);
    return value;
}

} // namespace

CloseButtonFilter::CloseButtonFilter(QWidget* window, AppModel* model) : window(window), model(model) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    protocols = atom(connection, "WM_PROTOCOLS");
    deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    qApp->installNativeEventFilter(this);
}

bool CloseButtonFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!deleteWindow || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client: 161 & 127 gives 33, a client message.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != protocols || request->data.data32[0] != deleteWindow ||
        WId(request->window) != window->internalWinId())
        return false;
    // Any other close goes Qt's way: MainWindow::closeEvent ends the program
    // with the last window, or only that window goes.
    if (!WindowedApp::removing(*model) || MainWindow::openWindows() != 1) return false;
    WindowedApp::requestEnd(model);
    return true;
}
