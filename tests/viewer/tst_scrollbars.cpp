// Scroll bars drawn from the book's seven colours, checked by reading the
// pixels of the drawn page: raised buttons and thumb, one arrow button at
// each end, the track; colour texts that try to leave the style sheet stay
// inside it.

#include "testsupport.h"

#include "viewer/pagestyling.h"

#include <QImage>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using testsupport::Book;
using testsupport::Viewer;

namespace {

// Settings lines of the colours, in the book's order: face, highlight,
// 3D light, dark shadow, shadow, arrow, track.
constexpr int kFirstColourLine = 25;

using Colours = std::array<QString, 7>;

std::vector<std::string> settings(const Colours& colours)
{
    auto lines = testsupport::defaultSettings();
    lines[24] = "1";
    for (int i = 0; i < 7; ++i)
        lines[static_cast<std::size_t>(kFirstColourLine + i)] = colours[static_cast<std::size_t>(i)].toStdString();
    return lines;
}

const QString kPage = QStringLiteral("<html><head><title>p</title></head><body style='margin:0;background:#fff'>"
                                     "<div style='width:3000px;height:6000px'></div></body></html>");

// The page as drawn once the scroll-bar style is in place and two animation
// frames have passed; the frame is grabbed again after each composited frame
// until `ready` holds for it (or ten frames have come).
QImage drawnPage(Viewer& v, const std::function<bool(const QImage&)>& ready)
{
    const QVariant styled = v.evaluate("document.getElementById('palomith-scrollbar-colours')!==null");
    if (!styled.toBool())
        return {};
    QSignalSpy titled(v.web(), &WebView::titleChanged);
    v.web()->runScript("requestAnimationFrame(()=>requestAnimationFrame(()=>{document.title='drawn'}))");
    if (!titled.wait(testsupport::kEngineTimeout))
        return {};
    auto* surface = qobject_cast<QQuickWidget*>(v.web()->pageWidget());
    if (!surface)
        return {};
    QSignalSpy frames(surface->quickWindow(), &QQuickWindow::afterRendering);
    QImage image;
    for (int frame = 0; frame < 10; ++frame) {
        image = surface->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        if (ready(image))
            break;
        surface->update();
        frames.wait(2000);
    }
    return image;
}

struct Spot {
    const char* what;
    QPoint at;
    int colour; // index into the colours, or -1 for the page's white
};

// The colour a CSS colour text draws: #rrggbb, a name, or rgb(r,g,b).
QColor drawn(const QString& css)
{
    static const QRegularExpression rgb(QStringLiteral("^rgb\\((\\d+), *(\\d+), *(\\d+)\\)$"));
    const QRegularExpressionMatch m = rgb.match(css);
    if (m.hasMatch())
        return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return QColor(css);
}

QStringList wrongSpots(const QImage& image, const std::vector<Spot>& spots, const Colours& colours)
{
    QStringList wrong;
    for (const Spot& s : spots) {
        const QColor want = s.colour < 0 ? QColor(Qt::white) : drawn(colours[static_cast<std::size_t>(s.colour)]);
        const QColor got = image.pixelColor(s.at);
        if (got != want)
            wrong << QStringLiteral("%1 at %2,%3: %4, wanted %5")
                         .arg(QLatin1String(s.what))
                         .arg(s.at.x())
                         .arg(s.at.y())
                         .arg(got.name(), want.name());
    }
    return wrong;
}

enum { Face, Highlight, Light, Dark, Shadow, Arrow, Track };

} // namespace

class TestScrollbars : public QObject {
    Q_OBJECT
private slots:
    void raisedBarsInTheSevenColours_data();
    void raisedBarsInTheSevenColours();
    void colourTextStaysInsideTheStyle_data();
    void colourTextStaysInsideTheStyle();
};

void TestScrollbars::raisedBarsInTheSevenColours_data()
{
    QTest::addColumn<Colours>("colours");
    QTest::newRow("olive face") << Colours{"#808000", "#ffffff", "#00ff00", "#000000", "#ff0000", "#0000ff", "#ffff00"};
    QTest::newRow("names and rgb()") << Colours{"teal", "rgb(255, 0, 255)", "#00ffff", "navy", "#800000", "rgb(255,128,0)", "#c0c0c0"};
}

