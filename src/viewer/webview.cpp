#include "viewer/webview.h"

#include "core/errors.h"
#include "viewer/bookfolder.h"
#include "viewer/booklinks.h"
#include "viewer/dialogs.h"

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

constexpr char kActionScheme[] = "action";
// A command address found inside an address of another scheme travels to the
// command handler as "action:carried:<the whole address, encoded>".
constexpr char kCarried[] = "carried:";

bool isActionUrl(const QUrl& url)
{
    return url.scheme().compare(QLatin1String(kActionScheme), Qt::CaseInsensitive) == 0;
}

bool isWeb(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https");
}

// The command address as the book wrote it: the carrying address for a
// carried one.
QUrl commandAddress(const QUrl& url)
{
    const QString path = url.path();
    if (path.startsWith(QLatin1String(kCarried)))
        return QUrl::fromEncoded(path.mid(int(qstrlen(kCarried))).toUtf8());
    return url;
}

// Runs in every frame, in a world of its own that the page's scripts cannot
// reach. A click on a command link that the page let through becomes a
// message to the viewer instead of a navigation: a navigation started by the
// reader's click would cancel a page that is still loading, and a flood of
// them would be held back by the engine. Listening last (on the window, as
// the click bubbles) leaves the page's own handlers their say. The channel
// to the viewer is opened at the first such click, not with every document
// that loads.
constexpr char kCommandLinkScript[] = R"JS(
(function(){
  if (location.protocol !== 'file:') return;
  // Only the main frame's world has the channel's transport; a frame's
  // command links navigate, and the navigation filter decides them.
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
  var links = null, early = null;
  function send(a){
    if (links) { links.activate(a[0], a[1]); return; }
    if (early) { early.push(a); return; }
    early = [a];
    new QWebChannel(qt.webChannelTransport, function(ch){
      links = ch.objects.commandLinks;
      early.splice(0).forEach(function(x){ links.activate(x[0], x[1]); });
    });
  }
  window.addEventListener('click', function(e){
    if (e.button !== 0 || e.defaultPrevented) return;
    for (var n = e.target; n; n = n.parentNode) {
      if (n.localName === 'a' && n.href && /^action:/i.test(n.href)) {
        e.preventDefault();
        send([n.href, document.URL]);
        return;
      }
    }
  }, false);
})();
)JS";

} // namespace

// Who may run command addresses, which documents frames may show, new
// windows and downloads.
//
// Only documents of local files may ask for a command address at all: the
// engine refuses local schemes to web documents, whatever frame they are in.
// Local files outside the book are never loaded into a frame (the request
// interceptor blocks them), so a local document that asks is the main
// frame's or a book page in a frame, and a command runs when the main frame's
// committed document is a book page. That decision is made in the navigation
// filter, which refuses the navigation: nothing loads, and a page that sends
// a flood of command addresses costs the engine no more than refused
// navigations do.
//
// An address of another scheme that carries a command further on
// ("page.htm?x=ACTION:...") may come from a web document too. The interceptor
// turns it into a command address, which the engine lets through only from
// local documents, and the command scheme's handler decides by the same rule.
// A command link the reader clicks arrives from the isolated script instead,
// with its document's address, so that the click does not cancel a page that
// is still loading.
class WebView::Trust {
public:
    explicit Trust(WebView* owner)
        : owner(owner)
    {
    }

    // Whether a command from a document of `origin` (an initiator, or a
    // document's address) may run now.
    bool trusts(const QUrl& origin, QWebEnginePage* page) const
    {
        if (origin.scheme() != QLatin1String("file"))
            return false;
        if (!origin.path().isEmpty() && origin.path() != QLatin1String("/") && !book.contains(origin))
            return false;
        return showsBookPage(page);
    }

    // Whether the main frame's committed document is a book page. The
    // page's address is not: right after a navigation starts it names the
    // document still to come.
    bool showsBookPage(QWebEnginePage* page) const
    {
        return book.contains(page->history()->currentItem().url());
    }

    void decide(const QUrl& url, bool run)
    {
        const QUrl command = commandAddress(url);
        emit owner->commandDecided(command, run);
        if (run)
            QTimer::singleShot(0, owner, [o = owner, command] { emit o->commandRequested(command); });
    }

    WebView* owner;
    BookFolder book;
    // Where links may name the book's files in another letter case.
    QString linkFolder;
    // A web document was loaded into a frame since the main frame's last
    // navigation.
    bool webFrames = false;
    QHash<quint32, QString> downloadPaths;
};

