#include "testsupport.h"

#include "viewer/bookwindow.h"
#include "viewer/booktoolbar.h"
#include "viewer/gauge.h"
#include "viewer/objectnames.h"
#include "viewer/painthold.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace testsupport;

namespace {

// Counts its paintings and says when it was painted.
class PaintedWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    int paints = 0;
signals:
    void painted();

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        emit painted();
    }
};

// A window with two parts to hold and one that the hold leaves alone.
struct HoldWindow {
    QWidget window;
    PaintedWidget* first = new PaintedWidget;
    PaintedWidget* second = new PaintedWidget;
    PaintedWidget* other = new PaintedWidget;
    HoldWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(other)}) {
            w->setMinimumSize(100, 30);
            layout->addWidget(w);
        }
        window.resize(300, 200);
    }
    // Shows the window and waits until `w` was painted and then held (the
    // hold starts once the painting is done).
    bool showAndWaitForHold(PaintHold& hold, PaintedWidget* w)
    {
        QSignalSpy painted(w, &PaintedWidget::painted);
        window.show();
        if (!painted.wait(kEngineTimeout))
            return false;
        flushQueued();
        return hold.isHolding() && !w->updatesEnabled();
    }
};

} // namespace

class TestPaintHold : public QObject {
    Q_OBJECT

private slots:
    void holdsAfterFirstPaintingUntilReleased();
    void widgetNeverPaintedOrAlreadyFrozenIsLeftAlone();
    void endsOnResizeAndOnTimeLimit_data();
    void endsOnResizeAndOnTimeLimit();
    void barsShowTheFirstPageOnceItHasLoaded();
};

void TestPaintHold::holdsAfterFirstPaintingUntilReleased()
{
    HoldWindow w;
    PaintHold hold(&w.window, {w.first, w.second}, 60000);
    QSignalSpy released(&hold, &PaintHold::released);
    hold.arm();
    QVERIFY(w.showAndWaitForHold(hold, w.first));
    QSignalSpy secondPainted(w.second, &PaintedWidget::painted);
    if (w.second->paints == 0)
        QVERIFY(secondPainted.wait(kEngineTimeout));
    flushQueued();
    QVERIFY(!w.second->updatesEnabled());
    QVERIFY(w.other->updatesEnabled());

    // Changes meanwhile paint nothing; the part not held still paints.
    const int heldPaints = w.first->paints;
    QSignalSpy otherPainted(w.other, &PaintedWidget::painted);
    w.first->update();
    w.other->update();
    QVERIFY(otherPainted.wait(kEngineTimeout));
    QCOMPARE(w.first->paints, heldPaints);

    // Released: painted again, and free to paint from then on.
    QSignalSpy firstPainted(w.first, &PaintedWidget::painted);
    hold.release();
    QCOMPARE(released.count(), 1);
    QVERIFY(!hold.isHolding());
    QVERIFY(w.first->updatesEnabled() && w.second->updatesEnabled());
    QVERIFY(firstPainted.wait(kEngineTimeout));
    hold.release();
    QCOMPARE(released.count(), 1); // once only
}

void TestPaintHold::widgetNeverPaintedOrAlreadyFrozenIsLeftAlone()
{
    HoldWindow w;
    w.second->hide();
    w.other->setUpdatesEnabled(false); // frozen by someone else
    PaintHold hold(&w.window, {w.first, w.second, w.other}, 60000);
    hold.arm();
    QVERIFY(w.showAndWaitForHold(hold, w.first));
    QVERIFY(w.second->updatesEnabled());
    hold.release();
    QVERIFY(w.first->updatesEnabled());
    // Not the hold's to give back.
    QVERIFY(!w.other->updatesEnabled());
}

void TestPaintHold::endsOnResizeAndOnTimeLimit_data()
{
    QTest::addColumn<bool>("resize");
    QTest::newRow("window resized") << true;
    QTest::newRow("time limit") << false;
}

void TestPaintHold::endsOnResizeAndOnTimeLimit()
{
    QFETCH(bool, resize);
    HoldWindow w;
    // Long enough to be held first, short enough for the test.
    PaintHold hold(&w.window, {w.first}, resize ? 60000 : 300);
    QSignalSpy released(&hold, &PaintHold::released);
    hold.arm();
    QVERIFY(w.showAndWaitForHold(hold, w.first) || released.count() == 1);
    if (resize)
        w.window.resize(w.window.width() + 40, w.window.height() + 30);
    if (released.isEmpty())
        QVERIFY(released.wait(kEngineTimeout));
    QVERIFY(!hold.isHolding());
    QVERIFY(w.first->updatesEnabled());
}

void TestPaintHold::barsShowTheFirstPageOnceItHasLoaded()
{
    Book book;
    book.addPage(QStringLiteral("data/index.htm"),
                 QStringLiteral("<html><head><title>Primeira</title></head><body><p>texto</p></body></html>"));
    Viewer viewer(book);
    QSignalSpy ended(viewer.web(), &WebView::loadEnded);
    QVERIFY(viewer.waitForLoad(1));
    if (ended.isEmpty())
        QVERIFY(ended.wait(kEngineTimeout));
    QVERIFY(waitForTitle(viewer.web(), QStringLiteral("Primeira")));
    flushQueued();
    // What the first load changed is in the bars, and they paint again.
    auto* toolBar = part<BookToolBar>(&viewer.window(), objectname::toolBar);
    auto* statusBar = part<QStatusBar>(&viewer.window(), objectname::statusBar);
    auto* title = part<QLabel>(&viewer.window(), objectname::titlePanel);
    QVERIFY(toolBar && statusBar && title);
    QVERIFY(toolBar->updatesEnabled());
    QVERIFY(statusBar->updatesEnabled());
    QCOMPARE(title->text(), QStringLiteral("Primeira"));
    QCOMPARE(part<Gauge>(&viewer.window(), objectname::progressGauge)->progress(), Gauge::minimum);
}

QTEST_MAIN(TestPaintHold)
#include "tst_painthold.moc"
