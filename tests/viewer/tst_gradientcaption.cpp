#include "viewer/gradientcaption.h"
#include "viewer/windowgeometry.h"
#include "testsupport.h"
#include "xclient.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <QProcess>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Under a window manager a drag on the caption or an edge is handed to it
// (a move or resize request), and it follows the real pointer: press, move
// and release it through the X server. Without one our own handling
// follows the synthetic events.
bool windowManagerRuns()
{
    x11::XClient root(0);
    return root.isOpen() && root.windowManagerRuns();
}

bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Tells when the window has received a button press.
class PressSpy : public QObject {
public:
    explicit PressSpy(QObject* target) { target->installEventFilter(this); }
    bool pressed = false;
    bool moved = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            pressed = true;
        if (event->type() == QEvent::MouseMove)
            moved = true;
        return false;
    }
};

// Runs the event loop until `done` holds, for at most ten seconds; wakes on
// each event, never sleeps.
bool waitForEvents(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    QTimer wake;
    wake.start(500); // lets WaitForMoreEvents return to look at the deadline
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    return true;
}

// Whether a window manager holds the pointer away from a window: it grabs
// the pointer when it takes a drag over, and the window then sees the
// pointer leave it because of a grab. Read over an X connection of its own.
class GrabWatch {
public:
    explicit GrabWatch(xcb_window_t window)
        : m_c(xcb_connect(nullptr, nullptr))
    {
        const std::uint32_t mask = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
        sync();
    }
    ~GrabWatch() { xcb_disconnect(m_c); }

    // Everything the server did before now has been read.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        drain();
    }
    bool grabbedAway() const { return m_grabbed; }

private:
    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            const auto type = e->response_type & 0x7f;
            if (type == XCB_LEAVE_NOTIFY)
                m_grabbed = reinterpret_cast<xcb_leave_notify_event_t*>(e)->mode == XCB_NOTIFY_MODE_GRAB;
            else if (type == XCB_ENTER_NOTIFY)
                m_grabbed = false;
            std::free(e);
        }
    }

    xcb_connection_t* m_c;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_grabbed = false;
};

// When the window hands the drag over to the window manager.
enum class HandOver {
    AtPress, // an edge: the resize starts with the press
    AfterTravel, // the caption: the move starts once the pointer has moved
};

// Drags with the real pointer. The rest of the drag is sent only once the
// window manager has taken it over (holds the pointer), so that it sees the
// whole of it.
bool realDrag(QWidget* widget, QPoint from, QPoint to, HandOver handOver)
{
    const QPoint a = widget->mapToGlobal(from);
    const QPoint b = widget->mapToGlobal(to);
    const QPoint mid = (a + b) / 2;
    auto n = [](int v) { return QString::number(v); };
    QWindow* window = widget->window()->windowHandle();
    PressSpy spy(window);
    GrabWatch grab(xcb_window_t(window->winId()));
    if (!xdotool({"mousemove", "--sync", n(a.x()), n(a.y()), "mousedown", "1"}))
        return false;
    if (!waitForEvents([&] { return spy.pressed; }))
        return false;
    spy.moved = false;
    if (!xdotool({"mousemove", "--sync", n(mid.x()), n(mid.y())}))
        return false;
    // The caption's move is handed over on the pointer's first travel: that
    // move must have reached the window too.
    if (handOver == HandOver::AfterTravel && !waitForEvents([&] { return spy.moved; }))
        return false;
    grab.sync();
    if (!waitForEvents([&] { return grab.grabbedAway(); }))
        return false;
    return xdotool({"mousemove", "--sync", n(b.x()), n(b.y()), "mouseup", "1"});
}

const QColor kStart(200, 0, 0);
const QColor kEnd(0, 0, 200);
const QColor kText(0, 255, 0);
const QColor kShadow(200, 0, 200);

bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// A window set up as the viewer's main window sets up its caption: the bar
// above the menu bar, at the very top.
struct Window {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    GradientCaption* caption = nullptr;

