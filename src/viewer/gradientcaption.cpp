/*
 * Ties a window's frame settings, its painted caption bar and its frameless move and resize
 * handling together. The constructor makes all three parts, connects the bar's box signals to the
 * window and the frame, and installs an event filter on the window. Whenever the frame reports a
 * change, syncParts copies the frame's state into the bar and the mover: the allowed boxes,
 * whether our bar draws the caption, and the border style. Most getters and setters only forward
 * to one part. The filter keeps the bar's buttons and colours current, and passes other resizes on
 * to the frame's size lock.
 */
#include "viewer/gradientcaption.h"

#include "viewer/windowgeometry.h"

#include <QEvent>

// The header repeats the margin for callers, and the build fails if the two values drift apart, so
// change both together.
static_assert(GradientCaption::kResizeMargin == FramelessMoveResize::kResizeMargin);

GradientCaption::GradientCaption(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    Q_ASSERT(window);
    m_frame = new WindowFrame(window);
    // The mover must exist before the bar, because the bar is handed it through setMover below.
    m_moveResize = new FramelessMoveResize(window);

    // Until the window places it, the bar stays a hidden child of the window; from then on
    // syncParts decides whether it is visible.
    m_bar = new CaptionBar(window);
    m_bar->setObjectName(QStringLiteral("gradiente_bar"));
    // The caption font starts as the window's own font, made bold.
    QFont font = window->font();
    font.setBold(true);
    m_bar->setCaptionFont(font);
    m_bar->setMover(m_moveResize);
    m_bar->hide();

    // Both lambdas check the QPointer, which turns null once the window is destroyed, so a late
    // signal from the bar touches nothing.
    connect(m_bar, &CaptionBar::minimizeRequested, this, [this] {
        if (m_window)
            m_window->showMinimized();
    });
    // Maximising and restoring go to the frame directly, so the frame's rules for the maximise box
    // apply.
    connect(m_bar, &CaptionBar::maximizeToggleRequested, m_frame, &WindowFrame::toggleMaximized);
    connect(m_bar, &CaptionBar::closeRequested, this, [this] {
        if (m_window)
            m_window->close();
    });
    // Every change the frame reports reruns syncParts. The call at the end of the constructor
    // applies the first state, because no change signal has fired yet.
    connect(m_frame, &WindowFrame::changed, this, &GradientCaption::syncParts);

    window->installEventFilter(this);
    syncParts();
}

GradientCaption::~GradientCaption()
{
    // The bar cannot work without us, wherever the window has put it.
    delete m_bar;
    // removeEventFilter is called only while the window still exists; during the window's own
    // teardown m_window may already be null.
    delete m_moveResize;
    if (m_window)
        m_window->removeEventFilter(this);
}

QWidget* GradientCaption::bar() const
{
    return m_bar;
}

SizeLock* GradientCaption::sizeLock() const
{
    return m_frame->sizeLock();
}

void GradientCaption::setBorderStyle(BorderStyle style)
{
    m_frame->setBorderStyle(style);
}

GradientCaption::BorderStyle GradientCaption::borderStyle() const
{
    return m_frame->borderStyle();
}

void GradientCaption::setBorderIcons(bool systemMenu, bool minimize, bool maximize)
{
    m_frame->setBorderIcons(systemMenu, minimize, maximize);
}

bool GradientCaption::hasSystemMenu() const
{
    return m_frame->hasSystemMenu();
}

bool GradientCaption::hasMinimizeBox() const
{
    return m_frame->hasMinimizeBox();
}

bool GradientCaption::hasMaximizeBox() const
{
    return m_frame->hasMaximizeBox();
}

void GradientCaption::setStartColor(const QColor& color)
{
    m_bar->setStartColor(color);
}

QColor GradientCaption::startColor() const
{
    return m_bar->startColor();
}

QColor GradientCaption::endColor() const
{
    return m_bar->endColor();
}

void GradientCaption::setFormCaption(const QString& caption)
{
    m_bar->setText(caption);
}

QString GradientCaption::formCaption() const
{
    return m_bar->text();
}

void GradientCaption::setCaptionFont(const QFont& font)
{
    m_bar->setCaptionFont(font);
}

QFont GradientCaption::captionFont() const
{
    return m_bar->captionFont();
}

void GradientCaption::setCaptionColor(const QColor& color)
{
    m_bar->setTextColor(color);
}

QColor GradientCaption::captionColor() const
{
    return m_bar->textColor();
}

void GradientCaption::setActive(bool active)
{
    m_frame->setOwnCaption(active);
}

bool GradientCaption::isActive() const
{
    return m_frame->hasOwnCaption();
}

bool GradientCaption::drawsCaption() const
{
    return m_frame->drawsCaption();
}

bool GradientCaption::drawsThinFrame() const
{
    return m_frame->drawsThinFrame();
}

Qt::Edges GradientCaption::resizeEdgesAt(const QPoint& pos) const
{
    return m_moveResize->resizeEdgesAt(pos);
}

// The bar shows the boxes the frame allows, and only while it stands in
// for the system caption; only then are a Sizeable window's edges ours.
void GradientCaption::syncParts()
{
    // Each part is held by QPointer and may already be gone, for example while the window is being
    // torn down; there is then nothing to sync.
    if (!m_bar || !m_frame || !m_moveResize)
        return;
    m_bar->setBoxes(m_frame->hasSystemMenu(), m_frame->hasMinimizeBox(), m_frame->hasMaximizeBox());
    m_bar->setVisible(m_frame->drawsCaption());
    // For example, a Single border with our caption shows the bar but resizes from no edge.
    m_moveResize->setEdgeResize(m_frame->drawsCaption()
                                && m_frame->borderStyle() == BorderStyle::Sizeable);
}

bool GradientCaption::eventFilter(QObject* watched, QEvent* event)
{
    // Only the window's own events are looked at. Every path returns false, so the window still
    // handles each event itself.
    if (watched != m_window || !m_frame)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (m_bar)
            m_bar->updateButtons();
        break;
    case QEvent::Resize:
        // A resize the frame is applying itself, or one that the mover is following along an edge,
        // is skipped. Any other resize reaches syncSizeLock.
        if (!m_frame->isApplying() && !(m_moveResize && m_moveResize->isResizing()))
            m_frame->syncSizeLock();
        break;
    case QEvent::PaletteChange:
        if (m_bar)
            m_bar->update();
        break;
    default:
        break;
    }
    return false;
}
