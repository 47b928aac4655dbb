/*
 * Lets a frameless top-level widget be moved and resized with the mouse. It filters events of both
 * the widget and its native QWindow. The widget's events keep the handle current across show and
 * native-window changes. The handle's mouse events drive resizing from a band kResizeMargin wide
 * along each edge, and beginMove, followMove and endMove drive moving. Both paths first hand the
 * work to the window manager, then fall back to moving the window or setting its geometry
 * directly. While the pointer is over an edge, an application override cursor is set; it is
 * restored on leave, when resizing is turned off, and in the destructor.
 */
#include "viewer/framelessmoveresize.h"

#include "viewer/windowgeometry.h"

#include "viewer/systemmove.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {

// The window states in which edge resizing is off.
constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

Qt::CursorShape cursorForEdges(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    // Opposite corners share a diagonal: top-left and bottom-right use the same cursor.
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    // Reached with a top or bottom edge alone; setEdgeCursor never calls this with no edge.
    return Qt::SizeVerCursor;
}

} // namespace

FramelessMoveResize::FramelessMoveResize(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    Q_ASSERT(window);
    window->installEventFilter(this);
    hookWindowHandle();
}

FramelessMoveResize::~FramelessMoveResize()
{
    // Pops any override cursor still pushed, so the application is not left showing a resize
    // cursor.
    setEdgeCursor({});
    if (m_handle)
        m_handle->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

void FramelessMoveResize::setEdgeResize(bool enabled)
{
    m_edgeResize = enabled;
    if (!enabled) {
        setEdgeCursor({});
        m_dragEdges = {};
    }
}

Qt::Edges FramelessMoveResize::resizeEdgesAt(const QPoint& pos) const
{
    if (!m_window || !m_edgeResize || (m_window->windowState() & kNotNormal))
        return {};
    const QRect r = m_window->rect();
    if (!r.contains(pos))
        return {};
    Qt::Edges edges;
    // Left is checked before right, so in a window narrower than twice the margin a point near
    // both sides counts as left only. A corner gets one horizontal and one vertical edge.
    if (pos.x() < r.left() + kResizeMargin)
        edges |= Qt::LeftEdge;
    else if (pos.x() > r.right() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (pos.y() < r.top() + kResizeMargin)
        edges |= Qt::TopEdge;
    else if (pos.y() > r.bottom() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

void FramelessMoveResize::beginMove(QPoint pressGlobal, QPoint global)
{
    if (!m_window)
        return;
    // Kept for the fallback path, where followMove places the window relative to the press.
    m_moveStartGlobal = pressGlobal;
    m_moveStartPos = m_window->pos();
    QWindow* handle = m_window->windowHandle();
    // The window manager is given the drag from the press point; m_handedOver lets endMove cancel
    // it.
    if (handle && systemmove::startFrom(handle, pressGlobal)) {
        m_handedOver = true;
        return;
    }
    // Where the window manager is asked only from the pointer's place, the
    // way it has come since the press is lost; better that than nothing.
    if (handle && handle->startSystemMove())
        return;
    // Last resort: the window is moved here on every followMove.
    m_following = true;
    followMove(global);
}

void FramelessMoveResize::followMove(QPoint global)
{
    if (m_window && m_following)
        m_window->move(m_moveStartPos + global - m_moveStartGlobal);
}

void FramelessMoveResize::endMove()
{
    if (m_handedOver && m_window)
        systemmove::cancel(m_window->windowHandle());
    forgetMove();
}

void FramelessMoveResize::forgetMove()
{
    m_handedOver = false;
    m_following = false;
}

void FramelessMoveResize::hookWindowHandle()
{
    // Called again on every show and on every native window change, since the QWindow can be
    // replaced.
    followWindowHandle(m_window, m_handle, this);
}

void FramelessMoveResize::setEdgeCursor(Qt::Edges edges)
{
    // Override cursors stack, so the previous override is popped before a new one is pushed; this
    // object never holds more than one.
    if (edges == m_cursorEdges && m_cursorOverridden == bool(edges))
        return;
    if (m_cursorOverridden)
        QGuiApplication::restoreOverrideCursor();
    m_cursorOverridden = false;
    m_cursorEdges = edges;
    if (edges) {
        QGuiApplication::setOverrideCursor(QCursor(cursorForEdges(edges)));
        m_cursorOverridden = true;
    }
}

bool FramelessMoveResize::handleWindowMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_dragEdges) {
            // The button is no longer held, so the drag ends without resizing.
            if (!(me->buttons() & Qt::LeftButton)) {
                m_dragEdges = {};
                return false;
            }
            const QPoint delta = me->globalPosition().toPoint() - m_dragStartGlobal;
            // The smallest allowed size is the largest of minimumSize, minimumSizeHint and a
            // square four margins wide.
            const QSize minSize = m_window->minimumSize()
                                      .expandedTo(m_window->minimumSizeHint())
                                      .expandedTo(QSize(4 * kResizeMargin, 4 * kResizeMargin));
            QRect g = m_dragStartGeometry;
            // Dragging the left edge of a 400-wide window (left 0, right 399) 380 to the right,
            // with a minimum width of 100, caps left at 399+1-100 = 300. The width stays 100, and
            // the right edge stays put.
            if (m_dragEdges & Qt::LeftEdge)
                g.setLeft(qMin(g.left() + delta.x(), g.right() + 1 - minSize.width()));
            if (m_dragEdges & Qt::RightEdge)
                g.setRight(qMax(g.right() + delta.x(), g.left() - 1 + minSize.width()));
            if (m_dragEdges & Qt::TopEdge)
                g.setTop(qMin(g.top() + delta.y(), g.bottom() + 1 - minSize.height()));
            if (m_dragEdges & Qt::BottomEdge)
                g.setBottom(qMax(g.bottom() + delta.y(), g.top() - 1 + minSize.height()));
            m_window->setGeometry(g);
            return true;
        }
        // Hovering with no button held only updates the cursor; the event still goes on to the
        // window.
        if (!(me->buttons() & Qt::LeftButton))
            setEdgeCursor(resizeEdgesAt(me->position().toPoint()));
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const Qt::Edges edges = resizeEdgesAt(me->position().toPoint());
        if (!edges)
            return false;
        // If the window manager takes the resize, nothing is recorded. Otherwise the start point
        // and geometry are kept for MouseMove. The press is consumed either way.
        if (!m_handle->startSystemResize(edges)) {
            m_dragEdges = edges;
            m_dragStartGlobal = me->globalPosition().toPoint();
            m_dragStartGeometry = m_window->geometry();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragEdges) {
            m_dragEdges = {};
            // The release that ends a drag done here is consumed; any other release goes on.
            return true;
        }
        return false;
    case QEvent::Leave:
        // During a drag the cursor is kept, since the pointer can leave the window while resizing.
        if (!m_dragEdges)
            setEdgeCursor({});
        return false;
    default:
        return false;
    }
}

bool FramelessMoveResize::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WinIdChange:
            // New window flags make a new native window: whatever the old
            // one was doing is over.
            setEdgeCursor({});
            m_dragEdges = {};
            forgetMove();
            hookWindowHandle();
            break;
        case QEvent::Show:
            hookWindowHandle();
            break;
        default:
            break;
        }
        // The widget's own events are only observed, never consumed.
        return false;
    }
    if (watched == m_handle && m_window)
        return handleWindowMouse(event);
    return false;
}
