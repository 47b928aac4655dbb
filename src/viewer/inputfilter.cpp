#include "viewer/inputfilter.h"

#include "viewer/mainwindow.h"
#include "viewer/webbrowser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

InputFilter::InputFilter(Tform_apresentacao* window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

InputFilter::~InputFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool InputFilter::insidePage(QObject* target) const
{
    // The page's widgets are descendants of the view; the view itself (its
    // outer frame) does not count.
    auto* widget = qobject_cast<QWidget*>(target);
    QWidget* view = m_window->Web;
    return widget && view && widget != view && view->isAncestorOf(widget);
}

bool InputFilter::eventFilter(QObject* watched, QEvent* event)
{
    const auto& f = m_window->fields();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && insidePage(watched))
            return f.block_right_click;
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier))
            break;
        switch (key->key()) {
        case Qt::Key_P: return f.block_ctrl_p;
        case Qt::Key_C: return f.block_ctrl_c;
        case Qt::Key_A: return f.block_ctrl_a;
        default: break;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
