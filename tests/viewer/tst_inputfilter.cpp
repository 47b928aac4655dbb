// The application's input filter on the real window: right-button presses
// inside the page and Ctrl+P, Ctrl+C and Ctrl+A are dropped as the book asks,
// and nothing else is.

#include "testsupport.h"
#include "viewer/booktoolbar.h"

#include "viewer/inputfilter.h"
#include "viewer/bookwindow.h"
#include "viewer/webview.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <optional>

using testsupport::Book;
using testsupport::Button;
using testsupport::StartedWindow;
using testsupport::DialogRecorder;

namespace {

// Counts what reaches the page: right- and left-button presses, and keys
// pressed with Ctrl, by key.
const char kCountingPage[] = R"(<html><head><title>Contador</title></head>
<body style="margin:0;height:100vh"><p>Página que conta</p><script>
window.rightDown = 0; window.leftDown = 0; window.menus = 0; window.ctrlKeys = {};
document.addEventListener('mousedown', function (e) {
  if (e.button === 2) window.rightDown++;
  if (e.button === 0) window.leftDown++;
}, true);
document.addEventListener('keydown', function (e) {
  if (!e.ctrlKey) return;
  var k = e.key.toLowerCase();
  window.ctrlKeys[k] = (window.ctrlKeys[k] || 0) + 1;
  if (k === 'p') e.preventDefault();
}, true);
document.addEventListener('contextmenu', function (e) { window.menus++; e.preventDefault(); }, true);
</script></body></html>)";

// Local wrapper, so the helpers below can call evaluate without the namespace prefix. It forwards
// the script and returns whatever testsupport::evaluate yields.
QVariant evaluate(WebView* web, const QString& script)
{
    return testsupport::evaluate(web, script);
}

int pageCount(WebView* web, const QString& expression)
{
    // Wraps the expression as (expr) || 0, so a counter the page never set reads as 0 rather than
    // an undefined value. For example, ctrlKeys['p'] is unset when no Ctrl+P arrived.
    return evaluate(web, QStringLiteral("(%1) || 0").arg(expression)).toInt();
}

// Which of the four inputs a book blocks. The brace initialisations in the tests rely on the field
// order rightClick, ctrlP, ctrlC, ctrlA.
struct Flags {
    bool rightClick = false;
    bool ctrlP = false;
    bool ctrlC = false;
    bool ctrlA = false;
};

// The key flags hold only for hidden buttons, as the settings give them.
std::vector<std::string> settingsWith(const Flags& flags)
{
    auto lines = testsupport::defaultSettings();
    // The right-button flag sets one settings line to "1" or "0". Every other line keeps the value
    // from testsupport::defaultSettings.
    lines[36] = flags.rightClick ? "1" : "0";
    // Each key flag writes a pair of lines with opposite values. For example, ctrlC true gives
    // lines[86] "0" and lines[93] "1", and false gives the reverse.
    lines[85] = flags.ctrlA ? "0" : "1";
    lines[86] = flags.ctrlC ? "0" : "1";
    lines[87] = flags.ctrlP ? "0" : "1";
    lines[92] = flags.ctrlA ? "1" : "0";
    lines[93] = flags.ctrlC ? "1" : "0";
    lines[94] = flags.ctrlP ? "1" : "0";
    return lines;
}

std::unique_ptr<StartedWindow> openCountingBook(Book& book, const Flags& flags)
{
    // The counting page becomes the book's index, so it is the page the window opens on.
    book.addPage("data/index.htm", QString::fromUtf8(kCountingPage));
    auto w = std::make_unique<StartedWindow>(book.write(settingsWith(flags)));
    w->show();
    const QUrl index = QUrl::fromLocalFile(book.pagePath("data/index.htm"));
    // The page's counters exist once its script has run.
    const bool ready = testsupport::waitForExposed(w.get())
        && testsupport::waitForPage(w->webView(), index) && w->webView()->pageWidget()
        && evaluate(w->webView(), "typeof window.ctrlKeys").toString() == "object";
    // The chain stops at the first failed wait, so the script is evaluated only once a page widget
    // exists. A failure only warns here, and each test then checks pageWidget itself.
    if (!ready)
        qWarning("the counting page did not come up");
    // The view takes focus before the window is handed back, so keys are delivered with the page
    // focused.
    w->webView()->setFocus();
    return w;
}

} // namespace

