#pragma once

#include "viewer/captionbar.h"
#include "viewer/framelessmoveresize.h"
#include "viewer/windowframe.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class SizeLock;

// The caption of one top-level window (also its parent): the system's, or,
// while active, a caption bar of our own painted as a horizontal gradient.
// Three parts do the work, each usable on its own:
// - WindowFrame: border style, caption boxes, window flags, the size lock
//   of a fixed border and the thin border of a fixed window;
// - CaptionBar: the painted bar and its boxes;
// - FramelessMoveResize: moving the frameless window by its bar and
//   resizing it from its edges.
//
// GradientCaption is a QObject, not a widget: the caption bar it paints is
// bar(); the window places it at its very top (a QMainWindow puts it in its
// menu widget, above the menu bar). Until placed, the bar is a hidden child
// of the window.
//
// While active and the border style is not None, the window is frameless and
// the bar replaces the system's caption: dragging it moves the window, a
// double click maximises or restores (when the maximise box is allowed), and a
// Sizeable window can still be resized from its edges. While inactive the bar
// is hidden and the system draws the caption with the allowed boxes.
class GradientCaption : public QObject {
    Q_OBJECT

public:
    using BorderStyle = WindowFrame::BorderStyle;

    explicit GradientCaption(QWidget* window);
    ~GradientCaption() override;

    QWidget* window() const { return m_window; }
    QWidget* bar() const;
    WindowFrame* frame() const { return m_frame; }
    FramelessMoveResize* moveResize() const { return m_moveResize; }

    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const;

    // Without the system menu there are no caption boxes at all, close
    // included, as on Windows.
    void setBorderIcons(bool systemMenu, bool minimize, bool maximize);
    bool hasSystemMenu() const;
    bool hasMinimizeBox() const;
    bool hasMaximizeBox() const;

    void setStartColor(const QColor& color);
    QColor startColor() const;
    // The colour the gradient ends in: the window palette's Highlight
    // colour, which stands in for the system's active caption colour.
    QColor endColor() const;

    void setFormCaption(const QString& caption);
    QString formCaption() const;

    void setCaptionFont(const QFont& font);
    QFont captionFont() const;

    void setCaptionColor(const QColor& color);
    QColor captionColor() const;

    void setActive(bool active);
    bool isActive() const;

    // True while our bar stands in for the system caption.
    bool drawsCaption() const;
    // True while a fixed window with our caption has its thin border.
    bool drawsThinFrame() const;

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
    void syncParts();

    QPointer<QWidget> m_window;
    QPointer<WindowFrame> m_frame;
    QPointer<FramelessMoveResize> m_moveResize;
    QPointer<CaptionBar> m_bar;
};
