/*
 * Checks that each tool bar picture has resources at 24 and 48 pixels, loads as a non-null icon
 * offering exactly those two sizes, and has visible pixels at each size. It also checks that an
 * out-of-range index or an unsupported size gives an empty path or a null icon.
 */
#include "viewer/icons.h"

#include <QFile>
#include <QImage>
#include <QtTest>

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void everyPictureRenders();
    void indicesOutsideTheListGiveNothing();
};

void TestIcons::everyPictureRenders()
{
    const QStringList names = {"home", "back", "forward", "refresh", "stop",
                               "about", "exit", "print", "select-all", "copy"};
    // The name list must match toolbarIconCount, because index i is paired with names[i] in the
    // expected resource path.
    QCOMPARE(names.size(), toolbarIconCount);
    for (int i = 0; i < toolbarIconCount; ++i) {
        const QIcon icon = toolbarIcon(i);
        QVERIFY2(!icon.isNull(), qPrintable(names[i]));
        // Drawn at both sizes while building, not scaled from one.
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(24, 24), QSize(48, 48)}));
        for (const int side : {24, 48}) {
            const QString path = toolbarIconPath(i, side);
            // The expected path joins index, name and side; for example, index 3 at side 48 gives
            // :/icons/3-refresh-48.png.
            QCOMPARE(path, QStringLiteral(":/icons/%1-%2-%3.png").arg(i).arg(names[i]).arg(side));
            QVERIFY2(QFile::exists(path), qPrintable(path));
            const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(side, side));
            // A picture that failed to draw is empty.
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            // The picture needs more pixels with nonzero alpha than one row is wide; at side 24
            // that means more than 24 of the 576 pixels.
            QVERIFY2(drawn > side, qPrintable(path));
        }
    }
}

void TestIcons::indicesOutsideTheListGiveNothing()
{
    for (int index : {-1, toolbarIconCount}) {
        QVERIFY(toolbarIconPath(index).isEmpty());
        QVERIFY(toolbarIcon(index).isNull());
    }
    // Side 32 is neither of the two drawn sizes, so even a valid index gives no path.
    QVERIFY(toolbarIconPath(0, 32).isEmpty());
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
