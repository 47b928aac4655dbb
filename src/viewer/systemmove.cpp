/*
 * Under X11, asks the window manager to move a window by sending an EWMH _NET_WM_MOVERESIZE client
 * message to the window's root: startFrom begins a move at the press point, and cancel withdraws
 * one. Both use Qt's own XCB connection and look up the root and the atom on every call. Built
 * without XCB, both do nothing and startFrom reports false.
 */
#include "viewer/systemmove.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#ifdef PALOMITH_HAVE_XCB
#include "viewer/x11support.h"
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef PALOMITH_HAVE_XCB

namespace {

using x11support::Reply;
using x11support::atom;
using x11support::supported;
using x11support::qtConnection;

// _NET_WM_MOVERESIZE directions and sources, as EWMH numbers them.
constexpr std::uint32_t kMove = 8;
constexpr std::uint32_t kCancel = 11;
constexpr std::uint32_t kLeftButton = 1;
constexpr std::uint32_t kFromApplication = 1;

// Asks the server for the window's tree; a failed reply gives NONE, and the callers then give up.
xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The X server counts in device pixels from each screen's origin, which
// scaling leaves where it is.
QPoint nativePosition(const QWindow* window, QPoint logical)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return logical;
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = window->devicePixelRatio();
    // With the screen at (1920,0), ratio 2 and logical (2020,50), the offset (100,50) becomes
    // (200,100), sent as (2120,100).
    const QPoint offset = logical - origin;
    return origin + QPoint(qRound(offset.x() * ratio), qRound(offset.y() * ratio));
}

void sendMoveResize(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                    QPoint at, std::uint32_t direction)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    // The five 32-bit values are x, y, direction, button and source.
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = std::uint32_t(at.x());
    event.data.data32[1] = std::uint32_t(at.y());
    event.data.data32[2] = direction;
    event.data.data32[3] = kLeftButton;
    event.data.data32[4] = kFromApplication;
    // Sent to the root with the substructure masks, as EWMH asks of messages meant for the window
    // manager.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

namespace systemmove {

bool startFrom(QWindow* window, QPoint pressGlobal)
{
    xcb_connection_t* c = qtConnection();
    if (!window || !c || !window->handle())
        return false;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c, id);
    const xcb_atom_t moveResize = atom(c, "_NET_WM_MOVERESIZE");
    // Only startFrom checks supported(); cancel sends its message whether or not the manager lists
    // the atom.
    if (root == XCB_WINDOW_NONE || moveResize == XCB_ATOM_NONE || !supported(c, root, moveResize))
        return false;
    // The window manager takes the pointer over: our hold on it (since the
    // press) must go first.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    sendMoveResize(c, root, id, moveResize, nativePosition(window, pressGlobal), kMove);
    xcb_flush(c);
    return true;
}

void cancel(QWindow* window)
{
    xcb_connection_t* c = qtConnection();
    if (!window || !c || !window->handle())
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c, id);
    const xcb_atom_t moveResize = atom(c, "_NET_WM_MOVERESIZE");
    if (root == XCB_WINDOW_NONE || moveResize == XCB_ATOM_NONE)
        return;
    // Position (0,0) with the cancel direction.
    sendMoveResize(c, root, id, moveResize, QPoint(), kCancel);
    xcb_flush(c);
}

} // namespace systemmove

#else

namespace systemmove {

bool startFrom(QWindow*, QPoint)
{
    // Without X11 support the caller falls back to moving the window itself.
    return false;
}

void cancel(QWindow*)
{
}

} // namespace systemmove

#endif
