// What the viewer does on the web engine's events, with real windows and the
// real engine: command links, which pages may use them, the last address,
// title, progress and the back/forward state.

#include "testsupport.h"
#include "testshell.h"
#include "loopbackserver.h"

#include "core/cp1252.h"
#include "viewer/gauge.h"
#include "viewer/bookwindow.h"
#include "viewer/shell.h"
#include "viewer/webview.h"

#include <QAction>
#include <QDesktopServices>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QEventLoop>
#include <QTimer>

#include <memory>

using testsupport::Book;
using testsupport::Button;
using testsupport::StartedWindow;
using testsupport::LoopbackServer;
using testsupport::Viewer;
using testsupport::flushQueued;
using testsupport::DialogRecorder;

namespace {

constexpr int kLoadTimeout = 20000;

// Runs a script on the page and waits for its result.
QVariant evalJs(WebView* web, const QString& script)
{
    return testsupport::evaluate(web, script, kLoadTimeout);
}

// Receives what QDesktopServices would hand to the operating system, so a
// test sees whether the engine opened an address behind the viewer's back.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    explicit DesktopCatcher(QStringList schemes)
        : m_schemes(std::move(schemes))
    {
        for (const QString& s : m_schemes)
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~DesktopCatcher() override
    {
        for (const QString& s : m_schemes)
            QDesktopServices::unsetUrlHandler(s);
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList m_schemes;
};

// The engine's own refusals, which it writes to the page's console log.
class RefusalLog : public QObject {
    Q_OBJECT
signals:
    void refused();
};
QStringList g_refusals;
RefusalLog* g_refusalLog = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void catchRefusals(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("Not allowed to load local resource"))) {
        g_refusals.append(message);
        if (g_refusalLog)
            QMetaObject::invokeMethod(g_refusalLog, &RefusalLog::refused, Qt::QueuedConnection);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A page of links: id "a" goes to `href`, id "m" to a mail address.
QString linkPage(const QString& href, const QString& charset = QStringLiteral("utf-8"))
{
    return QStringLiteral("<html><head><meta charset=\"%1\"><title>Índice</title></head><body>"
                          "<a id=\"a\" href=\"%2\">go</a> <a id=\"m\" href=\"mailto:autor@example.org\">mail</a>"
                          " <a id=\"p\" href=\"page2.htm\">next</a></body></html>")
        .arg(charset, href);
}


} // namespace

class TestBrowserEvents : public QObject {
    Q_OBJECT
private slots:
    void commandLinkRunsAndIsCancelled_data();
    void commandLinkRunsAndIsCancelled();
    void windows1252PageCommandLink();
    void loadHtmlExampleNavigates();
    void lastUrlFollowsOrdinaryNavigation();
    void pagesOutsideTheBookCannotRunCommands_data();
    void pagesOutsideTheBookCannotRunCommands();
    void mailFromBookPageGoesToShell();
    void unknownSchemeNeverReachesTheDesktop();
    void floodOfCommandLinksKeepsViewerResponsive();
    void titleProgressAndHistoryState();
};

void TestBrowserEvents::commandLinkRunsAndIsCancelled_data()
{
    QTest::addColumn<bool>("fromScript");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    const QString hello = QStringLiteral("ACTION:MESSAGE%20%Aviso%==%Olá mundo%");
    QTest::newRow("upper case") << false << hello << "Aviso" << "Olá mundo";
    QTest::newRow("lower case") << false << "action:message%20%a%==%b%" << "a" << "b";
    QTest::newRow("mixed case") << false << "AcTiOn:MeSsAgE%20%a%==%b%" << "a" << "b";
    QTest::newRow("raw spaces") << false << "ACTION:MESSAGE %a b%==%c  d%" << "a b" << "c  d";
    // Only %20 is an escape; every other % is a quote, so %22 is a quote and "22".
    QTest::newRow("percent 22") << false << "ACTION:MESSAGE%20%x%22%==%y%" << "x\"22" << "y";
    QTest::newRow("accented") << false << "ACTION:MESSAGE%20%Título%==%Olá%" << "Título" << "Olá";
    QTest::newRow("two commands") << false << "ACTION:HIDESTATUSBAR()-@-MESSAGE%20%um%==%dois%" << "um"
                                  << "dois";
    // The marker further on: the address less its first seven characters
    // runs, so the garbage before "-@-" is an unknown command.
    QTest::newRow("in a query") << false << "page2.htm?x=ACTION:-@-MESSAGE%20%q%==%r%" << "q" << "r";
    QTest::newRow("from script") << true << hello << "Aviso" << "Olá mundo";
    QTest::newRow("from script, accented") << true << "ACTION:MESSAGE%20%Título%==%Olá%" << "Título" << "Olá";
}

void TestBrowserEvents::commandLinkRunsAndIsCancelled()
{
    QFETCH(bool, fromScript);
    QFETCH(QString, href);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    Book book;
    book.addPage("data/index.htm", linkPage(href));
    book.addPage("data/page2.htm", "<html><body>two</body></html>");
    DialogRecorder dialogs;
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    const QUrl index = QUrl::fromLocalFile(book.pagePath("data/index.htm"));
    QCOMPARE(v.web()->url(), index);
    const std::string lastUrl = v.window().fields().lastUrl;
    QVERIFY(QString::fromStdString(lastUrl).endsWith("data/index.htm"));

    evalJs(v.web(), fromScript ? QStringLiteral("location.href=document.getElementById('a').getAttribute('href')")
                               : QStringLiteral("document.getElementById('a').click()"));
    QVERIFY(v.waitForCommandLink());
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::Message).size(), 1);
    const Dialogs::Shown shown = dialogs.ofKind(Dialogs::Kind::Message).first();
    QCOMPARE(shown.caption, caption);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.owner, &v.window());
    QVERIFY(dialogs.errors().isEmpty());

    // Cancelled: the page stays, and so does the last address.
    flushQueued();
    QCOMPARE(v.web()->url(), index);
    QCOMPARE(evalJs(v.web(), "document.getElementById('a') !== null").toBool(), true);
    QCOMPARE(v.window().fields().lastUrl, lastUrl);
    if (QTest::currentDataTag() == QLatin1String("two commands"))
        QVERIFY(v.window().statusBar()->isHidden());
}

