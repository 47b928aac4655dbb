#include "viewer/bookwindow.h"

#include "core/action_address.h"
#include "core/convert.h"
#include "core/cp1252.h"
#include "core/paths.h"
#include "core/bookfile.h"
#include "core/text.h"
#include "viewer/aboutbox.h"
#include "viewer/bookmenubar.h"
#include "viewer/booktext.h"
#include "viewer/booktoolbar.h"
#include "viewer/dialogs.h"
#include "viewer/formanimation.h"
#include "viewer/gauge.h"
#include "viewer/gradientcaption.h"
#include "viewer/windowgeometry.h"
#include "viewer/objectnames.h"
#include "viewer/painthold.h"
#include "viewer/settingsapplier.h"
#include "viewer/shell.h"
#include "viewer/startuptrace.h"
#include "viewer/booksearch.h"
#include "viewer/findbar.h"
#include "viewer/searchpanel.h"
#include "viewer/webview.h"
#include "viewer/windowactiontarget.h"

#include <QAction>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <filesystem>

namespace {

// Schemes the engine shows by itself. Anything else would be handed to the
// operating system, which book pages must not be able to do.
bool engineShows(const QString& scheme)
{
    static const QStringList shown = {
        QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("data"),
        QStringLiteral("about"), QStringLiteral("blob"), QStringLiteral("qrc"),
    };
    return shown.contains(scheme.toLower());
}

// How long at most the bars wait for the first page before they show its
// progress.
constexpr int kFirstPageHoldMs = 1000;

} // namespace

BookWindow::BookWindow(const QString& executablePath, QWidget* parent)
    : QMainWindow(parent)
    , m_executablePath(executablePath)
    , m_actionTarget(std::make_unique<WindowActionTarget>(*this))
{
    setObjectName(QLatin1String(objectname::window));
    setWindowTitle(QStringLiteral("Título"));
    createParts();
    m_outerGeometry->setOuterGeometry(QSize(650, 470), QPoint(96, 55));
}

BookWindow::~BookWindow() = default;

palomith::ActionTarget& BookWindow::actionTarget()
{
    return *m_actionTarget;
}

