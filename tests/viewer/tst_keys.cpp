// The reader's keys on the real window: back, forward, reload, stop, find
// on the page and zoom, with the tool bar shown or hidden.

#include "testsupport.h"

#include "core/settings.h"
#include "viewer/findbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>

using namespace testsupport;

// Every test has a _data function that adds the same two rows, so each key is tried with the tool
// bar shown and hidden.
class TestKeys : public QObject {
    Q_OBJECT
private slots:
    void navigationKeys_data();
    void navigationKeys();
    void escapeStopsALoad_data();
    void escapeStopsALoad();
    void findBar_data();
    void findBar();
    void zoomKeys_data();
    void zoomKeys();
};

namespace {

void addToolBarRows()
{
    // The value is the text stored in the toolbar_on settings line: "-1" for the shown row and "0"
    // for the hidden one.
    QTest::addColumn<QString>("toolBar");
    QTest::newRow("tool bar shown") << QStringLiteral("-1");
    QTest::newRow("tool bar hidden") << QStringLiteral("0");
}

Settings settingsWithToolBar(const QString& toolBar)
{
    // Starts from a default Settings and changes only the toolbar_on line.
    Settings s;
    s.set(palomith::line::toolbar_on, toolBar.toStdString());
    return s;
}

void addPages(Book& book)
{
    // The link is a 50-pixel block with id go, used by viewer.click. The paragraph holds gato
    // three times counting the upper-case GATO, and the find test expects three matches.
    book.addPage(QStringLiteral("data/index.htm"),
                 QStringLiteral("<html><head><title>Um</title></head><body>"
                                "<a id='go' href='dois.htm' style='display:block;height:50px'>dois</a>"
                                "<p>gato c\u00e3o gato GATO</p></body></html>"));
    book.addPage(QStringLiteral("data/dois.htm"), QStringLiteral("<html><head><title>Dois</title></head><body>2</body></html>"));
}

// A key pressed where the reader's focus is: on the page.
void press(WebView* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // On failure, QVERIFY returns from this void helper before any key is sent.
    QWidget* target = view->pageWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

// Window shortcuts reach only the active window, as for a reader.
bool activate(Viewer& viewer)
{
    viewer.window().activateWindow();
    return testsupport::waitForActive(&viewer.window());
}

} // namespace

void TestKeys::navigationKeys_data()
{
    addToolBarRows();
}

void TestKeys::navigationKeys()
{
    QFETCH(QString, toolBar);
    Book book;
    addPages(book);
    Viewer viewer(book, settingsWithToolBar(toolBar));
    QVERIFY(viewer.waitForLoad(1));
    QVERIFY(activate(viewer));
    QVERIFY(viewer.click(QStringLiteral("go")));
    QVERIFY(viewer.waitForLoad(2));
    QCOMPARE(viewer.web()->title(), QStringLiteral("Dois"));

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* title;
    };
    const Step steps[] = {
        {Qt::Key_Left, Qt::AltModifier, "Um"},
        {Qt::Key_Right, Qt::AltModifier, "Dois"},
        {Qt::Key_F5, Qt::NoModifier, "Dois"},
    };
    // Two loads have completed so far: the index and the page reached by the click. Each step
    // waits for one more, so Alt+Left, Alt+Right and F5 bring the count to 3, 4 and 5.
    int loads = 2;
    for (const Step& step : steps) {
        press(viewer.web(), step.key, step.modifiers);
        QVERIFY2(viewer.waitForLoad(++loads), step.title);
        QCOMPARE(viewer.evaluate(QStringLiteral("document.title")).toString(), QLatin1String(step.title));
    }
}

void TestKeys::escapeStopsALoad_data()
{
    addToolBarRows();
}

void TestKeys::escapeStopsALoad()
{
    QFETCH(QString, toolBar);
    // A server that takes the request and never answers keeps the load
    // going until it is stopped.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Counts connections, so the test knows the slow request has reached the server before it
    // checks that the view is loading.
    QSignalSpy connected(&server, &QTcpServer::newConnection);

    Book book;
    addPages(book);
    Viewer viewer(book, settingsWithToolBar(toolBar));
    QVERIFY(viewer.waitForLoad(1));
    QVERIFY(activate(viewer));
    QSignalSpy ended(viewer.web(), &WebView::loadEnded);
    viewer.web()->navigate(QUrl(QStringLiteral("http://127.0.0.1:%1/slow.htm").arg(server.serverPort())));
    QVERIFY(waitForCount(connected, 1));
    QVERIFY(viewer.web()->isLoading());

    press(viewer.web(), Qt::Key_Escape);
    // Escape must end the load, which the view reports once through loadEnded.
    QVERIFY(waitForCount(ended, 1));
    QVERIFY(!viewer.web()->isLoading());
    QCOMPARE(viewer.loads->size(), 1); // the stopped load completed no document
}

