#pragma once
// The caption bar a window draws for itself: a horizontal gradient with the
// window's caption on it and minimise, maximise/restore and close boxes.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;
class FramelessMoveResize;

// The gradient runs from startColor() on the left to endColor(), the
// palette's Highlight colour, which stands in for the system's active
// caption colour. The boxes draw their glyphs in black or white, whichever
// stands out more on the gradient under them.
//
// A drag on the bar moves its top-level window through the mover it is
// given (see FramelessMoveResize); a press only marks where a drag may
// start, so that a double click still reaches the bar. A double click asks
// to maximise or restore where the maximise box is allowed.
class CaptionBar : public QWidget {
    Q_OBJECT

public:
    explicit CaptionBar(QWidget* parent);

    void setStartColor(const QColor& color);
    QColor startColor() const { return m_startColor; }
    QColor endColor() const;

    void setText(const QString& text);
    QString text() const { return m_text; }

    // The bar's height follows the font.
    void setCaptionFont(const QFont& font);
    QFont captionFont() const { return m_font; }

    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }

    // Without the system menu there are no boxes at all, close included;
    // with one of minimise and maximise allowed, both show and the other is
    // greyed.
    void setBoxes(bool systemMenu, bool minimize, bool maximize);
    bool hasMaximizeBox() const { return m_systemMenu && m_maximize; }

    void setMover(FramelessMoveResize* mover);

    // Sizes, visibility and state of the boxes, after a change of the font,
    // the allowed boxes or the window's state.
    void updateButtons();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void minimizeRequested();
    void maximizeToggleRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int barHeight() const;

    QToolButton* m_min;
    QToolButton* m_max;
    QToolButton* m_close;
    QPointer<FramelessMoveResize> m_mover;

    QColor m_startColor = Qt::black;
    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::white;
    bool m_systemMenu = true;
    bool m_minimize = true;
    bool m_maximize = true;

    bool m_pressed = false;
    QPoint m_pressGlobal;
};