    Window()
    {
        caption = new GradientCaption(window.get());
        auto* top = new QWidget;
        auto* layout = new QVBoxLayout(top);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(caption->bar());
        auto* menu = new QMenuBar;
        menu->addMenu(QStringLiteral("File"));
        layout->addWidget(menu);
        window->setMenuWidget(top);
        window->setCentralWidget(new QLabel(QStringLiteral("page")));

        QPalette palette = window->palette();
        palette.setColor(QPalette::Active, QPalette::Highlight, kEnd);
        palette.setColor(QPalette::Shadow, kShadow);
        window->setPalette(palette);
        window->setGeometry(120, 100, 480, 320);
    }

    QWidget* bar() const { return caption->bar(); }
    QToolButton* button(const char* name) const
    {
        return window->findChild<QToolButton*>(QLatin1String(name));
    }
    bool show()
    {
        window->show();
        return testsupport::waitForExposed(window.get());
    }
    bool frameless() const { return window->windowFlags() & Qt::FramelessWindowHint; }
    QWindow* handle() const { return window->windowHandle(); }
    bool sizeLocked() const
    {
        return handle()->minimumSize() == window->size()
            && handle()->maximumSize() == window->size();
    }
};

// Runs the event loop until `done()` holds, checked each time the window is
// moved, resized, changes state, is shown or hidden: the window manager's
// answers.
bool settles(Window& w, const std::function<bool()>& done)
{
    return testsupport::waitForEvents(w.window.get(),
                                      {QEvent::Move, QEvent::Resize, QEvent::WindowStateChange, QEvent::Show, QEvent::Hide},
                                      done, 10000);
}

} // namespace

Q_DECLARE_METATYPE(GradientCaption::BorderStyle)

class TestGradientCaption : public QObject {
    Q_OBJECT

private slots:
    void activeCaptionReplacesTheSystemOne();
    void inactiveCaptionLeavesTheSystemFrame();
    void barPaintsTheGradientAndCaption();
    void barHeightFollowsTheFont();
    void switchingFrameKeepsWindowShownInPlace();
    void captionBoxes_data();
    void captionBoxes();
    void doubleClickMaximisesOnlyWhenAllowed_data();
    void doubleClickMaximisesOnlyWhenAllowed();
    void boxesActOnTheWindow();
    void draggingTheBarMovesTheWindow();
    void borderStyle_data();
    void borderStyle();
    void fixedBorderStillMaximises();
    void edgeDragResizes_data();
    void edgeDragResizes();
    void thinFrameOfFixedWindow_data();
    void thinFrameOfFixedWindow();
};

void TestGradientCaption::activeCaptionReplacesTheSystemOne()
{
    Window w;
    w.caption->setActive(true);
    QVERIFY(w.show());
    QVERIFY(w.frameless());
    QVERIFY(w.bar()->isVisible());
    QCOMPARE(w.bar()->mapTo(w.window.get(), QPoint(0, 0)), QPoint(0, 0));
    QCOMPARE(w.bar()->width(), w.window->width());
    QVERIFY(w.bar()->height() >= 22);
}

void TestGradientCaption::inactiveCaptionLeavesTheSystemFrame()
{
    Window w;
    w.caption->setActive(true);
    QVERIFY(w.show());
    w.caption->setActive(false);
    QVERIFY(!w.frameless());
    QVERIFY(w.window->windowFlags() & Qt::WindowTitleHint);
    QVERIFY(w.bar()->isHidden());
    QVERIFY(w.window->isVisible());

    // A None border has no caption bar, ours or the system's.
    w.caption->setBorderStyle(GradientCaption::BorderStyle::None);
    w.caption->setActive(true);
    QVERIFY(w.frameless());
    QVERIFY(w.bar()->isHidden());
}