namespace {

class ActionSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    ActionSchemeHandler(std::function<void(QWebEngineUrlRequestJob*)> decide, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent)
        , m_decide(std::move(decide))
    {
    }
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const std::function<void(QWebEngineUrlRequestJob*)> decide = m_decide;
        // Aborted, not denied: an aborted navigation leaves the frame's
        // document as it was, where any other failure shows an error page.
        if (decide)
            decide(job);
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
    }
    std::function<void(QWebEngineUrlRequestJob*)> m_decide;
};

class TrustInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    TrustInterceptor(WebView::Trust* trust, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_trust(trust)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const auto type = info.resourceType();
        const bool mainFrame = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        const bool subFrame = type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
        if (mainFrame && !isActionUrl(url))
            m_trust->webFrames = false;
        if (subFrame && isWeb(url))
            m_trust->webFrames = true;
        // A local file that is not a book page is never a frame's document,
        // so a local document in a frame is always a book page.
        if (subFrame && url.isLocalFile() && !m_trust->book.contains(url)) {
            info.block(true);
            return;
        }
        // An address that carries a command further on is a command address
        // too, decided by the command handler like the others.
        if ((mainFrame || subFrame) && !isActionUrl(url)
            && url.toString().contains(QLatin1String("ACTION:"), Qt::CaseInsensitive)) {
            QUrl to;
            to.setScheme(QLatin1String(kActionScheme));
            to.setPath(QLatin1String(kCarried) + QString::fromLatin1(url.toEncoded()));
            info.redirect(to);
            return;
        }
        if (const std::optional<QUrl> target = bookLinkRedirect(url, m_trust->linkFolder))
            info.redirect(*target);
    }

private:
    WebView::Trust* m_trust;
};

// What the isolated script may call.
class CommandLinks : public QObject {
    Q_OBJECT
public:
    explicit CommandLinks(std::function<void(const QUrl&, const QUrl&)> clicked, QObject* parent)
        : QObject(parent)
        , m_clicked(std::move(clicked))
    {
    }
public slots:
    void activate(const QString& href, const QString& documentUrl) { m_clicked(QUrl(href), QUrl(documentUrl)); }

private:
    std::function<void(const QUrl&, const QUrl&)> m_clicked;
};

QString commandLinkScript()
{
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("the web channel's script is missing");
    return QString::fromUtf8(f.readAll()) + QLatin1String(kCommandLinkScript);
}

} // namespace

class WebView::Page : public QWebEnginePage {
public:
    Page(WebView* owner, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        bool cancel = false;
        emit m_owner->navigationRequested(url, isMainFrame, &cancel);
        Trust& trust = *m_owner->m_trust;
        if (isActionUrl(url)) {
            // Never loaded: the frame keeps its document.
            trust.decide(url, trust.showsBookPage(this));
            return false;
        }
        // The mail program opens for the book's pages. A web document in a
        // frame reaches the main frame only by the reader's own click, so
        // while one is in the page a frame's mail address is refused.
        if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
            if (trust.showsBookPage(this) && (isMainFrame || !trust.webFrames))
                emit m_owner->externalUrlRequested(url);
            return false;
        }
        return !cancel;
    }

private:
    WebView* m_owner;
};

