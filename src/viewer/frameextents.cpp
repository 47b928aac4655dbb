#include "viewer/frameextents.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef PALOMITH_HAVE_XCB
#include "viewer/x11support.h"
#include <xcb/xcb.h>

#include <poll.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef PALOMITH_HAVE_XCB

namespace {

using x11support::Reply;
using x11support::atom;
using x11support::supported;
using x11support::qtConnection;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

Reply<xcb_get_geometry_reply_t> geometry(xcb_connection_t* c, xcb_window_t window)
{
    return Reply<xcb_get_geometry_reply_t>(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
}

// _NET_FRAME_EXTENTS: left, right, top, bottom in device pixels.
std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Device pixels; a frame is never anywhere near this large.
    for (int i = 0; i < 4; ++i) {
        if (v[i] > 10000)
            return std::nullopt;
    }
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// Waits on `c` for the window manager to set `extents` on `window`.
bool waitForExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            Reply<xcb_generic_event_t> event(raw);
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window == window && notify->atom == extents && notify->state == XCB_PROPERTY_NEW_VALUE)
                return true;
        }
        if (xcb_connection_has_error(c))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        if (::poll(&fd, 1, int(left)) < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

namespace frameextents {

std::optional<QMargins> request(QWindow* window, int timeoutMs)
{
    xcb_connection_t* qt = qtConnection();
    if (!window || !qt || !window->handle() || !window->isTopLevel())
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const Reply<xcb_get_geometry_reply_t> seenByQt = geometry(qt, id); // also a round trip: the
    // window and the properties Qt gave it so far (its decorations, its
    // type) are on the server before the window manager is asked.
    if (!seenByQt)
        return std::nullopt;
    const xcb_window_t root = seenByQt->root;
    const xcb_atom_t requestAtom = atom(qt, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(qt, "_NET_FRAME_EXTENTS");
    if (requestAtom == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !supported(qt, root, requestAtom))
        return std::nullopt;

    // Qt's own event reader takes every event on its connection: the
    // answer is awaited on a connection of our own, for this request only.
    Connection own(xcb_connect(nullptr, nullptr));
    if (!own || xcb_connection_has_error(own.get()))
        return std::nullopt;
    // The same display as Qt's: the same window, in the same place, under
    // the same root.
    const Reply<xcb_get_geometry_reply_t> seen = geometry(own.get(), id);
    if (!seen || seen->root != root || seen->x != seenByQt->x || seen->y != seenByQt->y
        || seen->width != seenByQt->width || seen->height != seenByQt->height)
        return std::nullopt;

    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (Reply<xcb_generic_error_t> error(xcb_request_check(
            own.get(), xcb_change_window_attributes_checked(own.get(), id, XCB_CW_EVENT_MASK, &mask)));
        error)
        return std::nullopt;

    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = requestAtom;
    xcb_send_event(own.get(), 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(own.get());

    if (!waitForExtents(own.get(), id, extents, timeoutMs))
        return std::nullopt;
    const std::optional<QMargins> device = readExtents(own.get(), id, extents);
    if (!device)
        return std::nullopt;
    // Rounded as Qt rounds the frame margins it reports later.
    const qreal ratio = window->devicePixelRatio();
    return QMargins(qRound(device->left() / ratio), qRound(device->top() / ratio), qRound(device->right() / ratio),
                    qRound(device->bottom() / ratio));
}

} // namespace frameextents

#else

namespace frameextents {

std::optional<QMargins> request(QWindow*, int)
{
    return std::nullopt;
}

} // namespace frameextents

#endif
