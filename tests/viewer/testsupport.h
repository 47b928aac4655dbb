#pragma once
// Fixtures for the viewer's tests: books made in a temporary folder, and a
// recorder that answers every modal dialog instead of a reader.

#include "viewer/bookwindow.h"
#include "viewer/dialogs.h"
#include "viewer/objectnames.h"
#include "viewer/webview.h"

#include <QAction>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QSignalSpy>
#include <QUrl>
#include <QVariant>
#include <QTest>

#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

using Button = palomith::ActionTarget::Button;

// A book window started as the program starts it, remembering whether
// start-up asked for the window to be shown.
class StartedWindow : public BookWindow {
public:
    explicit StartedWindow(const QString& executablePath)
        : BookWindow(executablePath)
        , m_toBeShown(start())
    {
    }
    // Start-up ended the program instead of showing the window.
    bool endedAtStart() const { return !m_toBeShown; }

private:
    bool m_toBeShown;
};

inline const QObject* objectOf(const QObject* o)
{
    return o;
}
template <typename T, typename D>
const QObject* objectOf(const std::unique_ptr<T, D>& o)
{
    return o.get();
}

// A part of a window, found by its object name; null when there is none.
template <typename T, typename W>
T* part(const W& window, const char* objectName)
{
    return objectOf(window)->template findChild<T*>(QLatin1String(objectName));
}

// The action of a tool-bar button.
template <typename W>
QAction* button(const W& window, Button b)
{
    return part<QAction>(window, objectname::button(b));
}

// The 99 numbered lines of an ordinary book (Windows-1252 texts): normal
// window 720×480 with a fixed border, every bar and button shown, no
// gradient, no effect, no menu bar, index page "C:\Livro\data\index.htm".
std::vector<std::string> defaultSettings();

// A book in a temporary folder: a stand-in executable with the settings
// block and trailer appended, and page files beside it. Page paths are
// relative to the book's folder ("data/index.htm") and their contents UTF-8.
class Book {
public:
    Book();
    // Writes the executable with `lines` (each followed by CR LF) as its block.
    QString write(const std::vector<std::string>& lines);
    // Writes the executable with these exact bytes as its block.
    QString writeBlock(const std::string& block);
    // Writes the executable without any block.
    QString writePlain();
    void addPage(const QString& relativePath, const QString& html);
    QString folder() const { return m_dir.path(); }
    QString executable() const;
    QString pagePath(const QString& relativePath) const;

private:
    QTemporaryDir m_dir;
};

// Answers every modal dialog while it lives and records what was shown.
class DialogRecorder {
public:
    explicit DialogRecorder(int answer = 1 /* QDialog::Accepted */);
    ~DialogRecorder();
    QList<Dialogs::Shown> shown;
    int answer;
    QList<Dialogs::Shown> ofKind(Dialogs::Kind kind) const;
    // The texts of the standard error boxes shown so far.
    QStringList errors() const;
};

// ---- Waiting on the engine ----
// Every wait runs the event loop until the awaited signal or answer arrives
// (or the time limit passes), so the engine's work is never starved by a
// polling loop.

inline constexpr int kEngineTimeout = 20000;

// Runs everything already queued on the event loop (handlers that the
// viewer hands to the loop run there).
void flushQueued();

// Runs a script on the page and blocks in a local event loop until its
// answer; an invalid QVariant when none came within the time limit.
QVariant evaluate(WebView* view, const QString& script, int timeout = kEngineTimeout);

// Waits until `view` shows `url` and has finished loading it.
bool waitForPage(WebView* view, const QUrl& url, int timeout = kEngineTimeout);

// Runs the event loop until `done()` holds, checking it again each time
// `sender` raises `signal`; false when the time limit passes first.
template <typename Sender, typename Signal, typename Done>
bool waitFor(const Sender* sender, Signal signal, Done done, int timeout = kEngineTimeout)
{
    if (done())
        return true;
    QEventLoop loop;
    const QMetaObject::Connection check = QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(check);
    return done();
}

