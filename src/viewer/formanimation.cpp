#include "viewer/formanimation.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

FormAnimation::FormAnimation(QObject* parent)
    : QObject(parent)
{
}

void FormAnimation::setSteps(int steps)
{
    m_steps = qMax(1, steps);
}

void FormAnimation::setDuration(int milliseconds)
{
    m_duration = qMax(0, milliseconds);
}

int FormAnimation::televisionStrip(const QSize& size)
{
    return qBound(0, qMax(2, size.height() / 40), size.height());
}

QRegion FormAnimation::visibleArea(Effect effect, const QSize& size, qreal shown)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0 || shown <= 0)
        return {};
    const QRect whole(0, 0, w, h);
    if (shown >= 1)
        return QRegion(whole);

    auto centred = [w, h](int cw, int ch) {
        return QRegion(QRect((w - cw) / 2, (h - ch) / 2, cw, ch));
    };
    const int partW = qRound(w * shown);
    const int partH = qRound(h * shown);

    switch (effect) {
    case DisappearEllipse:
    case AppearEllipse: {
        // At 1.5 times the window's size the ellipse already covers its
        // corners, so the last steps before the whole window are smooth.
        const int ew = qRound(w * shown * 1.5);
        const int eh = qRound(h * shown * 1.5);
        const QRect bounds((w - ew) / 2, (h - eh) / 2, ew, eh);
        if (bounds.isEmpty())
            return {};
        return QRegion(bounds, QRegion::Ellipse).intersected(whole);
    }
    case DisappearRectangle:
    case AppearRectangle:
        return centred(partW, partH);
    case DisappearHorizontally:
    case AppearHorizontally:
        return centred(partW, h);
    case DisappearVertically:
    case AppearVertically:
        return centred(w, partH);
    case DisappearTelevision:
    case AppearTelevision: {
        // The first half of the way runs between the whole window and a
        // thin full-width strip, the second half shortens the strip.
        const int strip = televisionStrip(size);
        if (shown >= 0.5)
            return centred(w, strip + qRound((h - strip) * (shown - 0.5) * 2));
        return centred(qRound(w * shown * 2), strip);
    }
    case DisappearToTop:
    case AppearToTop:
        return QRegion(QRect(0, 0, w, partH));
    case DisappearToBottom:
    case AppearToBottom:
        return QRegion(QRect(0, h - partH, w, partH));
    }
    return {};
}

void FormAnimation::showFrame(Effect effect, QWidget* window, const QRegion& area)
{
    // An empty mask means no mask at all, so nothing visible is shown by
    // keeping the window hidden.
    if (area.isEmpty()) {
        window->hide();
    } else {
        window->setMask(area);
        if (!window->isVisible())
            window->show();
    }
    emit frame(effect, area);
}

bool FormAnimation::play(int effect, QWidget* window)
{
    if (effect < kFirstEffect || effect > kLastEffect || !window || m_playing)
        return false;

    const auto e = static_cast<Effect>(effect);
    const bool appear = isAppear(e);
    QPointer<QWidget> target(window);
    m_playing = true;

    // Take the size the window will show with.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QSize size = window->size();
    const int steps = m_steps;
    auto shownAt = [appear, steps](int step) {
        const qreal done = qreal(step) / steps;
        return appear ? done : 1 - done;
    };

    // The first frame of an appear effect is empty: it hides the window.
    showFrame(e, window, visibleArea(e, size, shownAt(0)));

    QEventLoop loop;
    QTimer timer;
    timer.setInterval(qMax(1, m_duration / steps));
    int step = 0;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        if (!target) {
            loop.quit();
            return;
        }
        ++step;
        showFrame(e, target, visibleArea(e, size, shownAt(step)));
        if (step >= steps)
            loop.quit();
    });
    timer.start();
    // Input waits until the effect is over, so no handler can run halfway.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    m_playing = false;
    if (!target)
        return false;
    target->clearMask();
    target->setVisible(appear);
    return true;
}
