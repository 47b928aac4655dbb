#include "viewer/gauge.h"

#include <QPainter>

#include <algorithm>

Gauge::Gauge(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize Gauge::sizeHint() const
{
    return {147, 15};
}

void Gauge::setProgress(int progress)
{
    progress = std::clamp(progress, minimum, maximum);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void Gauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Button));
    // Whole pixels only, rounded down, so a partial progress never fills the
    // whole bar and 100 always does.
    const int filled = static_cast<int>(static_cast<qint64>(area.width()) * m_progress / maximum);
    if (filled > 0)
        painter.fillRect(QRect(area.left(), area.top(), filled, area.height()), QColor(Qt::blue));
}
