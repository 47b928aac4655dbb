#pragma once
// Holds back the repainting of some widgets for a while after they were
// first painted: their changes in the meantime are painted once, when the
// hold ends.
//
// The window's bars change several times while the first page loads (the
// gauge, the title, the back and forward buttons). With the engine's view in
// the window, every repaint of any part of it composes the whole window
// again, on the same thread that the engine needs for loading the page; so
// the bars wait until the first page has loaded and then show where it ended.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

class QWidget;

class PaintHold : public QObject {
    Q_OBJECT
public:
    // `window` is the top-level widget that holds the widgets: resizing it
    // ends the hold, so that the held widgets are never shown stretched.
    // The hold ends by itself after `limitMs` at the latest.
    PaintHold(QWidget* window, std::vector<QWidget*> widgets, int limitMs, QObject* parent = nullptr);

    // Each widget is held as soon as it has been painted once; one that is
    // never painted is never held.
    void arm();
    // Paints every held widget again and holds nothing more.
    void release();

    bool isHolding() const;

signals:
    // The hold has ended (release(), the window resized, or the time limit).
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hold(QWidget* widget);

    QPointer<QWidget> m_window;
    std::vector<QPointer<QWidget>> m_waiting;
    std::vector<QPointer<QWidget>> m_held;
    QTimer m_limit;
    bool m_armed = false;
};