void TestBrowserEvents::windows1252PageCommandLink()
{
    // Older books are saved in the Windows code page.
    Book book;
    const QString html = linkPage(QStringLiteral("ACTION:MESSAGE%20%Título%==%Ação%"), QStringLiteral("windows-1252"));
    book.addPage("data/index.htm", QString());
    QFile f(book.pagePath("data/index.htm"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromStdString(palomith::utf8ToCp1252(html.toStdString())));
    f.close();

    DialogRecorder dialogs;
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    evalJs(v.web(), "document.getElementById('a').click()");
    QVERIFY(v.waitForCommandLink());
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::Message).size(), 1);
    QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Título"));
    QCOMPARE(dialogs.shown.first().text, QStringLiteral("Ação"));
}

void TestBrowserEvents::loadHtmlExampleNavigates()
{
    // LOADHTML with a quoted page: with a relative index path nothing is
    // dropped, so the page is found beside the executable; with the usual
    // absolute path the author's folder is cut off.
    struct Case {
        const char* indexPath;
        QString href;
        const char* target;
    };
    const Case cases[] = {
        {"data\\index.htm", QStringLiteral("ACTION:LOADHTML%20%intro.htm%"), "intro.htm"},
        {"C:\\Livro\\data\\index.htm", QStringLiteral("ACTION:LOADHTML%20%C:\\Livro\\data\\sub\\p2.htm%"),
         "data/sub/p2.htm"},
        {"C:\\Livro\\data\\index.htm", QStringLiteral("action:loadhtml %C:\\Livro\\data\\Página.htm%"),
         "data/Página.htm"},
    };
    for (const Case& c : cases) {
        Book book;
        book.addPage("data/index.htm", linkPage(c.href));
        book.addPage(c.target, "<html><head><title>alvo</title></head><body>target</body></html>");
        std::vector<std::string> lines = testsupport::defaultSettings();
        lines[10] = c.indexPath;
        DialogRecorder dialogs;
        Viewer v(book, lines);
        QVERIFY(v.waitForLoad());
        evalJs(v.web(), "document.getElementById('a').click()");
        const QUrl target = QUrl::fromLocalFile(book.pagePath(c.target));
        QVERIFY2(v.waitForPage(target), qPrintable(c.href));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(c.href));
        // The page the command opened is an ordinary navigation.
        QCOMPARE(QString::fromStdString(palomith::cp1252ToUtf8(v.window().fields().lastUrl)), target.toString());
    }
}

