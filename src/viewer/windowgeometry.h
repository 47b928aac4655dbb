#pragma once
// How a top-level window keeps its size, state and place when a window
// manager has a say in them.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWindow>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

// Keeps a top-level window's size fixed for the user while it is normal.
// The lock lives in the widget's own minimum and maximum size: Qt copies
// those into the native window's size hints on every change, and the layout
// never lowers an explicit minimum, so a menu bar or a page that asks for
// more room later cannot undo it. Maximised or full screen the window is
// free, and it comes back to the locked size when normal again.
class SizeLock : public QObject {
    Q_OBJECT

public:
    explicit SizeLock(QWidget* window);

    // Locks at the window's normal size, or unlocks.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    QSize lockedSize() const { return m_size; }

    // The program's own resize: a plain resize() is clamped by the lock.
    void resize(const QSize& size);

    // Frees the window's size until its state next changes. Call before
    // asking for a maximised window: a window manager will not maximise a
    // window whose minimum equals its maximum.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QPointer<QWidget> m_window;
    bool m_locked = false;
    QSize m_size;
};

// The outer rectangle (frame included) a window of outer size `outer` takes
// in `available`: no larger than it, and moved just enough to lie inside it.
// Without `topLeft` the window is centred. Logical pixels throughout.
QRect placeOnScreen(const QRect& available, QSize outer, std::optional<QPoint> topLeft = std::nullopt);

// The part of `available` (a screen's available area, logical pixels) that a
// window can cover without passing the screen's edges once its geometry is
// rounded to device pixels. Unscaled that is all of it. Scaled, the logical
// area is itself rounded from device pixels and may claim part of a device
// pixel that is not there, and at a fractional `ratio` (device pixels per
// logical pixel) a window's start and size are each rounded again, so a
// logical pixel or two may come off the far edges. `screenOrigin` is the screen's
// top-left, where logical and device pixels meet.
QRect coverableArea(const QRect& available, QPoint screenOrigin, qreal ratio);

// Gives a top-level window an outer size (frame included) and a place on its
// screen's available area. Just before the window is first shown the window
// manager is asked which frame it will give it, and the window is sized and
// placed with that frame, so that it appears at its final geometry. Where no
// answer comes (no X11, no window manager) the window is shown as if it had
// no frame, and at the first expose of its native window (a window manager
// publishes the frame before it maps the window) it is placed again with the
// frame taken off the client size.
// Moves `filter` onto the native window `window` has now (Qt gives a
// window a new one when its flags change); `handle` holds the one filtered
// so far.
void followWindowHandle(QWidget* window, QPointer<QWindow>& handle, QObject* filter);

class OuterGeometry : public QObject {
    Q_OBJECT

public:
    // `lock` (may be null) receives the program's resizes of a fixed window.
    OuterGeometry(QWidget* window, SizeLock* lock);

    // Centred when `topLeft` is not given.
    void setOuterGeometry(const QSize& outer, std::optional<QPoint> topLeft = std::nullopt);
    QSize outerSize() const { return m_outer; }

signals:
    // The window has its final place (emitted at the first expose).
    void placed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `frameAnnounced`: the window is about to be shown, with the frame the
    // window manager said it will give it.
    void place(const QMargins& frame, bool frameAnnounced = false);
    void placeBeforeShowing();
    void watchHandle();

    QPointer<QWidget> m_window;
    QPointer<SizeLock> m_lock;
    QPointer<QWindow> m_handle;
    QSize m_outer;
    std::optional<QPoint> m_topLeft;
    bool m_pending = false;
    // The window manager was asked for the frame since the last placing.
    bool m_askedFrame = false;
    // The frame the window was last placed with.
    QMargins m_frame;
};