void TestScrollbars::raisedBarsInTheSevenColours()
{
    QFETCH(Colours, colours);
    Book book;
    book.addPage("data/index.htm", kPage);
    Viewer v(book, settings(colours));
    QVERIFY(v.waitForLoad());
    const QColor arrow = drawn(colours[Arrow]);
    const QImage image = drawnPage(v, [&](const QImage& i) { return i.pixelColor(i.width() - 8, 8) == arrow; });
    QVERIFY(!image.isNull());

    const int W = image.width(), H = image.height();
    const int right = W - 16, bottom = H - 16; // where the vertical and horizontal bars start
    const std::vector<Spot> spots = {
        {"top button, outer top-left: 3D light", {right, 0}, Light},
        {"top button, inner top-left: highlight", {right + 1, 1}, Highlight},
        {"top button, outer bottom-right: dark shadow", {W - 1, 15}, Dark},
        {"top button, inner bottom-right: shadow", {W - 2, 14}, Shadow},
        {"top button face", {right + 3, 12}, Face},
        {"top button arrow", {right + 8, 8}, Arrow},
        {"no second button at the top: thumb face", {right + 8, 16 + 8}, Face},
        {"thumb outer top-left: 3D light", {right, 16}, Light},
        {"thumb outer right: dark shadow", {W - 1, 16 + 8}, Dark},
        {"bottom button arrow", {right + 8, bottom - 8}, Arrow},
        {"no second button at the bottom: track", {right + 8, bottom - 16 - 8}, Track},
        {"left button arrow", {8, bottom + 8}, Arrow},
        {"right button arrow", {right - 8, bottom + 8}, Arrow},
        {"horizontal track", {right - 16 - 8, bottom + 8}, Track},
        {"corner", {right + 8, bottom + 8}, Face},
        {"the page itself", {100, 100}, -1},
    };
    const QStringList wrong = wrongSpots(image, spots, colours);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestScrollbars::colourTextStaysInsideTheStyle_data()
{
    // A colour text that would end the declaration, the rule or the arrow's
    // address is not used; the other colours still draw, and the page is
    // not restyled by it.
    QTest::addColumn<Colours>("colours");
    QTest::addColumn<int>("hostile");
    const Colours base{"#808000", "#ffffff", "#00ff00", "#000000", "#ff0000", "#0000ff", "#ffff00"};
    auto with = [&](int index, const char* text) {
        Colours c = base;
        c[static_cast<std::size_t>(index)] = QLatin1String(text);
        return c;
    };
    QTest::newRow("face ends the rule") << with(Face, "#808000;}body{background:#00ff00}x{") << int(Face);
    QTest::newRow("track with a comment") << with(Track, "#ffff00/*") << int(Track);
    QTest::newRow("track with an open bracket") << with(Track, "rgb(0,255,0") << int(Track);
    QTest::newRow("arrow ends the address") << with(Arrow, "#0000ff\");}body{background:#00ff00}x{") << int(Arrow);
}

void TestScrollbars::colourTextStaysInsideTheStyle()
{
    QFETCH(Colours, colours);
    QFETCH(int, hostile);
    Book book;
    book.addPage("data/index.htm", kPage);
    Viewer v(book, settings(colours));
    QVERIFY(v.waitForLoad());
    const QColor light = drawn(colours[Light]);
    const QImage image = drawnPage(v, [&](const QImage& i) { return i.pixelColor(i.width() - 16, 0) == light; });
    QVERIFY(!image.isNull());

    const int W = image.width(), H = image.height();
    const int right = W - 16, bottom = H - 16;
    std::vector<Spot> spots = {
        {"the page itself", {100, 100}, -1},
        {"top button, outer top-left: 3D light", {right, 0}, Light},
        {"top button, outer bottom-right: dark shadow", {W - 1, 15}, Dark},
    };
    if (hostile != Arrow) {
        spots.push_back({"top button arrow", {right + 8, 8}, Arrow});
        spots.push_back({"left button arrow", {8, bottom + 8}, Arrow});
    }
    if (hostile != Track)
        spots.push_back({"horizontal track", {right - 16 - 8, bottom + 8}, Track});
    if (hostile != Face)
        spots.push_back({"top button face", {right + 3, 12}, Face});
    const QStringList wrong = wrongSpots(image, spots, colours);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // The text the page reads back by name is the book's, unchanged.
    QCOMPARE(v.evaluate("document.body.style.scrollbarFaceColor").toString(), colours[Face]);
}

PALOMITH_TEST_MAIN(TestScrollbars)
#include "tst_scrollbars.moc"
