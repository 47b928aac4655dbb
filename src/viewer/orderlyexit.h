#pragma once
// Ending the viewer in order when the system asks: SIGTERM (kill, logout),
// SIGINT (Ctrl+C in the terminal) and SIGHUP (the terminal went away) close
// the open boxes and then the main window, as the reader's close box does,
// so that the window's close handler runs and the menu file goes.

#include <QObject>

#include <functional>

class BookWindow;
class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Catches the three signals for the life of the object (one object at a
    // time). `closeMainWindow` is called on the GUI thread, from the event
    // loop, after the modal boxes have been closed. A second signal while
    // the first is being handled ends the program at once, as without us.
    explicit TerminationSignals(std::function<void()> closeMainWindow, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether a signal has asked the viewer to end.
    bool terminating() const { return m_terminating; }

signals:
    // Emitted with the signal's number before anything is closed.
    void received(int signalNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readSignal();
    void closeModalBoxes();

    std::function<void()> m_closeMainWindow;
    QSocketNotifier* m_notifier = nullptr;
    bool m_terminating = false;
};

// Removes the window's menu file, if one was written, when the program ends
// through exit() without closing its window (the display connection was
// lost: Qt's X11 support then ends the program with exit()). Registers an
// exit handler the first time; harmless after an ordinary end, when the
// window is gone.
void removeMenuFileAtExit(BookWindow* window);
