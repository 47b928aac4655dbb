// Which documents may run command addresses, web content in book pages, new
// windows, downloads, and command links clicked while a page loads: the real
// window and engine, books made in a temporary folder (also reached through
// symbolic links), and web content from a server on the loopback interface.

#include "testsupport.h"
#include "testshell.h"
#include "loopbackserver.h"

#include "viewer/bookfolder.h"
#include "viewer/shell.h"
#include "viewer/webview.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using testsupport::Book;
using testsupport::LoopbackServer;
using testsupport::Viewer;

namespace {

// Raises refused() when the engine writes to the console that it refused a
// local address to a document (a web page may not open a local scheme),
// while it exists.
class EngineRefusals : public QObject {
    Q_OBJECT
public:
    // Keeps this object as the current one and puts a handler in front of the earlier one. Every
    // message still reaches the earlier handler, so output is unchanged. The handler lambda
    // captures nothing, so it reaches the object only through the static pointer; only one
    // instance can be active at a time.
    EngineRefusals()
    {
        s_current = this;
        s_previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext& c, const QString& m) {
            // A message handler can be called from any thread; the queued call delivers refused in
            // this object's thread once its event loop runs.
            if (s_current && m.contains(QLatin1String("Not allowed to load local resource")))
                QMetaObject::invokeMethod(s_current, &EngineRefusals::refused, Qt::QueuedConnection);
            s_previous(t, c, m);
        });
    }
    // The earlier handler is restored first, so no later message reaches this one; then the
    // pointer is cleared.
    ~EngineRefusals() override
    {
        qInstallMessageHandler(s_previous);
        s_current = nullptr;
    }

signals:
    void refused();

private:
    // Shared by all instances: the active object and the handler to pass each message on to.
    static inline EngineRefusals* s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// The command address put into every command page, as is, through the markup's %1.
const QString kCommand = QStringLiteral("ACTION:MESSAGE%20%ran%==%ok%");

// A page whose element "go" asks for the command in the way named by `way`.
QString commandPage(const QString& way, const QString& extraBody = QString())
{
    // A way not named below, such as "mouse", leaves the trigger empty. The marker way drops the
    // first seven characters, "ACTION:", of the command and places the rest after a marker in the
    // query of an ordinary link. The command thus travels inside another address.
    QString trigger;
    if (way == QLatin1String("click"))
        trigger = QStringLiteral("<a id=go href='%1'>go</a>").arg(kCommand);
    else if (way == QLatin1String("_top"))
        trigger = QStringLiteral("<a id=go target=_top href='%1'>go</a>").arg(kCommand);
    else if (way == QLatin1String("marker"))
        trigger = QStringLiteral("<a id=go href='other.htm?x=ACTION:-@-%1'>go</a>").arg(kCommand.mid(7));
    else if (way == QLatin1String("form"))
        trigger = QStringLiteral("<form id=f method=get action='%1'><button id=go>go</button></form>").arg(kCommand);
    else if (way == QLatin1String("script"))
        trigger = QStringLiteral("<a id=go href='#' onclick=\"location.href='%1';return false\">go</a>").arg(kCommand);
    else if (way == QLatin1String("refresh"))
        trigger = QStringLiteral("<a id=go href='#' onclick=\"var m=document.createElement('meta');"
                                 "m.httpEquiv='refresh';m.content='0;url=%1';document.head.appendChild(m);return false\">go</a>")
                      .arg(kCommand);
    // The style makes go a full-width block 280 pixels high, so a real click on it, or on a frame
    // holding it, lands on the link.
    return QStringLiteral("<html><head><title>t</title><style>#go{display:block;width:100%;height:280px}</style></head>"
                          "<body>%1%2</body></html>")
        .arg(trigger, extraBody);
}

// Makes `path` a symbolic link to `target`.
bool link(const QString& target, const QString& path)
{
    // Returns false when the link cannot be made; each caller checks it.
    return QFile::link(target, path);
}

} // namespace

