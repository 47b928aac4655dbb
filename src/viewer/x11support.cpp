/*
 * Helpers for X11 requests that Qt has no API for. They take Qt's own XCB connection, intern atoms
 * by name, and check the window manager's _NET_SUPPORTED list on a root window.
 */
#include "viewer/x11support.h"

#ifdef PALOMITH_HAVE_XCB

#include <QGuiApplication>

#include <cstdint>
#include <cstring>

namespace x11support {

xcb_connection_t* qtConnection()
{
    // qGuiApp is null before the application object exists, and nativeInterface gives null off
    // X11, so either way the caller gets a null connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted)
{
    const xcb_atom_t netSupported = atom(c, "_NET_SUPPORTED");
    // Asks for at most 4096 32-bit units of the list. An absent property, or one not in 32-bit
    // format, counts as unsupported.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, netSupported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes hold 3 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == wanted)
            return true;
    }
    return false;
}

} // namespace x11support

#endif
