/*
 * Draws a caption bar made by the window itself: a horizontal gradient from the set start colour
 * to the window palette's Highlight, the caption text cut short before the visible boxes, and
 * three tool buttons. Each button picks a black or white glyph by its contrast with the gradient
 * colour at the button's centre. The buttons read the bar's colours and the window's state only
 * when they paint, so they follow changes on the next repaint. Mouse handling works with a
 * FramelessMoveResize mover: a press records a point, a move beyond the drag distance starts the
 * move, and a release or double click ends it. updateButtons must run again after any change of
 * font, allowed boxes or window state.
 */
#include "viewer/captionbar.h"

#include "viewer/framelessmoveresize.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The bar never gets shorter than this however small the font; barHeight adds 6 to the font
// height, so a 13-pixel font still gives 22.
constexpr int kMinimumBarHeight = 22;

// A press in any of these states starts no drag, so a maximised, full-screen or minimised window
// is not moved by its caption.
constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

// --- caption boxes ---------------------------------------------------------------
// The minimise, maximise/restore and close boxes draw their own glyphs, in
// black or white, whichever stands out more against the gradient under them.

QColor mix(const QColor& a, const QColor& b, double t)
{
    // t is the place along the gradient, 0 at the left end and 1 at the right; clamping keeps the
    // result a valid colour. Black mixed with white at 0.5 gives mid grey.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

double luminance(const QColor& c)
{
    // Relative luminance: each sRGB channel is made linear, then weighted by the eye's sensitivity
    // to it; white gives 1 and black 0.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

QColor glyphColourOn(const QColor& background)
{
    const double l = luminance(background);
    // Compares white's contrast ratio with black's and takes the larger, white on a tie. For l =
    // 0.2, white gives 4.2 and black 5, so the glyph is black.
    return (1.05 / (l + 0.05)) >= ((l + 0.05) / 0.05) ? QColor(Qt::white) : QColor(Qt::black);
}

enum class BoxKind { Minimize, Maximize, Close };

class CaptionBox : public QToolButton {
public:
    CaptionBox(CaptionBar* bar, BoxKind kind, QWidget* parent)
        : QToolButton(parent)
        , m_bar(bar)
        , m_kind(kind)
    {
        // Without hover tracking, entering or leaving the box would not repaint it, and the hover
        // wash would not appear or clear.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // geometry() is relative to the bar, so this is the centre's fraction of the bar's width;
        // a bar of zero width uses the right-end colour.
        const double t = m_bar->width() > 0 ? double(geometry().center().x()) / m_bar->width() : 1.0;
        const QColor background = mix(m_bar->startColor(), m_bar->endColor(), t);
        QColor glyph = glyphColourOn(background);

        // Pressed washes the box more than hovered; the glyph moves a pixel.
        const bool pressed = isDown();
        if (isEnabled() && (pressed || underMouse())) {
            QColor wash = glyph;
            // The wash is the glyph colour at low alpha, so it darkens a light background and
            // lightens a dark one.
            wash.setAlpha(pressed ? 110 : 55);
            painter.fillRect(rect(), wash);
        }
        if (!isEnabled())
            glyph.setAlpha(90);

        // The glyph square is the smaller side less 10, never under 6: a 20 by 18 box gives an
        // 8-pixel square.
        const int side = qMax(6, qMin(width(), height()) - 10);
        QRect g(0, 0, side, side);
        g.moveCenter(rect().center());
        if (pressed)
            g.translate(1, 1);
        painter.setPen(QPen(glyph, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        const QWidget* w = m_bar->window();
        switch (m_kind) {
        case BoxKind::Minimize:
            painter.drawLine(g.left() + 1, g.bottom() - 1, g.right() - 1, g.bottom() - 1);
            break;
        case BoxKind::Maximize:
            if (w && (w->windowState() & Qt::WindowMaximized)) {
                // The restore glyph is two frames offset by a quarter of the square; the front one
                // is filled with the background so that the back frame's lines are hidden behind
                // it.
                const int d = side / 4;
                const QRect back = g.adjusted(d, 1, -1, -d);
                const QRect front = g.adjusted(1, d, -d, -1);
                painter.drawRect(back);
                painter.fillRect(front, background);
                painter.drawRect(front);
                // A second line one pixel under the top edge makes the frame's top thicker, like a
                // title bar.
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
    CaptionBar* m_bar;
    BoxKind m_kind;
};

} // namespace

CaptionBar::CaptionBar(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // paintEvent covers every pixel with the gradient, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(0);
    // The stretch pushes the boxes to the right edge, 2 pixels in.
    layout->addStretch();

    auto makeButton = [this, layout](const char* name, const QString& tip, BoxKind kind) {
        auto* button = new CaptionBox(this, kind, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        // Clicking a box must not take keyboard focus from the window's content.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(tip);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_min = makeButton("gradiente_min", tr("Minimize"), BoxKind::Minimize);
    m_max = makeButton("gradiente_max", tr("Maximize"), BoxKind::Maximize);
    m_close = makeButton("gradiente_close", tr("Close"), BoxKind::Close);

    connect(m_min, &QToolButton::clicked, this, &CaptionBar::minimizeRequested);
    connect(m_max, &QToolButton::clicked, this, &CaptionBar::maximizeToggleRequested);
    connect(m_close, &QToolButton::clicked, this, &CaptionBar::closeRequested);

    // updateButtons uses all three buttons, so it can only run once they exist.
    updateButtons();
}

void CaptionBar::setStartColor(const QColor& color)
{
    m_startColor = color;
    update();
}

QColor CaptionBar::endColor() const
{
    // Read from the window's palette at each call, so a palette change shows at the next paint
    // with no setter.
    return window()->palette().color(QPalette::Active, QPalette::Highlight);
}

void CaptionBar::setText(const QString& text)
{
    m_text = text;
    update();
}

void CaptionBar::setCaptionFont(const QFont& font)
{
    m_font = font;
    // A new font changes the bar's height and the box sizes, so updateButtons is called and not
    // update() alone.
    updateButtons();
}

void CaptionBar::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void CaptionBar::setBoxes(bool systemMenu, bool minimize, bool maximize)
{
    m_systemMenu = systemMenu;
    m_minimize = minimize;
    m_maximize = maximize;
    updateButtons();
}

void CaptionBar::setMover(FramelessMoveResize* mover)
{
    m_mover = mover;
}

int CaptionBar::barHeight() const
{
    return qMax(kMinimumBarHeight, QFontMetrics(m_font).height() + 6);
}

QSize CaptionBar::sizeHint() const
{
    return QSize(200, barHeight());
}

QSize CaptionBar::minimumSizeHint() const
{
    return QSize(3 * barHeight(), barHeight());
}

void CaptionBar::updateButtons()
{
    const int h = barHeight();
    setFixedHeight(h);
    // A 22-pixel bar gives 20 by 18 boxes.
    const QSize buttonSize(h - 2, h - 4);
    for (QToolButton* button : {m_min, m_max, m_close})
        button->setFixedSize(buttonSize);

    // With the system menu, minimise off and maximise on, both boxes show and minimise is greyed.
    const bool minAllowed = m_systemMenu && m_minimize;
    const bool maxAllowed = m_systemMenu && m_maximize;
    const bool any = minAllowed || maxAllowed;
    m_min->setVisible(any);
    m_max->setVisible(any);
    m_min->setEnabled(minAllowed);
    m_max->setEnabled(maxAllowed);
    m_close->setVisible(m_systemMenu);

    // The tooltip shows the state as of this call only.
    const bool maximized = window()->windowState() & Qt::WindowMaximized;
    m_max->setToolTip(maximized ? tr("Restore") : tr("Maximize"));
    update();
}

void CaptionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, m_startColor);
    gradient.setColorAt(1, endColor());
    painter.fillRect(rect(), gradient);

    int textRight = width();
    for (const QToolButton* button : {m_min, m_max, m_close}) {
        if (!button->isHidden())
            textRight = qMin(textRight, button->geometry().left());
    }
    // The text stops at the leftmost visible box: with width 300 and a box at 240, the text runs
    // from 6 with width 230.
    const QRect textRect(6, 0, qMax(0, textRight - 10), height());
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    const QString text = painter.fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// A press only marks where a drag may start: handing the move to the window
// manager at once would let it take the clicks that follow, and a double
// click would never reach us.
void CaptionBar::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, a bar with no mover, or a window that is not in its normal state get the
    // default handling.
    if (event->button() != Qt::LeftButton || !m_mover || (window()->windowState() & kNotNormal)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_mover->forgetMove();
    m_pressed = true;
    m_pressGlobal = event->globalPosition().toPoint();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mover || !(event->buttons() & Qt::LeftButton) || !m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    // Once the mover follows the drag, every later move passes it the new position.
    if (m_mover->isFollowing()) {
        m_mover->followMove(global);
        return;
    }
    // Shorter moves are taken as part of a click.
    if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    m_mover->beginMove(m_pressGlobal, global);
    // Handed to the window manager: the rest of the drag goes to it.
    if (!m_mover->isFollowing())
        m_pressed = false;
}

void CaptionBar::mouseReleaseEvent(QMouseEvent* event)
{
    // A release ends any move, even one that was never begun.
    if (m_mover)
        m_mover->endMove();
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click clears the pending drag, so that a later move does not start a move from the
    // old press point.
    m_pressed = false;
    if (m_mover)
        m_mover->endMove();
    if (event->button() == Qt::LeftButton && hasMaximizeBox())
        emit maximizeToggleRequested();
    else
        QWidget::mouseDoubleClickEvent(event);
}
