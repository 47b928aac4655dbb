#pragma once
// One client window as the X server and the window manager see it, read
// over an xcb connection of the test's own (nothing Qt caches gets in the
// way), and its property and configure notifications delivered into the Qt
// event loop, so that a test can QSignalSpy::wait on what the window
// manager did.

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace x11 {

struct NormalHints {
    std::optional<QSize> min;
    std::optional<QSize> max;
};

struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class XClient {
public:
    explicit XClient(std::uint32_t window);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isOpen() const { return m_c != nullptr; }
    std::uint32_t window() const { return m_w; }
    std::uint32_t root() const { return m_root; }

    // _NET_WM_STATE as atom names (_NET_WM_STATE_MAXIMIZED_VERT, ...).
    QStringList netWmState();
    bool maximized();
    // _NET_FRAME_EXTENTS, set by the window manager.
    std::optional<Extents> frameExtents();
    // WM_NORMAL_HINTS minimum and maximum.
    NormalHints normalHints();
    // _NET_WM_ALLOWED_ACTIONS as atom names.
    QStringList allowedActions();
    // WM_STATE is present: a window manager took the window.
    bool managed();
    // In root coordinates; device pixels.
    QRect clientGeometry();
    QRect outerGeometry();
    QRect rootGeometry();

    // Whether a window manager runs on the display.
    bool windowManagerRuns();

private:
    std::uint32_t atom(const char* name);
    QString atomName(std::uint32_t atom);
    QList<std::uint32_t> cardinals(std::uint32_t window, const char* property, std::uint32_t type);

    xcb_connection_t* m_c = nullptr;
    std::uint32_t m_w = 0;
    std::uint32_t m_root = 0;
};

class XWatch : public QObject {
    Q_OBJECT

public:
    explicit XWatch(std::uint32_t window, QObject* parent = nullptr);
    ~XWatch() override;

    // Asks for a new client size, as another client (a pager,
    // `xdotool windowsize`) would.
    void requestSize(int width, int height);

signals:
    void propertyChanged(const QString& name);
    void configured(const QRect& geometry);
    // After any batch of events.
    void changed();

private:
    void drain();

    xcb_connection_t* m_c = nullptr;
    std::uint32_t m_w = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace x11
