/*
 * Watches a whole X screen over its own xcb connection. Event selections on the root and on each
 * window it learns of feed drain, which hands every event to track. Track keeps a tree of windows
 * from create, configure, reparent, map, unmap and destroy events, and records each window's outer
 * rectangle when it first becomes viewable. Changed is emitted once per batch, and waitUntil runs
 * a local event loop on it, while titledWindows instead walks the live window tree with blocking
 * queries.
 */
#include "xscreen.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace x11 {

Screen::Screen()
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

    // Windows made, mapped, moved and destroyed below the root, and the
    // window manager's own properties on it.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Root-level create and reparent events lead drain to watch each new child, which in turn
    // extends the following one level deeper.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // Drawing anywhere on the screen, where the server has the extension.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (damage && damage->present) {
        xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
            m_connection, xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr);
        if (version) {
            // NonEmpty reports only when the damaged region turns from empty to non-empty. Drain
            // therefore subtracts all damage after each report; without that, a second drawing
            // would send nothing.
            m_damage = xcb_generate_id(m_connection);
            xcb_damage_create(m_connection, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            m_damageEvent = damage->first_event;
        }
        std::free(version);
    }
    xcb_flush(m_connection);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &Screen::drain);
}

void Screen::drain()
{
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const std::uint8_t type = event->response_type & 0x7f;
        // m_damageEvent is 0 without the extension, which keeps the sum from matching a core event
        // type.
        if (m_damageEvent && type == m_damageEvent + XCB_DAMAGE_NOTIFY)
            xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE); // report the next drawing too
        else if (type == XCB_CREATE_NOTIFY)
            watch(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
        else if (type == XCB_REPARENT_NOTIFY)
            watch(reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window);
        // What a window manager sends (a configure in root coordinates) is
        // not what the server did.
        if (!(event->response_type & 0x80))
            track(event, type);
        std::free(event);
        any = true;
    }
    // Sends the damage subtracts and event selections made while draining, which could otherwise
    // wait in xcb's buffer until a later request.
    xcb_flush(m_connection);
    if (any)
        emit changed();
}

void Screen::watch(std::uint32_t window)
{
    // Its title, map state and size, also once a window manager has put
    // it into a frame.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE
                             | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The parent's substructure selection reports this window too, so one change can arrive twice;
    // track reaches the same state either way.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
}

namespace {

// X sizes exclude the border on every side, while x/y is the outer corner: 100x50 with border 2
// becomes 104x54 at the same position.
QRect withBorder(int x, int y, int width, int height, int border)
{
    return QRect(x, y, width + 2 * border, height + 2 * border);
}

} // namespace

void Screen::track(const void* event, std::uint8_t type)
{
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        const auto* e = static_cast<const xcb_create_notify_event_t*>(event);
        m_tree.insert(e->window, Node{e->parent, withBorder(e->x, e->y, e->width, e->height, e->border_width), false});
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* e = static_cast<const xcb_configure_notify_event_t*>(event);
        if (m_tree.contains(e->window))
            m_tree[e->window].rect = withBorder(e->x, e->y, e->width, e->height, e->border_width);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        // A window made before the watcher is known from here on (its map
        // state is what matters, and a window manager maps it after this).
        const auto* e = static_cast<const xcb_reparent_notify_event_t*>(event);
        // operator[] inserts a default Node for an unknown window. Such a window has a position
        // but a 0x0 size until a configure event arrives.
        Node& node = m_tree[e->window];
        node.parent = e->parent;
        node.rect.moveTopLeft(QPoint(e->x, e->y));
        noteViewable();
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto* e = static_cast<const xcb_map_notify_event_t*>(event);
        if (m_tree.contains(e->window))
            m_tree[e->window].mapped = true;
        // Mapping a frame can make its already mapped child viewable, so every window is
        // rechecked, not only this one.
        noteViewable();
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* e = static_cast<const xcb_unmap_notify_event_t*>(event);
        // Unmapping leaves m_firstViewable alone, so it keeps only the first time.
        if (m_tree.contains(e->window))
            m_tree[e->window].mapped = false;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        m_tree.remove(static_cast<const xcb_destroy_notify_event_t*>(event)->window);
        break;
    default:
        break;
    }
}

void Screen::noteViewable()
{
    // Each mapped window without a record climbs its parent links up to a child of the root, and a
    // missing or unmapped ancestor stops the climb. For example, with client C mapped in frame F
    // and F mapped on the root, C records F's rect, which is F's place on the root with border. A
    // window that is not viewable yet is tried again on the next map or reparent.
    for (auto it = m_tree.cbegin(); it != m_tree.cend(); ++it) {
        if (!it->mapped || m_firstViewable.contains(it.key()))
            continue;
        // Viewable when it and every window above it up to the root are
        // mapped; the outermost of them is what the screen shows.
        std::uint32_t top = it.key();
        bool viewable = true;
        while (viewable && m_tree.value(top).parent != m_root) {
            const auto parent = m_tree.constFind(m_tree.value(top).parent);
            viewable = parent != m_tree.cend() && parent->mapped;
            if (viewable)
                top = parent.key();
        }
        // The rect is copied, so later moves of the top window leave the record as it was.
        if (viewable)
            m_firstViewable.insert(it.key(), m_tree.value(top).rect);
    }
}