void WebView::registerSchemes()
{
    QWebEngineUrlScheme scheme(kActionScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

WebView::WebView(QWidget* parent)
    : QWidget(parent)
    , m_trust(std::make_unique<Trust>(this))
    , m_view(new QWebEngineView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    // A profile of its own, off the record: the command handler cannot tell
    // which page a request comes from, so each view has its own handler.
    auto* profile = new QWebEngineProfile(this);
    auto* page = new Page(this, profile, m_view);
    profile->installUrlSchemeHandler(kActionScheme, new ActionSchemeHandler(
                                                        [this, page](QWebEngineUrlRequestJob* job) {
                                                            m_trust->decide(job->requestUrl(),
                                                                            m_trust->trusts(job->initiator(), page));
                                                        },
                                                        profile));
    page->setUrlRequestInterceptor(new TrustInterceptor(m_trust.get(), page));
    m_view->setPage(page);
    // Book pages may show images, scripts, styles, media and frames from
    // the web, and move to web addresses.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);

    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("commandLinks"),
                            new CommandLinks(
                                [this, page](const QUrl& href, const QUrl& document) {
                                    if (isActionUrl(href))
                                        m_trust->decide(href, m_trust->trusts(document, page));
                                },
                                channel));
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("command-links"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(commandLinkScript());
    page->scripts().insert(script);

    // Never adopted: no window or page is made and nothing loads there.
    connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const QUrl url = request.requestedUrl();
        if (isWeb(url)) {
            // A web document in a frame could otherwise send the reader's
            // browser anywhere without a click: while one is in the page,
            // only the reader's own gestures reach the browser.
            if (request.isUserInitiated() || (!m_trust->webFrames && m_trust->showsBookPage(m_view->page())))
                emit externalUrlRequested(url);
        } else if (isBookPage(url) && m_trust->showsBookPage(m_view->page())) {
            navigate(url);
        }
    });
    connect(profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* d) { offerDownload(d); });

    // The gauge empties whenever a load ends; only a load that showed a
    // document (the page, or the engine's error page) completes one. A
    // command address never loads anything: its events are not the page's.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (isActionUrl(info.url()))
            return;
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        emit loadEnded();
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            emit loadFinished(info.url(), true);
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            emit loadFinished(info.url(), false);
    });
    connect(m_view, &QWebEngineView::titleChanged, this, &WebView::titleChanged);
    connect(m_view, &QWebEngineView::urlChanged, this, &WebView::urlChanged);
    connect(m_view, &QWebEngineView::printRequested, this, &WebView::printRequested);
    connect(m_view, &QWebEngineView::loadProgress, this, [this](int percent) {
        if (!isActionUrl(m_view->page()->requestedUrl()))
            emit loadProgress(percent);
    });

    for (auto action : {QWebEnginePage::Back, QWebEnginePage::Forward})
        connect(page->action(action), &QAction::changed, this, &WebView::backForwardChanged);
    // The engine only signals changes; the state is reported after every
    // navigation too, so that a listener never keeps a stale one.
    connect(m_view, &QWebEngineView::urlChanged, this, &WebView::backForwardChanged);
}

WebView::~WebView()
{
    // The page must go before its profile.
    if (auto* handler = dynamic_cast<ActionSchemeHandler*>(
            const_cast<QWebEngineUrlSchemeHandler*>(m_view->page()->profile()->urlSchemeHandler(kActionScheme))))
        handler->m_decide = nullptr;
    delete m_view;
}

void WebView::setBookFolders(const QStringList& folders)
{
    m_trust->book = BookFolder(folders);
    m_trust->linkFolder = folders.value(0);
}

bool WebView::isBookPage(const QUrl& url) const
{
    return m_trust->book.contains(url);
}