void TestGradientCaption::barPaintsTheGradientAndCaption()
{
    Window w;
    w.caption->setBorderIcons(false, false, false); // nothing drawn over the right end
    w.caption->setStartColor(kStart);
    w.caption->setCaptionColor(kText);
    w.caption->setActive(true);
    QVERIFY(w.show());
    QCOMPARE(w.caption->endColor(), kEnd);

    auto countText = [&] {
        const QImage image = w.bar()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)).green() > 120;
        return count;
    };

    w.caption->setFormCaption(QString());
    QCOMPARE(countText(), 0);

    const QImage image = w.bar()->grab().toImage();
    const int last = image.width() - 1;
    for (int y = 0; y < image.height(); ++y) {
        QVERIFY2(near(image.pixelColor(0, y), kStart),
                 qPrintable(image.pixelColor(0, y).name()));
        QVERIFY2(near(image.pixelColor(last, y), kEnd),
                 qPrintable(image.pixelColor(last, y).name()));
    }
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    QVERIFY2(!near(middle, kStart, 30) && !near(middle, kEnd, 30), qPrintable(middle.name()));

    w.caption->setFormCaption(QStringLiteral("Livro de Teste"));
    QVERIFY(countText() > 20); // the grab draws the bar as it is now
}

void TestGradientCaption::barHeightFollowsTheFont()
{
    Window w;
    w.caption->setActive(true);
    QVERIFY(w.show());
    const int small = w.bar()->height();

    QFont big = w.caption->captionFont();
    big.setPointSize(28);
    w.caption->setCaptionFont(big);
    QVERIFY(testsupport::waitForEvent(w.bar(), QEvent::Resize, [&] { return w.bar()->height() >= QFontMetrics(big).height(); }));
    QVERIFY(w.bar()->height() > small);
    QVERIFY(w.bar()->isVisible());
}

void TestGradientCaption::switchingFrameKeepsWindowShownInPlace()
{
    Window w;
    QVERIFY(w.show());
    const QSize size = w.window->size();
    const QPoint pos = w.window->pos();

    w.caption->setActive(true);
    QVERIFY(w.window->isVisible());
    QVERIFY(settles(w, [&] { return w.window->size() == size; }));
    QCOMPARE(w.window->size(), size);
    QVERIFY(settles(w, [&] { return w.window->pos() == pos; }));
    QCOMPARE(w.window->pos(), pos);

    w.window->showMaximized();
    w.caption->setBorderIcons(true, true, false);
    QVERIFY(w.window->isVisible());
    QVERIFY(w.window->windowState() & Qt::WindowMaximized);
    w.window->showNormal();
    QVERIFY(settles(w, [&] { return w.window->size() == size; }));
    QCOMPARE(w.window->size(), size);

    w.caption->setActive(false);
    QVERIFY(w.window->isVisible());
    QVERIFY(settles(w, [&] { return w.window->size() == size; }));
    QCOMPARE(w.window->size(), size);
}

void TestGradientCaption::captionBoxes_data()
{
    QTest::addColumn<bool>("systemMenu");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("maximize");

    QTest::newRow("all") << true << true << true;
    QTest::newRow("system menu only") << true << false << false;
    QTest::newRow("minimise only") << true << true << false;
    QTest::newRow("maximise only") << true << false << true;
    QTest::newRow("no system menu") << false << true << true;
    QTest::newRow("none") << false << false << false;
}

