// Start-up from a settings block: what each line does to the window and its
// fields, what a failing line leaves behind, the index page look-up and the
// temporary menu file.

#include "testsupport.h"
#include "xclient.h"
#include "viewer/booktoolbar.h"
#include "viewer/bookmenubar.h"

#include "viewer/formanimation.h"
#include "viewer/gradientcaption.h"
#include "viewer/bookwindow.h"
#include "viewer/webview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <utility>

using testsupport::Book;
using testsupport::Button;
using testsupport::StartedWindow;
using testsupport::DialogRecorder;

// Settings lines to change in the default book: line number and new text
// (Windows-1252 bytes).
using Changes = std::vector<std::pair<int, std::string>>;
// Registers the vector of pairs with the meta-type system so QTest data columns can carry it.
Q_DECLARE_METATYPE(Changes)

namespace {

// Its title is what indexPageLookup waits to see in the title panel.
const QString kIndexHtml = QStringLiteral("<html><head><title>Índice</title></head><body>olá</body></html>");

std::vector<std::string> settingsWith(const Changes& changes)
{
    std::vector<std::string> lines = testsupport::defaultSettings();
    // at() throws on a line number past the default block, so a mistyped number fails loudly
    // instead of writing past the end.
    for (const auto& [n, text] : changes)
        lines.at(static_cast<std::size_t>(n)) = text;
    return lines;
}

// A book started as the program starts it: the dialog recorder answers every
// box from before the window exists, so errors of the create handler are seen.
struct Started {
    // Members are built in declaration order: the book and the recorder exist before the window
    // starts, and the window is destroyed first, while the recorder still answers boxes.
    Book book;
    DialogRecorder dialogs;
    std::unique_ptr<StartedWindow> window;

    explicit Started(const std::vector<std::string>& lines, bool withIndexPage = true)
    {
        // With withIndexPage false the book has no index page, for the missing-index tests.
        if (withIndexPage)
            book.addPage(QStringLiteral("data/index.htm"), kIndexHtml);
        window = std::make_unique<StartedWindow>(book.write(lines));
    }
    StartedWindow& w() { return *window; }
    // Each message box as "caption|text", so a test can compare all of them as one list.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& s : dialogs.ofKind(Dialogs::Kind::Message))
            out << s.caption + QLatin1Char('|') + s.text;
        return out;
    }
};

// The engine records the requested address as soon as load() is called
// (url() follows only later), so an empty one right after start-up means
// that no page was asked for.
bool noPageRequested(const StartedWindow& w)
{
    return w.webView()->requestedUrl().isEmpty() && w.webView()->url().isEmpty();
}

// Records the window's own show and hide events (not its children's).
class ShowHideRecorder : public QObject {
public:
    // Installed on the application, the filter sees the events of every object; the check below
    // keeps only the window's.
    ShowHideRecorder() { qApp->installEventFilter(this); }
    ~ShowHideRecorder() override { qApp->removeEventFilter(this); }
    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Matched by object name and by being a top-level window, so the show events of child
        // widgets do not count.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
            && watched->objectName() == QLatin1String("form_apresentacao")) {
            if (event->type() == QEvent::Show)
                events << QStringLiteral("show");
            else if (event->type() == QEvent::Hide)
                events << QStringLiteral("hide");
        }
        // Returning false lets every event go on to its object unchanged.
        return false;
    }
};

QByteArray crlfBytes(const std::vector<std::string>& lines)
{
    QByteArray out;
    // Every line, the last one included, ends in CR LF, as the menu file is expected to hold it.
    for (const auto& l : lines)
        out += QByteArray::fromStdString(l) + "\r\n";
    return out;
}

} // namespace

// init() gives every test a fresh temporary folder, so each one starts with no files there.
class TestApplySettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fullSettingsApplied();
    void geometry_data();
    void geometry();
    void windowState_data();
    void windowState();
    void coversScreen_data();
    void coversScreen();
    void borderStyle_data();
    void borderStyle();
    void borderIcons_data();
    void borderIcons();
    void barsAndButtons_data();
    void barsAndButtons();
    void failingLine_data();
    void failingLine();
    void gradientCaption_data();
    void gradientCaption();
    void gradientStartColour_data();
    void gradientStartColour();
    void captionFontKeepsFaceWhenSizeFails();
    void openingEffect_data();
    void openingEffect();

    void missingIndexPage_data();
    void missingIndexPage();
    void realMessageBoxes();
    void indexPageLookup_data();
    void indexPageLookup();
    void indexPathWithoutFolder();
    void startupActionsEndTheProgram_data();
    void startupActionsEndTheProgram();

    void menuFileWrittenOnlyWhenMenuBarOn();
    void menuFileCloseLeavesSymlinkAlone();
    void menuFileThatCannotBeCreated();
    void menuFileWithoutTemporaryFolder();

private:
    // The temporary folder of this process (TMPDIR), empty before each test.
    QString m_savedTmpdir;
    std::unique_ptr<QTemporaryDir> m_tmp;
    QStringList tempEntries() const;
};

void TestApplySettings::initTestCase()
{
    // Positions and the covers-screen rule below are worked out for this size.
    QVERIFY2(QGuiApplication::primaryScreen()->geometry().size() == QSize(1024, 768),
             "run on a 1024x768 screen: xvfb-run -s \"-screen 0 1024x768x24\"");
    // Saved so cleanupTestCase can put the variable back; an empty value is restored as unset.
    m_savedTmpdir = qEnvironmentVariable("TMPDIR");
}

void TestApplySettings::cleanupTestCase()
{
    if (m_savedTmpdir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_savedTmpdir.toLocal8Bit());
}

void TestApplySettings::init()
{
    // The menu file goes to QDir::tempPath(), which follows TMPDIR.
    qputenv("TMPDIR", m_savedTmpdir.toLocal8Bit());
    // TMPDIR goes back to the saved value first, so the new folder is made in the real temporary
    // folder and not inside the previous test's folder, which is removed when m_tmp is replaced.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // From here the program's temporary files land in this folder, which tempEntries lists.
    qputenv("TMPDIR", m_tmp->path().toLocal8Bit());
    // Canonical paths, since the temporary path may pass through a symbolic link.
    QCOMPARE(QFileInfo(QDir::tempPath()).canonicalFilePath(), QFileInfo(m_tmp->path()).canonicalFilePath());
}

