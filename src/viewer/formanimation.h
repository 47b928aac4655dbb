#pragma once

#include <QObject>
#include <QRegion>
#include <QSize>

class QWidget;

// Opening effects for a top-level window: its visible area is shaped step
// by step with QWidget::setMask. "Appear" effects start with the window
// hidden, grow its visible area to the whole window and leave it shown;
// "Disappear" effects show the window, shrink the area to nothing and leave
// it hidden. Either way the mask is cleared at the end.
//
// play() is synchronous: it runs its own event loop (user input held back)
// and returns when the effect has ended.
class FormAnimation : public QObject {
    Q_OBJECT

public:
    enum Effect {
        DisappearEllipse = 0,
        AppearEllipse = 1,
        DisappearRectangle = 2,
        AppearRectangle = 3,
        DisappearHorizontally = 4,
        AppearHorizontally = 5,
        DisappearVertically = 6,
        AppearVertically = 7,
        DisappearTelevision = 8,
        AppearTelevision = 9,
        DisappearToTop = 10,
        AppearToTop = 11,
        DisappearToBottom = 12,
        AppearToBottom = 13,
    };
    Q_ENUM(Effect)

    static constexpr int kFirstEffect = DisappearEllipse;
    static constexpr int kLastEffect = AppearToBottom;

    explicit FormAnimation(QObject* parent = nullptr);

    // Plays effect number `effect` (0 to 13) on `window` and returns true
    // when it has ended. Any other number, a null window or a call made
    // while an effect is already playing does nothing and returns false.
    bool play(int effect, QWidget* window);

    bool isPlaying() const { return m_playing; }

    // Pace: the number of steps after the first frame and the time the
    // whole effect takes.
    void setSteps(int steps);
    int steps() const { return m_steps; }
    void setDuration(int milliseconds);
    int duration() const { return m_duration; }

    static bool isAppear(Effect effect) { return effect % 2 == 1; }

    // The visible part of a window of `size` when `shown` (0 to 1) of the
    // effect's shape is open: 0 is nothing, 1 the whole window.
    static QRegion visibleArea(Effect effect, const QSize& size, qreal shown);

    // Height of the strip the television effects pass through.
    static int televisionStrip(const QSize& size);

signals:
    // One for every frame, in order, with the area then visible (empty
    // while nothing of the window shows).
    void frame(int effect, const QRegion& visibleArea);

private:
    void showFrame(Effect effect, QWidget* window, const QRegion& area);

    int m_steps = 16;
    int m_duration = 250;
    bool m_playing = false;
};
