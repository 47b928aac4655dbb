#pragma once
// The viewer's one way to the web engine: a widget that shows pages and
// offers only what the viewer does with them. Nothing else in the program
// includes the engine's headers.

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;
class QWebEngineDownloadRequest;
class QVariant;
class QWebEngineView;

// What a search on the page found: `activeMatch` is the match that is
// selected (from 1; 0 when there is none) of `matchCount`.
struct FindResult {
    QString text;
    int activeMatch = 0;
    int matchCount = 0;
};
Q_DECLARE_METATYPE(FindResult)

class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    // The custom scheme that action addresses use; must be registered before
    // the application object exists.
    static void registerSchemes();

    // The folders of the book's own pages (see BookFolder), the book's own
    // folder first. Only documents inside them run command addresses, only
    // they may be shown in frames among local files, and only they open in
    // this view when asked for in a new window. Links into the book's folder
    // may name its files in another letter case or with backslashes
    // (bookLinkRedirect).
    void setBookFolders(const QStringList& folders);
    // Whether `url` is a page inside the book's folders.
    bool isBookPage(const QUrl& url) const;

    void navigate(const QUrl& url);
    void back();
    void forward();
    void reload();
    void stop();

    // Looks for `text` on the page, forward from the selected match or
    // backward, highlighting every match; findFinished reports the result.
    // An empty text clears the highlights (and reports no match).
    void find(const QString& text, bool backward = false);

    // The page's zoom, 1.0 being 100 %; the engine keeps it between 0.25
    // and 5.0.
    double zoomFactor() const;
    void setZoomFactor(double factor);

    // Document commands. Each throws palomith::Error when there is no page
    // or the engine fails.
    void copy();
    void selectAll();
    // Prints the page, after the print dialog when `withDialog` (a cancelled
    // dialog prints nothing), else on the system's default printer.
    void print(bool withDialog);
    // The preview is drawn at screen resolution under a busy cursor; its
    // Print button prints at the printer's resolution. A PDF file is written
    // by the engine directly.
    void printPreview();
    void pageSetup();

    // The printer that page setup and printing share.
    QPrinter* printer();

    // The address shown in the main frame; empty before the first page.
    QUrl url() const;
    QString title() const;
    bool hasDocument() const;
    bool isLoading() const;
    bool canGoBack() const;
    bool canGoForward() const;

    // Runs a script on the top-level document. `done` receives the result
    // once the engine answers (asynchronously).
    void runScript(const QString& script, std::function<void(const QVariant&)> done = {});

    // For tests: the address last asked for, which the engine records at
    // once (url() follows only once the page commits).
    QUrl requestedUrl() const;

    // The widget that receives the page's keyboard and mouse input; null
    // until the engine has made it.
    QWidget* pageWidget() const;

signals:
    // Raised before every navigation, the viewer's own included, while the
    // engine waits for the answer. Setting *cancel keeps it from navigating.
    void navigationRequested(const QUrl& url, bool isMainFrame, bool* cancel);
    // A document was completed: loaded (`ok`), or replaced by the engine's
    // error page. A navigation that was cancelled or stopped completes none.
    void loadFinished(const QUrl& url, bool ok);
    // Every load ends with this, completed or not.
    void loadEnded();
    void loadProgress(int percent);
    void titleChanged(const QString& title);
    // The address shown in the main frame changed, also within the page
    // (an anchor).
    void urlChanged(const QUrl& url);
    // canGoBack() or canGoForward() may have changed.
    void backForwardChanged();
    // The page asked to be printed (window.print()). Raised from inside the
    // engine's own dispatch: handle it queued.
    void printRequested();
    // The engine answered a find().
    void findFinished(const FindResult& result);

    // A command address was asked for: by a link the reader clicked, or by
    // a navigation of any frame (a command address carried inside another
    // address, "page.htm?x=ACTION:...", is given as the carried text).
    // `run` says whether the document that asked is a book page; only then
    // does commandRequested follow, queued, outside the engine's own code.
    void commandDecided(const QUrl& url, bool run);
    void commandRequested(const QUrl& url);
    // An address for the desktop's opener: a web address asked for in a
    // new window (for the reader's browser) or a mail address.
    void externalUrlRequested(const QUrl& url);
    // A download the reader agreed to save: bytes so far and in all (-1
    // when unknown); then one of finished and failed.
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished(const QString& path);
    void downloadFailed(const QString& message);

public:
    // The view's rules on commands, frames, new windows and downloads.
    class Trust;

private:
    class Page;
    void printWith(QPrinter* printer);
    void offerDownload(QWebEngineDownloadRequest* download);
    void requireDocument(const char* what) const;

    std::unique_ptr<Trust> m_trust;
    QWebEngineView* m_view;
    std::unique_ptr<QPrinter> m_printer;
};