QStringList TestApplySettings::tempEntries() const
{
    // Files only: the books of the tests are folders made there as well.
    return QDir(m_tmp->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

void TestApplySettings::fullSettingsApplied()
{
    // Each line gets a distinctive value so every field can be traced to its line; texts are
    // Windows-1252 bytes, and the entries need not be in order.
    Changes changes = {
        {0, "Hist\xf3ria do Brasil"},
        {13, "Sobre \xab este \xbb livro"},
        {14, "Aplica\xe7\xe3o"},
        {15, "2.5"},
        {16, "um<!>dois"},
        {17, "http://example.org/"},
        {18, "eu@example.org"},
        {24, "1"},
        {25, "#010101"},
        {26, "#020202"},
        {27, "red"},
        {28, "#040404"},
        {29, "#050505"},
        {30, "#060606"},
        {31, "#070707"},
        {32, "true"},
        {33, "-1"},
        {34, "dotted"},
        {35, "#ABCDEF"},
        {36, "TRUE"},
        {49, "N\xe3o h\xe1 \xedndice"},
        {51, "MESSAGE \"In\xed" "cio\"==\"Ol\xe1, leitor\""},
        {80, "talvez"}, // kept as text: converted only when Home is pressed
        {81, "C:\\Livro\\extra\\capa.htm"},
        {97, "\xa9 2004 Autor"},
        {98, "grande"}, // kept as text: converted only when the about box opens
        {37, "In\xed" "cio"},
        {38, "Para tr\xe1s"},
        {39, "Avan\xe7" "ar"},
        {40, "Recarregar"},
        {41, "Interromper"},
        {42, "Selecionar tudo"},
        {43, "C\xf3pia"},
        {44, "Impress\xe3o"},
        {45, "Sa\xed" "da"},
        {46, "Cr\xe9" "ditos"},
    };
    Started s(settingsWith(changes));
    StartedWindow& w = s.w();

    // The error texts are the failure message, so an unexpected box is shown when this fails.
    QVERIFY2(s.dialogs.errors().isEmpty(), qPrintable(s.dialogs.errors().join('\n')));
    // The start-up actions ran, with the book's accented texts intact.
    QCOMPARE(s.messages(), QStringList{QStringLiteral("Início|Olá, leitor")});
    // The start-up message box is owned by the window.
    QCOMPARE(s.dialogs.ofKind(Dialogs::Kind::Message).first().owner, &w);

    QCOMPARE(w.windowTitle(), QStringLiteral("História do Brasil"));
    // The standard dialogs take the book's title as well.
    QCOMPARE(Dialogs::applicationTitle(), QStringLiteral("História do Brasil"));
    QCOMPARE(w.size(), QSize(720, 480));
    // The 720×480 window is centred on the 1024×768 screen: ((1024−720)/2, (768−480)/2) = (152,
    // 144).
    QCOMPARE(w.pos(), QPoint(152, 144));
    QCOMPARE(w.windowState(), Qt::WindowNoState);
    QVERIFY(!w.endedAtStart());

    const StartedWindow::Fields& f = w.fields();
    QCOMPARE(f.aboutTitle, std::string("Sobre \xab este \xbb livro"));
    QCOMPARE(f.aboutAppName, std::string("Aplica\xe7\xe3o"));
    QCOMPARE(f.aboutVersion, std::string("2.5"));
    QCOMPARE(f.aboutDescription, std::string("um<!>dois"));
    QCOMPARE(f.aboutLink, std::string("http://example.org/"));
    QCOMPARE(f.aboutEmail, std::string("eu@example.org"));
    QCOMPARE(f.aboutCopyright, std::string("\xa9 2004 Autor"));
    QCOMPARE(f.aboutNameSize, std::string("grande"));
    QVERIFY(f.pageStyle.scrollbarColorsOn);
    const std::array<std::string, 7> colours = {"#010101", "#020202", "red", "#040404", "#050505", "#060606", "#070707"};
    QVERIFY(f.pageStyle.scrollbarColors == colours);
    QVERIFY(f.printWithDialog);
    QVERIFY(f.pageStyle.bodyBorderOn);
    QCOMPARE(f.pageStyle.bodyBorderStyle, std::string("dotted"));
    QCOMPARE(f.pageStyle.bodyBorderColor, std::string("#ABCDEF"));
    QVERIFY(f.blocked.rightClick);
    QCOMPARE(f.indexMissingMessage, std::string("N\xe3o h\xe1 \xedndice"));
    QCOMPARE(f.startupActions, std::string("MESSAGE \"In\xed" "cio\"==\"Ol\xe1, leitor\""));
    QCOMPARE(f.alternateHomeOn, std::string("talvez"));
    QCOMPARE(f.alternateHomePath, std::string("C:\\Livro\\extra\\capa.htm"));
    QCOMPARE(f.indexPath, std::string("C:\\Livro\\data\\index.htm"));
    // Six capital letters name the menu file; the stem is chosen even though the menu bar is off.
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Z]{6}$")).match(QString::fromStdString(w.bookMenuBar()->fileStem())).hasMatch());
    // The Ctrl lines are read only for hidden buttons (see barsAndButtons), and every button is
    // shown here.
    QVERIFY(!f.blocked.ctrlA && !f.blocked.ctrlC && !f.blocked.ctrlP);

    const QList<QPair<QAction*, QString>> hints = {
        {testsupport::button(&w, Button::Home), "Início"}, {testsupport::button(&w, Button::Back), "Para trás"}, {testsupport::button(&w, Button::Forward), "Avançar"},
        {testsupport::button(&w, Button::Refresh), "Recarregar"}, {testsupport::button(&w, Button::Stop), "Interromper"}, {testsupport::button(&w, Button::SelectAll), "Selecionar tudo"},
        {testsupport::button(&w, Button::Copy), "Cópia"}, {testsupport::button(&w, Button::Print), "Impressão"}, {testsupport::button(&w, Button::Exit), "Saída"}, {testsupport::button(&w, Button::About), "Créditos"},
    };
    for (const auto& [button, hint] : hints)
        QCOMPARE(button->toolTip(), hint);

    // Menu bar off: no file in the temporary folder, no menus.
    QVERIFY(tempEntries().isEmpty());
    QVERIFY(w.bookMenuBar()->actions().isEmpty());

    // The index page was asked for during start-up.
    QVERIFY(!noPageRequested(w));
    QVERIFY(testsupport::waitForPage(w.webView(), QUrl::fromLocalFile(s.book.pagePath("data/index.htm"))));

    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    QVERIFY(w.toolBar()->isVisible());
    QVERIFY(w.statusBar()->isVisible());
    // Once shown, the outer frame has the centred position and the configured size.
    QCOMPARE(w.frameGeometry(), QRect(152, 144, 720, 480));
}

void TestApplySettings::geometry_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pos");

    QTest::newRow("720x480") << "720" << "480" << QSize(720, 480) << QPoint(152, 144);
    // Below what the bars would ask for: the configured size still wins.
    QTest::newRow("small window") << "300" << "200" << QSize(300, 200) << QPoint(362, 284);
    // Centring gives (362, 284) for the 300×200 row above and (112, 84) for 800×600.
    QTest::newRow("800x600") << "800" << "600" << QSize(800, 600) << QPoint(112, 84);
    // (1024−721)/2 = 151.5 and (768−481)/2 = 143.5, cut to 151 and 143.
    QTest::newRow("odd sizes round toward zero") << "721" << "481" << QSize(721, 481) << QPoint(151, 143);
    // Larger than the screen: shrunk to it, never off it.
    QTest::newRow("wider than the screen") << "1101" << "700" << QSize(1024, 700) << QPoint(0, 34);
    // Above, the width 1101 is cut to 1024, so x is 0 and y is (768−700)/2 = 34; here the height
    // is cut to 768, so y is 0 and x is (1024−1001)/2 = 11.5, cut to 11.
    QTest::newRow("taller than the screen") << "1001" << "901" << QSize(1001, 768) << QPoint(11, 0);
    // A leading "$" or "0x" marks hexadecimal and a leading blank is allowed: "$2D0" is 720 and
    // "0x1E0" is 480.
    QTest::newRow("hexadecimal and blanks") << "$2D0" << " 0x1E0" << QSize(720, 480) << QPoint(152, 144);
}