// Runs the event loop until `done()` holds, checking it again each time
// `watched` receives an event of `type` (a widget shown or hidden, a window
// activated, ...); false when the time limit passes first.
bool waitForEvent(QObject* watched, QEvent::Type type, const std::function<bool()>& done, int timeout = kEngineTimeout);
// The same, for events of any of `types`.
bool waitForEvents(QObject* watched, const QList<QEvent::Type>& types, const std::function<bool()>& done,
                   int timeout = kEngineTimeout);

// Waits until the window `widget` belongs to is exposed (drawn on the
// screen) or the active window, checked at its own expose and activation
// events.
bool waitForExposed(QWidget* widget, int timeout = kEngineTimeout);
bool waitForActive(QWidget* widget, int timeout = kEngineTimeout);

// Waits until the action (a tool-bar button, a menu item) is enabled or
// disabled as asked.
inline bool waitForEnabled(const QAction* action, bool enabled, int timeout = kEngineTimeout)
{
    return waitFor(action, &QAction::changed, [=] { return action->isEnabled() == enabled; }, timeout);
}

// Waits until the page's title is `title`.
inline bool waitForTitle(WebView* view, const QString& title, int timeout = kEngineTimeout)
{
    return waitFor(view, &WebView::titleChanged, [=] { return view->title() == title; }, timeout);
}

// Waits until `spy` has recorded at least `count` signals.
bool waitForCount(QSignalSpy& spy, int count, int timeout = kEngineTimeout);

// A real mouse click in the middle of the page's element with `id`.
bool clickElement(WebView* view, const QString& id);

// The settings of a book by their named lines (palomith::line), starting
// from the ordinary book of defaultSettings().
class Settings {
public:
    Settings();
    Settings& set(int line, std::string text);
    // Lines from the menu definition on (after the numbered lines).
    Settings& withMenu(const std::vector<std::string>& definition);
    const std::string& get(int line) const;
    const std::vector<std::string>& lines() const { return m_lines; }
    operator const std::vector<std::string>&() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

// A started window on a book, with spies on its view's signals; shown
// unless told otherwise.
class Viewer {
public:
    explicit Viewer(Book& book, const std::vector<std::string>& lines = defaultSettings(), bool show = true);
    ~Viewer();
    StartedWindow& window() const { return *m_window; }
    WebView* web() const { return m_window->webView(); }
    // Waits for the `n`-th completed document since the window was made.
    bool waitForLoad(int n = 1) { return waitForCount(*loads, n); }
    bool waitForPage(const QUrl& url) { return testsupport::waitForPage(web(), url); }
    QVariant evaluate(const QString& script) { return testsupport::evaluate(web(), script); }
    bool click(const QString& id) { return clickElement(web(), id); }
    // Waits until the navigation filter has seen an address starting with
    // `prefix` (letter case ignored), then lets what it queued run.
    bool waitForFilter(const QString& prefix);
    // Waits until the view has decided on a command address (a clicked
    // link, a navigation, or an address carrying one), then lets the
    // command it queued run.
    bool waitForCommandLink();

    std::unique_ptr<StartedWindow> m_window;
    std::unique_ptr<QSignalSpy> loads;       // WebView::loadFinished
    std::unique_ptr<QSignalSpy> navigations; // WebView::navigationRequested
    std::unique_ptr<QSignalSpy> decisions;   // WebView::commandDecided
};

} // namespace testsupport

// QTEST_MAIN for tests that drive the web engine: the "action" scheme must be
// registered before the application object exists, as the program does.
#define PALOMITH_TEST_MAIN(TestObject)                 \
    int main(int argc, char** argv)                    \
    {                                                  \
        WebView::registerSchemes();                    \
        QApplication app(argc, argv);                  \
        TestObject tc;                                 \
        QTEST_SET_MAIN_SOURCE_PATH                     \
        return QTest::qExec(&tc, argc, argv);          \
    }
