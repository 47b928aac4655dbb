#include "viewer/windowframe.h"

#include "viewer/windowgeometry.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

namespace {

constexpr Qt::WindowFlags kFrameFlags = Qt::FramelessWindowHint | Qt::CustomizeWindowHint
    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
    | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;

constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

} // namespace

WindowFrame::WindowFrame(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    Q_ASSERT(window);
    m_sizeLock = new SizeLock(window);
    window->installEventFilter(this);
}

WindowFrame::~WindowFrame()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

SizeLock* WindowFrame::sizeLock() const
{
    return m_sizeLock;
}

void WindowFrame::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    apply();
}

void WindowFrame::setBorderIcons(bool systemMenu, bool minimize, bool maximize)
{
    m_systemMenu = systemMenu;
    m_minimize = minimize;
    m_maximize = maximize;
    apply();
}

void WindowFrame::setOwnCaption(bool own)
{
    m_ownCaption = own;
    apply();
}

void WindowFrame::apply()
{
    if (!m_window)
        return;
    QWidget* w = m_window;

    Qt::WindowFlags boxes;
    if (m_systemMenu) {
        boxes |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (m_minimize)
            boxes |= Qt::WindowMinimizeButtonHint;
        if (m_maximize)
            boxes |= Qt::WindowMaximizeButtonHint;
    }
    Qt::WindowFlags flags = (w->windowFlags() & ~kFrameFlags) | boxes;
    if (m_borderStyle == BorderStyle::None || drawsCaption())
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;

    if (flags != w->windowFlags()) {
        // New flags take a new native window, which Qt hides: put the
        // window back where and as it was.
        const bool visible = w->isVisible();
        const bool placed = w->testAttribute(Qt::WA_Moved);
        const bool sized = w->testAttribute(Qt::WA_Resized);
        const Qt::WindowStates state = w->windowState();
        QRect geometry = w->geometry();
        if ((state & kNotNormal) && w->normalGeometry().isValid())
            geometry = w->normalGeometry();

        m_applying = true;
        w->setWindowFlags(flags);
        if (visible || placed)
            w->setGeometry(geometry);
        else if (sized)
            w->resize(geometry.size());
        if (w->windowState() != state)
            w->setWindowState(state);
        // The new native window starts normal while the widget keeps its
        // state: hand it over, or the window manager maps it normal.
        if (QWindow* handle = w->windowHandle())
            handle->setWindowStates(state & ~Qt::WindowActive);
        if (visible)
            w->show();
        m_applying = false;
    }

    emit changed();
    syncSizeLock();
    syncThinFrame();
}

void WindowFrame::syncSizeLock()
{
    if (m_window && m_sizeLock)
        m_sizeLock->setLocked(m_borderStyle != BorderStyle::Sizeable);
}

void WindowFrame::toggleMaximized()
{
    if (!m_window)
        return;
    if (m_window->windowState() & Qt::WindowMaximized) {
        m_window->showNormal();
        return;
    }
    // Release the size lock before asking, or the window manager refuses
    // to grow a fixed-size window.
    if (m_sizeLock)
        m_sizeLock->release();
    m_window->showMaximized();
}

bool WindowFrame::drawsThinFrame() const
{
    return m_window && drawsCaption() && m_borderStyle == BorderStyle::Single
        && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The border takes the outermost pixels of the window's own area: the
// window keeps its size, its content moves in by the border's width.
void WindowFrame::syncThinFrame()
{
    if (!m_window)
        return;
    const bool frame = drawsThinFrame();
    if (frame == m_thinFrame)
        return;
    m_thinFrame = frame;
    const int width = frame ? kThinFrameWidth : 0;
    m_window->setContentsMargins(width, width, width, width);
    m_window->update();
}

void WindowFrame::paintThinFrame()
{
    QPainter painter(m_window);
    const QColor colour = m_window->palette().color(QPalette::Shadow);
    const QRect r = m_window->rect();
    const int w = kThinFrameWidth;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
    painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
    painter.fillRect(QRect(r.left(), r.top(), w, r.height()), colour);
    painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), colour);
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WinIdChange:
        syncSizeLock();
        break;
    case QEvent::WindowStateChange:
        if (!m_applying)
            syncSizeLock();
        syncThinFrame();
        break;
    case QEvent::Paint:
        // Nothing else paints the window's outermost pixels: its children
        // lie inside the margins the border keeps free.
        if (m_thinFrame)
            paintThinFrame();
        break;
    case QEvent::PaletteChange:
        if (m_thinFrame)
            m_window->update();
        break;
    default:
        break;
    }
    return false;
}