void TestApplySettings::geometry()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, size);
    QFETCH(QPoint, pos);

    Started s(settingsWith({{5, width.toStdString()}, {6, height.toStdString()}}));
    StartedWindow& w = s.w();
    // No box at all, not just no error.
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));
    QCOMPARE(w.size(), size);
    QCOMPARE(w.pos(), pos);
    // A configured size only maximises when it covers the screen (see coversScreen).
    QCOMPARE(w.windowState(), Qt::WindowNoState);

    // Shown, the outer frame is where and as large as configured.
    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    // Placed once the window manager's frame is known: the window moves or
    // is resized then.
    QVERIFY(testsupport::waitForEvents(&w, {QEvent::Move, QEvent::Resize},
                                       [&] { return w.frameGeometry() == QRect(pos, size); }));
    // The frame must match once the wait ends, not just at some moment during it.
    QCOMPARE(w.frameGeometry(), QRect(pos, size));
}

void TestApplySettings::windowState_data()
{
    QTest::addColumn<QString>("line3");
    QTest::addColumn<QString>("line4");
    QTest::addColumn<QString>("line50");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QString>("error");

    QTest::newRow("0, fixed border: normal") << "0" << "0" << "0" << false << "";
    QTest::newRow("1, fixed border: maximised") << "1" << "0" << "0" << true << "";
    QTest::newRow("empty: maximised") << "" << "0" << "0" << true << "";
    QTest::newRow("false: maximised") << "false" << "0" << "0" << true << "";
    // The trailing blank makes "0 " differ from "0".
    QTest::newRow("blank after 0: maximised") << "0 " << "1" << "0" << true << "";
    QTest::newRow("0, sizeable: normal") << "0" << "2" << "0" << false << "";
    // "-1" turns the menu bar on, and the sizeable window is maximised after the menu is built.
    QTest::newRow("1, sizeable: maximised after the menu") << "1" << "2" << "-1" << true << "";
    // An unknown border text leaves the window as designed, and it is maximised too.
    QTest::newRow("1, unknown border: maximised") << "1" << "x" << "0" << true << "";
    // When the state is applied shows when the menu step fails: a sizeable
    // window gets its state only after the menu, a fixed one before it.
    QTest::newRow("1, sizeable, menu step fails: still normal")
        << "1" << "2" << "sim" << false << "'sim' is not a valid boolean value";
    QTest::newRow("1, fixed border, menu step fails: maximised")
        << "1" << "0" << "sim" << true << "'sim' is not a valid boolean value";
}

void TestApplySettings::windowState()
{
    QFETCH(QString, line3);
    QFETCH(QString, line4);
    QFETCH(QString, line50);
    QFETCH(bool, maximized);
    QFETCH(QString, error);

    Started s(settingsWith({{3, line3.toStdString()}, {4, line4.toStdString()}, {50, line50.toStdString()}}));
    StartedWindow& w = s.w();
    // At most one error box, from the menu bar switch.
    QCOMPARE(s.dialogs.errors(), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(bool(w.windowState() & Qt::WindowMaximized), maximized);
    // The normal geometry stays the configured one either way.
    QCOMPARE(w.normalGeometry().size(), QSize(720, 480));

    // What the window manager made of it.
    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    // Reads the window system's own view of the window, to compare with what the widget reports.
    x11::XClient x(w.winId());
    x11::XWatch watch(w.winId());
    QSignalSpy changed(&watch, &x11::XWatch::changed);
    // Waits, up to 10 s for each change, until the window is managed, its frame extents are known
    // and both sides agree on the maximised state; the failure text shows what was seen last.
    while (!(x.managed() && x.frameExtents() && x.maximized() == maximized && w.isMaximized() == maximized))
        QVERIFY2(changed.wait(10000), qPrintable(QStringLiteral("managed %1, frame %2, state %3, widget %4")
                                                     .arg(x.managed()).arg(x.frameExtents().has_value())
                                                     .arg(x.netWmState().join(',')).arg(w.isMaximized())));
    // A maximised window's outer frame fills the root window.
    if (maximized)
        QCOMPARE(x.outerGeometry(), x.rootGeometry());
}

void TestApplySettings::coversScreen_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QByteArray>("line3");

    QTest::newRow("exactly the screen") << "1024" << "768" << true << QByteArray("1");
    QTest::newRow("larger than the screen") << "1280" << "1024" << true << QByteArray("1");
    QTest::newRow("one pixel short in height") << "1024" << "767" << false << QByteArray("0");
    QTest::newRow("one pixel short in width") << "1023" << "768" << false << QByteArray("0");
}

