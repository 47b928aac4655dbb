#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;
class QWindow;
class SizeLock;

class GradientCaption;

// The painted caption bar; see GradientCaption.
class GradientCaptionBar : public QWidget {
    Q_OBJECT

public:
    explicit GradientCaptionBar(GradientCaption* caption, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void updateButtons();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int barHeight() const;

    GradientCaption* m_caption;
    QToolButton* m_min;
    QToolButton* m_max;
    QToolButton* m_close;

    bool m_pressed = false;
    bool m_manualMove = false;
    bool m_handedOver = false;
    QPoint m_moveStartGlobal;
    QPoint m_moveStartPos;
};

// Owns the frame of one top-level window: its border style, which caption
// boxes it has, and, while active, a caption bar of our own painted as a
// horizontal gradient.
//
// GradientCaption is a QObject, not a widget: it drives the window it is
// given (which is also its parent). The caption bar it paints is bar(); the
// window places it at its very top (a QMainWindow puts it in its menu widget,
// above the menu bar). Until placed, the bar is a hidden child of the window.
//
// While active and the border style is not None, the window is frameless and
// the bar replaces the system's caption: dragging it moves the window, a
// double click maximises or restores (when the maximise box is allowed), and a
// Sizeable window can still be resized from its edges. While inactive the bar
// is hidden and the system draws the caption with the allowed boxes.
//
// The gradient ends in the window palette's Highlight colour, which stands in
// for the system's active caption colour.
class GradientCaption : public QObject {
    Q_OBJECT

public:
    enum class BorderStyle { Single, None, Sizeable };
    Q_ENUM(BorderStyle)

    explicit GradientCaption(QWidget* window);
    ~GradientCaption() override;

    QWidget* window() const { return m_window; }
    QWidget* bar() const;

    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return m_borderStyle; }

    // Without the system menu there are no caption boxes at all, close
    // included, as on Windows.
    void setBorderIcons(bool systemMenu, bool minimize, bool maximize);
    bool hasSystemMenu() const { return m_systemMenu; }
    bool hasMinimizeBox() const { return m_systemMenu && m_minimize; }
    bool hasMaximizeBox() const { return m_systemMenu && m_maximize; }

    void setStartColor(const QColor& color);
    QColor startColor() const { return m_startColor; }
    // The colour the gradient ends in.
    QColor endColor() const;

    void setFormCaption(const QString& caption);
    QString formCaption() const { return m_formCaption; }

    void setCaptionFont(const QFont& font);
    QFont captionFont() const { return m_captionFont; }

    void setCaptionColor(const QColor& color);
    QColor captionColor() const { return m_captionColor; }

    void setActive(bool active);
    bool isActive() const { return m_active; }

    // True while our bar stands in for the system caption.
    bool drawsCaption() const { return m_active && m_borderStyle != BorderStyle::None; }

    // True while the window, frameless for our caption but fixed in size,
    // has a one-pixel border of our own (the palette's Shadow colour) round
    // its content. Not while maximised or full screen.
    bool drawsThinFrame() const;
    static constexpr int kThinFrameWidth = 1;

    // The edges of the window a press at pos (window coordinates) would
    // resize; none unless the window is Sizeable and we draw its frame.
    Qt::Edges resizeEdgesAt(const QPoint& pos) const;

    // Width of the zone along each edge that resizes a frameless window.
    static constexpr int kResizeMargin = 5;

    // The size lock of a Single or None border; the program's own resizes
    // of the window go through it.
    SizeLock* sizeLock() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GradientCaptionBar;

    void applyFrame();
    void hookWindowHandle();
    void syncSizeLock();
    void syncThinFrame();
    void paintThinFrame();
    bool handleWindowMouse(QEvent* event);
    void setEdgeCursor(Qt::Edges edges);
    void toggleMaximized();

    QPointer<QWidget> m_window;
    QPointer<GradientCaptionBar> m_bar;
    QPointer<QWindow> m_handle;
    QPointer<SizeLock> m_sizeLock;

    BorderStyle m_borderStyle = BorderStyle::Sizeable;
    bool m_systemMenu = true;
    bool m_minimize = true;
    bool m_maximize = true;
    bool m_active = false;
    QColor m_startColor = Qt::black;
    QString m_formCaption;
    QFont m_captionFont;
    QColor m_captionColor = Qt::white;

    bool m_applyingFrame = false;
    bool m_thinFrame = false;
    bool m_cursorOverridden = false;
    Qt::Edges m_cursorEdges;

    // Resizing by hand when the window system will not do it for us.
    Qt::Edges m_dragEdges;
    QPoint m_dragStartGlobal;
    QRect m_dragStartGeometry;
};
