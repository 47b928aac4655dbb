// The book window on a display with a window manager: what the window
// manager was told and what it made of it, read from the X server.
#include "testsupport.h"
#include "xclient.h"
#include "xscreen.h"

#include "core/settings.h"

#include "viewer/bookwindow.h"
#include "viewer/booktoolbar.h"
#include "viewer/gradientcaption.h"
#include "viewer/objectnames.h"
#include "viewer/webview.h"
#include "viewer/windowgeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <functional>

using namespace testsupport;
namespace L = palomith::line;

namespace {

const QString kIndexHtml = QStringLiteral("<html><body><p>Index</p></body></html>");

struct Opened {
    Book book;
    DialogRecorder dialogs;
    std::unique_ptr<StartedWindow> window;

    explicit Opened(const Settings& settings)
    {
        book.addPage(QStringLiteral("data/index.htm"), kIndexHtml);
        window = std::make_unique<StartedWindow>(book.write(settings));
    }
    StartedWindow& w() { return *window; }
};

// Everything Qt has sent on its own connection has been done by the server.
void syncQt()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Waits, on the window's X notifications, until `done` holds.
bool reach(x11::XWatch& watch, const std::function<bool()>& done, const std::function<QString()>& why)
{
    QSignalSpy changed(&watch, &x11::XWatch::changed);
    while (!done()) {
        if (!changed.wait(10000)) {
            qWarning("%s", qPrintable(why()));
            return false;
        }
    }
    return true;
}

QSize devicePixels(const QWidget& w, QSize logical)
{
    const qreal dpr = w.devicePixelRatioF();
    return QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr));
}

bool near(QSize a, QSize b)
{
    return qAbs(a.width() - b.width()) <= 2 && qAbs(a.height() - b.height()) <= 2;
}

bool near(const QRect& a, const QRect& b)
{
    return qAbs(a.x() - b.x()) <= 2 && qAbs(a.y() - b.y()) <= 2 && near(a.size(), b.size());
}

// On a fractionally scaled screen Qt rounds a window's device geometry to
// logical pixels and back, and how depends on where the window is: a size or
// place read back may be a logical pixel off what was set. Whole-number
// scales are exact.
bool fractionalScale(const QWidget& w)
{
    const qreal dpr = w.devicePixelRatioF();
    return dpr != std::round(dpr);
}

bool sameLogical(const QWidget& w, QSize a, QSize b)
{
    const int slack = fractionalScale(w) ? 1 : 0;
    return qAbs(a.width() - b.width()) <= slack && qAbs(a.height() - b.height()) <= slack;
}

bool sameLogical(const QWidget& w, const QRect& a, const QRect& b)
{
    const int slack = fractionalScale(w) ? 1 : 0;
    return qAbs(a.x() - b.x()) <= slack && qAbs(a.y() - b.y()) <= slack && sameLogical(w, a.size(), b.size());
}

QRect devicePixels(const QWidget& w, const QRect& logical)
{
    const qreal dpr = w.devicePixelRatioF();
    return QRect(qRound(logical.x() * dpr), qRound(logical.y() * dpr), qRound(logical.width() * dpr),
                 qRound(logical.height() * dpr));
}

} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensMaximised_data();
    void opensMaximised();
    void fixedSizeHeld_data();
    void fixedSizeHeld();
    void outerSizeAndPlacement_data();
    void outerSizeAndPlacement();
    void statusTipsLeavePanels();
};

void TestWindowManager::initTestCase()
{
    x11::XClient root(0);
    QVERIFY(root.isOpen());
    if (!root.windowManagerRuns())
        QSKIP("no window manager on the display (scripts/test.sh runs one)");
}

void TestWindowManager::opensMaximised_data()
{
    QTest::addColumn<QString>("line3");
    QTest::addColumn<QString>("line4");
    QTest::addColumn<QString>("line5");
    QTest::addColumn<QString>("line6");
    QTest::addColumn<QString>("line51");
    QTest::addColumn<bool>("maximised");

    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QString w = QString::number(screen.width());
    const QString h = QString::number(screen.height());
    QTest::newRow("line 3, fixed border") << "1" << "0" << "720" << "480" << "" << true;
    QTest::newRow("line 3, no border") << "1" << "1" << "720" << "480" << "" << true;
    QTest::newRow("line 3, sizeable") << "1" << "2" << "720" << "480" << "" << true;
    QTest::newRow("as large as the screen") << "0" << "2" << w << h << "" << true;
    QTest::newRow("as large as the screen, fixed") << "0" << "0" << w << h << "" << true;
    QTest::newRow("start-up action, no border") << "0" << "1" << "720" << "480" << "APPLICATIONMAXIMIZE()" << true;
    QTest::newRow("start-up action, sizeable") << "0" << "2" << "720" << "480" << "APPLICATIONMAXIMIZE()" << true;
    QTest::newRow("normal, fixed border") << "0" << "0" << "720" << "480" << "" << false;
    QTest::newRow("normal, sizeable") << "0" << "2" << "720" << "480" << "" << false;
}