void TestApplySettings::coversScreen()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, maximized);
    QFETCH(QByteArray, line3);

    Started s(settingsWith({{3, "0"}, {5, width.toStdString()}, {6, height.toStdString()}, {50, "-1"}}));
    StartedWindow& w = s.w();
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));
    QCOMPARE(bool(w.windowState() & Qt::WindowMaximized), maximized);

    // The menu file is written after the line was replaced.
    QFile menu(w.menuFilePath());
    QVERIFY(menu.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = menu.readAll().split('\n');
    QCOMPARE(lines.at(3), line3 + '\r');
}

void TestApplySettings::borderStyle_data()
{
    QTest::addColumn<QString>("line4");
    QTest::addColumn<GradientCaption::BorderStyle>("style");
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<bool>("fixedSize");

    using B = GradientCaption::BorderStyle;
    // "0" is a single fixed border, "1" no frame and a fixed size, "2" a sizeable border.
    QTest::newRow("0 single") << "0" << B::Single << false << true;
    QTest::newRow("1 none") << "1" << B::None << true << true;
    QTest::newRow("2 sizeable") << "2" << B::Sizeable << false << false;
    // Anything else leaves the border as designed (sizeable).
    QTest::newRow("blank before 1") << " 1" << B::Sizeable << false << false;
    // The text must match exactly: " 1" with its blank, an empty line and "3" all leave the border
    // sizeable.
    QTest::newRow("empty") << "" << B::Sizeable << false << false;
    QTest::newRow("3") << "3" << B::Sizeable << false << false;
}

void TestApplySettings::borderStyle()
{
    QFETCH(QString, line4);
    QFETCH(GradientCaption::BorderStyle, style);
    QFETCH(bool, frameless);
    QFETCH(bool, fixedSize);

    Started s(settingsWith({{4, line4.toStdString()}}));
    StartedWindow& w = s.w();
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));
    QCOMPARE(w.caption()->borderStyle(), style);
    QCOMPARE(bool(w.windowFlags() & Qt::FramelessWindowHint), frameless);

    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    // The frame sits at the centred position whatever the border.
    QCOMPARE(w.frameGeometry(), QRect(152, 144, 720, 480));
    // A fixed border is told to the window system through the size hints.
    QWindow* handle = w.windowHandle();
    QVERIFY(handle);
    // A fixed size means the window's minimum and maximum sizes both equal its size.
    const bool locked = handle->minimumSize() == w.size() && handle->maximumSize() == w.size();
    QCOMPARE(locked, fixedSize);
}

void TestApplySettings::borderIcons_data()
{
    QTest::addColumn<QString>("line9");
    QTest::addColumn<QString>("line7");
    QTest::addColumn<QString>("line8");
    QTest::addColumn<bool>("systemMenu");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("maximize");

    QTest::newRow("all") << "-1" << "-1" << "-1" << true << true << true;
    QTest::newRow("system menu only") << "true" << "0" << "false" << true << false << false;
    QTest::newRow("minimise, no maximise") << "1" << "1" << "0" << true << true << false;
    QTest::newRow("maximise, no minimise") << "1" << "0" << "1" << true << false << true;
    QTest::newRow("none") << "0" << "0" << "0" << false << false << false;
    // Without the system menu there are no boxes, as on Windows.
    QTest::newRow("boxes without system menu") << "0" << "-1" << "-1" << false << false << false;
}

void TestApplySettings::borderIcons()
{
    QFETCH(QString, line9);
    QFETCH(QString, line7);
    QFETCH(QString, line8);
    QFETCH(bool, systemMenu);
    QFETCH(bool, minimize);
    QFETCH(bool, maximize);

    Started s(settingsWith({{9, line9.toStdString()}, {7, line7.toStdString()}, {8, line8.toStdString()}}));
    StartedWindow& w = s.w();
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));
    QCOMPARE(w.caption()->hasSystemMenu(), systemMenu);
    QCOMPARE(w.caption()->hasMinimizeBox(), minimize);
    QCOMPARE(w.caption()->hasMaximizeBox(), maximize);
    const Qt::WindowFlags flags = w.windowFlags();
    QCOMPARE(bool(flags & Qt::WindowSystemMenuHint), systemMenu);
    // The close button follows the system menu line.
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), systemMenu);
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), minimize);
    QCOMPARE(bool(flags & Qt::WindowMaximizeButtonHint), maximize);
    // The context-help button is never asked for.
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
}

void TestApplySettings::barsAndButtons_data()
{
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("blockA");
    QTest::addColumn<bool>("blockC");
    QTest::addColumn<bool>("blockP");

    // changes are the lines to set, hidden the object names of bars and tool-bar items expected
    // hidden, and the three booleans the Ctrl+A, Ctrl+C and Ctrl+P blocks.
    QTest::newRow("everything shown") << Changes{} << QStringList{} << false << false << false;
    QTest::newRow("tool bar off") << Changes{{11, "0"}} << QStringList{"toolbar"} << false << false << false;
    QTest::newRow("status bar off") << Changes{{21, "False"}} << QStringList{"barra_estado"} << false << false << false;
    QTest::newRow("about off takes sep2") << Changes{{12, "false"}} << QStringList{"sep2", "b_about"} << false << false << false;
    QTest::newRow("home off takes sep1") << Changes{{82, "0"}} << QStringList{"b_home", "sep1"} << false << false << false;
    QTest::newRow("refresh, stop, exit off")
        << Changes{{83, "0"}, {84, "false"}, {88, "0"}} << QStringList{"b_refresh", "b_stop", "bt_sair"} << false
        << false << false;
    QTest::newRow("back, forward off") << Changes{{89, "0"}, {90, "0"}} << QStringList{"b_volta", "b_proximo"} << false
                                       << false << false;
    QTest::newRow("select all off, Ctrl+A kept")
        << Changes{{85, "0"}, {92, "false"}} << QStringList{"bot_selectall"} << false << false << false;
    QTest::newRow("select all off, Ctrl+A blocked")
        << Changes{{85, "0"}, {92, "true"}} << QStringList{"bot_selectall"} << true << false << false;
    // Shown buttons never read their Ctrl line, so a bad one does no harm.
    QTest::newRow("shown buttons ignore their Ctrl lines")
        << Changes{{85, "true"}, {92, "sim"}, {86, "1"}, {93, "?"}, {87, "-1"}, {94, ""}} << QStringList{} << false
        << false << false;
    // "-1" reads as true, so Ctrl+C is blocked.
    QTest::newRow("copy off, Ctrl+C blocked") << Changes{{86, "0"}, {93, "-1"}} << QStringList{"botao_copiar"} << false
                                              << true << false;
    QTest::newRow("print off, Ctrl+P blocked")
        << Changes{{87, "FALSE"}, {94, "TRUE"}} << QStringList{"bt_imprimir"} << false << false << true;
    QTest::newRow("all three off and blocked")
        << Changes{{85, "0"}, {92, "1"}, {86, "0"}, {93, "1"}, {87, "0"}, {94, "1"}}
        << QStringList{"bot_selectall", "botao_copiar", "bt_imprimir"} << true << true << true;
}