void TestKeys::findBar_data()
{
    addToolBarRows();
}

void TestKeys::findBar()
{
    QFETCH(QString, toolBar);
    Book book;
    addPages(book);
    Viewer viewer(book, settingsWithToolBar(toolBar));
    QVERIFY(viewer.waitForLoad(1));
    QVERIFY(activate(viewer));
    // The bar is made when it is first asked for.
    const auto* before = viewer.window().findChild<FindBar*>(QLatin1String(objectname::findBar));
    // A missing bar passes as well as a hidden one, since none need exist before Ctrl+F.
    QVERIFY(!before || !before->isVisible());

    press(viewer.web(), Qt::Key_F, Qt::ControlModifier);
    auto* bar = part<FindBar>(&viewer.window(), objectname::findBar);
    auto* field = part<QLineEdit>(&viewer.window(), objectname::findField);
    QVERIFY(bar && field);
    QVERIFY(bar->isVisible());
    // Ctrl+F moves focus into the search field, so typed text goes straight to it.
    QCOMPARE(QApplication::focusWidget(), field);

    QSignalSpy results(viewer.web(), &WebView::findFinished);
    field->setText(QStringLiteral("gato"));
    struct Step {
        Qt::KeyboardModifiers modifiers; // with Return
        int active;
    };
    // Return moves forward through the three matches and wraps from 3 back to 1. Shift+Return then
    // moves backwards from 1, wrapping to 3.
    const Step steps[] = {{Qt::NoModifier, 1}, {Qt::NoModifier, 2}, {Qt::NoModifier, 3},
                          {Qt::NoModifier, 1}, {Qt::ShiftModifier, 3}};
    for (const Step& step : steps) {
        QTest::keyClick(field, Qt::Key_Return, step.modifiers);
        // The pointer difference gives the step's index, so after step k the spy must hold k + 1
        // results.
        QVERIFY(waitForCount(results, int(&step - steps) + 1));
        const auto result = results.last().at(0).value<FindResult>();
        QCOMPARE(result.text, QStringLiteral("gato"));
        QCOMPARE(result.matchCount, 3);
        QCOMPARE(result.activeMatch, step.active);
    }
    QCOMPARE(part<QLabel>(&viewer.window(), objectname::findCount)->text(), QStringLiteral("3 of 3"));

    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    // Escape hides the bar and produces one more result after the five from the steps, and that
    // result reports no matches.
    QVERIFY(waitForCount(results, int(std::size(steps)) + 1));
    QCOMPARE(results.last().at(0).value<FindResult>().matchCount, 0);
}

void TestKeys::zoomKeys_data()
{
    addToolBarRows();
}

void TestKeys::zoomKeys()
{
    QFETCH(QString, toolBar);
    Book book;
    addPages(book);
    Viewer viewer(book, settingsWithToolBar(toolBar));
    QVERIFY(viewer.waitForLoad(1));
    QVERIFY(activate(viewer));
    // The page learns of a zoom after the view has taken it: it names the
    // moment it is drawn at one and a half times its first size (a zoom
    // the steps below never reach) in its title.
    QVERIFY(viewer.evaluate(QStringLiteral("const target = window.devicePixelRatio * 1.5;"
                                           "addEventListener('resize', () => {"
                                           "  if (Math.abs(window.devicePixelRatio - target) < 1e-6)"
                                           "    document.title = 'zoomed';"
                                           "}); true"))
                .toBool());
    struct Step {
        Qt::Key key;
        double zoom;
    };
    // Ctrl+Plus steps 1.0 to 1.1 to 1.25, and Ctrl+Minus steps back. Ctrl+0 resets to 1.0, and
    // Minus from 1.0 gives 0.9.
    const Step steps[] = {{Qt::Key_Plus, 1.1}, {Qt::Key_Plus, 1.25}, {Qt::Key_Minus, 1.1},
                          {Qt::Key_0, 1.0},    {Qt::Key_Minus, 0.9}, {Qt::Key_0, 1.0}};
    for (const Step& step : steps) {
        press(viewer.web(), step.key, Qt::ControlModifier);
        QCOMPARE(viewer.web()->zoomFactor(), step.zoom);
    }
    // From 1.0 the three presses go 1.1, 1.25, 1.5, and 1.5 is the first level to match the page's
    // target.
    for (int i = 0; i < 3; ++i)
        press(viewer.web(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(viewer.web()->zoomFactor(), 1.5);
    // The page itself is drawn larger.
    QVERIFY(waitForTitle(viewer.web(), QStringLiteral("zoomed")));
}

PALOMITH_TEST_MAIN(TestKeys)
#include "tst_keys.moc"
