// Where a window may go on a scaled screen: the logical area a window can
// cover without its device-pixel geometry passing the screen's edges.
#include "viewer/windowgeometry.h"

#include <QTest>

#include <cmath>

class TestWindowGeometry : public QObject {
    Q_OBJECT

private slots:
    void coverableAreaStaysOnScreen_data();
    void coverableAreaStaysOnScreen();
};

void TestWindowGeometry::coverableAreaStaysOnScreen_data()
{
    QTest::addColumn<QRect>("device"); // the screen in device pixels
    QTest::addColumn<qreal>("ratio");

    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        QTest::addRow("1024x768 at %g", ratio) << QRect(0, 0, 1024, 768) << ratio;
        QTest::addRow("1280x1024 at %g", ratio) << QRect(0, 0, 1280, 1024) << ratio;
        // A second screen to the right: its origin stays in device pixels.
        QTest::addRow("1366x767 right of another at %g", ratio) << QRect(1024, 0, 1366, 767) << ratio;
    }
}

// Every window inside the area, at either end or centred, maps to device
// pixels inside the screen, rounded as Qt rounds a window's place and size;
// and the area gives up at most a logical pixel or two at the far edges,
// nothing unscaled.
void TestWindowGeometry::coverableAreaStaysOnScreen()
{
    QFETCH(QRect, device);
    QFETCH(qreal, ratio);

    // The screen as the program sees it: the origin kept, the size scaled
    // and rounded.
    const QRect logical(device.topLeft(), QSize(qRound(device.width() / ratio), qRound(device.height() / ratio)));
    const QRect area = coverableArea(logical, logical.topLeft(), ratio);

    QVERIFY(logical.contains(area));
    if (ratio == 1.0)
        QCOMPARE(area, logical);
    QVERIFY(area.width() >= logical.width() - 2);
    QVERIFY(area.height() >= logical.height() - 2);

    auto deviceEnd = [&](int start, int size, int origin, int deviceOrigin) {
        return deviceOrigin + qRound((start - origin) * ratio) + qRound(size * ratio);
    };
    auto check = [&](int areaStart, int areaSize, int origin, int deviceOrigin, int deviceSize) -> QString {
        for (int size = 1; size <= areaSize; ++size) {
            for (const int start : {areaStart, areaStart + (areaSize - size) / 2, areaStart + areaSize - size}) {
                const int end = deviceEnd(start, size, origin, deviceOrigin);
                if (end > deviceOrigin + deviceSize || deviceOrigin + qRound((start - origin) * ratio) < deviceOrigin)
                    return QStringLiteral("window %1+%2 ends at device pixel %3 of %4")
                        .arg(start).arg(size).arg(end).arg(deviceOrigin + deviceSize);
            }
        }
        return QString();
    };
    QString fault = check(area.x(), area.width(), logical.x(), device.x(), device.width());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = check(area.y(), area.height(), logical.y(), device.y(), device.height());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
