/*
 * Plays each FormAnimation effect number on a fresh 400×300 window and checks the frames it emits.
 * Every frame signal is recorded together with the window's visibility and mask at that moment,
 * which works only because play returns after all frames have been shown. The checks cover the
 * first and last frame areas, a steady growth or shrinkage of the area between frames, and a
 * geometric check chosen by the row's Shape. Effect numbers outside the table, and a null window,
 * must make play return false, emit no frame and leave the window untouched.
 */
#include "viewer/formanimation.h"
#include "testsupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// How the visible area of an effect sits in the window.
enum class Shape { Ellipse, Rectangle, FullHeight, FullWidth, Television, Top, Bottom };

// Sums the areas of the region's rectangles. A QRegion's rectangles do not overlap, so the sum is
// the covered area: a whole 400×300 window gives 120000. qint64 keeps large regions from
// overflowing.
qint64 areaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& r : region)
        area += qint64(r.width()) * r.height();
    return area;
}

std::unique_ptr<QMainWindow> makeWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QLabel(QStringLiteral("page")));
    window->setGeometry(100, 100, 400, 300);
    return window;
}

// A snapshot of one frame: the area it reports, and what the window showed when it was emitted.
struct FrameSeen {
    QRegion area;
    bool windowVisible;
    QRegion windowMask;
};

} // namespace

// Lets Shape be used as a QTest data column.
Q_DECLARE_METATYPE(Shape)

class TestFormAnimation : public QObject {
    Q_OBJECT

private slots:
    void effectRunsToItsEnd_data();
    void effectRunsToItsEnd();
    void numbersOutsideTheTablePlayNothing_data();
    void numbersOutsideTheTablePlayNothing();
    void nullWindowPlaysNothing();
};

void TestFormAnimation::effectRunsToItsEnd_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("appear");
    QTest::addColumn<Shape>("shape");

    // Each row is tagged with the effect's number, then its enum key. The test checks this tag
    // against FormAnimation::Effect, so a renumbered effect fails here.
    QTest::newRow("0 DisappearEllipse") << 0 << false << Shape::Ellipse;
    QTest::newRow("1 AppearEllipse") << 1 << true << Shape::Ellipse;
    QTest::newRow("2 DisappearRectangle") << 2 << false << Shape::Rectangle;
    QTest::newRow("3 AppearRectangle") << 3 << true << Shape::Rectangle;
    QTest::newRow("4 DisappearHorizontally") << 4 << false << Shape::FullHeight;
    QTest::newRow("5 AppearHorizontally") << 5 << true << Shape::FullHeight;
    QTest::newRow("6 DisappearVertically") << 6 << false << Shape::FullWidth;
    QTest::newRow("7 AppearVertically") << 7 << true << Shape::FullWidth;
    QTest::newRow("8 DisappearTelevision") << 8 << false << Shape::Television;
    QTest::newRow("9 AppearTelevision") << 9 << true << Shape::Television;
    QTest::newRow("10 DisappearToTop") << 10 << false << Shape::Top;
    QTest::newRow("11 AppearToTop") << 11 << true << Shape::Top;
    QTest::newRow("12 DisappearToBottom") << 12 << false << Shape::Bottom;
    QTest::newRow("13 AppearToBottom") << 13 << true << Shape::Bottom;
}

