// Styling of every completed page: the body's border and the scroll-bar
// colours from the settings, on real pages in the real engine.

#include "testsupport.h"

#include "viewer/bookwindow.h"
#include "viewer/webview.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using testsupport::Book;
using testsupport::Button;
using testsupport::StartedWindow;
using testsupport::DialogRecorder;

namespace {

constexpr int kTimeout = 20000;

QVariant evalJs(WebView* web, const QString& script)
{
    return testsupport::evaluate(web, script, kTimeout);
}

// The page's own border, which the settings may replace.
const QString kOwnBorder = QStringLiteral("border:3px dotted rgb(0, 0, 255)");

// A page whose source has a body element or leaves it to the parser, and a
// tall text so the page scrolls.
QString page(bool bodyTag)
{
    const QString text = QStringLiteral("<p style=\"height:3000px\">texto</p>");
    const QString own = QStringLiteral("<style>body{%1}</style>").arg(kOwnBorder);
    return bodyTag ? QStringLiteral("<html><head>%1</head><body>%2</body></html>").arg(own, text)
                   : QStringLiteral("<html><head>%1</head>%2</html>").arg(own, text);
}

// Records the names and values the styling puts to the body's style by
// name, in order, through setters defined by the page itself.
const char kRecorderScript[] =
    "<script>var puts=[];['scrollbarArrowColor','scrollbar3DLIGHTCOLOR','scrollbarDarkShadowColor',"
    "'scrollbarFaceColor','scrollbarHighlightColor','scrollbarShadowColor','scrollbarTrackColor']"
    ".forEach(function(n){Object.defineProperty(CSSStyleDeclaration.prototype,n,{configurable:true,"
    "get:function(){return this['_'+n];},set:function(v){this['_'+n]=v;puts.push(n+'='+v);}});});</script>";

std::vector<std::string> settings(bool border, bool scrollbars)
{
    auto l = testsupport::defaultSettings();
    l[24] = scrollbars ? "1" : "0";
    l[25] = "#00C000"; // face
    l[26] = "#FFFFFE"; // highlight
    l[27] = "#E0E0E1"; // 3D light
    l[28] = "#000001"; // dark shadow
    l[29] = "#808081"; // shadow
    l[30] = "#0000FF"; // arrow
    l[31] = "#E0E0E2"; // track
    l[33] = border ? "True" : "False";
    l[34] = "dashed";
    l[35] = "#FF0000";
    return l;
}

struct Viewer {
    Viewer(Book& book, const std::vector<std::string>& lines)
    {
        window = std::make_unique<StartedWindow>(book.write(lines));
        loads = std::make_unique<QSignalSpy>(window->webView(), &WebView::loadFinished);
        window->show();
    }
    bool waitForLoad(int n = 1)
    {
        return testsupport::waitForCount(*loads, n, kTimeout);
    }
    WebView* web() const { return window->webView(); }
    std::unique_ptr<StartedWindow> window;
    std::unique_ptr<QSignalSpy> loads;
};

QString computed(WebView* web, const char* property)
{
    return evalJs(web, QStringLiteral("getComputedStyle(document.body).%1").arg(QLatin1String(property))).toString();
}

// Whether the injected scroll-bar style sheet is there (empty when not).
QString injectedSheet(WebView* web)
{
    return evalJs(web, "(function(){var e=document.getElementById('palomith-scrollbar-colours');"
                       "return e?e.textContent:'';})()")
        .toString();
}

} // namespace

class TestStyling : public QObject {
    Q_OBJECT
private slots:
    void bodyBorder_data();
    void bodyBorder();
    void scrollbarColours_data();
    void scrollbarColours();
    void scrollbarThumbIsDrawnInFaceColour();
    void stylingRepeatsOnEveryPage();
    void pageWithoutBody_data();
    void pageWithoutBody();
};

void TestStyling::bodyBorder_data()
{
    QTest::addColumn<bool>("bodyTag");
    QTest::addColumn<bool>("border");
    QTest::newRow("body, border on") << true << true;
    QTest::newRow("body, border off") << true << false;
    QTest::newRow("no body tag, border on") << false << true;
    QTest::newRow("no body tag, border off") << false << false;
}

