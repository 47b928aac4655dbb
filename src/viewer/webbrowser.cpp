#include "viewer/webbrowser.h"

#include "core/errors.h"
#include "viewer/dialogs.h"

#include <QAction>
#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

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

} // namespace

class WebBrowser::Page : public QWebEnginePage {
public:
    Page(WebBrowser* view)
        : QWebEnginePage(view)
        , m_view(view)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        bool cancel = false;
        emit m_view->beforeNavigate(url, isMainFrame, &cancel);
        return !cancel;
    }

private:
    WebBrowser* m_view;
};

void WebBrowser::registerSchemes()
{
    QWebEngineUrlScheme scheme(kActionScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

WebBrowser::WebBrowser(QWidget* parent)
    : QWebEngineView(parent)
{
    auto* page = new Page(this);
    setPage(page);
    QWebEngineProfile* profile = page->profile();
    if (!profile->urlSchemeHandler(kActionScheme))
        profile->installUrlSchemeHandler(kActionScheme, new ActionSchemeHandler(profile));

    // A document is complete when it loaded, or when the engine shows its
    // error page in its place. A navigation that the filter cancelled ends as
    // "stopped" and completes nothing.
    // When a download ends, the progress goes to -1 (an empty gauge), as it
    // does at the end of every download in the classic browser control.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        emit progressChange(-1, 100);
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus
            || info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            emit documentComplete(info.url());
    });
    connect(this, &QWebEngineView::titleChanged, this, &WebBrowser::titleChange);
    connect(this, &QWebEngineView::loadProgress, this, [this](int p) { emit progressChange(p, 100); });

    auto watch = [this](QWebEnginePage::WebAction action, int command) {
        QAction* a = pageAction(action);
        connect(a, &QAction::changed, this, [this, a, command] { emit commandStateChange(command, a->isEnabled()); });
    };
    watch(QWebEnginePage::Back, NavigateBack);
    watch(QWebEnginePage::Forward, NavigateForward);
    // Report the history's state after every navigation too, as the engine
    // only signals changes and the buttons start out enabled.
    connect(this, &QWebEngineView::urlChanged, this, [this] {
        emit commandStateChange(NavigateBack, pageAction(QWebEnginePage::Back)->isEnabled());
        emit commandStateChange(NavigateForward, pageAction(QWebEnginePage::Forward)->isEnabled());
    });
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(const QUrl& url)
{
    load(url);
}

void WebBrowser::GoBack()
{
    back();
}

void WebBrowser::GoForward()
{
    forward();
}

void WebBrowser::Refresh()
{
    reload();
}

void WebBrowser::Stop()
{
    stop();
}

bool WebBrowser::hasDocument() const
{
    return !url().isEmpty();
}

void WebBrowser::requireDocument(const char* what) const
{
    if (!hasDocument())
        throw palomith::Error(std::string(what) + ": no page is loaded.");
}

void WebBrowser::copySelection()
{
    requireDocument("Copy");
    triggerPageAction(QWebEnginePage::Copy);
}

void WebBrowser::selectAll()
{
    requireDocument("Select all");
    triggerPageAction(QWebEnginePage::SelectAll);
}

QPrinter* WebBrowser::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

void WebBrowser::printWith(QPrinter* target)
{
    // The engine prints asynchronously; wait for it so that the printer
    // outlives the job and a failure can be reported here.
    QEventLoop loop;
    bool ok = false;
    auto conn = connect(this, &QWebEngineView::printFinished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    QWebEngineView::print(target);
    loop.exec();
    disconnect(conn);
    if (!ok)
        throw palomith::Error("The page could not be printed.");
}

void WebBrowser::print(bool promptUser)
{
    requireDocument("Print");
    QPrinter* p = printer();
    if (promptUser) {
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

void WebBrowser::printPreview()
{
    requireDocument("Print preview");
    QPrintPreviewDialog dialog(printer(), this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        Dialogs::guarded(this, [&] { printWith(p); });
    });
    Dialogs::exec(&dialog, Dialogs::Kind::PrintPreview);
}

void WebBrowser::pageSetup()
{
    requireDocument("Page setup");
    QPageSetupDialog dialog(printer(), this);
    Dialogs::exec(&dialog, Dialogs::Kind::PageSetup);
}

void WebBrowser::runScript(const QString& script, std::function<void(const QVariant&)> done)
{
    if (done)
        page()->runJavaScript(script, [done = std::move(done)](const QVariant& v) { done(v); });
    else
        page()->runJavaScript(script);
}