void TestFormAnimation::effectRunsToItsEnd()
{
    QFETCH(int, effect);
    QFETCH(bool, appear);
    QFETCH(Shape, shape);

    auto window = makeWindow();
    // Appear effects start from a window that is already up, to show that
    // they hide it first; disappear effects from one not yet shown.
    if (appear) {
        window->show();
        QVERIFY(testsupport::waitForExposed(window.get()));
    }
    // For disappear rows the window is not yet shown, so this is the size set by setGeometry.
    const QSize size = window->size();
    const QRect whole(QPoint(0, 0), size);

    FormAnimation animation;
    // The row's name is the effect's name for its number.
    const QByteArray tag(QTest::currentDataTag());
    const QMetaEnum names = QMetaEnum::fromType<FormAnimation::Effect>();
    // The part of the tag after the first space is the key: "3 AppearRectangle" gives
    // "AppearRectangle". A number the enum lacks yields an empty key, which never matches.
    QCOMPARE(QByteArray(names.valueToKey(effect)), tag.mid(tag.indexOf(' ') + 1));

    QSignalSpy spy(&animation, &FormAnimation::frame);
    QList<FrameSeen> seen;
    // Connected with the window as context, the lambda runs during emission, so it sees the
    // window's state for that very frame.
    connect(&animation, &FormAnimation::frame, window.get(), [&](int, const QRegion& area) {
        seen.append({area, window->isVisible(), window->mask()});
    });

    QVERIFY(animation.play(effect, window.get()));

    // Synchronous: all frames have been shown when play returns.
    QVERIFY(spy.count() > 3);
    QCOMPARE(seen.size(), spy.count());
    QCOMPARE(window->isVisible(), appear);
    // Once playing ends, no mask is left on the window.
    QVERIFY(window->mask().isEmpty());
    QVERIFY(!animation.isPlaying());

    const QRegion first = seen.first().area;
    const QRegion last = seen.last().area;
    // An appear effect starts from nothing and ends at the whole window; a disappear effect does
    // the reverse.
    QCOMPARE(areaOf(first), appear ? 0 : areaOf(QRegion(whole)));
    QCOMPARE(areaOf(last), appear ? areaOf(QRegion(whole)) : 0);

    bool stripShortened = false;
    bool curved = false;
    for (int i = 0; i < spy.count(); ++i) {
        // The first signal argument is the effect number and the second the frame's region, which
        // must match the copy the lambda recorded.
        QCOMPARE(spy.at(i).at(0).toInt(), effect);
        const FrameSeen& f = seen.at(i);
        QCOMPARE(spy.at(i).at(1).value<QRegion>(), f.area);

        // What the frame reports is what the window shows.
        QCOMPARE(f.windowVisible, !f.area.isEmpty());
        if (!f.area.isEmpty())
            QCOMPARE(f.windowMask, f.area);

        // Equal areas on consecutive frames are allowed; only the direction of change is checked.
        if (i > 0) {
            const qint64 before = areaOf(seen.at(i - 1).area);
            const qint64 now = areaOf(f.area);
            if (appear)
                QVERIFY2(now >= before, qPrintable(QStringLiteral("frame %1 shrank").arg(i)));
            else
                QVERIFY2(now <= before, qPrintable(QStringLiteral("frame %1 grew").arg(i)));
        }

        const QRect box = f.area.boundingRect();
        // Empty and whole-window frames carry no shape, so they are left out of the geometric
        // checks.
        if (f.area.isEmpty() || box == whole)
            continue;
        QVERIFY2(whole.contains(box), "visible area outside the window");
        // Compares doubled centres to stay in integers. A box spanning 100..299 gives 399, as does
        // the window's 0..399, so dx is 0. A tolerance of 1 allows a half-pixel offset when the
        // widths differ by an odd number.
        const int dx = qAbs((box.left() + box.right()) - (whole.left() + whole.right()));
        const int dy = qAbs((box.top() + box.bottom()) - (whole.top() + whole.bottom()));
        switch (shape) {
        case Shape::Ellipse:
            // An ellipse counts as curved once some frame needs more than one rectangle. It then
            // shares the centring check, while a rectangle frame must be a single rectangle.
            curved = curved || f.area.rectCount() > 1;
            Q_FALLTHROUGH();
        case Shape::Rectangle:
            QVERIFY2(dx <= 1 && dy <= 1, "not centred");
            if (shape == Shape::Rectangle)
                QCOMPARE(f.area.rectCount(), 1);
            break;
        case Shape::FullHeight:
            QCOMPARE(box.height(), size.height());
            QVERIFY2(dx <= 1, "band not centred");
            break;
        case Shape::FullWidth:
            QCOMPARE(box.width(), size.width());
            QVERIFY2(dy <= 1, "band not centred");
            break;
        case Shape::Television:
            QVERIFY2(dx <= 1 && dy <= 1, "not centred");
            // While the strip is narrower than the window, its height must be the one
            // televisionStrip gives for this size.
            if (box.width() < size.width()) {
                QCOMPARE(box.height(), FormAnimation::televisionStrip(size));
                stripShortened = true;
            }
            break;
        case Shape::Top:
            QCOMPARE(box.top(), 0);
            QCOMPARE(box.width(), size.width());
            break;
        case Shape::Bottom:
            // QRect's bottom is inclusive, so a 300-pixel-high window ends at 299.
            QCOMPARE(box.bottom(), size.height() - 1);
            QCOMPARE(box.width(), size.width());
            break;
        }
    }
    if (shape == Shape::Ellipse)
        QVERIFY2(curved, "the ellipse effect showed only rectangles");
    if (shape == Shape::Television)
        QVERIFY2(stripShortened, "the strip never shortened");
}

void TestFormAnimation::numbersOutsideTheTablePlayNothing_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("shown");
    // The table runs 0 to 13, so -1 and 14 are the nearest numbers outside it.
    QTest::newRow("-1, window shown") << -1 << true;
    QTest::newRow("14, window shown") << 14 << true;
    QTest::newRow("14, window hidden") << 14 << false;
    QTest::newRow("1000, window hidden") << 1000 << false;
}

void TestFormAnimation::numbersOutsideTheTablePlayNothing()
{
    QFETCH(int, effect);
    QFETCH(bool, shown);

    auto window = makeWindow();
    if (shown) {
        window->show();
        QVERIFY(testsupport::waitForExposed(window.get()));
    }
    FormAnimation animation;
    QSignalSpy spy(&animation, &FormAnimation::frame);

    // A refused number must not show, hide or mask the window.
    QVERIFY(!animation.play(effect, window.get()));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(window->isVisible(), shown);
    QVERIFY(window->mask().isEmpty());
}

void TestFormAnimation::nullWindowPlaysNothing()
{
    FormAnimation animation;
    QSignalSpy spy(&animation, &FormAnimation::frame);
    QVERIFY(!animation.play(FormAnimation::AppearEllipse, nullptr));
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(TestFormAnimation)
#include "tst_formanimation.moc"