void TestWindowManager::opensMaximised()
{
    QFETCH(QString, line3);
    QFETCH(QString, line4);
    QFETCH(QString, line5);
    QFETCH(QString, line6);
    QFETCH(QString, line51);
    QFETCH(bool, maximised);

    Settings settings;
    settings.set(L::start_maximized, line3.toStdString())
        .set(L::border_mode, line4.toStdString())
        .set(L::window_width, line5.toStdString())
        .set(L::window_height, line6.toStdString())
        .set(L::startup_actions, line51.toStdString());
    Opened o(settings);
    StartedWindow& w = o.w();
    QVERIFY2(o.dialogs.shown.isEmpty(), qPrintable(o.dialogs.errors().join('\n')));

    w.show();
    x11::XClient x(w.winId());
    x11::XWatch watch(w.winId());
    QVERIFY(reach(watch, [&] {
        return x.managed() && x.frameExtents() && x.maximized() == maximised && w.isMaximized() == maximised;
    }, [&] { return x.netWmState().join(','); }));
    if (maximised)
        QVERIFY(near(x.outerGeometry(), devicePixels(w, QGuiApplication::primaryScreen()->availableGeometry())));
    else
        QVERIFY(x.rootGeometry().contains(x.outerGeometry()));
}

void TestWindowManager::fixedSizeHeld_data()
{
    QTest::addColumn<QString>("line4");
    QTest::addRow("single border") << "0";
    QTest::addRow("no border") << "1";
}

// The lock holds whatever the window's content asks for later, and against
// another client's resize request; maximising frees it, restoring brings it
// back.
void TestWindowManager::fixedSizeHeld()
{
    QFETCH(QString, line4);

    Settings settings;
    settings.set(L::border_mode, line4.toStdString()).set(L::window_width, "500").set(L::window_height, "350");
    Opened o(settings);
    StartedWindow& w = o.w();
    QVERIFY2(o.dialogs.shown.isEmpty(), qPrintable(o.dialogs.errors().join('\n')));
    QVERIFY(!w.statusBar()->isSizeGripEnabled());

    // The window takes its final size once the frame is known (at its first
    // expose, a single border's frame comes off the client size): only that
    // size is the one to hold.
    QSignalSpy placed(w.outerGeometry(), &OuterGeometry::placed);
    w.show();
    QVERIFY(placed.count() == 1 || placed.wait(10000));
    x11::XClient x(w.winId());
    x11::XWatch watch(w.winId());
    const QSize locked = w.size();
    const QSize lockedDevice = devicePixels(w, locked);
    QVERIFY(reach(watch, [&] {
        return x.managed() && x.frameExtents().has_value() && near(x.clientGeometry().size(), lockedDevice);
    }, [&] {
        const QRect g = x.clientGeometry();
        return QStringLiteral("client %1x%2").arg(g.width()).arg(g.height());
    }));

    // The content asks for more room than the lock gives.
    w.webView()->setMinimumSize(600, 500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    syncQt();
    QCOMPARE(w.size(), locked);
    x11::NormalHints hints = x.normalHints();
    QVERIFY(hints.min && hints.max);
    QVERIFY2(near(*hints.min, lockedDevice) && *hints.min == *hints.max,
             qPrintable(QStringLiteral("min %1x%2 max %3x%4")
                            .arg(hints.min->width()).arg(hints.min->height())
                            .arg(hints.max->width()).arg(hints.max->height())));
    QVERIFY(!x.allowedActions().contains(QStringLiteral("_NET_WM_ACTION_RESIZE")));
    QVERIFY(!w.statusBar()->findChild<QSizeGrip*>() || !w.statusBar()->findChild<QSizeGrip*>()->isVisible());

    // Another client asks for a bigger window: the window manager answers
    // with the size it keeps.
    QSignalSpy configured(&watch, &x11::XWatch::configured);
    watch.requestSize(lockedDevice.width() + 200, lockedDevice.height() + 150);
    QVERIFY(configured.wait(10000));
    // A configure of the window's own may still have been on its way: the
    // answer to the request is the one that leaves the window at its size.
    QVERIFY(testsupport::waitFor(&watch, &x11::XWatch::configured, [&] {
        syncQt();
        return near(x.clientGeometry().size(), *hints.min);
    }, 10000));
    QVERIFY2(sameLogical(w, w.size(), locked), qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));

    // Maximised, the window is free and fills the screen.
    w.actionTarget().maximizeWindow();
    // The state comes before the window manager's configure: wait for both.
    const QRect screenDevice = devicePixels(w, QGuiApplication::primaryScreen()->availableGeometry());
    QVERIFY(reach(watch, [&] {
        return x.maximized() && w.isMaximized() && !x.normalHints().max && near(x.outerGeometry(), screenDevice);
    }, [&] {
        const QRect g = x.outerGeometry();
        return QStringLiteral("%1; outer %2,%3 %4x%5").arg(x.netWmState().join(',')).arg(g.x()).arg(g.y())
            .arg(g.width()).arg(g.height());
    }));

    // Normal again, locked again at the same size.
    w.showNormal();
    QVERIFY(reach(watch, [&] {
        const x11::NormalHints h = x.normalHints();
        return !x.maximized() && !w.isMaximized() && h.max && *h.max == *hints.min
            && near(x.clientGeometry().size(), *hints.min) && sameLogical(w, w.size(), locked);
    }, [&] {
        return QStringLiteral("%1; window %2x%3").arg(x.netWmState().join(',')).arg(w.width()).arg(w.height());
    }));
}

