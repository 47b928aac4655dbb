/*
 * Reads one window's properties and geometry over its own xcb connection and turns the replies
 * into Qt values. Each getter is a blocking round trip: atoms are interned first, and one shared
 * reader decodes 32-bit property values. Nothing is cached beyond the connection, the window and
 * the root. XWatch opens a second connection that selects property and structure events on the
 * window and re-emits them as Qt signals whenever its socket turns readable.
 */
#include "xclient.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace x11 {

namespace {

// Frees one xcb reply with std::free when the scope ends. Copying is deleted so the reply is freed
// once, and a null reply must be tested with operator bool before use.
template <typename T>
struct Reply {
    T* p = nullptr;
    explicit Reply(T* r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

} // namespace

XClient::XClient(std::uint32_t window)
    : m_w(window)
{
    int screen = 0;
    // On failure xcb_connect still returns a connection object that must be disconnected; m_c then
    // stays null, so isOpen() is false.
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    m_c = c;
    m_root = it.data->root;
}

XClient::~XClient()
{
    if (m_c)
        xcb_disconnect(m_c);
}

std::uint32_t XClient::atom(const char* name)
{
    // only_if_exists is 0, so an unknown name is created rather than refused; 0 comes back only
    // when the reply is missing.
    Reply r(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : 0;
}

QString XClient::atomName(std::uint32_t a)
{
    Reply r(xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, a), nullptr));
    return r ? QString::fromLatin1(xcb_get_atom_name_name(r.p), xcb_get_atom_name_name_length(r.p)) : QString();
}

QList<std::uint32_t> XClient::cardinals(std::uint32_t window, const char* property, std::uint32_t type)
{
    QList<std::uint32_t> out;
    // Reads up to 1024 32-bit units from offset 0, and any other format gives an empty list. The
    // length is counted in bytes, so 16 bytes yield 4 entries.
    Reply r(xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, atom(property), type, 0, 1024), nullptr));
    if (r && r->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
        for (int i = 0; i < xcb_get_property_value_length(r.p) / 4; ++i)
            out << v[i];
    }
    return out;
}

QStringList XClient::netWmState()
{
    QStringList s;
    for (std::uint32_t a : cardinals(m_w, "_NET_WM_STATE", XCB_ATOM_ATOM))
        s << atomName(a);
    return s;
}

bool XClient::maximized()
{
    const QStringList s = netWmState();
    return s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"))
        && s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"));
}

QStringList XClient::allowedActions()
{
    QStringList s;
    for (std::uint32_t a : cardinals(m_w, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM))
        s << atomName(a);
    return s;
}

bool XClient::managed()
{
    const std::uint32_t a = atom("WM_STATE");
    // Only whether the reply's type is WM_STATE itself is checked, never the value.
    Reply r(xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, m_w, a, a, 0, 2), nullptr));
    return r && r->type == a;
}

bool XClient::windowManagerRuns()
{
    return !cardinals(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
}

std::optional<Extents> XClient::frameExtents()
{
    const QList<std::uint32_t> v = cardinals(m_w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (v.size() != 4)
        return std::nullopt;
    return Extents{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

NormalHints XClient::normalHints()
{
    // XSizeHints: flags, x, y, width, height, min w/h, max w/h, ...
    NormalHints h;
    const QList<std::uint32_t> v = cardinals(m_w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
    if (v.size() < 9)
        return h;
    // Bits 4 and 5 are the minimum and maximum size flags. For example, flags 0x30 with v[5..8] =
    // 100, 50, 800, 600 give min 100x50 and max 800x600.
    constexpr std::uint32_t minSize = 1u << 4;
    constexpr std::uint32_t maxSize = 1u << 5;
    if (v[0] & minSize)
        h.min = QSize(int(v[5]), int(v[6]));
    if (v[0] & maxSize)
        h.max = QSize(int(v[7]), int(v[8]));
    return h;
}

QRect XClient::clientGeometry()
{
    Reply g(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_w), nullptr));
    // Geometry x/y are relative to the parent, which is a frame under a window manager, so the
    // origin comes from translating (0,0) into root coordinates.
    Reply t(xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, m_w, m_root, 0, 0), nullptr));
    if (!g || !t)
        return {};
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

QRect XClient::outerGeometry()
{
    const QRect c = clientGeometry();
    const std::optional<Extents> e = frameExtents();
    // Client (100,80 640x480) with left 2, right 2, top 30 and bottom 2 grows to (98,50 644x512).
    return e ? c.adjusted(-e->left, -e->top, e->right, e->bottom) : c;
}

QRect XClient::rootGeometry()
{
    Reply g(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_root), nullptr));
    return g ? QRect(0, 0, g->width, g->height) : QRect();
}

XWatch::XWatch(std::uint32_t window, QObject* parent)
    : QObject(parent)
    , m_w(window)
{
    // A separate connection keeps these events apart from XClient's replies, and the flush sends
    // the selection before the notifier starts.
    m_c = xcb_connect(nullptr, nullptr);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, m_w, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_c);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XWatch::drain);
}

XWatch::~XWatch()
{
    m_notifier.reset();
    xcb_disconnect(m_c);
}

void XWatch::requestSize(int width, int height)
{
    const std::uint32_t values[] = {std::uint32_t(width), std::uint32_t(height)};
    xcb_configure_window(m_c, m_w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(m_c);
}

void XWatch::drain()
{
    bool any = false;
    // One notifier wakeup can cover several events, so all queued ones are taken without blocking.
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
        switch (e->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            // This round trip can read more events into xcb's queue; the loop keeps polling, so
            // they are handled in the same pass.
            Reply r(xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, p->atom), nullptr));
            emit propertyChanged(r ? QString::fromLatin1(xcb_get_atom_name_name(r.p), xcb_get_atom_name_name_length(r.p))
                                   : QString());
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            // Coordinates are parent-relative for server events and in root coordinates for
            // synthetic ones from a window manager.
            emit configured(QRect(c->x, c->y, c->width, c->height));
            break;
        }
        default:
            break;
        }
        std::free(e);
        any = true;
    }
    if (any)
        emit changed();
}

} // namespace x11