void TestBrowserEvents::lastUrlFollowsOrdinaryNavigation()
{
    Book book;
    book.addPage("data/index.htm", linkPage("ACTION:HIDESTATUSBAR()"));
    book.addPage("data/page2.htm", "<html><body><a id=\"a\" href=\"ACTION:SHOWSTATUSBAR()\">x</a></body></html>");
    DialogRecorder dialogs;
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    const QString index = QUrl::fromLocalFile(book.pagePath("data/index.htm")).toString();
    const QString page2 = QUrl::fromLocalFile(book.pagePath("data/page2.htm")).toString();
    auto lastUrl = [&] { return QString::fromStdString(palomith::cp1252ToUtf8(v.window().fields().lastUrl)); };
    QCOMPARE(lastUrl(), index);

    evalJs(v.web(), "document.getElementById('a').click()");
    QVERIFY(v.waitForCommandLink());
    QVERIFY(v.window().statusBar()->isHidden());
    QCOMPARE(lastUrl(), index);

    QVERIFY(v.click("p")); // a reader's click, so that Back may return to the index
    QVERIFY(v.waitForPage(QUrl(page2)));
    QCOMPARE(lastUrl(), page2);

    v.navigations->clear();
    v.decisions->clear();
    evalJs(v.web(), "document.getElementById('a').click()");
    QVERIFY(v.waitForCommandLink());
    QVERIFY(!v.window().statusBar()->isHidden());
    QCOMPARE(lastUrl(), page2);
    QCOMPARE(v.web()->url().toString(), page2);

    v.web()->back();
    QVERIFY(v.waitForPage(QUrl(index)));
    QCOMPARE(lastUrl(), index);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestBrowserEvents::pagesOutsideTheBookCannotRunCommands_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("fromScript");
    QTest::newRow("loopback web page, click") << true << false;
    QTest::newRow("loopback web page, script") << true << true;
    QTest::newRow("file outside the book, click") << false << false;
    QTest::newRow("file outside the book, script") << false << true;
}