void TestStyling::bodyBorder()
{
    QFETCH(bool, bodyTag);
    QFETCH(bool, border);
    Book book;
    book.addPage("data/index.htm", page(bodyTag));
    DialogRecorder dialogs;
    // The styling scripts go to the page from the view's load handler, before
    // any script of the test: once a test script answers, they have run.
    Viewer v(book, settings(border, true));
    QVERIFY(v.waitForLoad());
    QVERIFY(!injectedSheet(v.web()).isEmpty());

    if (border) {
        // Style and colour from the settings; the page's own width stays.
        QCOMPARE(computed(v.web(), "borderTopStyle"), QStringLiteral("dashed"));
        QCOMPARE(computed(v.web(), "borderLeftColor"), QStringLiteral("rgb(255, 0, 0)"));
        QCOMPARE(computed(v.web(), "borderBottomWidth"), QStringLiteral("3px"));
    } else {
        QCOMPARE(computed(v.web(), "borderTopStyle"), QStringLiteral("dotted"));
        QCOMPARE(computed(v.web(), "borderLeftColor"), QStringLiteral("rgb(0, 0, 255)"));
        QCOMPARE(evalJs(v.web(), "document.body.style.borderStyle").toString(), QString());
    }
    QVERIFY(dialogs.shown.isEmpty());
}

void TestStyling::scrollbarColours_data()
{
    QTest::addColumn<bool>("scrollbars");
    QTest::addColumn<bool>("border");
    QTest::newRow("colours on") << true << false;
    QTest::newRow("colours and border on") << true << true;
    QTest::newRow("colours off") << false << true;
    QTest::newRow("both off") << false << false;
}