void TestWindowManager::outerSizeAndPlacement_data()
{
    QTest::addColumn<QString>("line4");
    QTest::addColumn<QSize>("outer");

    QTest::newRow("fits, sizeable") << "2" << QSize(600, 400);
    QTest::newRow("fits, single border") << "0" << QSize(600, 400);
    QTest::newRow("fits, no border") << "1" << QSize(600, 400);
    QTest::newRow("wider than the screen") << "2" << QSize(1500, 300);
    QTest::newRow("wider and taller than the screen") << "0" << QSize(2000, 1500);
}

// Width and height are the outer size, frame included; the window is
// centred on the screen's available area and lies wholly inside it, also
// on a scaled screen.
void TestWindowManager::outerSizeAndPlacement()
{
    QFETCH(QString, line4);
    QFETCH(QSize, outer);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Still normal: a window as large as the screen would open maximised.
    if (outer.width() >= screen->availableGeometry().width() && outer.height() >= screen->availableGeometry().height())
        outer.setHeight(screen->availableGeometry().height() - 10);
    // What of the available area a window can cover whole in device pixels.
    const QRect available =
        coverableArea(screen->availableGeometry(), screen->geometry().topLeft(), screen->devicePixelRatio());
    Settings settings;
    settings.set(L::border_mode, line4.toStdString())
        .set(L::window_width, std::to_string(outer.width()))
        .set(L::window_height, std::to_string(outer.height()));
    Opened o(settings);
    StartedWindow& w = o.w();
    QVERIFY2(o.dialogs.shown.isEmpty(), qPrintable(o.dialogs.errors().join('\n')));
    QCOMPARE(w.windowState(), Qt::WindowNoState);

    const QSize size = outer.boundedTo(available.size());
    const QRect wanted(available.topLeft() + QPoint((available.width() - size.width()) / 2,
                                                    (available.height() - size.height()) / 2),
                       size);

    // The window's own mapping, inside the window manager's frame, is seen
    // only by a watcher that follows it from before it is shown.
    x11::Screen events;
    QVERIFY(events.isOpen());
    const auto id = std::uint32_t(w.winId());
    QVERIFY(events.waitUntil([&] { return events.follows(id); }, 10000));
    QSignalSpy placed(w.outerGeometry(), &OuterGeometry::placed);
    w.show();
    QVERIFY(placed.count() == 1 || placed.wait(10000));
    x11::XClient x(w.winId());
    x11::XWatch watch(w.winId());
    const QRect wantedDevice = devicePixels(w, wanted);
    QVERIFY(reach(watch, [&] { return x.managed() && x.frameExtents() && near(x.outerGeometry(), wantedDevice); },
                  [&] {
                      const QRect g = x.outerGeometry();
                      return QStringLiteral("outer %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
                  }));
    QVERIFY(x.rootGeometry().contains(x.outerGeometry()));
    // It lay there already when it first became viewable.
    std::optional<QRect> first;
    QVERIFY(events.waitUntil([&] { return (first = events.firstViewableOuter(id)).has_value(); }, 10000));
    QVERIFY2(near(*first, wantedDevice), qPrintable(QStringLiteral("first viewable at %1,%2 %3x%4")
                                                        .arg(first->x()).arg(first->y())
                                                        .arg(first->width()).arg(first->height())));
    QVERIFY2(sameLogical(w, w.frameGeometry(), wanted),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.frameGeometry().x()).arg(w.frameGeometry().y())
                            .arg(w.frameGeometry().width()).arg(w.frameGeometry().height())));
}

// Hints are tooltips: the pointer over a tool button leaves the gauge and
// the page title in the status bar.
void TestWindowManager::statusTipsLeavePanels()
{
    Settings settings;
    settings.set(L::hint_home, "Inicio");
    Opened o(settings);
    StartedWindow& w = o.w();
    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    QAction* home = button(&w, Button::Home);
    QVERIFY(home);
    QWidget* homeButton = w.toolBar()->widgetForAction(home);
    QVERIFY(homeButton);
    QCOMPARE(homeButton->toolTip(), QStringLiteral("Inicio"));

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(homeButton, &enter);
    QCOMPARE(w.statusBar()->currentMessage(), QString());
    QVERIFY(part<QWidget>(&w, objectname::progressPanel)->isVisible());
    QVERIFY(part<QWidget>(&w, objectname::titlePanel)->isVisible());
}

PALOMITH_TEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
