/*
 * Implements the viewer test fixtures: books written into a temporary folder as an executable file
 * with a settings block appended, a Settings builder over the numbered lines, and a Viewer that
 * starts a window on such a book and attaches signal spies. The waiting helpers each run a local
 * QEventLoop that a signal, an event filter or a single-shot timer quits, then check their
 * condition once more, so only that last check tells success from time-out. DialogRecorder
 * installs a process-wide dialog handler for its own lifetime and clears it when destroyed.
 */
#include "testsupport.h"

#include "ordinarybook.h"

#include "core/settings.h"
#include "tools/bookwriter.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

std::vector<std::string> defaultSettings()
{
    return testbook::ordinarySettings("Livro de Teste", "C:\\Livro\\data\\index.htm", 720, 480);
}

Settings::Settings()
    : m_lines(defaultSettings())
{
}

Settings& Settings::set(int line, std::string text)
{
    // at() throws std::out_of_range for an index past the current lines instead of growing the
    // vector, so a menu line can be set only after withMenu has added it.
    m_lines.at(static_cast<std::size_t>(line)) = std::move(text);
    return *this;
}

Settings& Settings::withMenu(const std::vector<std::string>& definition)
{
    // Resizing first drops any earlier menu lines, or pads with empty strings, so the definition
    // always starts right after the numbered lines; a second withMenu call replaces the menu
    // rather than adding to it.
    m_lines.resize(palomith::line::kNumberedLines);
    m_lines.insert(m_lines.end(), definition.begin(), definition.end());
    return *this;
}

const std::string& Settings::get(int line) const
{
    return m_lines.at(static_cast<std::size_t>(line));
}

void flushQueued()
{
    QEventLoop loop;
    // A zero-time single shot is posted behind the events already waiting, so the loop processes
    // those and then quits.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

QVariant evaluate(WebView* view, const QString& script, int timeout)
{
    QEventLoop loop;
    // The answer and the loop pointer outlive this call because the callback may still arrive
    // after a time-out; the QPointer is null once the local loop is gone, so a late answer does
    // not quit a destroyed loop.
    auto answer = std::make_shared<std::optional<QVariant>>();
    QPointer<QEventLoop> guard(&loop);
    view->runScript(script, [answer, guard](const QVariant& v) {
        *answer = v;
        if (guard)
            guard->quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout);
    // The callback may already have run inside runScript; entering the loop then would only wait
    // out the whole time limit.
    if (!answer->has_value())
        loop.exec();
    // A script that answers with an invalid QVariant returns the same value to the caller; only
    // the warning tells a missing answer apart.
    if (!answer->has_value()) {
        qWarning("script got no answer: %s", qPrintable(script));
        return {};
    }
    return **answer;
}

bool waitForCount(QSignalSpy& spy, int count, int timeout)
{
    QDeadlineTimer deadline(timeout);
    while (spy.size() < count) {
        // Each wait gets only the time left, so slow signals share one limit: with 20000 ms and a
        // first signal after 15000 ms, 5000 ms remain for the next.
        if (deadline.hasExpired() || !spy.wait(static_cast<int>(deadline.remainingTime())))
            return spy.size() >= count;
    }
    return true;
}

bool waitForPage(WebView* view, const QUrl& url, int timeout)
{
    QDeadlineTimer deadline(timeout);
    QSignalSpy ends(view, &WebView::loadEnded);
    // Both the address and the loading state are checked after every ended load, because a load of
    // some other address can end first.
    while (!(view->url() == url && !view->isLoading())) {
        if (deadline.hasExpired() || !ends.wait(static_cast<int>(deadline.remainingTime())))
            return view->url() == url && !view->isLoading();
    }
    // The document's own view of it: complete and at that address.
    return evaluate(view, QStringLiteral("document.readyState")).toString() == QLatin1String("complete");
}

bool clickElement(WebView* view, const QString& id)
{
    // A mouse click needs the window on screen; the element's centre from getBoundingClientRect is
    // then used as widget coordinates without scaling.
    if (!waitForExposed(view))
        return false;
    const QVariantList r = evaluate(view, QStringLiteral("(function(){var e=document.getElementById('%1');if(!e)return [];"
                                                         "var r=e.getBoundingClientRect();return [r.x+r.width/2,"
                                                         "r.y+r.height/2];})()")
                                              .arg(id))
                               .toList();
    // No element with that id yields an empty list, and a timed-out script yields an invalid
    // variant whose list is empty too.
    if (r.size() != 2)
        return false;
    // The click goes to the widget pageWidget() returns, or to the view itself when that is null.
    QWidget* target = view->pageWidget() ? view->pageWidget() : view;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(r.value(0).toInt(), r.value(1).toInt()));
    return true;
}

Viewer::Viewer(Book& book, const std::vector<std::string>& lines, bool show)
{
    m_window = std::make_unique<StartedWindow>(book.write(lines));
    // The spies are made after the StartedWindow constructor has run start(), so they record only
    // signals emitted after it returned.
    loads = std::make_unique<QSignalSpy>(m_window->webView(), &WebView::loadFinished);
    navigations = std::make_unique<QSignalSpy>(m_window->webView(), &WebView::navigationRequested);
    decisions = std::make_unique<QSignalSpy>(m_window->webView(), &WebView::commandDecided);
    if (show)
        m_window->show();
}

namespace {

// Quits `loop` once `done()` holds after an event of `type` reached the
// object it filters.
class EventWatch : public QObject {
public:
    EventWatch(const QList<QEvent::Type>& types, const std::function<bool()>& done, QEventLoop& loop)
        : m_types(types)
        , m_done(done)
        , m_loop(loop)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_types.contains(event->type())) {
            // Checked once the object has handled the event.
            QTimer::singleShot(0, &m_loop, [this] {
                if (m_done())
                    m_loop.quit();
            });
        }
        // Returning false passes every event on unchanged.
        return false;
    }

private:
    QList<QEvent::Type> m_types;
    // Held by reference; this holds only because the watch lives inside waitForEvents, where
    // `done` outlives it.
    const std::function<bool()>& m_done;
    QEventLoop& m_loop;
};

} // namespace

