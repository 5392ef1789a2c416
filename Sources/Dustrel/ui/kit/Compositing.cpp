/*
 * Asks the X server whether a compositing manager is running, by looking up the owner of a
 * selection named after the screen. Other platforms, and any failure to get an answer, count as
 * composited.
 */
#include "ui/kit/Compositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

bool Compositing::active() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true; // Wayland always composes
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    // ":0.1" gives screen 1 and ":0" leaves 0. A dot before the last colon belongs to the host
    // name and is passed over.
    if (const int dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = std::atoi(display.constData() + dot + 1);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom) return true;
    const xcb_atom_t selection = atom->atom;
    // xcb allocates replies with malloc and leaves them to the caller, so the id is copied out
    // first.
    std::free(atom);
    if (selection == XCB_ATOM_NONE) return false; // no one ever made the name: no manager
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner) return true;
    const bool owned = owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}
