#include "xwindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

XDisplay::XDisplay()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = it.data->root;
}

XDisplay::~XDisplay()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t XDisplay::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const std::uint32_t result = reply->atom;
    std::free(reply);
    return result;
}

QMargins XDisplay::frameOf(std::uint32_t window)
{
    const std::uint32_t extents = atom("_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QMargins frame;
    if (reply && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, top, right, bottom
    }
    std::free(reply);
    return frame;
}

QString XDisplay::titleOf(std::uint32_t window)
{
    // The UTF-8 name that Qt sets, else the old Latin-1 one.
    const std::uint32_t utf8 = atom("UTF8_STRING");
    const std::uint32_t netName = atom("_NET_WM_NAME");
    auto read = [&](std::uint32_t property, std::uint32_t type, bool* found) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr);
        QByteArray bytes;
        *found = reply && reply->type != XCB_ATOM_NONE;
        if (*found)
            bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return bytes;
    };
    bool found = false;
    const QByteArray name = read(netName, utf8, &found);
    if (found)
        return QString::fromUtf8(name);
    const QByteArray old = read(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, &found);
    return found ? QString::fromLatin1(old) : QString();
}

void XDisplay::collect(std::uint32_t window, QList<XTopLevel>& out)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        const xcb_window_t child = children[i];
        const QString title = titleOf(child);
        if (!title.isNull()) {
            XTopLevel w;
            w.id = child;
            w.title = title;
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, child), nullptr);
            w.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, child), nullptr);
            xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, child, m_root, 0, 0), nullptr);
            if (geometry && origin)
                w.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            std::free(geometry);
            std::free(origin);
            w.frame = frameOf(child);
            out.append(w);
        }
        collect(child, out);
    }
    std::free(tree);
}

QList<XTopLevel> XDisplay::titledWindows()
{
    QList<XTopLevel> out;
    if (m_connection)
        collect(m_root, out);
    return out;
}

QList<XTopLevel> XDisplay::viewableWithTitle(const QString& title)
{
    QList<XTopLevel> out;
    for (const XTopLevel& w : titledWindows()) {
        if (w.viewable && w.title == title)
            out.append(w);
    }
    return out;
}

bool XDisplay::requestClose(std::uint32_t window)
{
    if (!m_connection)
        return false;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
    const bool sent = error == nullptr;
    std::free(error);
    return sent;
}
