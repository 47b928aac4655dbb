/*
 * Checks that Gauge clamps its progress to 0..100 and paints it as a solid blue bar from the left
 * edge over the palette's Button colour. The width of the blue bar is progress × width / 100,
 * rounded down.
 */
#include "viewer/gauge.h"

#include <QImage>
#include <QtTest>

class TestGauge : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void clampsProgress_data();
    void clampsProgress();
    void paintsFillInProportion_data();
    void paintsFillInProportion();
};

void TestGauge::startsEmpty()
{
    Gauge gauge;
    QCOMPARE(gauge.progress(), 0);
}

void TestGauge::clampsProgress_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("shown");
    QTest::newRow("below range") << -1 << 0;
    // The extremes of int must clamp too, not wrap around.
    QTest::newRow("far below range") << INT_MIN << 0;
    QTest::newRow("in range") << 40 << 40;
    QTest::newRow("full") << 100 << 100;
    QTest::newRow("above range") << 250 << 100;
    QTest::newRow("far above range") << INT_MAX << 100;
}

void TestGauge::clampsProgress()
{
    QFETCH(int, set);
    QFETCH(int, shown);
    Gauge gauge;
    // Starting from 55 means a clamp to 0 can't pass just because the gauge starts at 0.
    gauge.setProgress(55);
    gauge.setProgress(set);
    QCOMPARE(gauge.progress(), shown);
}

void TestGauge::paintsFillInProportion_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("blueColumns");
    // The status bar's gauge is 147 pixels wide; partial fills round down.
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one percent") << 1 << 1;
    // 40 × 147 / 100 = 58.8, so 58 columns. Half gives 73.5 → 73, and 99 gives 145.53 → 145.
    QTest::newRow("forty") << 40 << 58;
    QTest::newRow("half") << 50 << 73;
    QTest::newRow("ninety-nine") << 99 << 145;
    QTest::newRow("full") << 100 << 147;
    QTest::newRow("clamped above") << 300 << 147;
}

void TestGauge::paintsFillInProportion()
{
    QFETCH(int, progress);
    QFETCH(int, blueColumns);

    Gauge gauge;
    QPalette palette = gauge.palette();
    // Every column that is not blue must be exactly this face colour.
    const QColor face(0xd4, 0xd0, 0xc8);
    palette.setColor(QPalette::Button, face);
    gauge.setPalette(palette);
    // A fixed 147-pixel width makes the expected column counts exact.
    gauge.setFixedSize(147, 15);
    gauge.setProgress(progress);

    const QImage image = gauge.grab().toImage();
    QCOMPARE(image.width(), 147);
    int blue = 0;
    for (int x = 0; x < image.width(); ++x) {
        // Every row of a column has the same colour: the fill is a bar,
        // with no border and no text drawn over it.
        const QColor top = image.pixelColor(x, 0);
        for (int y = 1; y < image.height(); ++y)
            QCOMPARE(image.pixelColor(x, y), top);
        if (top == QColor(Qt::blue)) {
            // The n-th blue column found must sit at x = n.
            QCOMPARE(x, blue); // the fill starts at the left and has no gaps
            ++blue;
        } else {
            QCOMPARE(top, face);
        }
    }
    QCOMPARE(blue, blueColumns);
}

QTEST_MAIN(TestGauge)
#include "tst_gauge.moc"