class TestTrust : public QObject {
    Q_OBJECT
private slots:
    void bookFolderThroughLinks_data();
    void bookFolderThroughLinks();
    void commandsOnlyFromBookDocuments_data();
    void commandsOnlyFromBookDocuments();
    void localFilesInFrames_data();
    void localFilesInFrames();
    void mailFromFrames_data();
    void mailFromFrames();
    void webContentInBookPages();
    void newWindows_data();
    void newWindows();
    void downloadSaved_data();
    void downloadSaved();
    void commandLinkKeepsLoadGoing();
};

void TestTrust::bookFolderThroughLinks_data()
{
    // Both paths are relative to the temporary folder. booklink points to the whole book, and
    // book/pages points to real, outside it. A page counts as inside whether it is reached by its
    // link path or by its real path. A sibling whose name starts with "book", and a ".." path
    // leaving the book, are outside.
    QTest::addColumn<QString>("root");  // relative to the temporary folder
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("inside");
    QTest::newRow("page in the book") << "book" << "book/data/index.htm" << true;
    QTest::newRow("page through a link to the book") << "book" << "booklink/data/index.htm" << true;
    QTest::newRow("book given through a link") << "booklink" << "book/data/index.htm" << true;
    QTest::newRow("linked page folder, link path") << "book/pages" << "book/pages/p.htm" << true;
    QTest::newRow("linked page folder, real path") << "book/pages" << "real/p.htm" << true;
    QTest::newRow("sibling sharing the name's start") << "book" << "book2/index.htm" << false;
    QTest::newRow("parent folder") << "book" << "outside.htm" << false;
    QTest::newRow("dot-dot out of the book") << "book" << "book/data/../../outside.htm" << false;
}