void TestApplySettings::barsAndButtons()
{
    QFETCH(Changes, changes);
    QFETCH(QStringList, hidden);
    QFETCH(bool, blockA);
    QFETCH(bool, blockC);
    QFETCH(bool, blockP);

    Started s(settingsWith(changes));
    StartedWindow& w = s.w();
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));

    QStringList actuallyHidden;
    if (w.toolBar()->isHidden())
        actuallyHidden << "toolbar";
    if (w.statusBar()->isHidden())
        actuallyHidden << "barra_estado";
    // Separators are tool-bar actions too, so they are found along with the buttons.
    for (QAction* a : w.toolBar()->actions()) {
        if (!a->isVisible())
            actuallyHidden << a->objectName();
    }
    QStringList expected = hidden;
    // Both lists are sorted, since the order in which hidden items are found does not matter.
    expected.sort();
    actuallyHidden.sort();
    QCOMPARE(actuallyHidden, expected);
    QCOMPARE(w.fields().blocked.ctrlA, blockA);
    QCOMPARE(w.fields().blocked.ctrlC, blockC);
    QCOMPARE(w.fields().blocked.ctrlP, blockP);

    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    // Once shown, the bars' visibility agrees with what start-up set.
    QCOMPARE(w.toolBar()->isVisible(), !hidden.contains("toolbar"));
    QCOMPARE(w.statusBar()->isVisible(), !hidden.contains("barra_estado"));
}

void TestApplySettings::failingLine_data()
{
    // Each row breaks one line; the last three columns show how far start-up got before it
    // stopped.
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("width");        // 650 as designed until the window size is applied
    QTest::addColumn<bool>("hintsApplied"); // the hints come after the failing line

    // Every row but the 52-line one keeps the full block of 99 lines.
    QTest::newRow("boolean, gradient switch") << Changes{{1, "maybe"}} << 99
                                              << "'maybe' is not a valid boolean value" << 650 << false;
    QTest::newRow("colour written as #RRGGBB") << Changes{{2, "#000000"}} << 99
                                               << "'#000000' is not a valid integer value" << 650 << false;
    QTest::newRow("integer width") << Changes{{5, "wide"}} << 99 << "'wide' is not a valid integer value" << 650
                                   << false;
    QTest::newRow("empty height") << Changes{{6, ""}} << 99 << "'' is not a valid integer value" << 720 << false;
    QTest::newRow("text of 52 lines") << Changes{} << 52 << "List index out of bounds (82)" << 720 << false;
    QTest::newRow("effect number") << Changes{{22, "-1"}, {23, "x"}} << 99 << "'x' is not a valid integer value"
                                   << 720 << true;
    QTest::newRow("menu bar switch") << Changes{{50, "sim"}} << 99 << "'sim' is not a valid boolean value" << 720
                                     << true;
}

void TestApplySettings::failingLine()
{
    QFETCH(Changes, changes);
    QFETCH(int, lineCount);
    QFETCH(QString, message);
    QFETCH(int, width);
    QFETCH(bool, hintsApplied);

    changes.push_back({37, "In\xed" "cio"});
    changes.push_back({51, "MESSAGE \"x\"==\"start-up actions ran\""});
    std::vector<std::string> lines = settingsWith(changes);
    lines.resize(static_cast<std::size_t>(lineCount));
    Started s(lines);
    StartedWindow& w = s.w();

    QCOMPARE(s.dialogs.errors(), QStringList{message});
    // The standard error box carries the application's title.
    QCOMPARE(s.dialogs.ofKind(Dialogs::Kind::Error).first().caption, QStringLiteral("Livro de Teste"));
    QCOMPARE(s.dialogs.ofKind(Dialogs::Kind::Error).first().owner, &w);
    QVERIFY(s.messages().isEmpty()); // no start-up actions, no index message
    QCOMPARE(w.windowTitle(), QStringLiteral("Livro de Teste"));
    // The width shows whether the size step was reached.
    QCOMPARE(w.width(), width);
    // The menu file's stem is chosen even though start-up stopped.
    QCOMPARE(w.bookMenuBar()->fileStem().size(), std::size_t(6));
    // "Página Principal" is the designed tool-tip, kept when the hint step was not reached.
    QCOMPARE(testsupport::button(&w, Button::Home)->toolTip(), hintsApplied ? QStringLiteral("Início") : QStringLiteral("Página Principal"));
    QVERIFY(noPageRequested(w));
    QVERIFY(!w.endedAtStart());
    // No menu file was left in the temporary folder.
    QVERIFY(tempEntries().isEmpty());

    // The window still opens, as far as it was configured.
    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    QVERIFY(noPageRequested(w));
}

void TestApplySettings::gradientCaption_data()
{
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QByteArray>("line20");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("points");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("styles"); // b, i, u, s

    QTest::newRow("on, bold italic") << "-1" << QByteArray("Arial,14,clRed,Negrito Italico") << true << "Arial" << 14
                                     << QColor(255, 0, 0) << "bi";
    QTest::newRow("off, font still applied") << "0" << QByteArray("Arial,14,clRed,Negrito Italico") << false << "Arial"
                                             << 14 << QColor(255, 0, 0) << "bi";
    QTest::newRow("three fields, no styles") << "true" << QByteArray("Arial,10,clRed") << true << "Arial" << 10
                                             << QColor(255, 0, 0) << "";
    // "negrito" in lower case and "ITALICO" in upper case are not recognised, so no style is set.
    QTest::newRow("style words are case-sensitive") << "1" << QByteArray("Arial,10,clBlue,negrito ITALICO") << true
                                                    << "Arial" << 10 << QColor(0, 0, 255) << "";
    // A blank before the size is allowed and the style words may be joined by "+"; $FF0000 holds
    // red in the low byte, so it is blue.
    QTest::newRow("blank before size, any separators")
        << "1" << QByteArray("Courier New, 12,$FF0000,Atravessada+Sublinhada") << true << "Courier New" << 12
        << QColor(0, 0, 255) << "us";
}

