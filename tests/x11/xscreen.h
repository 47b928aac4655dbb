#pragma once
// The windows an X server shows, seen from outside the programs that own
// them, and every change on the screen (a window made, mapped, moved,
// renamed or drawn into) delivered into the Qt event loop: what the tests
// that start real programs check them against and wait on.

#include <QHash>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSocketNotifier>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
struct xcb_connection_t;

namespace x11 {

struct TopLevel {
    std::uint32_t id = 0;
    QString title;
    QRect geometry; // in root (screen) coordinates
    // The window manager's frame around it (_NET_FRAME_EXTENTS), empty
    // without one: the window's outer size is the geometry plus the frame.
    QMargins frame;
    bool viewable = false;
    qint64 pid = 0; // _NET_WM_PID, 0 when not set

    QSize outerSize() const { return geometry.marginsAdded(frame).size(); }
    QRect outerGeometry() const { return geometry.marginsAdded(frame); }
};

class Screen : public QObject {
    Q_OBJECT

public:
    // Connects to $DISPLAY; isOpen() tells whether that worked.
    Screen();
    ~Screen() override;

    bool isOpen() const { return m_connection != nullptr; }

    // Every window that carries a title, at any depth below the root (a
    // window manager would put the program's window inside its frame).
    QList<TopLevel> titledWindows();
    // The viewable windows whose title is exactly `title`.
    QList<TopLevel> viewableWithTitle(const QString& title);
    // The titled windows of process `pid`.
    QList<TopLevel> windowsOf(qint64 pid);

    // Asks the window to close, as a window manager's close box does.
    bool requestClose(std::uint32_t window);

    // Where `window` was and how large from outside (its top-level frame's
    // geometry, or its own without a window manager; root coordinates,
    // device pixels, borders included) at the moment it first became
    // viewable: taken from the events in the order the server sent them,
    // not read afterwards. Nothing until then, or for a window made before
    // this watcher.
    std::optional<QRect> firstViewableOuter(std::uint32_t window) const;
    // Whether the watcher has seen `window` made and follows it: once true,
    // every later change of it reaches the watcher.
    bool follows(std::uint32_t window);

    // Runs the event loop until `done()` holds, checking it after each
    // change on the screen and when `process` (if given) ends; false when
    // the time limit passes first. (What held may change again at once:
    // check what matters afterwards.)
    bool waitUntil(const std::function<bool()>& done, int timeoutMs, const QProcess* process = nullptr);

signals:
    // Something on the screen changed (after each batch of events).
    void changed();

private:
    std::uint32_t atom(const char* name);
    void collect(std::uint32_t window, QList<TopLevel>& out);
    QString titleOf(std::uint32_t window);
    QMargins frameOf(std::uint32_t window);
    qint64 pidOf(std::uint32_t window);
    void watch(std::uint32_t window);
    void drain();
    // Follows the window tree through one event.
    void track(const void* event, std::uint8_t type);
    void noteViewable();

    // A window as the events told it: its parent, its place in the parent
    // (border included) and whether it is mapped.
    struct Node {
        std::uint32_t parent = 0;
        QRect rect;
        bool mapped = false;
    };
    QHash<std::uint32_t, Node> m_tree;
    QHash<std::uint32_t, QRect> m_firstViewable;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_damageEvent = 0; // first event of the damage extension, 0 without it
    std::uint32_t m_damage = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace x11
