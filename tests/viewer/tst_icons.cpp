#include "viewer/icons.h"

#include <QFile>
#include <QImage>
#include <QPainter>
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
    QCOMPARE(names.size(), toolbarIconCount);
    for (int i = 0; i < toolbarIconCount; ++i) {
        const QString path = toolbarIconPath(i);
        QCOMPARE(path, QStringLiteral(":/icons/%1-%2.svg").arg(i).arg(names[i]));
        QVERIFY2(QFile::exists(path), qPrintable(path));

        const QIcon icon = toolbarIcon(i);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        const QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(24, 24));
        // A picture that failed to parse draws nothing at all.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        QVERIFY2(drawn > 24, qPrintable(path));
    }
}

void TestIcons::indicesOutsideTheListGiveNothing()
{
    for (int index : {-1, toolbarIconCount}) {
        QVERIFY(toolbarIconPath(index).isEmpty());
        QVERIFY(toolbarIcon(index).isNull());
    }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