void WebView::offerDownload(QWebEngineDownloadRequest* download)
{
    // The engine resumes a download whose connection broke by itself and
    // raises it again under the same id: it goes on to the same file.
    QString path = m_trust->downloadPaths.value(download->id());
    if (path.isEmpty()) {
        QFileDialog dialog(this, tr("Save"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(download->downloadDirectory());
        dialog.selectFile(QFileInfo(download->suggestedFileName()).fileName());
        if (Dialogs::exec(&dialog, Dialogs::Kind::SaveFile) == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    m_trust->downloadPaths.insert(download->id(), path);
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            [this, download] { emit downloadProgress(download->receivedBytes(), download->totalBytes()); });
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, download, path](QWebEngineDownloadRequest::DownloadState state) {
                if (state == QWebEngineDownloadRequest::DownloadCompleted) {
                    emit downloadFinished(path);
                } else if (state == QWebEngineDownloadRequest::DownloadInterrupted) {
                    // The engine's reason can mislead (a connection lost for
                    // good reads "canceled by the user"): say what arrived.
                    const QString total = download->totalBytes() >= 0 ? QString::number(download->totalBytes())
                                                                     : QStringLiteral("?");
                    emit downloadFailed(tr("%1 could not be saved: %2 of %3 bytes arrived (%4).")
                                            .arg(QFileInfo(path).fileName())
                                            .arg(download->receivedBytes())
                                            .arg(total, download->interruptReasonString()));
                }
            });
    download->accept();
}


void WebView::find(const QString& text, bool backward)
{
    const QWebEnginePage::FindFlags flags = backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
    QPointer<WebView> self(this);
    m_view->page()->findText(text, flags, [self, text](const QWebEngineFindTextResult& found) {
        if (self)
            emit self->findFinished(FindResult{text, found.activeMatch(), found.numberOfMatches()});
    });
}

double WebView::zoomFactor() const
{
    return m_view->zoomFactor();
}

void WebView::setZoomFactor(double factor)
{
    m_view->setZoomFactor(factor);
}

void WebView::navigate(const QUrl& url)
{
    m_view->load(url);
}

void WebView::back()
{
    m_view->back();
}

void WebView::forward()
{
    m_view->forward();
}

void WebView::reload()
{
    m_view->reload();
}

void WebView::stop()
{
    m_view->stop();
}

QUrl WebView::url() const
{
    return m_view->url();
}

QString WebView::title() const
{
    return m_view->title();
}

bool WebView::hasDocument() const
{
    return !m_view->url().isEmpty();
}

bool WebView::isLoading() const
{
    return m_view->page()->isLoading();
}

bool WebView::canGoBack() const
{
    return m_view->page()->action(QWebEnginePage::Back)->isEnabled();
}

bool WebView::canGoForward() const
{
    return m_view->page()->action(QWebEnginePage::Forward)->isEnabled();
}

QUrl WebView::requestedUrl() const
{
    return m_view->page()->requestedUrl();
}

QWidget* WebView::pageWidget() const
{
    return m_view->focusProxy();
}

void WebView::requireDocument(const char* what) const
{
    if (!hasDocument())
        throw palomith::Error(std::string(what) + ": no page is loaded.");
}

void WebView::copy()
{
    requireDocument("Copy");
    m_view->triggerPageAction(QWebEnginePage::Copy);
}

void WebView::selectAll()
{
    requireDocument("Select all");
    m_view->triggerPageAction(QWebEnginePage::SelectAll);
}

QPrinter* WebView::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

namespace {

// The busy cursor while the engine renders for the printer.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Whether `printer` is drawing a preview (the preview dialog renders into a
// picture engine) rather than printing.
bool drawsPreview(QPrinter* printer)
{
    QPaintEngine* engine = printer->paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

// What the reader chose in a print dialog, carried over to another printer.
void copyChoices(const QPrinter& from, QPrinter& to)
{
    to.setOutputFormat(from.outputFormat());
    if (from.outputFormat() == QPrinter::NativeFormat)
        to.setPrinterName(from.printerName());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setPageRanges(from.pageRanges());
    to.setPrintRange(from.printRange());
    to.setFromTo(from.fromPage(), from.toPage());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setPageOrder(from.pageOrder());
}

} // namespace

void WebView::printWith(QPrinter* target)
{
    // The engine prints asynchronously; wait for it so that the printer
    // outlives the job and a failure can be reported here.
    QEventLoop loop;
    bool ok = false;
    QMetaObject::Connection conn;
    if (target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty()
        && !drawsPreview(target)) {
        // A PDF file is written by the engine itself, as vector text: much
        // faster and smaller than pages rasterised at the printer's
        // resolution.
        conn = connect(m_view->page(), &QWebEnginePage::pdfPrintingFinished, &loop,
                       [&](const QString&, bool success) {
                           ok = success;
                           loop.quit();
                       });
        m_view->page()->printToPdf(target->outputFileName(), target->pageLayout(), target->pageRanges());
    } else {
        conn = connect(m_view, &QWebEngineView::printFinished, &loop, [&](bool success) {
            ok = success;
            loop.quit();
        });
        m_view->print(target);
    }
    loop.exec();
    disconnect(conn);
    if (!ok)
        throw palomith::Error("The page could not be printed.");
}

void WebView::print(bool withDialog)
{
    requireDocument("Print");
    QPrinter* p = printer();
    if (withDialog) {
        QPrintDialog dialog(p, this);
        if (Dialogs::exec(&dialog, Dialogs::Kind::Print) != QDialog::Accepted)
            return;
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw palomith::Error("There is no default printer on this system, so the page could not be printed.");
        p->setPrinterName(info.printerName());
    }
    printWith(p);
}

void WebView::printPreview()
{
    requireDocument("Print preview");
    // The preview is drawn at screen resolution: at the printer's, one page
    // takes many seconds of rasterising and hundreds of megabytes. It shows
    // the paper and margins of page setup.
    QPrinter preview(QPrinter::ScreenResolution);
    copyChoices(*printer(), preview);
    QPrintPreviewDialog dialog(&preview, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        Dialogs::guarded(this, [&] {
            if (drawsPreview(p)) {
                BusyCursor busy;
                printWith(p);
                return;
            }
            // The dialog's own Print button: print what the reader chose at
            // the printer's resolution, through the shared printer.
            copyChoices(*p, *printer());
            printWith(printer());
        });
    });
    Dialogs::exec(&dialog, Dialogs::Kind::PrintPreview);
}

void WebView::pageSetup()
{
    requireDocument("Page setup");
    QPageSetupDialog dialog(printer(), this);
    Dialogs::exec(&dialog, Dialogs::Kind::PageSetup);
}

void WebView::runScript(const QString& script, std::function<void(const QVariant&)> done)
{
    if (done)
        m_view->page()->runJavaScript(script, [done = std::move(done)](const QVariant& v) { done(v); });
    else
        m_view->page()->runJavaScript(script);
}

#include "webview.moc"