void TestTrust::bookFolderThroughLinks()
{
    QFETCH(QString, root);
    QFETCH(QString, page);
    QFETCH(bool, inside);
    // Each row builds its own tree in a new temporary folder.
    QTemporaryDir dir;
    QDir d(dir.path());
    for (const char* folder : {"book/data", "book2", "real"})
        QVERIFY(d.mkpath(QLatin1String(folder)));
    // Opening for writing creates each file, empty; contains looks only at paths.
    for (const char* file : {"book/data/index.htm", "book2/index.htm", "real/p.htm", "outside.htm"}) {
        QFile f(d.filePath(QLatin1String(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(link(d.filePath("book"), d.filePath("booklink")));
    QVERIFY(link(d.filePath("real"), d.filePath("book/pages")));
    // The root is given as a one-entry list, and the page as a file URL.
    const BookFolder book({d.filePath(root)});
    QCOMPARE(book.contains(QUrl::fromLocalFile(d.filePath(page))), inside);
}

void TestTrust::commandsOnlyFromBookDocuments_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("runs");
    // Seven ways make 42 rows from the six local settings, 6 web-frame rows (marker excluded) and
    // 3 web-main rows: 51 in all.
    const QStringList ways = {"click", "mouse", "script", "_top", "form", "refresh", "marker"};
    for (const QString& way : ways) {
        QTest::newRow(qPrintable("book main, " + way)) << "book main" << way << true;
        QTest::newRow(qPrintable("book iframe, " + way)) << "book iframe" << way << true;
        QTest::newRow(qPrintable("linked book, " + way)) << "linked book" << way << true;
        QTest::newRow(qPrintable("linked pages iframe, " + way)) << "linked pages iframe" << way << true;
        QTest::newRow(qPrintable("outside file main, " + way)) << "outside main" << way << false;
        QTest::newRow(qPrintable("outside file main with a book page's address, " + way)) << "forged main" << way << false;
        // The engine refuses a command address to a web document, and an
        // address carrying one is turned into one, so it is refused too
        // (with no event to wait on: not a row).
        if (way != QLatin1String("marker"))
            QTest::newRow(qPrintable("web iframe, " + way)) << "web iframe" << way << false;
    }
    for (const QString& way : {QStringLiteral("click"), QStringLiteral("mouse"), QStringLiteral("script")})
        QTest::newRow(qPrintable("web main, " + way)) << "web main" << way << false;
}

void TestTrust::commandsOnlyFromBookDocuments()
{
    QFETCH(QString, where);
    QFETCH(QString, way);
    QFETCH(bool, runs);

    // The server answers with the same command page, so the web copy and the book copy have the
    // same markup.
    LoopbackServer server;
    QVERIFY(server.listen());
    // "mouse" uses the click page; it differs only in how the link is pressed.
    const QString page = commandPage(way == QLatin1String("mouse") ? QStringLiteral("click") : way);
    server.answers.insert("/page.htm", {"text/html", page.toUtf8()});

    QTemporaryDir outer;
    Book book;
    const bool inFrame = where.endsWith(QLatin1String("iframe"));
    book.addPage("data/other.htm", "<html><body>other</body></html>");
    // frame.htm holds the command page; the index is the command page itself unless the row puts
    // it in a frame.
    book.addPage("data/frame.htm", page);
    QString index = page;
    if (inFrame) {
        // Linked rows reach the frame through data/pages, the link made below.
        QString frame = where.startsWith(QLatin1String("linked")) ? QStringLiteral("pages/frame.htm") : QStringLiteral("frame.htm");
        if (where == QLatin1String("web iframe"))
            frame = server.url("/page.htm").toString();
        index = QStringLiteral("<html><body><iframe id=fr style='width:600px;height:300px' src='%1'></iframe></body></html>").arg(frame);
    }
    book.addPage("data/index.htm", index);
    if (where.startsWith(QLatin1String("linked"))) {
        // The book made with its pages folder a link elsewhere, and the
        // whole book reached through a link.
        QDir(outer.path()).mkpath("real");
        // The frame is copied to a real folder outside the book, and data/pages is linked to that
        // folder.
        QVERIFY(QFile::copy(book.pagePath("data/frame.htm"), outer.filePath("real/frame.htm")));
        QVERIFY(link(outer.filePath("real"), book.pagePath("data/pages")));
    }
    testsupport::DialogRecorder dialogs;
    RecordingShell shell;
    ScopedShell useShell(&shell);
    std::unique_ptr<Viewer> v;
    // This row starts the program from the linked path with its own window, instead of a Viewer.
    if (where == QLatin1String("linked book")) {
        const QString executable = book.write(testsupport::defaultSettings());
        QVERIFY(link(book.folder(), outer.filePath("booklink")));
        const QString linked = outer.filePath("booklink/") + QFileInfo(executable).fileName();
        // Started from the linked path.
        auto window = std::make_unique<testsupport::StartedWindow>(linked);
        QSignalSpy loads(window->webView(), &WebView::loadFinished);
        window->show();
        // The first loadFinished is the index.
        QVERIFY(testsupport::waitForCount(loads, 1));
        QSignalSpy decided(window->webView(), &WebView::commandDecided);
        if (way == QLatin1String("mouse"))
            QVERIFY(testsupport::clickElement(window->webView(), "go"));
        else
            testsupport::evaluate(window->webView(), "document.getElementById('go').click()");
        // The second argument of commandDecided says whether the command runs.
        QVERIFY(testsupport::waitForCount(decided, 1));
        QCOMPARE(decided.first().at(1).toBool(), runs);
        // Lets queued work run before the message dialogs are counted.
        testsupport::flushQueued();
        QCOMPARE(dialogs.ofKind(Dialogs::Kind::Message).size(), 1);
        // The rest serves only the rows shown in a Viewer.
        return;
    }
    v = std::make_unique<Viewer>(book);
    QVERIFY(v->waitForLoad());
    const bool forged = where == QLatin1String("forged main");
    // Outside and forged rows write the page to a file outside the book; the web-main row loads it
    // from the server.
    if (where == QLatin1String("outside main") || where == QLatin1String("web main") || forged) {
        QUrl foreign = server.url("/page.htm");
        if (where != QLatin1String("web main")) {
            QFile f(outer.filePath("page.htm"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(page.toUtf8());
            f.close();
            foreign = QUrl::fromLocalFile(f.fileName());
        }
        v->web()->navigate(foreign);
        QVERIFY(v->waitForPage(foreign));
        if (forged) {
            // The document gives itself a book page's address in the
            // history (the engine refuses it today; the rule must hold
            // whether it does or not).
            const QUrl bookPage = QUrl::fromLocalFile(book.pagePath("data/other.htm"));
            // The try keeps the script from failing when the engine refuses the new address.
            v->evaluate(QStringLiteral("try{history.replaceState(null,'','%1')}catch(e){}").arg(bookPage.toString()));
        }
    }

    // Made after the page loaded, so only the click's decision is counted.
    QSignalSpy decided(v->web(), &WebView::commandDecided);
    // The engine's own refusals (a web page may not open a local scheme)
    // are written to the console; they end the wait too.
    EngineRefusals engine;
    QSignalSpy refused(&engine, &EngineRefusals::refused);
    const bool webFrame = where == QLatin1String("web iframe");
    // target names the document that holds go: the frame's own for frame rows.
    const QString target = inFrame ? QStringLiteral("document.getElementById('fr').contentDocument") : QStringLiteral("document");
    if (inFrame && !webFrame) // the frame's document is complete with the main one's
        QCOMPARE(v->evaluate(target + QStringLiteral(".getElementById('go') !== null")).toBool(), true);
    // A web document in a frame is another origin: only the reader's
    // click reaches it.
    if (way == QLatin1String("mouse") || webFrame) {
        // For frame rows the mouse click goes to the frame element, which the link fills.
        QVERIFY(testsupport::clickElement(v->web(), inFrame ? "fr" : "go"));
    } else {
        v->evaluate(target + QStringLiteral(".getElementById('go').click()"));
    }
    // Waits for a decision, a refusal or the timeout. The loop is not run if one already came,
    // since a quit before exec would not end it.
    QEventLoop wait;
    connect(v->web(), &WebView::commandDecided, &wait, &QEventLoop::quit);
    connect(&engine, &EngineRefusals::refused, &wait, &QEventLoop::quit);
    QTimer::singleShot(testsupport::kEngineTimeout, &wait, &QEventLoop::quit);
    if (decided.isEmpty() && refused.isEmpty())
        wait.exec();
    // A timeout alone fails the row.
    QVERIFY(!decided.isEmpty() || !refused.isEmpty());
    testsupport::flushQueued();
    // With no decision only a refusal came, which a row that should run cannot accept.
    if (!decided.isEmpty())
        QCOMPARE(decided.first().at(1).toBool(), runs);
    else
        QVERIFY(!runs);
    // A command that runs shows exactly one message dialog; a refused one shows none.
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::Message).size(), runs ? 1 : 0);
    // Command addresses never reach the shell.
    QVERIFY(shell.calls.isEmpty());
}

void TestTrust::webContentInBookPages()
{
    LoopbackServer server;
    QVERIFY(server.listen());
    // The book page loads a remote stylesheet and script, and both take effect: a 7px margin and
    // remoteRan equal to 1. A script then moves the view to a web page, which is shown with its
    // own title and no dialog.
    server.answers.insert("/s.css", {"text/css", "body { margin-left: 7px }"});
    server.answers.insert("/s.js", {"application/javascript", "window.remoteRan = 1;"});
    server.answers.insert("/elsewhere.htm", {"text/html", "<html><head><title>web</title></head><body>w</body></html>"});
    Book book;
    book.addPage("data/index.htm", QStringLiteral("<html><head><link rel=stylesheet href='%1'><script src='%2'></script></head>"
                                                  "<body>book</body></html>")
                                       .arg(server.url("/s.css").toString(), server.url("/s.js").toString()));
    testsupport::DialogRecorder dialogs;
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    QCOMPARE(v.evaluate("getComputedStyle(document.body).marginLeft").toString(), QStringLiteral("7px"));
    QCOMPARE(v.evaluate("window.remoteRan").toInt(), 1);
    const QUrl web = server.url("/elsewhere.htm");
    v.evaluate(QStringLiteral("location.href='%1'").arg(web.toString()));
    QVERIFY(v.waitForPage(web));
    QCOMPARE(v.web()->title(), QStringLiteral("web"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestTrust::newWindows_data()
{
    // WEB and OUTSIDE are placeholders replaced below; FRAME takes its own path.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expect"); // "browser", "view" or "dropped"
    // Web addresses go to the browser through the shell, a book page opens in the view, and an
    // outside file or command is dropped. A web frame that opens a window without a click is also
    // dropped.
    QTest::newRow("window.open web") << "window.open('WEB')" << "browser";
    QTest::newRow("_blank link to web") << "var a=document.createElement('a');a.href='WEB';a.target='_blank';document.body.appendChild(a);a.click()" << "browser";
    QTest::newRow("window.open book page") << "window.open('page2.htm')" << "view";
    QTest::newRow("window.open outside file") << "window.open('OUTSIDE')" << "dropped";
    QTest::newRow("window.open command") << "window.open('ACTION:MESSAGE%20%a%==%b%')" << "dropped";
    QTest::newRow("web frame opens without a click") << "FRAME" << "dropped";
}

void TestTrust::newWindows()
{
    QFETCH(QString, script);
    QFETCH(QString, expect);
    LoopbackServer server;
    QVERIFY(server.listen());
    const QUrl web = server.url("/w.htm");
    // opener.htm calls window.open as it loads and then asks for /after.png. The second request
    // thus shows its script ran.
    server.answers.insert("/opener.htm", {"text/html", QStringLiteral("<html><body><script>window.open('%1?frame')</script><img src='/after.png'></body></html>").arg(web.toString()).toUtf8()});
    QTemporaryDir outer;
    QFile outside(outer.filePath("o.htm"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    Book book;
    book.addPage("data/index.htm", "<html><body>index</body></html>");
    book.addPage("data/page2.htm", "<html><head><title>two</title></head><body>two</body></html>");
    testsupport::DialogRecorder dialogs;
    RecordingShell shell;
    ScopedShell useShell(&shell);
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    QSignalSpy external(v.web(), &WebView::externalUrlRequested);
    if (script == QLatin1String("FRAME")) {
        // A web page in a frame asks; then the book page itself asks, as
        // the event to wait on.
        QSignalSpy requested(&server, &LoopbackServer::requested);
        v.evaluate(QStringLiteral("var f=document.createElement('iframe');f.src='%1';document.body.appendChild(f)").arg(server.url("/opener.htm").toString()));
        // The frame's page asks for its image after its script ran.
        QVERIFY(testsupport::waitForCount(requested, 2));
    } else {
        // Both placeholders are replaced in one chain; a script without them is unchanged.
        script.replace(QLatin1String("WEB"), web.toString()).replace(QLatin1String("OUTSIDE"), QUrl::fromLocalFile(outside.fileName()).toString());
        v.evaluate(script);
    }
    if (expect == QLatin1String("view")) {
        const QUrl two = QUrl::fromLocalFile(book.pagePath("data/page2.htm"));
        // The book page opens in the same view, and nothing is sent outside.
        QVERIFY(v.waitForPage(two));
        QVERIFY(external.isEmpty());
    } else if (expect == QLatin1String("browser")) {
        QVERIFY(testsupport::waitForCount(external, 1));
        // The requested address reaches the shell once and unchanged.
        QCOMPARE(external.first().first().toUrl(), web);
        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(shell.calls.first().url, web);
    } else {
        // A request from the book page after it: requests are handled in
        // order, so once this one is shown the first was decided.
        v.evaluate(QStringLiteral("window.open('page2.htm')"));
        QVERIFY(v.waitForPage(QUrl::fromLocalFile(book.pagePath("data/page2.htm"))));
        // Neither the view signal nor the shell saw the dropped request.
        QVERIFY(external.isEmpty());
        QVERIFY(shell.calls.isEmpty());
    }
    QVERIFY(dialogs.shown.isEmpty());
}

void TestTrust::downloadSaved_data()
{
    // broken makes the server lose the connection partway through the file.
    QTest::addColumn<bool>("broken");
    QTest::newRow("whole file") << false;
    QTest::newRow("connection lost halfway") << true;
}

void TestTrust::downloadSaved()
{
    QFETCH(bool, broken);
    LoopbackServer server;
    QVERIFY(server.listen());
    QByteArray body;
    // 200000 bytes cycling a to z; for example, the byte at index 27 is 'b' since 27 % 26 is 1.
    for (int i = 0; i < 200000; ++i)
        body.append(char('a' + i % 26));
    // The fourth field is the row's broken flag.
    server.answers.insert("/archive.zip", {"application/zip", body, false, broken});
    Book book;
    book.addPage("data/index.htm", QStringLiteral("<html><body><a id=go href='%1'>zip</a></body></html>").arg(server.url("/archive.zip").toString()));
    QTemporaryDir target;
    const QString path = target.filePath("saved.zip");
    QList<Dialogs::Shown> shown;
    QStringList suggested;
    // File dialogs record the suggested name, select the temporary path and are accepted; any
    // other dialog is answered with 1.
    Dialogs::setTestHandler([&](const Dialogs::Shown& s) {
        shown.append(s);
        if (auto* dialog = qobject_cast<QFileDialog*>(s.dialog)) {
            suggested.append(dialog->selectedFiles().value(0));
            dialog->selectFile(path);
            return int(QDialog::Accepted);
        }
        return 1;
    });
    {
        // The viewer lives in an inner scope, so it is gone before the handler, which uses shown
        // and suggested by reference, is cleared.
        Viewer v(book);
        QVERIFY(v.waitForLoad());
        QSignalSpy progress(v.web(), &WebView::downloadProgress);
        QSignalSpy finished(v.web(), &WebView::downloadFinished);
        QSignalSpy failed(v.web(), &WebView::downloadFailed);
        v.evaluate("document.getElementById('go').click()");
        QSignalSpy& ended = broken ? failed : finished;
        // Up to 60 seconds for the file to be saved or fail.
        QVERIFY(testsupport::waitForCount(ended, 1, 60000));
        QCOMPARE(shown.first().kind, Dialogs::Kind::SaveFile);
        // The dialog was shown with the file's own name.
        QVERIFY2(suggested.value(0).endsWith(QLatin1String("/archive.zip")), qPrintable(suggested.value(0)));
        QFile saved(path);
        if (!broken) {
            QCOMPARE(finished.first().first().toString(), path);
            QVERIFY(!progress.isEmpty());
            // The last progress report carries the full size, 200000.
            QCOMPARE(progress.last().at(0).toLongLong(), qint64(body.size()));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), body);
            QVERIFY(finished.size() == 1 && failed.isEmpty());
        } else {
            const QString message = failed.first().first().toString();
            // The failure message names the saved file and says how many bytes arrived.
            QVERIFY2(message.contains(QLatin1String("saved.zip")) && message.contains(QLatin1String("bytes arrived")), qPrintable(message));
            // Lets any queued finish arrive, so its absence means something.
            testsupport::flushQueued();
            QVERIFY(finished.isEmpty());
        }
        // Asked once, however often the engine retried.
        QCOMPARE(std::count_if(shown.begin(), shown.end(), [](const Dialogs::Shown& s) { return s.kind == Dialogs::Kind::SaveFile; }), 1);
        // Downloading leaves the view on the index.
        QCOMPARE(v.web()->url(), QUrl::fromLocalFile(book.pagePath("data/index.htm")));
    }
    // Cleared so later tests get the usual dialog handling.
    Dialogs::setTestHandler(nullptr);
}

void TestTrust::commandLinkKeepsLoadGoing()
{
    LoopbackServer server;
    QVERIFY(server.listen());
    // The third field holds the answer back until release is called.
    server.answers.insert("/slow.htm", {"text/html", "<html><head><title>slow</title></head><body>arrived</body></html>", true});
    Book book;
    book.addPage("data/index.htm", QStringLiteral("<html><body><a id=go style='display:block;height:200px' href='%1'>command</a></body></html>").arg(kCommand));
    testsupport::DialogRecorder dialogs;
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    QSignalSpy requested(&server, &LoopbackServer::requested);
    QSignalSpy commands(v.web(), &WebView::commandRequested);
    const QUrl slow = server.url("/slow.htm");
    v.web()->navigate(slow);
    // The server has the request, so the load is under way while the index is still shown.
    QVERIFY(testsupport::waitForCount(requested, 1));
    // The reader clicks the command link of the page still shown.
    QVERIFY(v.click("go"));
    // The command runs, showing one message, and the slow load is still going.
    QVERIFY(testsupport::waitForCount(commands, 1));
    testsupport::flushQueued();
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::Message).size(), 1);
    QVERIFY(v.web()->isLoading());
    // Sends the held answer; the load that kept going completes with the slow page.
    server.release("/slow.htm");
    QVERIFY(v.waitForPage(slow));
    QCOMPARE(v.web()->title(), QStringLiteral("slow"));
}

void TestTrust::localFilesInFrames_data()
{
    // Each element is tried once with a book page and once with a file outside the book.
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("inBook");
    for (const char* element : {"iframe", "object"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, book page").arg(element))) << element << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, file outside the book").arg(element))) << element << false;
    }
}

void TestTrust::localFilesInFrames()
{
    // A local file outside the book never becomes a frame's document, so
    // it can neither run commands nor be read by the page; the book's own
    // pages can.
    QFETCH(QString, element);
    QFETCH(bool, inBook);
    QTemporaryDir outer;
    QFile f(outer.filePath("page.htm"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(commandPage(QStringLiteral("click")).toUtf8());
    f.close();
    Book book;
    book.addPage("data/frame.htm", commandPage(QStringLiteral("click")));
    // The book frame uses a relative name; the outside file gets its full file URL.
    const QString src = inBook ? QStringLiteral("frame.htm") : QUrl::fromLocalFile(f.fileName()).toString();
    book.addPage("data/index.htm", element == QLatin1String("iframe")
                                       ? QStringLiteral("<html><body><iframe id=fr src='%1'></iframe></body></html>").arg(src)
                                       : QStringLiteral("<html><body><object id=fr type='text/html' data='%1'></object></body></html>").arg(src));
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    // True only if the frame's document exists, can be read and holds go. A missing document or
    // any exception gives false.
    const QVariant shown = v.evaluate(QStringLiteral(
        "(function(){try{var d=document.getElementById('fr').contentDocument;"
        "return !!(d && d.getElementById('go'))}catch(e){return false}})()"));
    QCOMPARE(shown.toBool(), inBook);
}

void TestTrust::mailFromFrames_data()
{
    QTest::addColumn<bool>("webFrame");
    QTest::newRow("book page in a frame") << false;
    QTest::newRow("web page in a frame") << true;
}

void TestTrust::mailFromFrames()
{
    // A mail link in a frame opens the mail program for the book's pages;
    // while a web document is in the page, a frame's mail address is not
    // the book's to give.
    QFETCH(bool, webFrame);
    // The mail link fills most of the frame, so clicking the frame lands on it.
    const QByteArray mail = "<html><body><a id=go href='mailto:autor@example.org' "
                            "style='display:block;width:100%;height:280px'>mail</a></body></html>";
    LoopbackServer server;
    QVERIFY(server.listen());
    server.answers.insert("/mail.htm", {"text/html", mail});
    Book book;
    book.addPage("data/mail.htm", QString::fromUtf8(mail));
    book.addPage("data/index.htm", QStringLiteral("<html><body><iframe id=fr style='width:600px;height:300px' src='%1'></iframe></body></html>")
                                       .arg(webFrame ? server.url("/mail.htm").toString() : QStringLiteral("mail.htm")));
    RecordingShell shell;
    ScopedShell useShell(&shell);
    Viewer v(book);
    QVERIFY(v.waitForLoad());
    // Earlier navigations are cleared, so only the click's requests are searched.
    v.navigations->clear();
    QVERIFY(v.click("fr"));
    // Each new navigationRequested rechecks all recorded requests until one has the mailto scheme.
    QVERIFY(testsupport::waitFor(v.web(), &WebView::navigationRequested, [&] {
        for (const auto& args : *v.navigations) {
            if (args.at(0).toUrl().scheme() == QLatin1String("mailto"))
                return true;
        }
        return false;
    }));
    testsupport::flushQueued();
    // The shell receives the mail address only when the frame is a book page.
    QCOMPARE(shell.calls.size(), webFrame ? 0 : 1);
    if (!webFrame)
        QCOMPARE(shell.calls.first().url, QUrl("mailto:autor@example.org"));
}

PALOMITH_TEST_MAIN(TestTrust)
#include "tst_trust.moc"