void TestApplySettings::gradientCaption()
{
    QFETCH(QString, line1);
    QFETCH(QByteArray, line20);
    QFETCH(bool, active);
    QFETCH(QString, face);
    QFETCH(int, points);
    QFETCH(QColor, colour);
    QFETCH(QString, styles);

    Started s(settingsWith({{0, "Mem\xf3rias"}, {1, line1.toStdString()}, {20, line20.toStdString()}}));
    StartedWindow& w = s.w();
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));
    GradientCaption* g = w.caption();
    QCOMPARE(g->isActive(), active);
    // The caption text is set only when the gradient is switched on.
    QCOMPARE(g->formCaption(), active ? QStringLiteral("Memórias") : QStringLiteral("Título"));
    QCOMPARE(g->captionFont().family(), face);
    QCOMPARE(g->captionFont().pointSize(), points);
    QCOMPARE(g->captionColor(), colour);
    QCOMPARE(g->captionFont().bold(), styles.contains('b'));
    QCOMPARE(g->captionFont().italic(), styles.contains('i'));
    QCOMPARE(g->captionFont().underline(), styles.contains('u'));
    QCOMPARE(g->captionFont().strikeOut(), styles.contains('s'));
    QCOMPARE(g->drawsCaption(), active);
    // The gradient caption takes the place of the system frame, so the window is frameless only
    // when it is on.
    QCOMPARE(bool(w.windowFlags() & Qt::FramelessWindowHint), active);

    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    // The caption bar is visible only when the gradient is on.
    QCOMPARE(g->bar()->isVisible(), active);
    // Our own caption bar sits inside the window, so the outer size stays.
    QCOMPARE(w.frameGeometry(), QRect(152, 144, 720, 480));
}

void TestApplySettings::gradientStartColour_data()
{
    QTest::addColumn<QByteArray>("line2");
    QTest::addColumn<QColor>("colour");

    // Colour names match in any letter case; numbers hold red in the low byte, so 255 is (255, 0,
    // 0) and $FF0000 is (0, 0, 255).
    QTest::newRow("clBlack") << QByteArray("clBlack") << QColor(0, 0, 0);
    QTest::newRow("CLBLACK") << QByteArray("CLBLACK") << QColor(0, 0, 0);
    QTest::newRow("0") << QByteArray("0") << QColor(0, 0, 0);
    QTest::newRow("clmaroon") << QByteArray("clmaroon") << QColor(128, 0, 0);
    QTest::newRow("255 is red") << QByteArray("255") << QColor(255, 0, 0);
    QTest::newRow("$FF0000 is blue") << QByteArray("$FF0000") << QColor(0, 0, 255);
}

void TestApplySettings::gradientStartColour()
{
    QFETCH(QByteArray, line2);
    QFETCH(QColor, colour);

    // Applied even though the gradient is off.
    Started s(settingsWith({{1, "0"}, {2, line2.toStdString()}}));
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));
    QCOMPARE(s.w().caption()->startColor(), colour);
}

void TestApplySettings::captionFontKeepsFaceWhenSizeFails()
{
    Book plain;
    // A window started from a plain book gives the designed font and colour to compare with.
    const StartedWindow designed(plain.writePlain());
    const QFont designedFont = designed.caption()->captionFont();
    const QColor designedColour = designed.caption()->captionColor();

    // "x" cannot be read as a size, so the step fails after the face was taken.
    Started s(settingsWith({{1, "-1"}, {20, "Verdana,x,clLime,Sublinhada"}}));
    StartedWindow& w = s.w();
    QCOMPARE(s.dialogs.errors(), QStringList{"'x' is not a valid integer value"});
    QVERIFY(designedFont.family() != QStringLiteral("Verdana"));
    // The face was set before the size failed; size, underline and colour stay as designed.
    QCOMPARE(w.caption()->captionFont().family(), QStringLiteral("Verdana"));
    QCOMPARE(w.caption()->captionFont().pointSize(), designedFont.pointSize());
    QCOMPARE(w.caption()->captionFont().underline(), designedFont.underline());
    QCOMPARE(w.caption()->captionColor(), designedColour);
    QVERIFY(!w.caption()->isActive()); // the caption was never applied
    QCOMPARE(w.width(), 650);
    QVERIFY(noPageRequested(w));
}

void TestApplySettings::openingEffect_data()
{
    QTest::addColumn<QString>("line22");
    QTest::addColumn<QString>("line23");
    QTest::addColumn<QStringList>("events"); // of the window during start-up
    QTest::addColumn<QString>("error");

    QTest::newRow("appear ellipse") << "-1" << "1" << QStringList{"show"} << "";
    QTest::newRow("disappear ellipse") << "-1" << "0" << QStringList{"show", "hide"} << "";
    QTest::newRow("appear to bottom") << "true" << "13" << QStringList{"show"} << "";
    QTest::newRow("14 plays nothing") << "-1" << "14" << QStringList{} << "";
    QTest::newRow("-1 plays nothing") << "-1" << "-1" << QStringList{} << "";
    QTest::newRow("switched off, number not read") << "0" << "x" << QStringList{} << "";
    QTest::newRow("bad number") << "-1" << "x" << QStringList{} << "'x' is not a valid integer value";
}

