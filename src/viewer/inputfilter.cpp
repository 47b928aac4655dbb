/*
 * Watches every event in the application for those that land inside the web page. A right click or
 * a Ctrl+C, Ctrl+A or Ctrl+P is swallowed when its flag in the shared InputBlocks is set. An
 * unblocked Ctrl+P pressed in the page also emits printRequested. The filter is installed on qApp
 * by the constructor and removed by the destructor.
 */
#include "viewer/inputfilter.h"

#include "viewer/webview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

InputFilter::InputFilter(WebView* view, const InputBlocks& blocks, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_blocks(blocks)
{
    qApp->installEventFilter(this);
}

InputFilter::~InputFilter()
{
    // qApp is null once the application object is gone, so a filter destroyed after it skips the
    // removal.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool InputFilter::insidePage(QObject* target) const
{
    // The page's widgets are descendants of the engine's view (the wrapper's
    // focus proxy); the view itself (its outer frame) does not count.
    auto* widget = qobject_cast<QWidget*>(target);
    QWidget* view = m_view ? m_view->focusProxy() : nullptr;
    // False for a non-widget, for a missing view or proxy, and for the proxy itself.
    return widget && view && widget != view && view->isAncestorOf(widget);
}

bool InputFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && insidePage(watched))
            return m_blocks.rightClick;
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier))
            break;
        switch (key->key()) {
        case Qt::Key_P:
            if (m_blocks.ctrlP)
                return true;
            // The key still reaches the page unchanged.
            if (insidePage(watched) && !key->isAutoRepeat())
                emit printRequested();
            break;
        // Ctrl+C and Ctrl+A are blocked wherever focus is, not only inside the page.
        case Qt::Key_C: return m_blocks.ctrlC;
        case Qt::Key_A: return m_blocks.ctrlA;
        default: break;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
