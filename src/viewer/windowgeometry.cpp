#include "viewer/windowgeometry.h"

#include "viewer/frameextents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

} // namespace

// --- SizeLock -----------------------------------------------------------------

SizeLock::SizeLock(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

void SizeLock::setLocked(bool locked)
{
    if (!m_window)
        return;
    if (locked && !m_locked) {
        m_size = (m_window->windowState() & kNotNormal) && m_window->normalGeometry().isValid()
            ? m_window->normalGeometry().size()
            : m_window->size();
    }
    m_locked = locked;
    apply();
}

void SizeLock::resize(const QSize& size)
{
    if (!m_window)
        return;
    if (m_locked)
        m_size = size;
    if (m_locked && !(m_window->windowState() & kNotNormal))
        m_window->setFixedSize(size);
    else
        m_window->resize(size);
}

void SizeLock::release()
{
    if (!m_window)
        return;
    // A minimum of 0x0 drops the explicit minimum: the layout's comes back.
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void SizeLock::apply()
{
    if (!m_window)
        return;
    if (m_locked && !(m_window->windowState() & kNotNormal)) {
        if (m_window->minimumSize() != m_size || m_window->maximumSize() != m_size)
            m_window->setFixedSize(m_size);
    } else if (m_window->minimumSize() != QSize(0, 0) || m_window->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        release();
    }
}

bool SizeLock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_locked)
        apply();
    return false;
}

// --- placement ------------------------------------------------------------------

QRect placeOnScreen(const QRect& available, QSize outer, std::optional<QPoint> topLeft)
{
    outer = outer.boundedTo(available.size());
    QPoint at;
    if (topLeft) {
        at.setX(qBound(available.left(), topLeft->x(), available.left() + available.width() - outer.width()));
        at.setY(qBound(available.top(), topLeft->y(), available.top() + available.height() - outer.height()));
    } else {
        at = QPoint(available.x() + (available.width() - outer.width()) / 2,
                    available.y() + (available.height() - outer.height()) / 2);
    }
    return QRect(at, outer);
}

namespace {

// One axis of coverableArea(): [start, end) in logical pixels from the
// screen's origin.
void coverableSpan(int& start, int& end, qreal ratio)
{
    const bool whole = ratio == std::round(ratio);
    // The logical span is rounded from a device span: the device start is
    // at most, the device end at least, this.
    const qreal deviceStartMax = start == 0 ? 0.0 : std::ceil((start + 0.5) * ratio) - 1.0;
    const qreal deviceEndMin = std::ceil((end - 0.5) * ratio);
    // A window's device start is its logical start scaled (and rounded at a
    // fractional scale); its device end adds its scaled, rounded size, so at
    // a fractional scale it may lie a device pixel past the exact end.
    const qreal startSlack = whole ? 0.0 : 0.5;
    const qreal endSlack = whole ? 0.0 : 1.0;
    // Device pixels are whole: the window's are too.
    while (start < end && std::ceil(start * ratio - startSlack) < deviceStartMax)
        ++start;
    while (end > start && std::floor(end * ratio + endSlack) > deviceEndMin)
        --end;
}

} // namespace

QRect coverableArea(const QRect& available, QPoint screenOrigin, qreal ratio)
{
    if (ratio <= 0 || available.isEmpty())
        return available;
    int left = available.left() - screenOrigin.x();
    int right = left + available.width();
    int top = available.top() - screenOrigin.y();
    int bottom = top + available.height();
    coverableSpan(left, right, ratio);
    coverableSpan(top, bottom, ratio);
    return QRect(screenOrigin + QPoint(left, top), QSize(right - left, bottom - top));
}

// --- OuterGeometry ----------------------------------------------------------------

OuterGeometry::OuterGeometry(QWidget* window, SizeLock* lock)
    : QObject(window)
    , m_window(window)
    , m_lock(lock)
{
    window->installEventFilter(this);
}

void OuterGeometry::setOuterGeometry(const QSize& outer, std::optional<QPoint> topLeft)
{
    m_outer = outer;
    m_topLeft = topLeft;
    QMargins frame;
    if (m_window->isVisible() && m_window->windowHandle())
        frame = m_window->windowHandle()->frameMargins();
    place(frame);
    // Placed for good once the frame is known.
    m_pending = !m_window->isVisible();
    m_askedFrame = false;
    m_frame = frame;
    watchHandle();
}

void OuterGeometry::place(const QMargins& frame, bool frameAnnounced)
{
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen
        ? coverableArea(screen->availableGeometry(), screen->geometry().topLeft(), screen->devicePixelRatio())
        : QRect(QPoint(0, 0), m_outer);
    const QRect outer = placeOnScreen(available, m_outer, m_topLeft);
    const QSize inner = outer.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    if (m_lock)
        m_lock->resize(inner);
    else
        m_window->resize(inner);
    if (frameAnnounced && !frame.isNull()) {
        // Qt learns the frame only once the window is managed: until then
        // the window's own place is the client area's, inside the frame.
        m_window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), m_window->size()));
    } else {
        // A top-level's position is its frame's.
        m_window->move(outer.topLeft());
    }
}

void followWindowHandle(QWidget* window, QPointer<QWindow>& handle, QObject* filter)
{
    QWindow* now = window ? window->windowHandle() : nullptr;
    if (now == handle)
        return;
    if (handle)
        handle->removeEventFilter(filter);
    handle = now;
    if (now)
        now->installEventFilter(filter);
}

void OuterGeometry::watchHandle()
{
    followWindowHandle(m_window, m_handle, this);
}

void OuterGeometry::placeBeforeShowing()
{
    if (!m_pending || m_askedFrame || !m_window || (m_window->windowState() & kNotNormal))
        return;
    m_askedFrame = true;
    // A window that asks for no frame is placed as it is.
    if (m_window->windowFlags() & Qt::FramelessWindowHint)
        return;
    if (const std::optional<QMargins> frame = frameextents::request(m_window->windowHandle())) {
        m_frame = *frame;
        place(*frame, true);
    }
}

bool OuterGeometry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        // New window flags make a new native window.
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            watchHandle();
        // The widget hears of its showing before its native window is
        // mapped: the window manager still has to see it.
        if (event->type() == QEvent::Show)
            placeBeforeShowing();
        return false;
    }
    auto* handle = qobject_cast<QWindow*>(watched);
    if (handle && handle == m_handle && event->type() == QEvent::Expose && handle->isExposed() && m_pending) {
        m_pending = false;
        if (m_window && !(m_window->windowState() & kNotNormal)) {
            // Placed again only when the frame is not the one the window
            // manager announced (or none was announced).
            const QMargins frame = handle->frameMargins();
            if (!frame.isNull() && frame != m_frame)
                place(frame);
        }
        emit placed();
    }
    return false;
}