void TestBrowserEvents::pagesOutsideTheBookCannotRunCommands()
{
    QFETCH(bool, remote);
    QFETCH(bool, fromScript);

    const QString html = linkPage(QStringLiteral("ACTION:HIDESTATUSBAR()-@-MESSAGE%20%x%==%y%"));
    LoopbackServer server;
    server.answers.insert("/page.htm", {"text/html; charset=utf-8", html.toUtf8()});
    QTemporaryDir elsewhere;
    QUrl foreign;
    if (remote) {
        QVERIFY(server.listen());
        foreign = server.url(QStringLiteral("/page.htm"));
    } else {
        QFile f(elsewhere.filePath("page.htm"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(html.toUtf8());
        foreign = QUrl::fromLocalFile(f.fileName());
    }

    Book book;
    book.addPage("data/index.htm", "<html><body>book</body></html>");
    DialogRecorder dialogs;
    RecordingShell shell;
    ScopedShell useShell(&shell);
    DesktopCatcher desktop({"mailto", "action"});
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    v.web()->navigate(foreign);
    QVERIFY(v.waitForPage(foreign));
    QCOMPARE(v.web()->url(), foreign);
    const std::string lastUrl = v.window().fields().lastUrl;

    // Either the engine refuses the address itself (a web page may not open
    // a local scheme) or the filter sees it; neither may run it.
    g_refusals.clear();
    g_previousHandler = qInstallMessageHandler(catchRefusals);
    if (fromScript)
        evalJs(v.web(), "location.href=document.getElementById('a').getAttribute('href')");
    else
        QVERIFY(v.click("a"));
    // Decided by the view (a click or a navigation from a local file), or
    // refused by the engine (a web page).
    auto seenNow = [&] { return !v.decisions->isEmpty() || !g_refusals.isEmpty(); };
    RefusalLog refusals;
    g_refusalLog = &refusals;
    QEventLoop loop;
    auto check = [&] {
        if (seenNow())
            loop.quit();
    };
    connect(v.web(), &WebView::commandDecided, &loop, check);
    connect(&refusals, &RefusalLog::refused, &loop, check);
    QTimer::singleShot(kLoadTimeout, &loop, &QEventLoop::quit);
    if (!seenNow())
        loop.exec();
    g_refusalLog = nullptr;
    const bool seen = seenNow();
    qInstallMessageHandler(g_previousHandler);
    QVERIFY(seen);
    for (const auto& args : *v.decisions)
        QVERIFY2(!args.at(1).toBool(), "a page outside the book ran a command");
    flushQueued();
    QVERIFY(v.click("m"));
    QVERIFY(v.waitForFilter("mailto:"));

    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!v.window().statusBar()->isHidden());
    QCOMPARE(v.web()->url(), foreign);
    QCOMPARE(v.window().fields().lastUrl, lastUrl);
    QVERIFY(shell.calls.isEmpty());
    QVERIFY(desktop.opened.isEmpty());
}

void TestBrowserEvents::mailFromBookPageGoesToShell()
{
    Book book;
    book.addPage("data/index.htm", linkPage("page2.htm"));
    DialogRecorder dialogs;
    RecordingShell shell;
    ScopedShell useShell(&shell);
    DesktopCatcher desktop({"mailto"});
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    const QUrl index = v.web()->url();
    const std::string lastUrl = v.window().fields().lastUrl;

    QVERIFY(v.click("m"));
    QVERIFY(v.waitForFilter(QStringLiteral("mailto:")));
    QCOMPARE(shell.calls.size(), 1);
    QCOMPARE(shell.calls.first().kind, RecordingShell::Kind::OpenUrl);
    QCOMPARE(shell.calls.first().url, QUrl("mailto:autor@example.org"));
    flushQueued();
    QCOMPARE(v.web()->url(), index);
    QVERIFY(desktop.opened.isEmpty()); // only through the viewer's shell
    // A mail address is not a page: Refresh must not open it again.
    QCOMPARE(v.window().fields().lastUrl, lastUrl);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestBrowserEvents::unknownSchemeNeverReachesTheDesktop()
{
    Book book;
    book.addPage("data/index.htm", linkPage("foo:bar"));
    DialogRecorder dialogs;
    RecordingShell shell;
    ScopedShell useShell(&shell);
    DesktopCatcher desktop({"foo"});
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    const QUrl index = v.web()->url();
    const std::string lastUrl = v.window().fields().lastUrl;

    // A reader's click: the engine hands external schemes on only after a
    // real user gesture.
    QVERIFY(v.click("a"));
    QVERIFY(v.waitForFilter("foo:"));
    QVERIFY(shell.calls.isEmpty());
    QVERIFY(desktop.opened.isEmpty());
    QCOMPARE(v.web()->url(), index);
    QCOMPARE(v.window().fields().lastUrl, lastUrl);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestBrowserEvents::floodOfCommandLinksKeepsViewerResponsive()
{
    // A page that fires a thousand command links at once, by click and by
    // script. The engine may throttle the page's navigations for as long as
    // it likes; that is the engine's business. The viewer's own state and
    // its own doors must not depend on it: every command that got through
    // ran without error, the page stays where it was, and a command of the
    // viewer's own runs at once.
    Book book;
    book.addPage("data/index.htm",
                 "<html><body><a id=\"a\" href=\"ACTION:SHOWORHIDESTATUSBAR()\">t</a></body></html>");
    DialogRecorder dialogs;
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    const QUrl index = QUrl::fromLocalFile(book.pagePath("data/index.htm"));

    QVERIFY(evalJs(v.web(), "for (var i = 0; i < 1000; ++i) document.getElementById('a').click(); 'done'")
                .toString() == QLatin1String("done"));
    v.web()->runScript("for (var i = 0; i < 1000; ++i) location.href = 'ACTION:SHOWORHIDESTATUSBAR()';");
    flushQueued();

    palomith::executeActions("MESSAGE \"menu\"==\"ok\"", v.window().actionTarget());
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::Message).size(), 1);
    QCOMPARE(dialogs.shown.last().caption, QStringLiteral("menu"));
    QVERIFY(dialogs.errors().isEmpty());
    QCOMPARE(v.web()->url(), index);
    QVERIFY(!v.navigations->isEmpty()); // the flood did reach the viewer
}

void TestBrowserEvents::titleProgressAndHistoryState()
{
    Book book;
    book.addPage("data/index.htm",
                 "<html><head><meta charset=\"utf-8\"><title>Índice</title></head><body>x</body></html>");
    book.addPage("data/page2.htm", "<html><head><title>Dois</title></head><body>y</body></html>");
    DialogRecorder dialogs;
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    StartedWindow& w = v.window();
    auto* title = testsupport::part<QLabel>(&w, objectname::titlePanel);
    auto* gauge = testsupport::part<Gauge>(&w, objectname::progressGauge);

    // The page's title goes to panel 1 only.
    QVERIFY(testsupport::waitFor(v.web(), &WebView::titleChanged,
                                 [&] { return title->text() == QStringLiteral("Índice"); }));
    w.handleLoadProgress(40);
    w.handleTitleChanged(QStringLiteral("Outro título"));
    QCOMPARE(title->text(), QStringLiteral("Outro título"));
    QCOMPARE(gauge->progress(), 40);

    // The gauge takes the value as it comes and clamps it to 0..100; the end
    // of a load empties it.
    const std::pair<int, int> progress[] = {{-1, 0}, {40, 40}, {250, 100}, {0, 0}, {100, 100}};
    for (auto [given, shown] : progress) {
        w.handleLoadProgress(given);
        QCOMPARE(gauge->progress(), shown);
    }
    w.handleLoadEnded();
    QCOMPARE(gauge->progress(), 0);

    // Back and Forward follow the history: enabled by hand, they are set
    // back to what the history allows.
    QAction* back = testsupport::button(&w, Button::Back);
    QAction* forward = testsupport::button(&w, Button::Forward);
    back->setEnabled(true);
    forward->setEnabled(true);
    w.handleBackForwardChanged();
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());

    const QUrl page2 = QUrl::fromLocalFile(book.pagePath("data/page2.htm"));
    v.web()->navigate(page2);
    QVERIFY(v.waitForPage(page2));
    QVERIFY(testsupport::waitForEnabled(back, true));
    QVERIFY(!forward->isEnabled());
    v.web()->back();
    QVERIFY(v.waitForPage(QUrl::fromLocalFile(book.pagePath("data/index.htm"))));
    QVERIFY(testsupport::waitForEnabled(forward, true));
    QVERIFY(!back->isEnabled());
    QVERIFY(dialogs.shown.isEmpty());
}

PALOMITH_TEST_MAIN(TestBrowserEvents)
#include "tst_browserevents.moc"
