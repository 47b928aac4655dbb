#pragma once
// The one adapter over the web engine. It offers the operations the viewer
// relies on and raises five events; nothing else in the viewer talks to
// QWebEngine directly, except scripts run on the page through runScript.

#include <QPageLayout>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QPrinter;

class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    // Command numbers of the back/forward state event.
    enum Command { NavigateForward = 1, NavigateBack = 2 };

    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    // The custom scheme that action addresses use; must be registered before
    // the application object exists.
    static void registerSchemes();

    void Navigate(const QUrl& url);
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();

    // Document commands. Each throws palomith::Error when the engine refuses.
    void copySelection();
    void selectAll();
    void print(bool promptUser);
    void printPreview();
    void pageSetup();

    bool hasDocument() const;

    // Runs a script on the top-level document. `done` receives the result
    // once the engine answers (asynchronously).
    void runScript(const QString& script, std::function<void(const QVariant&)> done = {});

    // The printer that page setup and printing share.
    QPrinter* printer();

signals:
    // Raised before every navigation, the viewer's own included. Setting
    // *cancel keeps the engine from navigating.
    void beforeNavigate(const QUrl& url, bool isMainFrame, bool* cancel);
    void documentComplete(const QUrl& url);
    void titleChange(const QString& text);
    void progressChange(int progress, int progressMax);
    void commandStateChange(int command, bool enable);

private:
    class Page;
    void printWith(QPrinter* printer);
    void requireDocument(const char* what) const;

    std::unique_ptr<QPrinter> m_printer;
};
