#include "viewer/orderlyexit.h"

#include "viewer/bookmenubar.h"
#include "viewer/bookwindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read on the GUI thread.
int g_pipe[2] = {-1, -1};

// Only async-signal-safe calls: the signal number goes down the pipe as
// one byte, and the next signal gets the system's default action.
extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &fallback, nullptr);
    errno = savedErrno;
}
#endif

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> closeMainWindow, QObject* parent)
    : QObject(parent)
    , m_closeMainWindow(std::move(closeMainWindow))
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        qWarning("Termination signals are not caught: no socket pair (%s)", strerror(errno));
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaddset(&action.sa_mask, s); // one handler at a time
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
#endif
}

TerminationSignals::~TerminationSignals()
{
#ifdef Q_OS_UNIX
    delete m_notifier; // before its socket is closed
    m_notifier = nullptr;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &fallback, nullptr);
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
#endif
}

void TerminationSignals::readSignal()
{
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    int signalNumber = 0;
    while (::read(g_pipe[1], &byte, 1) == 1)
        signalNumber = byte;
    if (signalNumber == 0 || m_terminating)
        return;
    m_terminating = true;
    emit received(signalNumber);
    // Boxes that open from now on (a message of the commands still running
    // when a box was closed) are closed as they appear.
    qApp->installEventFilter(this);
    closeModalBoxes();
    if (m_closeMainWindow)
        m_closeMainWindow();
#endif
}

void TerminationSignals::closeModalBoxes()
{
    // Innermost first; a box that refuses to close ends the loop rather than
    // spinning on it.
    QWidget* previous = nullptr;
    while (QWidget* box = QApplication::activeModalWidget()) {
        if (box == previous)
            break;
        previous = box;
        // A dialog is cancelled, as Escape would; its exec() then returns.
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->reject();
        else
            box->close();
    }
}

bool TerminationSignals::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal()) {
            QPointer<QWidget> box(widget);
            QMetaObject::invokeMethod(
                this,
                [box] {
                    if (auto* dialog = qobject_cast<QDialog*>(box.data()))
                        dialog->reject();
                    else if (box)
                        box->close();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {
QPointer<BookWindow> exitWindow;

void removeExitWindowMenuFile()
{
    if (BookWindow* window = exitWindow.data())
        window->bookMenuBar()->removeFile();
}
} // namespace

void removeMenuFileAtExit(BookWindow* window)
{
    static const bool registered = std::atexit(removeExitWindowMenuFile) == 0;
    (void)registered;
    exitWindow = window;
}