void BookWindow::createParts()
{
    // The web view draws through a texture-backed widget that the engine
    // makes only once its first page is on the way. A window that gains
    // such a child after it is shown gets a new native window, which the
    // window manager sees as the window closing and opening again. A hidden
    // child of the same kind from the start makes the window right from its
    // first showing. (Only where windows are the desktop's: a platform
    // that draws off screen has no such widget.)
    static const QStringList desktops = {QStringLiteral("xcb"), QStringLiteral("wayland"), QStringLiteral("windows"),
                                         QStringLiteral("cocoa")};
    if (desktops.contains(QGuiApplication::platformName())) {
        auto* textureSurface = new QOpenGLWidget(this);
        textureSurface->hide();
    }
    // The engine first: it starts its helper processes while the rest of
    // the window is built.
    auto* centre = new QWidget;
    m_webView = new WebView(centre);
    traceStartup("web view");
    m_caption = new GradientCaption(this);
    m_caption->setObjectName(QLatin1String(objectname::caption));
    m_caption->setFormCaption(windowTitle());
    m_outerGeometry = new OuterGeometry(this, m_caption->sizeLock());

    m_menuBar = new BookMenuBar;
    connect(m_menuBar, &BookMenuBar::itemChosen, this, &BookWindow::runMenuItem);

    // The caption bar of our own sits above the menu bar.
    auto* top = new QWidget;
    top->setObjectName(QLatin1String(objectname::menuArea));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(m_caption->bar());
    topLayout->addWidget(m_menuBar);
    setMenuWidget(top);

    m_toolBar = new BookToolBar;
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    connect(m_toolBar, &BookToolBar::commandTriggered, this, [this](Button button) {
        Dialogs::guarded(this, [&] { pressButton(button); });
    });

    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    m_webView->setObjectName(QLatin1String(objectname::webView));
    centreLayout->addWidget(m_webView, 1);
    setCentralWidget(centre);
    createKeys();
    connect(m_webView, &WebView::navigationRequested, this, &BookWindow::handleNavigationRequest, Qt::DirectConnection);
    traceFirstPage();
    connect(m_webView, &WebView::loadFinished, this, [this](const QUrl& url) {
        Dialogs::guarded(this, [&] { handleLoadFinished(url); });
    });
    connect(m_webView, &WebView::titleChanged, this, &BookWindow::handleTitleChanged);
    connect(m_webView, &WebView::loadProgress, this, &BookWindow::handleLoadProgress);
    connect(m_webView, &WebView::loadEnded, this, &BookWindow::handleLoadEnded);
    connect(m_webView, &WebView::backForwardChanged, this, &BookWindow::handleBackForwardChanged);
    connect(m_webView, &WebView::commandRequested, this, &BookWindow::handleCommand);
    connect(m_webView, &WebView::externalUrlRequested, this, [](const QUrl& url) { Shell::current().openUrl(url); });
    connect(m_webView, &WebView::downloadProgress, this, &BookWindow::handleDownloadProgress);
    connect(m_webView, &WebView::downloadFinished, this, [this] { m_progress->setProgress(Gauge::minimum); });
    connect(m_webView, &WebView::downloadFailed, this, [this](const QString& message) {
        m_progress->setProgress(Gauge::minimum);
        Dialogs::error(this, message);
    });
    m_webView->setBookFolders({bookFolder()});

    m_statusBar = new QStatusBar;
    m_statusBar->setObjectName(QLatin1String(objectname::statusBar));
    m_statusBar->setFixedHeight(19);
    QFont statusFont(QStringLiteral("Arial"));
    statusFont.setPixelSize(12);
    m_statusBar->setFont(statusFont);
    m_statusBar->setStyleSheet(QStringLiteral("QStatusBar { color: palette(button-text); } QStatusBar::item { border: none; }"));

    auto* progressPanel = new QWidget;
    progressPanel->setObjectName(QLatin1String(objectname::progressPanel));
    progressPanel->setFixedSize(150, 19);
    m_progress = new Gauge(progressPanel);
    m_progress->setObjectName(QLatin1String(objectname::progressGauge));
    m_progress->setGeometry(1, 3, 147, 15);
    m_statusBar->addWidget(progressPanel);

    m_titlePanel = new QLabel;
    m_titlePanel->setObjectName(QLatin1String(objectname::titlePanel));
    m_titlePanel->setMinimumWidth(50);
    m_statusBar->addWidget(m_titlePanel, 1);
    setStatusBar(m_statusBar);

    m_aboutBox = new AboutBox(this);
    m_aboutBox->setObjectName(QLatin1String(objectname::aboutBox));

    m_openingEffect = new FormAnimation(this);
    m_openingEffect->setObjectName(QLatin1String(objectname::openingEffect));

    m_inputFilter = new InputFilter(m_webView, m_fields.blocked, this);
    m_inputFilter->setObjectName(QLatin1String(objectname::inputFilter));

    // Ctrl+P in the page and window.print() print as the Print button does.
    // Both arrive from inside an event's dispatch, where no modal dialog may
    // open: queued.
    auto printAsTheButton = [this] { Dialogs::guarded(this, [this] { print(); }); };
    connect(m_inputFilter, &InputFilter::printRequested, this, printAsTheButton, Qt::QueuedConnection);
    connect(m_webView, &WebView::printRequested, this, printAsTheButton, Qt::QueuedConnection);
}

namespace {

// The zoom steps that Ctrl+plus and Ctrl+minus go through.
constexpr double kZoomSteps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};

} // namespace

