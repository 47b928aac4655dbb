#include "viewer/gradientcaption.h"

#include "viewer/systemmove.h"
#include "viewer/windowgeometry.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinimumBarHeight = 22;

constexpr Qt::WindowFlags kFrameFlags = Qt::FramelessWindowHint | Qt::CustomizeWindowHint
    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
    | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;

constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

Qt::CursorShape cursorForEdges(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

// --- caption boxes ---------------------------------------------------------------
// The minimise, maximise/restore and close boxes draw their own glyphs, in
// black or white, whichever stands out more against the gradient under them.

QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

double luminance(const QColor& c)
{
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

QColor glyphColourOn(const QColor& background)
{
    const double l = luminance(background);
    return (1.05 / (l + 0.05)) >= ((l + 0.05) / 0.05) ? QColor(Qt::white) : QColor(Qt::black);
}

enum class BoxKind { Minimize, Maximize, Close };

class CaptionBox : public QToolButton {
public:
    CaptionBox(GradientCaption* caption, BoxKind kind, QWidget* parent)
        : QToolButton(parent)
        , m_caption(caption)
        , m_kind(kind)
    {
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QWidget* bar = parentWidget();
        const double t = bar && bar->width() > 0 ? double(geometry().center().x()) / bar->width() : 1.0;
        const QColor background = mix(m_caption->startColor(), m_caption->endColor(), t);
        QColor glyph = glyphColourOn(background);

        // Pressed washes the box more than hovered; the glyph moves a pixel.
        const bool pressed = isDown();
        if (isEnabled() && (pressed || underMouse())) {
            QColor wash = glyph;
            wash.setAlpha(pressed ? 110 : 55);
            painter.fillRect(rect(), wash);
        }
        if (!isEnabled())
            glyph.setAlpha(90);

        const int side = qMax(6, qMin(width(), height()) - 10);
        QRect g(0, 0, side, side);
        g.moveCenter(rect().center());
        if (pressed)
            g.translate(1, 1);
        painter.setPen(QPen(glyph, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        const QWidget* w = m_caption->window();
        switch (m_kind) {
        case BoxKind::Minimize:
            painter.drawLine(g.left() + 1, g.bottom() - 1, g.right() - 1, g.bottom() - 1);
            break;
        case BoxKind::Maximize:
            if (w && (w->windowState() & Qt::WindowMaximized)) {
                const int d = side / 4;
                const QRect back = g.adjusted(d, 1, -1, -d);
                const QRect front = g.adjusted(1, d, -d, -1);
                painter.drawRect(back);
                painter.fillRect(front, background);
                painter.drawRect(front);
                painter.drawLine(front.left(), front.top() + 1, front.right(), front.top() + 1);
            } else {
                const QRect r = g.adjusted(1, 1, -1, -1);
                painter.drawRect(r);
                painter.drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
            }
            break;
        case BoxKind::Close:
            painter.drawLine(g.topLeft() + QPoint(1, 1), g.bottomRight() - QPoint(1, 1));
            painter.drawLine(g.topRight() + QPoint(-1, 1), g.bottomLeft() + QPoint(1, -1));
            break;
        }
    }

private:
    GradientCaption* m_caption;
    BoxKind m_kind;
};

} // namespace

// --- GradientCaptionBar ------------------------------------------------------

GradientCaptionBar::GradientCaptionBar(GradientCaption* caption, QWidget* parent)
    : QWidget(parent)
    , m_caption(caption)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(0);
    layout->addStretch();

    auto makeButton = [this, layout](const char* name, const QString& tip, BoxKind kind) {
        auto* button = new CaptionBox(m_caption, kind, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(tip);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_min = makeButton("gradiente_min", tr("Minimize"), BoxKind::Minimize);
    m_max = makeButton("gradiente_max", tr("Maximize"), BoxKind::Maximize);
    m_close = makeButton("gradiente_close", tr("Close"), BoxKind::Close);

    connect(m_min, &QToolButton::clicked, this, [this] {
        if (QWidget* w = m_caption->window())
            w->showMinimized();
    });
    connect(m_max, &QToolButton::clicked, this, [this] { m_caption->toggleMaximized(); });
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (QWidget* w = m_caption->window())
            w->close();
    });

    updateButtons();
}

int GradientCaptionBar::barHeight() const
{
    return qMax(kMinimumBarHeight, QFontMetrics(m_caption->captionFont()).height() + 6);
}

QSize GradientCaptionBar::sizeHint() const
{
    return QSize(200, barHeight());
}

QSize GradientCaptionBar::minimumSizeHint() const
{
    return QSize(3 * barHeight(), barHeight());
}

void GradientCaptionBar::updateButtons()
{
    const int h = barHeight();
    setFixedHeight(h);
    const QSize buttonSize(h - 2, h - 4);
    for (QToolButton* button : {m_min, m_max, m_close}) {
        button->setFixedSize(buttonSize);
        button->setIconSize(QSize(h - 10, h - 10));
    }

    // As on Windows: no system menu means no boxes at all; with one of
    // minimise and maximise allowed, both show and the other is greyed.
    const bool any = m_caption->hasMinimizeBox() || m_caption->hasMaximizeBox();
    m_min->setVisible(any);
    m_max->setVisible(any);
    m_min->setEnabled(m_caption->hasMinimizeBox());
    m_max->setEnabled(m_caption->hasMaximizeBox());
    m_close->setVisible(m_caption->hasSystemMenu());

    const QWidget* w = m_caption->window();
    const bool maximized = w && (w->windowState() & Qt::WindowMaximized);
    m_min->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    m_max->setIcon(style()->standardIcon(
        maximized ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
    m_max->setToolTip(maximized ? tr("Restore") : tr("Maximize"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    update();
}

void GradientCaptionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, m_caption->startColor());
    gradient.setColorAt(1, m_caption->endColor());
    painter.fillRect(rect(), gradient);

    int textRight = width();
    for (const QToolButton* button : {m_min, m_max, m_close}) {
        if (!button->isHidden())
            textRight = qMin(textRight, button->geometry().left());
    }
    const QRect textRect(6, 0, qMax(0, textRight - 10), height());
    painter.setFont(m_caption->captionFont());
    painter.setPen(m_caption->captionColor());
    const QString text = painter.fontMetrics().elidedText(
        m_caption->formCaption(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// A press only marks where a drag may start: handing the move to the window
// manager at once would let it take the clicks that follow, and a double
// click would never reach us.
void GradientCaptionBar::mousePressEvent(QMouseEvent* event)
{
    QWidget* w = m_caption->window();
    if (event->button() != Qt::LeftButton || !w || (w->windowState() & kNotNormal)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_manualMove = false;
    m_handedOver = false;
    m_moveStartGlobal = event->globalPosition().toPoint();
    m_moveStartPos = w->pos();
}

void GradientCaptionBar::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* w = m_caption->window();
    if (!w || !(event->buttons() & Qt::LeftButton) || !m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if (m_manualMove) {
        w->move(m_moveStartPos + global - m_moveStartGlobal);
        return;
    }
    if ((global - m_moveStartGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    // Let the window system move the window where it can; it knows about
    // snapping and screen edges. The move is asked for from the pressed
    // point, so the way the pointer has come since the press counts too.
    // Elsewhere, follow the mouse ourselves.
    QWindow* handle = w->windowHandle();
    if (handle && systemmove::startFrom(handle, m_moveStartGlobal)) {
        m_pressed = false;
        m_handedOver = true;
        return;
    }
    if (handle && handle->startSystemMove()) {
        m_pressed = false;
        return;
    }
    m_manualMove = true;
    w->move(m_moveStartPos + global - m_moveStartGlobal);
}

void GradientCaptionBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The button came up before the window manager took the move over.
    if (m_handedOver && m_caption->window())
        systemmove::cancel(m_caption->window()->windowHandle());
    m_handedOver = false;
    m_manualMove = false;
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void GradientCaptionBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressed = false;
    m_manualMove = false;
    if (event->button() == Qt::LeftButton && m_caption->hasMaximizeBox())
        m_caption->toggleMaximized();
    else
        QWidget::mouseDoubleClickEvent(event);
}

// --- GradientCaption ---------------------------------------------------------

GradientCaption::GradientCaption(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    Q_ASSERT(window);
    m_captionFont = window->font();
    m_captionFont.setBold(true);

    m_sizeLock = new SizeLock(window);

    m_bar = new GradientCaptionBar(this, window);
    m_bar->setObjectName(QStringLiteral("gradiente_bar"));
    m_bar->hide();

    window->installEventFilter(this);
    hookWindowHandle();
}

GradientCaption::~GradientCaption()
{
    setEdgeCursor({});
    // The bar cannot paint without us, wherever the window has put it.
    delete m_bar;
    if (m_handle)
        m_handle->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

QWidget* GradientCaption::bar() const
{
    return m_bar;
}

SizeLock* GradientCaption::sizeLock() const
{
    return m_sizeLock;
}

void GradientCaption::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    applyFrame();
}

void GradientCaption::setBorderIcons(bool systemMenu, bool minimize, bool maximize)
{
    m_systemMenu = systemMenu;
    m_minimize = minimize;
    m_maximize = maximize;
    applyFrame();
}

void GradientCaption::setStartColor(const QColor& color)
{
    m_startColor = color;
    if (m_bar)
        m_bar->update();
}

QColor GradientCaption::endColor() const
{
    return m_window ? m_window->palette().color(QPalette::Active, QPalette::Highlight)
                    : QColor(Qt::darkBlue);
}

void GradientCaption::setFormCaption(const QString& caption)
{
    m_formCaption = caption;
    if (m_bar)
        m_bar->update();
}

void GradientCaption::setCaptionFont(const QFont& font)
{
    m_captionFont = font;
    if (m_bar)
        m_bar->updateButtons(); // the bar's height follows the font
}

void GradientCaption::setCaptionColor(const QColor& color)
{
    m_captionColor = color;
    if (m_bar)
        m_bar->update();
}

void GradientCaption::setActive(bool active)
{
    m_active = active;
    applyFrame();
}

bool GradientCaption::drawsThinFrame() const
{
    return m_window && drawsCaption() && m_borderStyle == BorderStyle::Single
        && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The border takes the outermost pixels of the window's own area: the
// window keeps its size, its content moves in by the border's width.
void GradientCaption::syncThinFrame()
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

void GradientCaption::paintThinFrame()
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

Qt::Edges GradientCaption::resizeEdgesAt(const QPoint& pos) const
{
    if (!m_window || !drawsCaption() || m_borderStyle != BorderStyle::Sizeable
        || (m_window->windowState() & kNotNormal))
        return {};
    const QRect r = m_window->rect();
    if (!r.contains(pos))
        return {};
    Qt::Edges edges;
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

void GradientCaption::applyFrame()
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

        m_applyingFrame = true;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = nullptr;
        setEdgeCursor({});
        m_dragEdges = {};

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
        m_applyingFrame = false;
    }

    if (m_bar) {
        m_bar->updateButtons();
        m_bar->setVisible(drawsCaption());
    }
    hookWindowHandle();
    syncSizeLock();
    syncThinFrame();
}

void GradientCaption::hookWindowHandle()
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (m_handle)
        m_handle->installEventFilter(this);
}

// A Single or None border is not resizable by the user. The lock is kept in
// the window's own minimum and maximum size (see SizeLock), which is what
// the window manager is told; it is released while maximised.
void GradientCaption::syncSizeLock()
{
    if (m_window && m_sizeLock)
        m_sizeLock->setLocked(m_borderStyle != BorderStyle::Sizeable);
}

void GradientCaption::toggleMaximized()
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

void GradientCaption::setEdgeCursor(Qt::Edges edges)
{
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

// Mouse events reach the native window before any child widget, so the
// edges can be caught here even where the window's content covers them.
bool GradientCaption::handleWindowMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_dragEdges) {
            if (!(me->buttons() & Qt::LeftButton)) {
                m_dragEdges = {};
                return false;
            }
            const QPoint delta = me->globalPosition().toPoint() - m_dragStartGlobal;
            const QSize minSize = m_window->minimumSize()
                                      .expandedTo(m_window->minimumSizeHint())
                                      .expandedTo(QSize(4 * kResizeMargin, 4 * kResizeMargin));
            QRect g = m_dragStartGeometry;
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
            return true;
        }
        return false;
    case QEvent::Leave:
        if (!m_dragEdges)
            setEdgeCursor({});
        return false;
    default:
        return false;
    }
}

bool GradientCaption::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            hookWindowHandle();
            syncSizeLock();
            break;
        case QEvent::WindowStateChange:
            if (m_bar)
                m_bar->updateButtons();
            if (!m_applyingFrame)
                syncSizeLock();
            syncThinFrame();
            break;
        case QEvent::Paint:
            // Nothing else paints the window's outermost pixels: its
            // children lie inside the margins the border keeps free.
            if (m_thinFrame)
                paintThinFrame();
            break;
        case QEvent::Resize:
            if (!m_applyingFrame && !m_dragEdges)
                syncSizeLock();
            break;
        case QEvent::PaletteChange:
            if (m_bar)
                m_bar->update();
            if (m_thinFrame)
                m_window->update();
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == m_handle && m_window && !m_applyingFrame)
        return handleWindowMouse(event);
    return false;
}
