/*
 * Holds back repainting of a set of widgets: once armed, each watched widget that paints goes from
 * waiting to held, with its updates switched off, until release() switches them on again. arm()
 * puts event filters on the waiting widgets and the window and starts a single-shot timer. The
 * hold ends through release(), which runs on that timer, on a resize of the window while something
 * is held, or on a direct call, and then emits released(). QPointer entries let widgets be deleted
 * while the hold lasts.
 */
#include "viewer/painthold.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

PaintHold::PaintHold(QWidget* window, std::vector<QWidget*> widgets, int limitMs, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    // Kept as QPointer, so a widget deleted before it paints becomes null and is skipped by arm()
    // and release().
    for (QWidget* w : widgets)
        m_waiting.emplace_back(w);
    m_limit.setSingleShot(true);
    m_limit.setInterval(limitMs);
    connect(&m_limit, &QTimer::timeout, this, &PaintHold::release);
}

void PaintHold::arm()
{
    // While armed, a further call does nothing until release() has run.
    if (m_armed)
        return;
    m_armed = true;
    for (const QPointer<QWidget>& w : m_waiting) {
        if (w)
            w->installEventFilter(this);
    }
    if (m_window)
        m_window->installEventFilter(this);
    m_limit.start();
}

bool PaintHold::isHolding() const
{
    // A held widget that has since been deleted counts as not held.
    return std::any_of(m_held.begin(), m_held.end(), [](const QPointer<QWidget>& w) { return !w.isNull(); });
}

void PaintHold::hold(QWidget* widget)
{
    // Taking the filter off and dropping the widget from m_waiting makes each widget reach this
    // point once per paint filter. The widget is not held when the hold has already ended, or when
    // something else has already switched off its updates; release() then never switches on
    // updates it did not switch off itself.
    widget->removeEventFilter(this);
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), widget), m_waiting.end());
    if (!m_armed || !widget->updatesEnabled())
        return;
    widget->setUpdatesEnabled(false);
    m_held.emplace_back(widget);
}

bool PaintHold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        // A resize before anything is held (the window's first showing)
        // stretches nothing held.
        if (event->type() == QEvent::Resize && isHolding())
            release();
        return false;
    }
    if (event->type() == QEvent::Paint) {
        // Held once this painting is done.
        QPointer<QWidget> widget(static_cast<QWidget*>(watched));
        // Queued, so hold() runs after this paint event has been delivered. Switching updates off
        // inside the filter would stop the very painting that is to stay on screen.
        QMetaObject::invokeMethod(
            this, [this, widget] {
                if (widget)
                    hold(widget);
            },
            Qt::QueuedConnection);
    }
    return false;
}

void PaintHold::release()
{
    if (!m_armed)
        return;
    // Cleared first, so a queued hold() still pending after this call leaves its widget alone.
    m_armed = false;
    m_limit.stop();
    if (m_window)
        m_window->removeEventFilter(this);
    for (const QPointer<QWidget>& w : m_waiting) {
        if (w)
            w->removeEventFilter(this);
    }
    m_waiting.clear();
    for (const QPointer<QWidget>& w : m_held) {
        if (w)
            w->setUpdatesEnabled(true); // repaints it whole
    }
    m_held.clear();
    emit released();
}