void BookWindow::createKeys()
{
    // On the window, not on the tool bar, so that they work when the book
    // hides the bar. Keys the input filter keeps from the page are not
    // among them.
    const auto addKey = [this](const char* name, const QList<QKeySequence>& keys, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, handler] { Dialogs::guarded(this, [&] { handler(); }); });
        addAction(action);
    };
    addKey("keyBack", {QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { goBack(); });
    addKey("keyForward", {QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { goForward(); });
    addKey("keyReload", {QKeySequence(Qt::Key_F5)}, [this] { reload(); });
    addKey("keyEscape", {QKeySequence(Qt::Key_Escape)}, [this] {
        if (m_findBar && m_findBar->isVisible())
            m_findBar->close();
        else
            stop();
    });
    addKey("keyFind", {QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { findBar()->open(); });
    addKey("keySearchBook", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}, [this] { openSearch(); });
    addKey("keyZoomIn", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { zoomIn(); });
    addKey("keyZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { zoomOut(); });
    addKey("keyZoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { m_webView->setZoomFactor(1.0); });
}

FindBar* BookWindow::findBar()
{
    // Made on first use: most readers never open it, and its edit field
    // and buttons are among the costliest parts of the window to build.
    if (!m_findBar) {
        m_findBar = new FindBar(m_webView, centralWidget());
        centralWidget()->layout()->addWidget(m_findBar);
        connect(m_findBar, &FindBar::searchBookRequested, this, [this](const QString& text) { openSearch(text); });
    }
    return m_findBar;
}

void BookWindow::openSearch(const QString& query)
{
    if (!m_search) {
        m_search = new BookSearch(bookFolder(), this);
        connect(m_search, &BookSearch::progress, m_progress, &Gauge::setProgress);
        connect(m_search, &BookSearch::ready, m_progress, [this] { m_progress->setProgress(0); });
        m_searchPanel = new SearchPanel(m_search, this);
        connect(m_searchPanel, &SearchPanel::hitChosen, this, &BookWindow::openSearchHit);
    }
    m_searchPanel->open(query);
}

void BookWindow::openSearchHit(const QString& path, const QString& matchWord)
{
    // Once the page is there, the hit is highlighted as the find bar does.
    disconnect(m_hitHighlight);
    m_hitHighlight = connect(m_webView, &WebView::loadFinished, this, [this, matchWord](const QUrl&, bool ok) {
        disconnect(m_hitHighlight);
        if (!ok || matchWord.isEmpty())
            return;
        FindBar* bar = findBar();
        bar->open();
        bar->findText(matchWord);
    });
    m_webView->navigate(QUrl::fromLocalFile(bookFolder() + path));
}

void BookWindow::zoomIn()
{
    const double now = m_webView->zoomFactor();
    for (double step : kZoomSteps) {
        if (step > now + 0.001) {
            m_webView->setZoomFactor(step);
            return;
        }
    }
}

void BookWindow::zoomOut()
{
    const double now = m_webView->zoomFactor();
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < now - 0.001) {
            m_webView->setZoomFactor(*it);
            return;
        }
    }
}

QString BookWindow::bookFolder() const
{
    QString folder = QFileInfo(m_executablePath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString BookWindow::menuFilePath() const
{
    return m_menuBar->filePath();
}

bool BookWindow::start()
{
    m_starting = true;
    Dialogs::guarded(this, [this] { startUp(); });
    m_starting = false;
    return !m_quitRequested;
}

void BookWindow::startUp()
{
    const palomith::BookFile book(m_executablePath.toStdString());
    if (!book.hasSettings())
        return;

    palomith::SettingsText settings(book.readSettingsBlock());
    SettingsApplier(*this, settings).applyAll();
    traceStartup("settings applied");

    const std::string relative = palomith::cp1252ToUtf8(palomith::indexRelativePath(m_fields.indexPath));
    const std::filesystem::path index = palomith::resolveBookPath(bookFolder().toStdString(), relative);
    if (palomith::pathExists(index)) {
        // The index page's folder counts as the book's too, also when it
        // is a link to a folder elsewhere.
        m_webView->setBookFolders({bookFolder(), QFileInfo(QString::fromStdString(index.string())).absolutePath()});
        m_webView->navigate(QUrl::fromLocalFile(QString::fromStdString(index.string())));
        traceStartup("index page asked for");
        holdBarsWhileFirstPageLoads();
        return;
    }
    Dialogs::message(this, QStringLiteral("Palomith"), fromBook(m_fields.indexMissingMessage));
    requestQuit();
}

void BookWindow::traceFirstPage()
{
    // Only when tracing: every navigation would pass through it otherwise.
    if (!startupTracing())
        return;
    // The first action address is, in the start-up benchmark, the page's
    // first script asking for one.
    auto firstAction = std::make_shared<QMetaObject::Connection>();
    *firstAction = connect(m_webView, &WebView::navigationRequested, this, [firstAction](const QUrl& url, bool, bool*) {
        if (palomith::isActionAddress(bookAddress(url))) {
            traceStartup("first action address");
            QObject::disconnect(*firstAction);
        }
    }, Qt::DirectConnection);
    connect(m_webView, &WebView::loadFinished, this, [] { traceStartup("first page loaded"); },
            Qt::SingleShotConnection);
}

void BookWindow::holdBarsWhileFirstPageLoads()
{
    auto* hold = new PaintHold(this, {m_toolBar, m_statusBar}, kFirstPageHoldMs, this);
    connect(m_webView, &WebView::loadEnded, hold, [hold] {
        hold->release();
        hold->deleteLater();
    }, Qt::SingleShotConnection);
    hold->arm();
}

void BookWindow::requestQuit()
{
    m_quitRequested = true;
    // A temporary copy of the book's settings must not outlive the program.
    m_menuBar->removeFile();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void BookWindow::closeEvent(QCloseEvent* event)
{
    m_menuBar->removeFile();
    QMainWindow::closeEvent(event);
    // Closed by the start-up actions: the program must end, also when an
    // opening effect has already shown the window, or the event loop would
    // show it again.
    if (m_starting && event->isAccepted())
        requestQuit();
}

void BookWindow::closeWindow()
{
    if (!isVisible()) {
        // Still starting: end without ever showing the window.
        m_quitRequested = true;
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    close();
}

void BookWindow::setTitle(const QString& title)
{
    setWindowTitle(title);
    m_caption->setFormCaption(title);
}

void BookWindow::runActions(const std::string& actions)
{
    Dialogs::guarded(this, [&] { palomith::executeActions(actions, actionTarget()); });
}

void BookWindow::runMenuItem(const QString& itemName)
{
    Dialogs::guarded(this, [&] { palomith::executeActions(m_menuBar->actionsOf(itemName), actionTarget()); });
}

void BookWindow::openBookPage(const std::string& bookRelativePath)
{
    const std::filesystem::path target =
        palomith::resolveBookPath(bookFolder().toStdString(), palomith::cp1252ToUtf8(bookRelativePath));
    m_webView->navigate(QUrl::fromLocalFile(QString::fromStdString(target.string())));
}

void BookWindow::pressButton(Button button)
{
    switch (button) {
    case Button::Home: goHome(); break;
    case Button::Back: goBack(); break;
    case Button::Forward: goForward(); break;
    case Button::Refresh: reload(); break;
    case Button::Stop: stop(); break;
    case Button::SelectAll: selectAll(); break;
    case Button::Copy: copy(); break;
    case Button::Print: print(); break;
    case Button::Exit: exit(); break;
    case Button::About: showAbout(); break;
    }
}

// ---- Tool-bar commands ----

void BookWindow::goHome()
{
    const bool alternate = palomith::strToBool(m_fields.alternateHomeOn);
    const std::string& target =
        (alternate && !m_fields.alternateHomePath.empty()) ? m_fields.alternateHomePath : m_fields.indexPath;
    openBookPage(palomith::indexRelativePath(target));
}

void BookWindow::goBack()
{
    m_webView->back();
}

void BookWindow::goForward()
{
    m_webView->forward();
}

void BookWindow::reload()
{
    if (!m_fields.pageStyle.isActive()) {
        m_webView->reload();
        return;
    }
    // With page styling the page is opened afresh, so that it is styled
    // again. The last address is 8-bit text, which cannot hold every
    // character of a file name: when it names the page on show (with or
    // without the anchor the page has moved to since), that page's own
    // address is taken, so that nothing is lost on the way back to the engine.
    const QUrl shown = m_webView->url();
    for (const QUrl& candidate : {shown, shown.adjusted(QUrl::RemoveFragment)}) {
        if (!candidate.isEmpty() && bookAddress(candidate) == m_fields.lastUrl) {
            m_webView->navigate(candidate);
            return;
        }
    }
    m_webView->navigate(QUrl(fromBook(m_fields.lastUrl)));
}

void BookWindow::stop()
{
    m_webView->stop();
}

void BookWindow::selectAll()
{
    try {
        m_webView->selectAll();
    } catch (const std::exception&) {
        // Select all does nothing visible when there is nothing to select.
    }
}

void BookWindow::copy()
{
    try {
        m_webView->copy();
    } catch (const std::exception&) {
        // Copy does nothing visible when there is nothing to copy.
    }
}

void BookWindow::print()
{
    m_webView->print(m_fields.printWithDialog);
}

void BookWindow::exit()
{
    close();
}

void BookWindow::showAbout()
{
    m_aboutBox->setCaptionTitle(fromBook(m_fields.aboutTitle));
    // The copyright sign alone keeps the box's own text.
    if (m_fields.aboutCopyright != "\xA9")
        m_aboutBox->setCopyright(fromBook(m_fields.aboutCopyright));
    m_aboutBox->setAppNameSize(palomith::strToInt(m_fields.aboutNameSize));
    m_aboutBox->setAppName(fromBook(m_fields.aboutAppName));
    m_aboutBox->setVersion(fromBook(m_fields.aboutVersion));
    // "<!>" separates the description's lines; no empty last line.
    std::vector<std::string> pieces = palomith::splitOn(m_fields.aboutDescription, "<!>");
    if (pieces.back().empty())
        pieces.pop_back();
    QString description;
    for (const std::string& piece : pieces)
        description += fromBook(piece) + QStringLiteral("\r\n");
    m_aboutBox->setDescription(description);
    m_aboutBox->setLink(fromBook(m_fields.aboutLink));
    m_aboutBox->setEmail(fromBook(m_fields.aboutEmail));
    Dialogs::exec(m_aboutBox, Dialogs::Kind::About);
}

// ---- Web view signals ----

void BookWindow::handleNavigationRequest(const QUrl& url, bool, bool* cancel)
{
    const std::string text = bookAddress(url);
    if (engineShows(url.scheme())) {
        // An address that carries a command goes on to the command handler;
        // it is no page to come back to.
        if (!palomith::isActionAddress(text))
            m_fields.lastUrl = text;
        return;
    }
    // Never shown, so not remembered either: Refresh reopens the last
    // address, and must not start the mail program again (the web view
    // hands mail addresses to the desktop itself).
    *cancel = true;
}

void BookWindow::handleCommand(const QUrl& url)
{
    runActions(palomith::decodeActionAddress(bookAddress(url)));
}

void BookWindow::handleLoadFinished(const QUrl& url)
{
    const std::string text = bookAddress(url);
    if (!palomith::isActionAddress(text))
        m_fields.lastUrl = text;
    PageStyling::apply(*m_webView, m_fields.pageStyle);
}

void BookWindow::handleTitleChanged(const QString& title)
{
    // As far as book text can hold it.
    m_titlePanel->setText(fromBook(toBook(title)));
}

void BookWindow::handleLoadProgress(int percent)
{
    m_progress->setProgress(percent);
}

void BookWindow::handleDownloadProgress(qint64 received, qint64 total)
{
    if (total > 0)
        m_progress->setProgress(int(received * 100 / total));
}

void BookWindow::handleLoadEnded()
{
    m_progress->setProgress(Gauge::minimum);
}

void BookWindow::handleBackForwardChanged()
{
    m_toolBar->action(Button::Back)->setEnabled(m_webView->canGoBack());
    m_toolBar->action(Button::Forward)->setEnabled(m_webView->canGoForward());
}

// Qt keeps the window state twice, in the widget and in its native window,
// and a native window made again (new window flags, the web view's surface
// taking over the window as it is first shown) starts normal. Hand the
// widget's state to the native window before it is mapped, so that the
// window manager maps it so.
void BookWindow::handStateToNativeWindow()
{
    if (QWindow* handle = windowHandle()) {
        const Qt::WindowStates wanted = windowState() & ~Qt::WindowActive;
        if (handle->windowStates() != wanted)
            handle->setWindowStates(wanted);
    }
}

void BookWindow::showEvent(QShowEvent* event)
{
    handStateToNativeWindow();
    QMainWindow::showEvent(event);
}

bool BookWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // Hints are tooltips only: a status tip would replace the gauge and
        // the title in the status bar while the pointer is over a button.
        return true;
    case QEvent::WinIdChange:
        handStateToNativeWindow();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}
