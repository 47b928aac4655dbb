#include "viewer/webview.h"

#include "core/errors.h"
#include "viewer/booklinks.h"
#include "viewer/dialogs.h"

#include <QAction>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

constexpr char kActionScheme[] = "action";

// Action addresses never load anything: the navigation filter cancels them.
// The handler answers any request that still arrives (a sub-resource, say).
class ActionSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

// Sends a request for a missing file of the book to the file whose name
// differs only in letter case (bookLinkRedirect).
class BookLinkInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    QString bookFolder;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (const std::optional<QUrl> target = bookLinkRedirect(info.requestUrl(), bookFolder))
            info.redirect(*target);
    }
};

} // namespace

class WebView::Page : public QWebEnginePage {
public:
    Page(WebView* owner, QObject* parent)
        : QWebEnginePage(parent)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        bool cancel = false;
        emit m_owner->navigationRequested(url, isMainFrame, &cancel);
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
    , m_view(new QWebEngineView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    auto* page = new Page(this, m_view);
    m_view->setPage(page);
    QWebEngineProfile* profile = page->profile();
    if (!profile->urlSchemeHandler(kActionScheme))
        profile->installUrlSchemeHandler(kActionScheme, new ActionSchemeHandler(profile));
    m_bookLinks = new BookLinkInterceptor(page);
    page->setUrlRequestInterceptor(m_bookLinks);

    // The gauge empties whenever a load ends; only a load that showed a
    // document (the page, or the engine's error page) completes one.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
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
    connect(m_view, &QWebEngineView::loadProgress, this, &WebView::loadProgress);

    for (auto action : {QWebEnginePage::Back, QWebEnginePage::Forward})
        connect(page->action(action), &QAction::changed, this, &WebView::backForwardChanged);
    // The engine only signals changes; the state is reported after every
    // navigation too, so that a listener never keeps a stale one.
    connect(m_view, &QWebEngineView::urlChanged, this, &WebView::backForwardChanged);
}

WebView::~WebView() = default;

void WebView::setBookFolder(const QString& folder)
{
    static_cast<BookLinkInterceptor*>(m_bookLinks)->bookFolder = folder;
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