void TestApplySettings::openingEffect()
{
    QFETCH(QString, line22);
    QFETCH(QString, line23);
    QFETCH(QStringList, events);
    QFETCH(QString, error);

    // Made before the window so the show and hide events of start-up are caught.
    ShowHideRecorder recorder;
    Started s(settingsWith({{22, line22.toStdString()}, {23, line23.toStdString()}}));
    StartedWindow& w = s.w();
    QCOMPARE(s.dialogs.errors(), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(recorder.events, events);
    // The effect has ended when start-up returns, and it leaves no mask on the window.
    QVERIFY(!testsupport::part<FormAnimation>(&w, objectname::openingEffect)->isPlaying());
    QVERIFY(w.mask().isEmpty());
    // The effect does not change where the window is, nor its size.
    QCOMPARE(w.frameGeometry(), QRect(152, 144, 720, 480));

    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    QVERIFY(w.isVisible());
    QVERIFY(w.mask().isEmpty());
}

void TestApplySettings::missingIndexPage_data()
{
    QTest::addColumn<QString>("menuBar");
    QTest::newRow("menu bar off") << "0";
    QTest::newRow("menu bar on") << "-1";
}

void TestApplySettings::missingIndexPage()
{
    QFETCH(QString, menuBar);

    // false: the book has no index page.
    Started s(settingsWith({{50, menuBar.toStdString()}, {51, "MESSAGE \"A\"==\"start-up\""}}), false);
    StartedWindow& w = s.w();
    QVERIFY(s.dialogs.errors().isEmpty());
    // The start-up actions ran first; then the configured text, in a box
    // owned by the window.
    QCOMPARE(s.messages(), (QStringList{"A|start-up", "Palomith|O arquivo de índice não foi encontrado."}));
    // The missing-index box is owned by the window.
    QCOMPARE(s.dialogs.ofKind(Dialogs::Kind::Message).last().owner, &w);
    QVERIFY(w.endedAtStart());
    QVERIFY(noPageRequested(w));
    // The settings' copy in the temporary folder does not outlive the program.
    QVERIFY(!QFileInfo::exists(w.menuFilePath()));
    QVERIFY(tempEntries().isEmpty());
}

void TestApplySettings::realMessageBoxes()
{
    // Without a recorder the real boxes open: look at each one and close it.
    struct Seen {
        QString caption, text;
        Qt::TextFormat format;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    QList<Seen> seen;
    QTimer closer;
    // Every 20 ms, the active modal box, if any, is recorded and accepted, so start-up can go on
    // past it.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.append({box->windowTitle(), box->text(), box->textFormat(), box->icon(), box->standardButtons()});
            box->accept();
        }
    });
    // Started before the windows, since their constructors open the boxes.
    closer.start(20);

    Book book;
    StartedWindow w(book.write(
        settingsWith({{5, "<i>x</i>"}, {49, "<b>Sem</b> \xedndice"}})));
    Book missing;
    // No pages in this book, so its index page is missing.
    StartedWindow m(missing.write(settingsWith({{49, "<b>Sem</b> \xedndice"}})));
    closer.stop();

    QCOMPARE(seen.size(), 2);
    // The standard error box, then the missing-index box; texts as written.
    QCOMPARE(seen[0].caption, QStringLiteral("Livro de Teste"));
    QCOMPARE(seen[0].text, QStringLiteral("'<i>x</i>' is not a valid integer value"));
    QCOMPARE(seen[1].caption, QStringLiteral("Palomith"));
    QCOMPARE(seen[1].text, QStringLiteral("<b>Sem</b> índice"));
    QCOMPARE(seen[1].icon, QMessageBox::Warning);
    for (const Seen& s : seen) {
        // Both boxes show their text as plain text, so markup from the book is not rendered, and
        // both offer only OK.
        QCOMPARE(s.format, Qt::PlainText);
        QCOMPARE(s.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QVERIFY(m.endedAtStart());
}

void TestApplySettings::indexPageLookup_data()
{
    QTest::addColumn<QByteArray>("configured");
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<bool>("folder");

    // In these rows the drive and root of the configured path do not matter; its folder and page
    // name are found in the book.
    QTest::newRow("exact") << QByteArray("C:\\Livro\\data\\index.htm") << "data/index.htm" << false;
    // Folder and page name match on disk without regard to letter case.
    QTest::newRow("letter case differs") << QByteArray("C:\\X\\DATA\\Index.htm") << "data/index.htm" << false;
    // Windows-1252 bytes in the path name accented files on disk, matched without regard to case.
    QTest::newRow("accented names") << QByteArray("D:\\obra\\p\xe1ginas\\In\xed" "cio.htm") << "páginas/início.htm"
                                    << false;
    // A folder with the page's name is loaded as well.
    QTest::newRow("a folder with the page's name") << QByteArray("C:\\Livro\\data\\index.htm") << "data/index.htm"
                                                   << true;
}

void TestApplySettings::indexPageLookup()
{
    QFETCH(QByteArray, configured);
    QFETCH(QString, onDisk);
    QFETCH(bool, folder);

    Book book;
    // With folder set, a folder is made where the page would be.
    if (folder)
        QVERIFY(QDir().mkpath(book.pagePath(onDisk)));
    else
        book.addPage(onDisk, kIndexHtml);
    DialogRecorder dialogs;
    StartedWindow w(book.write(settingsWith({{10, configured.toStdString()}})));
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.isEmpty() ? "" : dialogs.shown.first().text));
    QVERIFY(!w.endedAtStart());
    const QUrl expected = QUrl::fromLocalFile(book.pagePath(onDisk));
    // A folder's URL may end in a slash, which is stripped before comparing.
    QVERIFY(testsupport::waitFor(w.webView(), &WebView::urlChanged,
                                 [&] { return w.webView()->url().adjusted(QUrl::StripTrailingSlash) == expected; }));
    if (!folder) {
        // The title panel shows the loaded page's title.
        auto* title = testsupport::part<QLabel>(&w, objectname::titlePanel);
        QVERIFY(testsupport::waitFor(w.webView(), &WebView::titleChanged,
                                     [&] { return title->text() == QStringLiteral("Índice"); }));
    }
}

void TestApplySettings::indexPathWithoutFolder()
{
    Started s(settingsWith({{10, "index.htm"}, {51, "MESSAGE \"A\"==\"start-up\""}}));
    StartedWindow& w = s.w();
    // Everything was applied, the start-up actions ran; the look-up failed.
    QCOMPARE(s.messages(), QStringList{"A|start-up"});
    // The error comes after the start-up actions: the look-up runs last and finds no folder
    // separator (-1).
    QCOMPARE(s.dialogs.errors(), QStringList{"List index out of bounds (-1)"});
    QVERIFY(noPageRequested(w));
    QVERIFY(!w.endedAtStart());
}

void TestApplySettings::startupActionsEndTheProgram_data()
{
    QTest::addColumn<QString>("effect"); // line 22; line 23 is 1, an appearing effect
    QTest::newRow("window not shown yet") << "0";
    QTest::newRow("window already shown by the effect") << "-1";
}

void TestApplySettings::startupActionsEndTheProgram()
{
    QFETCH(QString, effect);

    Started s(settingsWith({{22, effect.toStdString()}, {23, "1"}, {50, "-1"},
                            {51, "APPLICATIONEXIT()-@-MESSAGE \"A\"==\"after the exit\""}}));
    StartedWindow& w = s.w();
    QVERIFY(s.dialogs.shown.isEmpty()); // a silent stop: nothing more runs
    QVERIFY(w.endedAtStart());
    QVERIFY(!w.isVisible());
    QVERIFY(noPageRequested(w));
    QVERIFY(tempEntries().isEmpty()); // the close handler removed the menu file
}

