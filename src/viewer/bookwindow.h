#pragma once
// The viewer's main window: the book's pages in the web view, under the
// caption, the book's menu bar and the tool bar, above the status bar. The
// settings block at the end of the executable shapes it when start() runs.

#include "core/actions.h"
#include "viewer/inputfilter.h"
#include "viewer/pagestyling.h"

#include <QMainWindow>

#include <memory>
#include <string>

class AboutBox;
class BookMenuBar;
class BookToolBar;
class BookSearch;
class FindBar;
class SearchPanel;
class FormAnimation;
class Gauge;
class GradientCaption;
class OuterGeometry;
class QLabel;
class QStatusBar;
class QUrl;
class WebView;
class WindowActionTarget;

class BookWindow : public QMainWindow {
    Q_OBJECT
public:
    using Button = palomith::ActionTarget::Button;

    // What the window keeps from the settings for later. Texts are 8-bit
    // book texts.
    struct Fields {
        std::string indexPath;
        std::string alternateHomePath;
        std::string alternateHomeOn;
        std::string indexMissingMessage;
        std::string startupActions;
        // The address of the last page shown or asked for; Refresh with page
        // styling reopens it.
        std::string lastUrl;
        bool printWithDialog = false;
        PageStyle pageStyle;
        InputBlocks blocked;
        std::string aboutTitle;
        std::string aboutAppName;
        std::string aboutVersion;
        std::string aboutDescription;
        std::string aboutLink;
        std::string aboutEmail;
        std::string aboutCopyright;
        std::string aboutNameSize;
    };

    // `executablePath` is the file whose settings block is read: the running
    // program itself in production, a fixture in tests.
    explicit BookWindow(const QString& executablePath, QWidget* parent = nullptr);
    ~BookWindow() override;

    // Reads the settings block, shapes the window, runs the start-up actions
    // and opens the index page. Returns whether the window is to be shown:
    // not when the index page is missing or the start-up actions closed the
    // window (the application is then asked to quit). An error is shown in
    // the standard error box, and the window opens as far as it was shaped.
    bool start();

    const Fields& fields() const { return m_fields; }
    // The folder that holds the executable, with a trailing separator.
    QString bookFolder() const;
    QString menuFilePath() const;

    WebView* webView() const { return m_webView; }
    BookToolBar* toolBar() const { return m_toolBar; }
    BookMenuBar* bookMenuBar() const { return m_menuBar; }
    GradientCaption* caption() const { return m_caption; }
    // The window's outer size and place on the screen.
    OuterGeometry* outerGeometry() const { return m_outerGeometry; }
    // What the action language works on.
    palomith::ActionTarget& actionTarget();

    // Runs actions of the action language; an error is shown in the
    // standard error box.
    void runActions(const std::string& actions);
    // Opens a page given relative to the book's folder.
    void openBookPage(const std::string& bookRelativePath);
    // The application's title, in the caption and the window's title.
    void setTitle(const QString& title);
    // Closes the window; before it was ever shown, the program ends.
    void closeWindow();
    // Runs the handler of a tool-bar button, whether or not it is enabled or
    // shown.
    void pressButton(Button button);

    // The tool-bar commands.
    void goHome();
    void goBack();
    void goForward();
    void reload();
    void stop();
    void selectAll();
    void copy();
    void print();
    void exit();
    void showAbout();
    // One zoom step in or out (Ctrl+plus, Ctrl+minus).
    void zoomIn();
    void zoomOut();
    // The bar that finds text on the page, made on first use.
    FindBar* findBar();
    // Opens the panel that searches every page of the book, searching for
    // `query` when it is not empty; the index is built on first use.
    void openSearch(const QString& query = {});
    // Opens a page found by the search and highlights `matchWord` on it.
    void openSearchHit(const QString& path, const QString& matchWord);
    // Null before the first search.
    BookSearch* bookSearch() const { return m_search; }
    SearchPanel* searchPanel() const { return m_searchPanel; }

    // What the window does on the web view's signals.
    void handleNavigationRequest(const QUrl& url, bool isMainFrame, bool* cancel);
    void handleLoadFinished(const QUrl& url);
    // Runs a command address that a book page asked for.
    void handleCommand(const QUrl& url);
    void handleDownloadProgress(qint64 received, qint64 total);
    void handleTitleChanged(const QString& title);
    void handleLoadProgress(int percent);
    void handleLoadEnded();
    void handleBackForwardChanged();
    // Runs the actions of a menu item, read afresh from the menu file.
    void runMenuItem(const QString& itemName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class SettingsApplier;

    void createParts();
    void createKeys();
    void handStateToNativeWindow();
    void startUp();
    // The bars are painted as the window is first shown, and next once the
    // first page has loaded, not at every step of its loading.
    void holdBarsWhileFirstPageLoads();
    // Writes the first page's moments when start-up is traced.
    void traceFirstPage();
    void requestQuit();

    QString m_executablePath;
    Fields m_fields;
    bool m_starting = false;
    bool m_quitRequested = false;

    GradientCaption* m_caption = nullptr;
    OuterGeometry* m_outerGeometry = nullptr;
    BookMenuBar* m_menuBar = nullptr;
    BookToolBar* m_toolBar = nullptr;
    WebView* m_webView = nullptr;
    FindBar* m_findBar = nullptr; // made on first use
    BookSearch* m_search = nullptr;
    SearchPanel* m_searchPanel = nullptr;
    QMetaObject::Connection m_hitHighlight;
    QStatusBar* m_statusBar = nullptr;
    Gauge* m_progress = nullptr;
    QLabel* m_titlePanel = nullptr;
    AboutBox* m_aboutBox = nullptr;
    FormAnimation* m_openingEffect = nullptr;
    InputFilter* m_inputFilter = nullptr;
    std::unique_ptr<WindowActionTarget> m_actionTarget;
};
