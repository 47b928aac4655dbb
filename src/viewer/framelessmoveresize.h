#pragma once
// Moving and resizing a top-level window that has no frame from the system.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QWindow;

// Moves a frameless window when its caption bar is dragged, and resizes it
// from a zone kResizeMargin wide along each edge while edge resizing is on.
// The window manager does both where it can (it knows about snapping and
// screen edges); elsewhere the window follows the mouse itself.
//
// Mouse events reach the native window before any child widget, so the
// edges are caught there, even where the window's content covers them.
class FramelessMoveResize : public QObject {
    Q_OBJECT

public:
    explicit FramelessMoveResize(QWidget* window);
    ~FramelessMoveResize() override;

    // Width of the zone along each edge that resizes the window.
    static constexpr int kResizeMargin = 5;

    void setEdgeResize(bool enabled);
    bool edgeResize() const { return m_edgeResize; }

    // The edges of the window a press at pos (window coordinates) would
    // resize; none unless edge resizing is on and the window is normal.
    Qt::Edges resizeEdgesAt(const QPoint& pos) const;

    // True while the window follows the mouse along an edge itself.
    bool isResizing() const { return bool(m_dragEdges); }

    // A drag that began at pressGlobal has reached global (global, logical
    // pixels). The window manager is asked to move the window as from the
    // pressed point, so the whole drag counts; where it cannot be asked the
    // window follows the mouse itself (isFollowing()) through followMove().
    void beginMove(QPoint pressGlobal, QPoint global);
    bool isFollowing() const { return m_following; }
    void followMove(QPoint global);
    // The button came up in our window: a move the window manager has not
    // taken up yet is withdrawn.
    void endMove();
    // A new press: what the last drag left behind is forgotten.
    void forgetMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hookWindowHandle();
    bool handleWindowMouse(QEvent* event);
    void setEdgeCursor(Qt::Edges edges);

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_edgeResize = false;

    bool m_cursorOverridden = false;
    Qt::Edges m_cursorEdges;

    // Resizing by hand when the window system will not do it for us.
    Qt::Edges m_dragEdges;
    QPoint m_dragStartGlobal;
    QRect m_dragStartGeometry;

    // Moving.
    bool m_following = false;
    bool m_handedOver = false;
    QPoint m_moveStartGlobal;
    QPoint m_moveStartPos;
};