// Drives the input filter three ways: real clicks and keys counted by the page, direct eventFilter
// calls for each event kind and target, and direct calls while a load is pending.
class TestInputFilter : public QObject {
    Q_OBJECT
private slots:
    void pageSeesWhatIsNotBlocked_data();
    void pageSeesWhatIsNotBlocked();
    void filterDecision();
    void blocksWhileThePageIsLoading();
};

// Four combinations in Flags order, covering nothing blocked, everything blocked, one key alone,
// and a mix of mouse and key.
void TestInputFilter::pageSeesWhatIsNotBlocked_data()
{
    QTest::addColumn<bool>("rightClick");
    QTest::addColumn<bool>("ctrlP");
    QTest::addColumn<bool>("ctrlC");
    QTest::addColumn<bool>("ctrlA");

    QTest::newRow("nothing blocked") << false << false << false << false;
    QTest::newRow("everything blocked") << true << true << true << true;
    QTest::newRow("only Ctrl+C") << false << false << true << false;
    QTest::newRow("right button and Ctrl+P") << true << true << false << false;
}

void TestInputFilter::pageSeesWhatIsNotBlocked()
{
    Flags flags;
    QFETCH(bool, rightClick);
    QFETCH(bool, ctrlP);
    QFETCH(bool, ctrlC);
    QFETCH(bool, ctrlA);
    // The aggregate order matches the Flags fields, so each fetched column lands on the flag of
    // the same name.
    flags = {rightClick, ctrlP, ctrlC, ctrlA};

    Book book;
    DialogRecorder dialogs;
    auto w = openCountingBook(book, flags);
    QWidget* page = w->webView()->pageWidget();
    QVERIFY(page);
    // The window's parsed fields must report the same flags that were written, checked before any
    // event is sent.
    QCOMPARE(w->fields().blocked.rightClick, rightClick);
    QCOMPARE(w->fields().blocked.ctrlP, ctrlP);
    QCOMPARE(w->fields().blocked.ctrlC, ctrlC);
    QCOMPARE(w->fields().blocked.ctrlA, ctrlA);

    // The whole text is selected, so that a Ctrl+C that gets through copies.
    w->activateWindow();
    QVERIFY(testsupport::waitForActive(w.get()));
    QCOMPARE(evaluate(w->webView(), "window.getSelection().selectAllChildren(document.body); window.getSelection().toString()")
                 .toString()
                 .trimmed(),
             QStringLiteral("Página que conta"));
    // A known clipboard value goes in first. If Ctrl+C is dropped it stays "antes"; otherwise the
    // copy replaces it with the selected text.
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    // The page names the last event in its title, which the view signals.
    evaluate(w->webView(), "document.addEventListener('keydown', function(e) {"
                           " if (e.ctrlKey && e.key == 'x') document.title = 'last event seen'; }); 0");

    const QPoint inside(60, 60);
    QTest::mouseClick(page, Qt::RightButton, {}, inside);
    // The double-click lands 20 pixels right of the first click, still inside the page.
    QTest::mouseDClick(page, Qt::RightButton, {}, inside + QPoint(20, 0));
    QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
    // Held down: the repeated key-downs are filtered like the first.
    for (Qt::Key key : {Qt::Key_P, Qt::Key_C, Qt::Key_A}) {
        // The true argument marks the press as auto-repeated. Each press is followed by a release,
        // which the page does not count because it listens to keydown only.
        QKeyEvent repeated(QEvent::KeyPress, key, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(page, &repeated);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
        QApplication::sendEvent(page, &release);
    }
    // Events that always pass, sent last: once the page has seen them it has
    // seen everything sent before.
    QTest::mouseClick(page, Qt::LeftButton, {}, inside);
    QTest::keyClick(page, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(testsupport::waitForTitle(w->webView(), QStringLiteral("last event seen")));
    // Exactly one left press and one Ctrl+X are expected, since each is sent once and neither is
    // blocked by any flag.
    QCOMPARE(pageCount(w->webView(), "window.leftDown"), 1);
    QCOMPARE(pageCount(w->webView(), "window.ctrlKeys['x']"), 1);

    // One click and a double-click: how many presses the engine makes of
    // the double-click is its own business, but there is at least one.
    const int rightDown = pageCount(w->webView(), "window.rightDown");
    const int menus = pageCount(w->webView(), "window.menus");
    if (rightClick) {
        QCOMPARE(rightDown, 0);
        QCOMPARE(menus, 0); // without the press the page offers no context menu either
    } else {
        QVERIFY2(rightDown >= 2, qPrintable(QString::number(rightDown)));
        QVERIFY2(menus >= 1, qPrintable(QString::number(menus)));
    }
    // An unblocked key reaches the page twice, once from keyClick and once from the repeated
    // press, so the expected count is 0 or 2.
    QCOMPARE(pageCount(w->webView(), "window.ctrlKeys['p']"), ctrlP ? 0 : 2);
    QCOMPARE(pageCount(w->webView(), "window.ctrlKeys['c']"), ctrlC ? 0 : 2);
    QCOMPARE(pageCount(w->webView(), "window.ctrlKeys['a']"), ctrlA ? 0 : 2);
    // When Ctrl+C gets through, the clipboard changes asynchronously, so the check waits on
    // dataChanged until it holds the page's text.
    if (ctrlC)
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    else
        QVERIFY(testsupport::waitFor(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
            return QGuiApplication::clipboard()->text().trimmed() == QStringLiteral("Página que conta");
        }));
    // A Ctrl+P that gets through prints as the Print button does (this book
    // prints without a dialog), so only printing may have shown something.
    for (const auto& shown : dialogs.shown)
        QVERIFY2(!ctrlP && shown.kind == Dialogs::Kind::Error, qPrintable(shown.text));
}

// Calls the filter's eventFilter directly for each case, without dispatching the event, and
// compares the return with the expected verdict; true means the event is dropped.
void TestInputFilter::filterDecision()
{
    enum Target { Page, View, ToolBar, StatusBar, Window };
    struct Case {
        const char* name;
        Target target;
        QEvent::Type type;
        Qt::MouseButton button; // mouse events
        int key;                // key events, 0 for mouse events
        Qt::KeyboardModifiers modifiers;
        // True when the filter must drop this event in a book that blocks everything. Per the
        // table, right presses are dropped only on the page widget, while the key shortcuts are
        // dropped on the tool bar too and with Shift added.
        bool swallowedWhenBlocked;
    };
    const auto press = QEvent::MouseButtonPress;
    const auto keyDown = QEvent::KeyPress;
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Case cases[] = {
        {"right press in page", Page, press, Qt::RightButton, 0, none, true},
        {"right double-click in page", Page, QEvent::MouseButtonDblClick, Qt::RightButton, 0, none, true},
        {"right release in page", Page, QEvent::MouseButtonRelease, Qt::RightButton, 0, none, false},
        {"left press in page", Page, press, Qt::LeftButton, 0, none, false},
        {"middle press in page", Page, press, Qt::MiddleButton, 0, none, false},
        {"right press on the view's frame", View, press, Qt::RightButton, 0, none, false},
        {"right press on the tool bar", ToolBar, press, Qt::RightButton, 0, none, false},
        {"right press on the status bar", StatusBar, press, Qt::RightButton, 0, none, false},
        {"right press on the window", Window, press, Qt::RightButton, 0, none, false},
        {"Ctrl+P in page", Page, keyDown, Qt::NoButton, Qt::Key_P, ctrl, true},
        {"Ctrl+C in page", Page, keyDown, Qt::NoButton, Qt::Key_C, ctrl, true},
        {"Ctrl+A in page", Page, keyDown, Qt::NoButton, Qt::Key_A, ctrl, true},
        {"Ctrl+Shift+C in page", Page, keyDown, Qt::NoButton, Qt::Key_C, ctrl | Qt::ShiftModifier, true},
        {"Ctrl+C on the tool bar", ToolBar, keyDown, Qt::NoButton, Qt::Key_C, ctrl, true},
        {"C without Ctrl", Page, keyDown, Qt::NoButton, Qt::Key_C, none, false},
        {"Alt+C", Page, keyDown, Qt::NoButton, Qt::Key_C, Qt::AltModifier, false},
        {"Ctrl+X", Page, keyDown, Qt::NoButton, Qt::Key_X, ctrl, false},
        {"Ctrl+C released", Page, QEvent::KeyRelease, Qt::NoButton, Qt::Key_C, ctrl, false},
        {"context menu in page", Page, QEvent::ContextMenu, Qt::NoButton, 0, none, false},
    };

    // Each mode gets a fresh book and window, so the blocked and unblocked filters are checked
    // against the same table.
    for (const bool blocked : {true, false}) {
        Book book;
        DialogRecorder dialogs;
        auto w = openCountingBook(book, Flags{blocked, blocked, blocked, blocked});
        QVERIFY(w->webView()->pageWidget());
        for (const Case& c : cases) {
            // Maps the case's target to the object passed as watched; Window means the window
            // itself.
            QObject* watched = c.target == Page ? static_cast<QObject*>(w->webView()->pageWidget())
                : c.target == View              ? static_cast<QObject*>(w->webView())
                : c.target == ToolBar           ? static_cast<QObject*>(w->toolBar())
                : c.target == StatusBar         ? static_cast<QObject*>(w->statusBar())
                                                : static_cast<QObject*>(w.get());
            // Context-menu cases build a QContextMenuEvent. A key of 0 marks a mouse event, whose
            // button is also its only held button. Anything else becomes a key event.
            std::unique_ptr<QEvent> event;
            if (c.type == QEvent::ContextMenu)
                event = std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(5, 5));
            else if (c.key == 0)
                event = std::make_unique<QMouseEvent>(c.type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), c.button,
                                                      Qt::MouseButtons(c.button), c.modifiers);
            else
                event = std::make_unique<QKeyEvent>(c.type, c.key, c.modifiers);
            // With nothing blocked, even a case marked swallowedWhenBlocked must be let through.
            const bool expected = blocked && c.swallowedWhenBlocked;
            QVERIFY2(testsupport::part<InputFilter>(w, objectname::inputFilter)->eventFilter(watched, event.get()) == expected,
                     qPrintable(QStringLiteral("%1, blocked %2: expected %3")
                                    .arg(QLatin1String(c.name)).arg(blocked).arg(expected)));
        }
    }
}

void TestInputFilter::blocksWhileThePageIsLoading()
{
    // The local server accepts connections and never answers, so the navigation below stays
    // loading.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // Drains every pending connection into held so the sockets stay open; as children of the
    // server, they are deleted with it.
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* s = server.nextPendingConnection())
            held.append(s);
    });

    Book book;
    DialogRecorder dialogs;
    auto w = openCountingBook(book, Flags{true, true, true, true});
    w->webView()->navigate(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
    QVERIFY(testsupport::waitFor(&server, &QTcpServer::newConnection, [&] { return !held.isEmpty(); }));
    // The checks below need a load still in progress; the first connection arriving shows that the
    // request went out.
    QVERIFY(w->webView()->isLoading());

    QWidget* page = w->webView()->pageWidget();
    QVERIFY(page);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // Both blocked inputs are still dropped while the new page is loading.
    QVERIFY(testsupport::part<InputFilter>(w, objectname::inputFilter)->eventFilter(page, &copy));
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QVERIFY(testsupport::part<InputFilter>(w, objectname::inputFilter)->eventFilter(page, &right));
    // Ends the pending load before the window and server are torn down.
    w->webView()->stop();
}

PALOMITH_TEST_MAIN(TestInputFilter)
#include "tst_inputfilter.moc"