void TestApplySettings::menuFileWrittenOnlyWhenMenuBarOn()
{
    std::vector<std::string> lines = settingsWith({{0, "Cole\xe7\xe3o"}, {50, "-1"}, {5, "1024"}, {6, "768"}});
    // A menu with two items and one action, appended after the numbered lines.
    for (const char* l : {"[GERAL]", "MENU_0=Arquivo", "[MENU]", "ITENS_0=Abrir-@-Fechar", "[ACOES]",
                          "MENUx0_0=MESSAGE \"a\"==\"b\""})
        lines.emplace_back(l);
    Started s(lines);
    StartedWindow& w = s.w();
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));

    const QString stem = QString::fromStdString(w.bookMenuBar()->fileStem());
    // Exactly one file, named by the stem and ".dmt".
    QCOMPARE(tempEntries(), QStringList{stem + ".dmt"});
    const QString path = w.menuFilePath();
    // Compared canonically in case the temporary path goes through a link.
    QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(QDir(m_tmp->path()).filePath(stem + ".dmt")).canonicalFilePath());
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    // A copy of the book's settings: readable by its owner alone.
    namespace fs = std::filesystem;
    // Only the owner may read and write the copy.
    QCOMPARE(fs::status(path.toStdString()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    lines[3] = "1"; // the window covers the screen
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the settings with CR LF line ends and the line-3 change.
    QCOMPARE(file.readAll(), crlfBytes(lines));
    file.close();

    // The menu bar was built from that file.
    QCOMPARE(w.bookMenuBar()->actions().size(), 1);
    // One menu with two items, built from that file.
    QCOMPARE(w.bookMenuBar()->actions().first()->menu()->actions().size(), 2);

    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    // Closing removes the file.
    QVERIFY(w.close());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(tempEntries().isEmpty());

    // Menu bar off: nothing is written, and closing touches nothing.
    Started off(settingsWith({{50, "0"}}));
    // No box, and nothing written with the menu bar off.
    QVERIFY(off.dialogs.shown.isEmpty());
    QVERIFY(tempEntries().isEmpty());
    QVERIFY(off.w().bookMenuBar()->actions().isEmpty());
    off.w().show();
    QVERIFY(off.w().close());
    QVERIFY(tempEntries().isEmpty());
}

void TestApplySettings::menuFileCloseLeavesSymlinkAlone()
{
    // "true" turns the menu bar on, so the file is written.
    Started s(settingsWith({{50, "true"}}));
    StartedWindow& w = s.w();
    QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.errors().join('\n')));
    const QString path = w.menuFilePath();
    QVERIFY(QFileInfo(path).isFile());

    // Someone puts a link in the file's place: closing must not remove
    // the link's target, nor the link.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("precious.txt");
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The file is swapped for a symbolic link to a file outside the temporary folder.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(victim, path));

    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    QVERIFY(w.close());
    // After closing the link is still there, and the file it points to keeps its content.
    QVERIFY(QFileInfo(path).isSymLink());
    QFile f(victim);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
}

void TestApplySettings::menuFileThatCannotBeCreated()
{
    // A temporary folder that is a file: the menu file cannot be made there.
    const QString notAFolder = QDir(m_tmp->path()).filePath("not-a-folder");
    {
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Book book; // made before the temporary folder goes wrong
    book.addPage("data/index.htm", kIndexHtml);
    // Written while TMPDIR still names a real folder, so the book itself can be made.
    const QString executable = book.write(settingsWith({{50, "-1"}, {51, "MESSAGE \"A\"==\"start-up\""}}));
    // From here QDir::tempPath() names a file, so the menu file has no folder to go in.
    qputenv("TMPDIR", notAFolder.toLocal8Bit());
    DialogRecorder dialogs;
    StartedWindow w(executable);

    const QStringList errors = dialogs.errors();
    QCOMPARE(errors.size(), 1);
    // The error names the full path (canonical temporary path, six-letter stem, ".dmt") and then
    // the system's reason.
    const QRegularExpression shape(QStringLiteral("^Cannot create file \"%1/[A-Z]{6}\\.dmt\"\\. .+$")
                                       .arg(QRegularExpression::escape(QFileInfo(notAFolder).canonicalFilePath())));
    QVERIFY2(shape.match(errors.first()).hasMatch(), qPrintable(errors.first()));
    QVERIFY(dialogs.ofKind(Dialogs::Kind::Message).isEmpty()); // start-up actions not run
    QVERIFY(w.bookMenuBar()->actions().isEmpty());
    // Start-up stopped at the menu file, before the index page.
    QVERIFY(noPageRequested(w));
}

void TestApplySettings::menuFileWithoutTemporaryFolder()
{
    // No usable temporary folder: the file goes under its bare name into
    // the current folder, never into the root of the file system.
    Book book;
    book.addPage("data/index.htm", kIndexHtml);
    const QString executable = book.write(settingsWith({{50, "-1"}}));
    QTemporaryDir current;
    const QString savedCurrent = QDir::currentPath();
    // The current folder is changed only around start-up and close, where the file is written and
    // removed under its bare name.
    QVERIFY(QDir::setCurrent(current.path()));
    qputenv("TMPDIR", QDir(m_tmp->path()).filePath("no-such-folder").toLocal8Bit());
    // With TMPDIR naming a missing folder, QDir::tempPath() is checked to be empty.
    QVERIFY(QDir::tempPath().isEmpty());

    DialogRecorder dialogs;
    auto w = std::make_unique<StartedWindow>(executable);
    // Put back at once, so a failing check does not leave the process in a folder that is about to
    // be removed.
    QDir::setCurrent(savedCurrent);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.errors().join('\n')));
    const QString name = QString::fromStdString(w->bookMenuBar()->fileStem()) + ".dmt";
    QCOMPARE(QDir(current.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    // An empty folder joined to the name with a slash would point at the root, and no file is
    // there.
    QVERIFY(!QFileInfo::exists("/" + name));

    // Close runs with the same current folder, so the bare name finds the file it removes.
    QVERIFY(QDir::setCurrent(current.path()));
    w->close();
    QDir::setCurrent(savedCurrent);
    QVERIFY(QDir(current.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

PALOMITH_TEST_MAIN(TestApplySettings)
#include "tst_applysettings.moc"
