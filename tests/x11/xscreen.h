#pragma once
// The windows an X server shows, seen from outside the program that owns
// them: what the end-to-end tests check a started book against.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

struct XTopLevel {
    std::uint32_t id = 0;
    QString title;
    QRect geometry; // in root (screen) coordinates
    // The window manager's frame around it (_NET_FRAME_EXTENTS), empty
    // without one: the window's outer size is the geometry plus the frame.
    QMargins frame;
    bool viewable = false;

    QSize outerSize() const { return geometry.marginsAdded(frame).size(); }
};

class XDisplay {
public:
    // Connects to $DISPLAY; isOpen() tells whether that worked.
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isOpen() const { return m_connection != nullptr; }

    // Every window that carries a title, at any depth below the root (a
    // window manager would put the program's window inside its frame).
    QList<XTopLevel> titledWindows();

    // The viewable windows whose title is exactly `title`.
    QList<XTopLevel> viewableWithTitle(const QString& title);

    // Asks the window to close, as a window manager's close box does.
    bool requestClose(std::uint32_t window);

private:
    std::uint32_t atom(const char* name);
    void collect(std::uint32_t window, QList<XTopLevel>& out);
    QString titleOf(std::uint32_t window);
    QMargins frameOf(std::uint32_t window);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};