bool waitForEvent(QObject* watched, QEvent::Type type, const std::function<bool()>& done, int timeout)
{
    return waitForEvents(watched, {type}, done, timeout);
}

bool waitForEvents(QObject* watched, const QList<QEvent::Type>& types, const std::function<bool()>& done, int timeout)
{
    // An already-true condition returns at once, since no further event may come to trigger the
    // check.
    if (done())
        return true;
    QEventLoop loop;
    EventWatch watch(types, done, loop);
    watched->installEventFilter(&watch);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    // The filter is removed before the watch goes out of scope, so the object never keeps a
    // pointer to a destroyed filter.
    watched->removeEventFilter(&watch);
    return done();
}

bool waitForExposed(QWidget* widget, int timeout)
{
    // A window that has never been created has no handle, which gives false at once.
    QWindow* handle = widget->window()->windowHandle();
    return handle && waitForEvent(handle, QEvent::Expose, [handle] { return handle->isExposed(); }, timeout);
}

bool waitForActive(QWidget* widget, int timeout)
{
    QWidget* window = widget->window();
    return waitForEvents(window, {QEvent::WindowActivate, QEvent::ActivationChange},
                         [window] { return window->isActiveWindow(); }, timeout);
}

bool Viewer::waitForFilter(const QString& prefix)
{
    auto seen = [&] {
        for (const auto& args : *navigations) {
            // All recorded navigations are scanned, including those recorded before this call, so
            // an earlier match satisfies the wait at once.
            if (args.at(0).toUrl().toString().startsWith(prefix, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    const bool found = waitFor(web(), &WebView::navigationRequested, seen);
    // Runs after the wait so that whatever the filter queued has happened before the test checks
    // its effect.
    flushQueued();
    return found;
}

bool Viewer::waitForCommandLink()
{
    // Counts from the first decision since the window was made; a second call returns at once
    // instead of waiting for a new decision.
    const bool decided = waitForCount(*decisions, 1);
    flushQueued();
    return decided;
}

Viewer::~Viewer()
{
    // Closed first, as a reader closes it, so that no menu file stays behind.
    if (m_window)
        m_window->close();
}

Book::Book()
{
    m_dir.setAutoRemove(true);
}

QString Book::executable() const
{
    return m_dir.filePath(QStringLiteral("book"));
}

QString Book::pagePath(const QString& relativePath) const
{
    return m_dir.filePath(relativePath);
}

QString Book::writePlain()
{
    QFile f(executable());
    // Truncate lets a rewrite replace the earlier block instead of leaving its bytes behind.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("a stand-in for the viewer's executable\n");
    return executable();
}

QString Book::writeBlock(const std::string& block)
{
    // The file is written afresh before the append, so `block` is its only payload.
    writePlain();
    palomith::appendPayload(executable().toStdString(), block);
    return executable();
}

QString Book::write(const std::vector<std::string>& lines)
{
    std::string block;
    // Every line gets CR LF, the last one too: {"a", "b"} becomes "a\r\nb\r\n".
    for (const auto& line : lines)
        block += line + "\r\n";
    return writeBlock(block);
}

void Book::addPage(const QString& relativePath, const QString& html)
{
    const QString path = pagePath(relativePath);
    // Creates missing folders such as "data" for "data/index.htm" before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(html.toUtf8());
}

DialogRecorder::DialogRecorder(int answer_)
    : answer(answer_)
{
    // `answer` is read at call time, so changing it later affects the dialogs shown after that.
    Dialogs::setTestHandler([this](const Dialogs::Shown& s) {
        shown.append(s);
        return answer;
    });
}

DialogRecorder::~DialogRecorder()
{
    Dialogs::setTestHandler({});
}

QList<Dialogs::Shown> DialogRecorder::ofKind(Dialogs::Kind kind) const
{
    QList<Dialogs::Shown> out;
    for (const auto& s : shown) {
        if (s.kind == kind)
            out.append(s);
    }
    return out;
}

QStringList DialogRecorder::errors() const
{
    QStringList out;
    for (const auto& s : ofKind(Dialogs::Kind::Error))
        out.append(s.text);
    return out;
}

} // namespace testsupport