void TestStyling::scrollbarColours()
{
    QFETCH(bool, scrollbars);
    QFETCH(bool, border);
    Book book;
    book.addPage("data/index.htm",
                 QStringLiteral("<html><head>%1</head><body><p style=\"height:3000px\">x</p></body></html>")
                     .arg(QLatin1String(kRecorderScript)));
    DialogRecorder dialogs;
    Viewer v(book, settings(border, scrollbars));
    QVERIFY(v.waitForLoad());

    if (scrollbars) {
        // The seven old properties, by name, in their order, with the texts
        // of their settings lines.
        const QString expected = QStringLiteral(
            "scrollbarArrowColor=#0000FF,scrollbar3DLIGHTCOLOR=#E0E0E1,scrollbarDarkShadowColor=#000001,"
            "scrollbarFaceColor=#00C000,scrollbarHighlightColor=#FFFFFE,scrollbarShadowColor=#808081,"
            "scrollbarTrackColor=#E0E0E2");
        QCOMPARE(evalJs(v.web(), "puts.join(',')").toString(), expected);
        // And a style sheet the engine draws, from the same colours.
        const QString sheet = injectedSheet(v.web());
        QVERIFY(sheet.contains("::-webkit-scrollbar-thumb{background-color:#00C000;"));
        QVERIFY(sheet.contains("::-webkit-scrollbar-track{background-color:#E0E0E2;}"));
        QVERIFY(sheet.contains("fill='%230000FF'"));
    } else {
        if (border)
            QCOMPARE(computed(v.web(), "borderTopStyle"), QStringLiteral("dashed"));
        QCOMPARE(evalJs(v.web(), "puts.length").toInt(), 0);
        QVERIFY(injectedSheet(v.web()).isEmpty());
    }
    if (border)
        QCOMPARE(computed(v.web(), "borderTopStyle"), QStringLiteral("dashed"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestStyling::scrollbarThumbIsDrawnInFaceColour()
{
    Book book;
    book.addPage("data/index.htm", "<html><body style=\"margin:0\"><p style=\"height:5000px\">x</p></body></html>");
    DialogRecorder dialogs;
    auto lines = settings(false, true);
    Viewer v(book, lines);
    QVERIFY(v.waitForLoad());
    QVERIFY(!injectedSheet(v.web()).isEmpty());

    // The thumb sits at the top of the track, below the 16-pixel button.
    auto thumbPixel = [&] {
        const QImage image = v.web()->grab().toImage();
        return image.pixelColor(image.width() - 8, 16 + 8).name();
    };
    // Each try waits for two more animation frames of the page, which it
    // reports in its title, before the view is grabbed again.
    QString pixel = thumbPixel();
    for (int frame = 0; frame < 10 && pixel != QLatin1String("#00c000"); ++frame) {
        const QString mark = QStringLiteral("frame %1").arg(frame);
        v.web()->runScript(QStringLiteral("requestAnimationFrame(()=>requestAnimationFrame(()=>{document.title='%1'}))").arg(mark));
        QVERIFY(testsupport::waitForTitle(v.web(), mark));
        pixel = thumbPixel();
    }
    QCOMPARE(pixel, QStringLiteral("#00c000"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestStyling::stylingRepeatsOnEveryPage()
{
    Book book;
    book.addPage("data/index.htm", "<html><body><a id=\"a\" href=\"page2.htm\">2</a></body></html>");
    book.addPage("data/page2.htm", page(true));
    DialogRecorder dialogs;
    Viewer v(book, settings(true, true));
    QVERIFY(v.waitForLoad());
    QCOMPARE(computed(v.web(), "borderTopStyle"), QStringLiteral("dashed"));
    evalJs(v.web(), "document.getElementById('a').click()");
    QVERIFY(v.waitForLoad(2));
    QCOMPARE(v.web()->url(), QUrl::fromLocalFile(book.pagePath("data/page2.htm")));
    QCOMPARE(computed(v.web(), "borderTopStyle"), QStringLiteral("dashed"));
    QVERIFY(!injectedSheet(v.web()).isEmpty());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestStyling::pageWithoutBody_data()
{
    QTest::addColumn<bool>("border");
    QTest::addColumn<bool>("scrollbars");
    QTest::addColumn<bool>("errorBox");
    // The border steps skip a page without body silently; the scroll-bar
    // colours report it.
    QTest::newRow("border only") << true << false << false;
    QTest::newRow("colours only") << false << true << true;
    QTest::newRow("both") << true << true << true;
}

void TestStyling::pageWithoutBody()
{
    QFETCH(bool, border);
    QFETCH(bool, scrollbars);
    QFETCH(bool, errorBox);
    Book book;
    book.addPage("data/index.htm", "<html><body>x</body></html>");
    book.addPage("data/figura.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                 "<rect width=\"50\" height=\"50\" fill=\"red\"/></svg>");
    DialogRecorder dialogs;
    Viewer v(book, settings(border, scrollbars));
    QVERIFY(v.waitForLoad());
    QVERIFY(dialogs.shown.isEmpty());

    v.web()->navigate(QUrl::fromLocalFile(book.pagePath("data/figura.svg")));
    QVERIFY(v.waitForLoad(2));
    QCOMPARE(evalJs(v.web(), "document.body === null").toBool(), true);
    // A later script answers only after the styling scripts have run.
    QCOMPARE(evalJs(v.web(), "document.documentElement.getAttribute('style')").toString(), QString());
    if (errorBox) {
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(!dialogs.errors().first().isEmpty());
    } else {
        QVERIFY(dialogs.shown.isEmpty());
    }
    // The viewer goes on: the next page is styled as usual.
    v.web()->navigate(QUrl::fromLocalFile(book.pagePath("data/index.htm")));
    QVERIFY(v.waitForLoad(3));
    if (border)
        QCOMPARE(computed(v.web(), "borderTopStyle"), QStringLiteral("dashed"));
    if (scrollbars)
        QVERIFY(!injectedSheet(v.web()).isEmpty());
    QCOMPARE(dialogs.errors().size(), errorBox ? 1 : 0);
}

PALOMITH_TEST_MAIN(TestStyling)
#include "tst_styling.moc"