std::optional<QRect> Screen::firstViewableOuter(std::uint32_t window) const
{
    const auto it = m_firstViewable.constFind(window);
    return it == m_firstViewable.cend() ? std::nullopt : std::optional<QRect>(*it);
}

bool Screen::follows(std::uint32_t window)
{
    // The tree holds only windows seen in an event, and drain has already issued and flushed their
    // selection. The GetInputFocus reply comes only after the server has handled all earlier
    // requests on this connection; events read while waiting stay queued until the next drain.
    if (!m_connection || !m_tree.contains(window))
        return false;
    // The server has taken the watch on it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return true;
}

bool Screen::waitUntil(const std::function<bool()>& done, int timeoutMs, const QProcess* process)
{
    if (done())
        return true;
    QEventLoop loop;
    bool met = false;
    auto check = [&] {
        if (done()) {
            met = true;
            loop.quit();
            return;
        }
        // Reading the windows may have taken events off the connection
        // without their notice: look at those too.
        QMetaObject::invokeMethod(this, &Screen::drain, Qt::QueuedConnection);
    };
    // The loop is the context of both connections and the timer, so they end when it goes out of
    // scope.
    connect(this, &Screen::changed, &loop, check);
    if (process)
        connect(process, &QProcess::finished, &loop, check);
    // On timeout, met stays false and a last call to done() decides the result.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Events already in xcb's queue would not make the socket readable again, so one drain is
    // queued before the loop starts.
    QMetaObject::invokeMethod(this, &Screen::drain, Qt::QueuedConnection);
    loop.exec();
    return met || done();
}

Screen::~Screen()
{
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t Screen::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const std::uint32_t result = reply->atom;
    std::free(reply);
    return result;
}

qint64 Screen::pidOf(std::uint32_t window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    qint64 pid = 0;
    // Only exactly one 32-bit value counts; a missing property or one of another type leaves 0.
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

QMargins Screen::frameOf(std::uint32_t window)
{
    const std::uint32_t extents = atom("_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QMargins frame;
    // All four values must be present (16 bytes). The property holds left, right, top, bottom,
    // hence indexes 0, 2, 1, 3 for QMargins.
    if (reply && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, top, right, bottom
    }
    std::free(reply);
    return frame;
}

QString Screen::titleOf(std::uint32_t window)
{
    // The UTF-8 name that Qt sets, else the old Latin-1 one.
    const std::uint32_t utf8 = atom("UTF8_STRING");
    const std::uint32_t netName = atom("_NET_WM_NAME");
    // Reads up to 4096 32-bit units, i.e. 16384 bytes; a reply type of NONE means the property is
    // absent.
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
    // WM_NAME is tried only when _NET_WM_NAME is absent. A null QString means neither exists,
    // which collect uses to skip the window.
    const QByteArray name = read(netName, utf8, &found);
    if (found)
        return QString::fromUtf8(name);
    const QByteArray old = read(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, &found);
    return found ? QString::fromLatin1(old) : QString();
}

void Screen::collect(std::uint32_t window, QList<TopLevel>& out)
{
    // Walks depth first: each child is checked and then searched itself, so titled windows nested
    // in others, such as a client in a frame, are found. A failed query ends only that branch.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        const xcb_window_t child = children[i];
        const QString title = titleOf(child);
        if (!title.isNull()) {
            TopLevel w;
            w.id = child;
            w.title = title;
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, child), nullptr);
            // This is the server's current map state, not the event-built tree.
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
            w.pid = pidOf(child);
            // Watching each window found covers windows made before the watcher, which never sent
            // it a create event; selecting the same mask again changes nothing.
            watch(child);
            out.append(w);
        }
        collect(child, out);
    }
    std::free(tree);
}

QList<TopLevel> Screen::titledWindows()
{
    QList<TopLevel> out;
    if (m_connection)
        collect(m_root, out);
    return out;
}

QList<TopLevel> Screen::viewableWithTitle(const QString& title)
{
    QList<TopLevel> out;
    for (const TopLevel& w : titledWindows()) {
        if (w.viewable && w.title == title)
            out.append(w);
    }
    return out;
}

QList<TopLevel> Screen::windowsOf(qint64 pid)
{
    QList<TopLevel> out;
    for (const TopLevel& w : titledWindows()) {
        // pid 0 also matches every titled window that has no _NET_WM_PID.
        if (w.pid == pid)
            out.append(w);
    }
    return out;
}

bool Screen::requestClose(std::uint32_t window)
{
    if (!m_connection)
        return false;
    xcb_client_message_event_t event;
    // Zeroing covers padding and unused data words, since all 32 bytes are sent.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask delivers the message to the window's creator. The checked request lets
    // xcb_request_check wait for an error, so true means the server took the event, not that the
    // window closed.
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
    const bool sent = error == nullptr;
    std::free(error);
    return sent;
}

} // namespace x11