void TestGradientCaption::captionBoxes()
{
    QFETCH(bool, systemMenu);
    QFETCH(bool, minimize);
    QFETCH(bool, maximize);
    const bool minAllowed = systemMenu && minimize;
    const bool maxAllowed = systemMenu && maximize;

    // The system's caption: as window hints.
    Window w;
    w.caption->setBorderIcons(systemMenu, minimize, maximize);
    QVERIFY(w.show());
    const Qt::WindowFlags flags = w.window->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QCOMPARE(bool(flags & Qt::WindowSystemMenuHint), systemMenu);
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), systemMenu);
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), minAllowed);
    QCOMPARE(bool(flags & Qt::WindowMaximizeButtonHint), maxAllowed);

    // Our caption: as buttons. As on Windows, one of minimise and maximise
    // brings both, the other greyed.
    w.caption->setActive(true);
    QVERIFY(w.frameless());
    QToolButton* min = w.button("gradiente_min");
    QToolButton* max = w.button("gradiente_max");
    QToolButton* close = w.button("gradiente_close");
    QVERIFY(min && max && close);
    QCOMPARE(close->isVisible(), systemMenu);
    QCOMPARE(min->isVisible(), minAllowed || maxAllowed);
    QCOMPARE(max->isVisible(), minAllowed || maxAllowed);
    if (min->isVisible()) {
        QCOMPARE(min->isEnabled(), minAllowed);
        QCOMPARE(max->isEnabled(), maxAllowed);
    }
}

void TestGradientCaption::doubleClickMaximisesOnlyWhenAllowed_data()
{
    QTest::addColumn<bool>("systemMenu");
    QTest::addColumn<bool>("maximize");
    QTest::addColumn<bool>("maximises");
    QTest::newRow("maximise box") << true << true << true;
    QTest::newRow("no maximise box") << true << false << false;
    QTest::newRow("no system menu") << false << true << false;
}

void TestGradientCaption::doubleClickMaximisesOnlyWhenAllowed()
{
    QFETCH(bool, systemMenu);
    QFETCH(bool, maximize);
    QFETCH(bool, maximises);

    Window w;
    w.caption->setBorderIcons(systemMenu, true, maximize);
    w.caption->setActive(true);
    QVERIFY(w.show());
    const QPoint onBar(40, w.bar()->height() / 2);

    QTest::mouseDClick(w.bar(), Qt::LeftButton, {}, onBar);
    if (maximises) {
        QVERIFY(settles(w, [&] { return bool(w.window->windowState() & Qt::WindowMaximized); }));
        QTest::mouseDClick(w.bar(), Qt::LeftButton, {}, onBar);
        QVERIFY(settles(w, [&] { return bool(!(w.window->windowState() & Qt::WindowMaximized)); }));
    } else {
        // The double click is delivered synchronously, so would its effect be.
        QVERIFY(!(w.window->windowState() & Qt::WindowMaximized));
    }
}

void TestGradientCaption::boxesActOnTheWindow()
{
    Window w;
    w.caption->setActive(true);
    QVERIFY(w.show());

    QToolButton* max = w.button("gradiente_max");
    max->click();
    QVERIFY(settles(w, [&] { return bool(w.window->windowState() & Qt::WindowMaximized); }));
    max->click();
    QVERIFY(settles(w, [&] { return bool(!(w.window->windowState() & Qt::WindowMaximized)); }));

    w.button("gradiente_min")->click();
    QVERIFY(settles(w, [&] { return bool(w.window->windowState() & Qt::WindowMinimized); }));
    w.window->showNormal();
    QVERIFY(testsupport::waitForExposed(w.window.get()));

    w.button("gradiente_close")->click();
    QVERIFY(settles(w, [&] { return !w.window->isVisible(); }));
}

