// The viewer's style: the bars' overflow buttons show the desktop style's
// pictures, read only when first drawn, so that building the window reads
// no picture through Qt's image-format plug-ins.

#include "testsupport.h"
#include "viewer/bookmenubar.h"
#include "viewer/booktoolbar.h"
#include "viewer/viewerstyle.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>

class TestViewerStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // First: nothing may have read a picture through the plug-ins before.
    void buildingTheBarsLoadsNoImagePlugin();
    void overflowPicturesAreTheDesktopStyles();

private:
    static QStringList imagePluginsLoaded();
};

void TestViewerStyle::initTestCase()
{
    const QString wouldHave = QApplication::style()->name();
    useViewerStyle();
#ifdef Q_OS_MACOS
    QSKIP("the desktop's own style is used on macOS");
#endif
    auto* style = qobject_cast<ViewerStyle*>(QApplication::style());
    QVERIFY(style);
    // In front of the style the application would have had, the reader's
    // choice included (the second run of these tests sets one).
    QCOMPARE(style->baseStyle()->name(), wouldHave);
    const QString chosen = qEnvironmentVariable("QT_STYLE_OVERRIDE");
    if (!chosen.isEmpty())
        QCOMPARE(style->baseStyle()->name().toLower(), chosen.toLower());
}

void TestViewerStyle::overflowPicturesAreTheDesktopStyles()
{
    auto* style = qobject_cast<ViewerStyle*>(QApplication::style());
    for (const auto picture : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon deferred = style->standardIcon(picture);
        const QIcon desktops = style->baseStyle()->standardIcon(picture);
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.availableSizes(), desktops.availableSizes());
        for (const int side : {8, 16, 32}) {
            const QImage shown = deferred.pixmap(side, side).toImage();
            QVERIFY(!shown.isNull());
            QCOMPARE(shown, desktops.pixmap(side, side).toImage());
        }
    }
    // Every other picture is the desktop style's own.
    QCOMPARE(style->standardIcon(QStyle::SP_DialogOkButton).availableSizes(),
             style->baseStyle()->standardIcon(QStyle::SP_DialogOkButton).availableSizes());
}

QStringList TestViewerStyle::imagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(cannot read /proc/self/maps)")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString library = QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
        if (library.contains(QLatin1String("/imageformats/")) && !found.contains(library))
            found.append(library);
    }
    return found;
}

void TestViewerStyle::buildingTheBarsLoadsNoImagePlugin()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's mapped libraries from /proc");
#endif
    QVERIFY2(imagePluginsLoaded().isEmpty(), qPrintable(imagePluginsLoaded().join(u' ')));
    QMainWindow window;
    auto* menuBar = new BookMenuBar;
    window.setMenuBar(menuBar);
    auto* toolBar = new BookToolBar;
    window.addToolBar(toolBar);
    window.resize(640, 200);
    window.show();
    QVERIFY(testsupport::waitForExposed(&window));
    QVERIFY2(imagePluginsLoaded().isEmpty(), qPrintable(imagePluginsLoaded().join(u' ')));

    // Narrowed until its buttons no longer fit, the tool bar shows its
    // overflow button, drawn with the desktop style's picture.
    window.resize(120, 200);
    QVERIFY(testsupport::waitForEvent(&window, QEvent::Resize, [&] { return window.width() <= 200; }));
    auto* overflow = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(overflow);
    QVERIFY(testsupport::waitForEvent(overflow, QEvent::Show, [&] { return overflow->isVisible(); }));
    const QImage shown = overflow->icon().pixmap(16, 16).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, qobject_cast<ViewerStyle*>(QApplication::style())->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                        .pixmap(16, 16).toImage());
}

PALOMITH_TEST_MAIN(TestViewerStyle)
#include "tst_viewerstyle.moc"
