// The gradient caption's boxes and clicks: glyphs that stand out on any
// gradient, and a double click that maximises and restores under a window
// manager.
#include "viewer/gradientcaption.h"
#include "testsupport.h"
#include "xclient.h"

#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <memory>

namespace {

// Relative luminance of an sRGB colour, from 0 for black to 1 for white: each channel is
// linearised, then weighted with green counting most and blue least.
double luminance(QColor c)
{
    // Channel values at or below 0.03928 scale linearly and larger ones follow the 2.4 power
    // curve, so 0 maps to 0 and 1.0 maps to 1.0.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The ratio is the same in either order and runs from 1 for equal colours to 21 for black on
    // white: (1 + 0.05) / (0 + 0.05). The 0.05 added to each side also keeps black from dividing
    // by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct CaptionWindow {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Members are built in declaration order, so the window already exists when the caption is
    // handed it.
    GradientCaption* caption = new GradientCaption(window.get());

    explicit CaptionWindow(QColor start, QColor end)
    {
        QPalette p = window->palette();
        // The row's end colour reaches the caption only through the window palette's Highlight
        // role, while the start colour is set on the caption directly.
        p.setColor(QPalette::Highlight, end);
        window->setPalette(p);
        // As the menu widget, the caption bar sits above the central widget at the top of the
        // window.
        window->setMenuWidget(caption->bar());
        window->setCentralWidget(new QWidget);
        caption->setStartColor(start);
        caption->setActive(true);
        window->resize(420, 200);
        window->move(100, 100);
    }
    // Looks the box up by object name among the bar's descendants. It is null when no such button
    // exists, which the caller checks.
    QToolButton* box(const char* name) const { return caption->bar()->findChild<QToolButton*>(QLatin1String(name)); }
};

} // namespace

class TestCaptionBoxes : public QObject {
    Q_OBJECT

private slots:
    void glyphsStandOut_data();
    void glyphsStandOut();
    void doubleClickTogglesMaximised();
};

void TestCaptionBoxes::glyphsStandOut_data()
{
    QTest::addColumn<QColor>("start");
    QTest::addColumn<QColor>("end");
    QTest::newRow("black to navy") << QColor(Qt::black) << QColor(0, 0, 128);
    QTest::newRow("navy to blue") << QColor(0, 0, 128) << QColor(0, 0, 255);
    QTest::newRow("white to white") << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("black to yellow") << QColor(Qt::black) << QColor(255, 255, 0);
    QTest::newRow("grey to mid grey") << QColor(128, 128, 128) << QColor(119, 119, 119);
    QTest::newRow("red to dark green") << QColor(Qt::red) << QColor(0, 100, 0);
    QTest::newRow("white to light blue") << QColor(Qt::white) << QColor(173, 216, 230);
}

// The close box's cross has its centre on the glyph; the box's corner shows
// the gradient under it.
void TestCaptionBoxes::glyphsStandOut()
{
    QFETCH(QColor, start);
    QFETCH(QColor, end);

    CaptionWindow w(start, end);
    w.window->show();
    QVERIFY(testsupport::waitForExposed(w.window.get()));
    // The three boxes are the close, maximise and minimise buttons, each checked on its own.
    for (const char* name : {"gradiente_close", "gradiente_max", "gradiente_min"}) {
        QToolButton* box = w.box(name);
        QVERIFY(box && box->isVisible());
        // Grabs the bar's pixels inside the box's rectangle, so the image is the box exactly as
        // painted over the gradient.
        const QImage image = w.caption->bar()->grab(box->geometry()).toImage();
        const QColor background = image.pixelColor(1, 1);
        // The darkest or lightest pixel of the glyph, whichever is further
        // from the background.
        double best = 1.0;
        // Starts from 1, the lowest possible ratio, and keeps the highest ratio found anywhere in
        // the box. The box passes if any one glyph pixel stands far enough from the corner colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrast(image.pixelColor(x, y), background));
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1: contrast %2 on %3").arg(name).arg(best).arg(background.name())));
    }
}

void TestCaptionBoxes::doubleClickTogglesMaximised()
{
    // Skips the test when there is no X connection or no window manager.
    x11::XClient root(0);
    if (!root.isOpen() || !root.windowManagerRuns())
        QSKIP("needs a window manager (scripts/test.sh runs one)");

    CaptionWindow w(Qt::black, QColor(0, 0, 128));
    w.window->show();
    QVERIFY(testsupport::waitForExposed(w.window.get()));
    x11::XClient x(w.window->winId());
    x11::XWatch watch(w.window->winId());
    QSignalSpy changed(&watch, &x11::XWatch::changed);
    // Waits until the window manager has taken the window and set its frame extents. Each watched
    // change restarts a ten-second wait.
    while (!(x.managed() && x.frameExtents()))
        QVERIFY(changed.wait(10000));

    // Uses the real pointer: --sync waits for it to reach 40 pixels in, at half the bar's height,
    // then button 1 clicks twice, 60 ms apart. Succeeds only if xdotool finishes within 30 s with
    // exit code 0.
    auto doubleClick = [&] {
        const QPoint at = w.caption->bar()->mapToGlobal(QPoint(40, w.caption->bar()->height() / 2));
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                                                  "click", "--repeat", "2", "--delay", "60", "1"});
        return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
    };
    QVERIFY(doubleClick());
    // Both the X side and Qt must report the window maximised before the second double click is
    // sent.
    while (!(x.maximized() && w.window->isMaximized()))
        QVERIFY2(changed.wait(10000), "a double click did not maximise");
    QVERIFY(doubleClick());
    // Loops while either side still reports the window maximised.
    while (x.maximized() || w.window->isMaximized())
        QVERIFY2(changed.wait(10000), "a double click did not restore");
}

QTEST_MAIN(TestCaptionBoxes)
#include "tst_captionboxes.moc"