void TestGradientCaption::draggingTheBarMovesTheWindow()
{
    Window w;
    w.caption->setActive(true);
    QVERIFY(w.show());
    // A window manager places the window before it gives it the focus: only
    // then is its position the one a drag starts from.
    if (windowManagerRuns())
        QVERIFY(testsupport::waitForActive(w.window.get()));
    const QPoint start = w.window->pos();
    const QSize size = w.window->size();
    const QPoint grip(60, w.bar()->height() / 2);

    if (windowManagerRuns()) {
        QVERIFY(realDrag(w.bar(), grip, grip + QPoint(40, 25), HandOver::AfterTravel));
        QVERIFY2(waitForEvents([&] { return w.window->pos() == start + QPoint(40, 25); }),
                 qPrintable(QStringLiteral("at %1,%2 from %3,%4").arg(w.window->x()).arg(w.window->y()).arg(start.x()).arg(start.y())));
    } else {
        QTest::mousePress(w.bar(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(w.bar(), grip + QPoint(40, 25));
        QTest::mouseRelease(w.bar(), Qt::LeftButton, {}, grip + QPoint(40, 25));
    }
    QVERIFY(settles(w, [&] { return w.window->pos() == start + QPoint(40, 25); }));
    QCOMPARE(w.window->pos(), start + QPoint(40, 25));
    QCOMPARE(w.window->size(), size);
}

void TestGradientCaption::borderStyle_data()
{
    QTest::addColumn<GradientCaption::BorderStyle>("style");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("frameless");

    using S = GradientCaption::BorderStyle;
    QTest::newRow("sizeable, system caption") << S::Sizeable << false << true << false;
    QTest::newRow("sizeable, our caption") << S::Sizeable << true << true << true;
    QTest::newRow("single, system caption") << S::Single << false << false << false;
    QTest::newRow("single, our caption") << S::Single << true << false << true;
    QTest::newRow("none, system caption") << S::None << false << false << true;
    QTest::newRow("none, our caption") << S::None << true << false << true;
}

void TestGradientCaption::borderStyle()
{
    QFETCH(GradientCaption::BorderStyle, style);
    QFETCH(bool, active);
    QFETCH(bool, resizable);
    QFETCH(bool, frameless);

    Window w;
    w.caption->setActive(active);
    w.caption->setBorderStyle(style);
    QVERIFY(w.show());
    QCOMPARE(w.frameless(), frameless);
    QCOMPARE(w.sizeLocked(), !resizable);

    // The program can still size a fixed window, through its lock; the
    // lock follows.
    w.caption->sizeLock()->resize(QSize(300, 200));
    QVERIFY(settles(w, [&] { return w.window->size() == QSize(300, 200); }));
    QCOMPARE(w.window->size(), QSize(300, 200));
    QCOMPARE(w.sizeLocked(), !resizable);

    // Back to Sizeable, the window system may resize it again.
    w.caption->setBorderStyle(GradientCaption::BorderStyle::Sizeable);
    QVERIFY(!w.sizeLocked());
    QVERIFY(w.window->isVisible());
}

void TestGradientCaption::fixedBorderStillMaximises()
{
    Window w;
    w.caption->setBorderStyle(GradientCaption::BorderStyle::Single);
    QVERIFY(w.show());
    QVERIFY(w.sizeLocked());

    w.window->showMaximized();
    QCOMPARE(w.handle()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    w.window->showNormal();
    QVERIFY(settles(w, [&] { return w.sizeLocked(); }));
}

void TestGradientCaption::edgeDragResizes_data()
{
    QTest::addColumn<GradientCaption::BorderStyle>("style");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("resizes");

    using S = GradientCaption::BorderStyle;
    QTest::newRow("sizeable, our caption") << S::Sizeable << true << true;
    QTest::newRow("single, our caption") << S::Single << true << false;
    // The system frame resizes by itself; the window's own edge is content.
    QTest::newRow("sizeable, system caption") << S::Sizeable << false << false;
}

void TestGradientCaption::edgeDragResizes()
{
    QFETCH(GradientCaption::BorderStyle, style);
    QFETCH(bool, active);
    QFETCH(bool, resizes);

    Window w;
    w.caption->setBorderStyle(style);
    w.caption->setActive(active);
    QVERIFY(w.show());
    const QSize size = w.window->size();
    const QPoint edge(size.width() - 2, size.height() / 2);

    QTest::mouseMove(w.handle(), edge);
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (resizes) {
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::SizeHorCursor);
    } else {
        QVERIFY(!cursor);
    }

    if (resizes && windowManagerRuns()) {
        QVERIFY(realDrag(w.window.get(), edge, edge - QPoint(30, 0), HandOver::AtPress));
        QVERIFY(waitForEvents([&] { return w.window->size() == size - QSize(30, 0); }));
    } else {
        QTest::mousePress(w.handle(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(w.handle(), edge - QPoint(30, 0));
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, edge - QPoint(30, 0));
    }
    if (resizes) {
        QVERIFY(settles(w, [&] { return w.window->size() == size - QSize(30, 0); }));
    QCOMPARE(w.window->size(), size - QSize(30, 0));
    } else {
        QCOMPARE(w.window->size(), size);
    }

    // Away from the edge the cursor is the content's own again.
    QTest::mouseMove(w.handle(), QPoint(size.width() / 2, size.height() / 2));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGradientCaption::thinFrameOfFixedWindow_data()
{
    QTest::addColumn<GradientCaption::BorderStyle>("style");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("framed");

    using S = GradientCaption::BorderStyle;
    QTest::newRow("single, our caption") << S::Single << true << true;
    // The system draws the frame.
    QTest::newRow("single, system caption") << S::Single << false << false;
    // The edges are resize handles of our own, no border.
    QTest::newRow("sizeable, our caption") << S::Sizeable << true << false;
    QTest::newRow("none, our caption") << S::None << true << false;
}

// A fixed window with our caption has a one-pixel border in the palette's
// Shadow colour round its content while normal, none while maximised.
void TestGradientCaption::thinFrameOfFixedWindow()
{
    QFETCH(GradientCaption::BorderStyle, style);
    QFETCH(bool, active);
    QFETCH(bool, framed);

    Window w;
    w.caption->setBorderStyle(style);
    w.caption->setActive(active);
    QVERIFY(w.show());

    // Every pixel of the outermost ring is the shadow colour, the caption
    // bar lies just inside it; or no pixel of the ring is, and the bar (when
    // shown) starts at the window's corner.
    auto check = [&](bool border) -> QString {
        const QImage image = w.window->grab().toImage();
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        int ring = 0;
        int shadow = 0;
        auto look = [&](int x, int y) {
            ++ring;
            shadow += image.pixelColor(x, y) == kShadow;
        };
        for (int x = 0; x <= right; ++x) {
            look(x, 0);
            look(x, bottom);
        }
        for (int y = 1; y < bottom; ++y) {
            look(0, y);
            look(right, y);
        }
        if (border && shadow != ring)
            return QStringLiteral("%1 of %2 border pixels in the shadow colour").arg(shadow).arg(ring);
        if (!border && shadow != 0)
            return QStringLiteral("%1 border pixels in the shadow colour").arg(shadow);
        // Just inside the border: the content, not the border again.
        if (border && image.pixelColor(1, image.height() / 2) == kShadow)
            return QStringLiteral("the border is more than one pixel wide");
        if (w.bar()->isVisible()) {
            const int inset = border ? 1 : 0;
            if (w.bar()->mapTo(w.window.get(), QPoint(0, 0)) != QPoint(inset, inset)
                || w.bar()->width() != w.window->width() - 2 * inset)
                return QStringLiteral("caption bar not placed inside the border");
        }
        return QString();
    };

    QString fault = check(framed);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (!framed)
        return;

    // Through the maximise box, which frees the fixed size first. Only a
    // window manager gives a maximised window another size.
    const QSize normal = w.window->size();
    const bool resized = windowManagerRuns();
    w.button("gradiente_max")->click();
    QVERIFY(waitForEvents([&] { return w.window->isMaximized() && (!resized || w.window->size() != normal); }));
    fault = check(false);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("maximised: ") + fault));

    w.button("gradiente_max")->click();
    QVERIFY(waitForEvents([&] { return !w.window->isMaximized() && w.window->size() == normal; }));
    fault = check(true);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("normal again: ") + fault));
}

QTEST_MAIN(TestGradientCaption)
#include "tst_gradientcaption.moc"
