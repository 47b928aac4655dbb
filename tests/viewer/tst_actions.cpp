// The action language on the real window: messages, title, window state,
// pages, buttons, bars, menu items, the desktop, and the start-up actions.

#include "testsupport.h"
#include "testshell.h"
#include "viewer/booktoolbar.h"
#include "viewer/bookmenubar.h"

#include "core/actions.h"
#include "viewer/aboutbox.h"
#include "viewer/gradientcaption.h"
#include "viewer/bookwindow.h"
#include "viewer/shell.h"
#include "viewer/webview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <memory>

using testsupport::Book;
using testsupport::Button;
using testsupport::StartedWindow;
using testsupport::DialogRecorder;

namespace {

// Wraps a title into a minimal page whose document title and only paragraph both carry it, so a
// loaded page can be recognised by the title the view reports.
QString page(const QString& title)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p></body></html>").arg(title);
}

// Adds the three pages the tests move between: the index under data/, a sibling of it, and one a
// folder deeper, which the LOADHTML rows use to check that sub-folders are kept.
void addPages(Book& book)
{
    book.addPage("data/index.htm", page("Índice"));
    book.addPage("data/other.htm", page("Outra"));
    book.addPage("data/pages/p2.htm", page("Segunda"));
}

// Page paths are given with forward slashes, relative to the book; the result is a local-file URL
// so it compares equal to what the web view reports after a load.
QUrl pageUrl(const Book& book, const QString& relative)
{
    return QUrl::fromLocalFile(book.pagePath(relative));
}

bool waitForLoaded(StartedWindow& w, const QUrl& url)
{
    return testsupport::waitForPage(w.webView(), url);
}

// Closes the window before it goes, as the reader would, so that its menu
// file does not stay behind in the temporary folder.
struct CloseFirst {
    // close() runs before the delete so the window's close handling happens while the object is
    // whole; deleting alone would skip it and leave the menu file in the temporary folder.
    void operator()(StartedWindow* w) const
    {
        w->close();
        delete w;
    }
};
using Window = std::unique_ptr<StartedWindow, CloseFirst>;

// Shows the window on the book; commands that need a page wait for the
// index page to load first.
enum class Wait { ForWindow, ForIndexPage };

// The settings lines become a book and the window is started on them; show() is needed because
// several tests look at visibility and at what the window system did.
Window openBook(Book& book, const std::vector<std::string>& lines, Wait wait = Wait::ForWindow)
{
    Window w(new StartedWindow(book.write(lines)));
    w->show();
    // A warning rather than QVERIFY, because QVERIFY returns from the function and cannot be used
    // in one that returns a value; the caller's own checks fail instead.
    if (!testsupport::waitForExposed(w.get()))
        qWarning("the window did not come up");
    if (wait == Wait::ForIndexPage && !waitForLoaded(*w, pageUrl(book, "data/index.htm")))
        qWarning("the index page did not load");
    return w;
}

// Runs an action text as the viewer's handlers do: what escapes it goes to
// the standard error box. Returns whether the run went to its end.
bool run(StartedWindow& w, const char* actions)
{
    // The lambda captures by reference, so the window must outlive the call; anything that escapes
    // the actions becomes an error box, and the result is false when the run did not reach its
    // end.
    return Dialogs::guarded(&w, [&] { palomith::executeActions(actions, w.actionTarget()); });
}

// A book with a menu bar: two menus, a sub-menu under the second item of
// the first menu, and actions on some items.
std::vector<std::string> menuSettings()
{
    auto lines = testsupport::defaultSettings();
    lines[50] = "1";
    // Items are separated by "-@-"; the key "|0.1|" hangs two sub-items under menu 0, item 1;
    // action keys name the item as MENUx<menu>_<item>. Item 0_1 has no action of its own, and the
    // bytes are Windows-1252.
    for (const char* l : {"[GERAL]", "MENU_0=&Livro", "MENU_1=&Ajuda", "[MENU]", "ITENS_0=Um-@-Dois-@-Tr\xeas",
                          "ITENS_1=Sobre", "[SUBMENUS]", "ITENS-|0.1|=Dois A-@-Dois B", "[ACOES]",
                          "MENUx0_0=MESSAGE \"Um\"==\"primeiro\"", "MENUx0_2=MESSAGE \"Tr\xeas\"==\"terceiro\"",
                          "MENUx1_0=SHOWFORMABOUT()"})
        lines.emplace_back(l);
    return lines;
}

QAction* menuItem(StartedWindow& w, int menu, int item)
{
    const QList<QAction*> menus = w.bookMenuBar()->actions();
    // Returns null for a menu that does not exist or has no drop-down, and for an item past the
    // end, instead of asserting as QList::at would.
    if (menu >= menus.size() || !menus[menu]->menu())
        return nullptr;
    const QList<QAction*> items = menus[menu]->menu()->actions();
    return item < items.size() ? items[item] : nullptr;
}

QStringList captions(StartedWindow& w, int menu)
{
    QStringList out;
    // Mnemonic ampersands are removed so captions compare with plain text; at() asserts that the
    // menu exists.
    for (QAction* a : w.bookMenuBar()->actions().at(menu)->menu()->actions())
        out << a->text().remove(QLatin1Char('&'));
    return out;
}

} // namespace

// Each slot makes its own book and window, so no state passes from one test to the next.
class TestActions : public QObject {
    Q_OBJECT
private slots:
    void messageShowsABoxOwnedByTheWindow();
    void applicationTitleSetsTitleAndCaption();
    void applicationExit_data();
    void applicationExit();
    void applicationMaximize();
    void loadHtml_data();
    void loadHtml();
    void loadHtmlNeedsAFolderInTheIndexPath_data();
    void loadHtmlNeedsAFolderInTheIndexPath();
    void backAndNextFollowTheButtonsState();
    void pressedButtonsRunWhenDisabledOrHidden();
    void bars();
    void buttonNames();
    void menuItemCommands();
    void menuItemErrors();
    void menuItemErrorsWithoutMenuBar();
    void disabledMenuItemRunsNothing();
    void desabilitarMenuDisablesTheNamedItem();
    void printPreviewAndPageSetup();
    void desktopCommandsGoThroughTheShell();
    void executeOrOpenFileRunsABookScript();
    void startupActionsRunBeforeTheIndexPage();
    void failingStartupActionStopsStartup();
    void applicationExitAmongStartupActions();
};

void TestActions::messageShowsABoxOwnedByTheWindow()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    // The leading blanks and the trailing CR LF are dropped, caption and text are split at "==",
    // and only the outer quotes go: the quotes inside the text stay, and the Windows-1252 bytes
    // come back as the accented characters expected below.
    QVERIFY(run(*w, "  MESSAGE \"Aten\xe7\xe3o\"==\"Ol\xe1, \"leitor\"!\"\r\n"));
    const auto shown = dialogs.ofKind(Dialogs::Kind::Message);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().caption, QStringLiteral("Atenção"));
    QCOMPARE(shown.first().text, QStringLiteral("Olá, \"leitor\"!"));
    // The box is parented to the window rather than shown without an owner.
    QCOMPARE(shown.first().owner, static_cast<QWidget*>(w.get()));
}

void TestActions::applicationTitleSetsTitleAndCaption()
{
    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    lines[1] = "1"; // gradient caption on
    DialogRecorder dialogs;
    auto w = openBook(book, lines);
    // Written in lower case: command words are matched without regard to letter case.
    QVERIFY(run(*w, "applicationtitle \"Hist\xf3rias \xe0 noite\""));
    QCOMPARE(w->windowTitle(), QStringLiteral("Histórias à noite"));
    QCOMPARE(w->caption()->formCaption(), QStringLiteral("Histórias à noite"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::applicationExit_data()
{
    QTest::addColumn<QByteArray>("actions");
    // "messages" is the number of message boxes expected, that is, the MESSAGE commands placed
    // before the exit; the one after it never runs.
    QTest::addColumn<int>("messages");

    QTest::newRow("exit alone") << QByteArray("APPLICATIONEXIT()") << 0;
    QTest::newRow("message, then exit") << QByteArray("MESSAGE \"a\"==\"b\"-@-APPLICATIONEXIT()") << 1;
    QTest::newRow("exit, then message") << QByteArray("APPLICATIONEXIT()-@-MESSAGE \"a\"==\"b\"") << 0;
}

void TestActions::applicationExit()
{
    QFETCH(QByteArray, actions);
    QFETCH(int, messages);

    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    QVERIFY(w->isVisible());
    QVERIFY(!run(*w, actions.constData())); // the run ends at the exit
    // The exit hides the window even though the test still holds it.
    QVERIFY(!w->isVisible());
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::Message).size(), messages);
    QVERIFY(dialogs.errors().isEmpty());
    // The exit came after start-up had finished, so it does not count as ending at start.
    QVERIFY(!w->endedAtStart());
}

void TestActions::applicationMaximize()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    QVERIFY(!w->isMaximized());
    QVERIFY(run(*w, "APPLICATIONMAXIMIZE()"));
    // Maximising goes through the window system, so the test waits for the window's state-change
    // signal instead of checking at once.
    QVERIFY(testsupport::waitFor(w->windowHandle(), &QWindow::windowStateChanged, [&] { return w->isMaximized(); }));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::loadHtml_data()
{
    QTest::addColumn<QByteArray>("indexPath");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute paths") << QByteArray("C:\\Books\\Site\\data\\index.htm")
                                    << QByteArray("C:\\Books\\Site\\data\\pages\\p2.htm") << "data/pages/p2.htm";
    // The letter case of the rest does not matter: "DATA\PAGES\P2.HTM" still finds
    // data/pages/p2.htm on disk.
    QTest::newRow("other letter case")
        << QByteArray("C:\\Books\\Site\\data\\index.htm") << QByteArray("C:\\BOOKS\\SITE\\DATA\\PAGES\\P2.HTM")
        << "data/pages/p2.htm";
    QTest::newRow("another root of the same length")
        << QByteArray("C:\\Livro\\data\\index.htm") << QByteArray("X:\\Outro\\data\\other.htm") << "data/other.htm";
    // A relative index path has nothing before its folder, so the argument is used as it stands.
    QTest::newRow("relative index path") << QByteArray("data\\index.htm") << QByteArray("data\\pages\\p2.htm")
                                         << "data/pages/p2.htm";
}

void TestActions::loadHtml()
{
    QFETCH(QByteArray, indexPath);
    QFETCH(QByteArray, argument);
    QFETCH(QString, expected);

    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    lines[10] = indexPath.toStdString();
    DialogRecorder dialogs;
    auto w = openBook(book, lines);
    QVERIFY(run(*w, ("LOADHTML \"" + argument + "\"").constData()));
    QVERIFY(testsupport::waitForPage(w->webView(), pageUrl(book, expected)));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::loadHtmlNeedsAFolderInTheIndexPath_data()
{
    QTest::addColumn<QByteArray>("indexPath");
    // Neither path has a folder name followed by a backslash, so no folder part can be found in
    // it.
    QTest::newRow("no backslash") << QByteArray("index.htm");
    QTest::newRow("only a final backslash") << QByteArray("data\\");
}

void TestActions::loadHtmlNeedsAFolderInTheIndexPath()
{
    QFETCH(QByteArray, indexPath);

    Book book;
    addPages(book);
    // A page at the book's root, so a look-up of "index.htm" alone would have something to find.
    book.addPage("index.htm", page("Raiz"));
    auto lines = testsupport::defaultSettings();
    lines[10] = indexPath.toStdString();
    DialogRecorder dialogs;
    // Not shown through openBook: only the state after start-up matters, and start-up itself
    // already fails to place this index page.
    StartedWindow w(book.write(lines));
    QVERIFY(!w.endedAtStart());
    dialogs.shown.clear(); // start-up cannot place such an index page either
    QVERIFY(!run(w, "LOADHTML \"data\\other.htm\"-@-MESSAGE \"n\xe3o\"==\"chega\""));
    // The folder look-up finds no position (-1), and the error stops the run before the message.
    QCOMPARE(dialogs.errors(), QStringList{"List index out of bounds (-1)"});
    QVERIFY(dialogs.ofKind(Dialogs::Kind::Message).isEmpty());
}

void TestActions::backAndNextFollowTheButtonsState()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    // ForIndexPage so the history starts with the index page and a back step has somewhere to go.
    auto w = openBook(book, testsupport::defaultSettings(), Wait::ForIndexPage);
    const QUrl index = pageUrl(book, "data/index.htm");
    const QUrl other = pageUrl(book, "data/other.htm");
    w->webView()->navigate(other);
    QVERIFY(waitForLoaded(*w, other));
    // The back button follows the history, so it turns on once the second page has loaded.
    QVERIFY(testsupport::waitForEnabled(testsupport::button(w, Button::Back), true));

    // The history allows a step back, but the button says no.
    testsupport::button(w, Button::Back)->setEnabled(false);
    // The command obeys the button, not the history: the run completes and nothing is loaded.
    QVERIFY(run(*w, "WEBBACK()"));
    testsupport::button(w, Button::Back)->setEnabled(true);
    QVERIFY(run(*w, "webback()"));
    QVERIFY(waitForLoaded(*w, index));
    // After the step back a forward step is possible, and its button turns on.
    QVERIFY(testsupport::waitForEnabled(testsupport::button(w, Button::Forward), true));

    testsupport::button(w, Button::Forward)->setEnabled(false);
    // With forward disabled the run completes without navigating; the spy below shows it.
    QVERIFY(run(*w, "WEBNEXT()"));
    // The back step above was the first navigation since; a forward step
    // would have reached the other page before this one.
    QSignalSpy navigations(w->webView(), &WebView::navigationRequested);
    w->webView()->navigate(pageUrl(book, "data/pages/p2.htm"));
    QVERIFY(waitForLoaded(*w, pageUrl(book, "data/pages/p2.htm")));
    // The first navigation recorded since the spy began is the one to p2, so WEBNEXT started none.
    QCOMPARE(navigations.first().at(0).toUrl(), pageUrl(book, "data/pages/p2.htm"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::pressedButtonsRunWhenDisabledOrHidden()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings(), Wait::ForIndexPage);
    w->webView()->navigate(pageUrl(book, "data/other.htm"));
    QVERIFY(waitForLoaded(*w, pageUrl(book, "data/other.htm")));

    // Unlike Back and Forward, Home runs with its button disabled and returns to the index page.
    QVERIFY(run(*w, "DISABLEBUTTONNAVIGATION \"BUTTON_HOME\"-@-WEBHOME()"));
    QVERIFY(!testsupport::button(w, Button::Home)->isEnabled());
    QVERIFY(testsupport::waitForPage(w->webView(), pageUrl(book, "data/index.htm")));

    // The About box still opens with the tool bar hidden and its button disabled.
    QVERIFY(run(*w, "HIDEBUTTONSNAVIGATIONS()-@-DISABLEBUTTONNAVIGATION \"BUTTON_ABOUT\"-@-SHOWFORMABOUT()"));
    QVERIFY(!w->toolBar()->isVisible());
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::About).size(), 1);
    QVERIFY(dialogs.errors().isEmpty());
}

void TestActions::bars()
{
    // Each case is an action text and the visibility expected afterwards for the tool bar and for
    // the status bar.
    struct Case {
        const char* actions;
        bool toolBar;
        bool statusBar;
    };
    const Case cases[] = {
        {"HIDESTATUSBAR()", true, false},
        {"HIDEBUTTONSNAVIGATIONS()", false, true},
        {"HIDESTATUSBAR()-@-HIDEBUTTONSNAVIGATIONS()-@-SHOWSTATUSBAR()-@-SHOWBUTTONSNAVIGATIONS()", true, true},
        {"SHOWORHIDEBUTTONSNAVIGATIONS()", false, true},
        {"SHOWORHIDEBUTTONSNAVIGATIONS()-@-SHOWORHIDEBUTTONSNAVIGATIONS()", true, true},
        {"showorhidestatusbar()", true, false},
        {"SHOWORHIDESTATUSBAR()-@-SHOWORHIDESTATUSBAR()", true, true},
        {"SHOWSTATUSBAR()-@-SHOWBUTTONSNAVIGATIONS()", true, true},
        {"HIDESTATUSBAR()-@-SHOWORHIDESTATUSBAR()-@-SHOWORHIDEBUTTONSNAVIGATIONS()", false, true},
    };

    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    for (const Case& c : cases) {
        // Both bars are shown again before every case, so each starts from the same state; e.g.
        // two SHOWORHIDESTATUSBAR() calls hide and then show the bar, leaving it visible.
        w->toolBar()->show();
        w->statusBar()->show();
        // The action text is the failure message, so a failing case can be told apart.
        QVERIFY2(run(*w, c.actions), c.actions);
        QVERIFY2(w->toolBar()->isVisible() == c.toolBar, c.actions);
        QVERIFY2(w->statusBar()->isVisible() == c.statusBar, c.actions);
    }
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::buttonNames()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    // The eight names the commands accept, each paired with the button it stands for.
    const std::pair<const char*, QAction*> named[] = {
        {"BUTTON_HOME", testsupport::button(w, Button::Home)},       {"BUTTON_COPY", testsupport::button(w, Button::Copy)}, {"BUTTON_SELECTALL", testsupport::button(w, Button::SelectAll)},
        {"BUTTON_PRINT", testsupport::button(w, Button::Print)}, {"BUTTON_ABOUT", testsupport::button(w, Button::About)},     {"BUTTON_STOP", testsupport::button(w, Button::Stop)},
        {"BUTTON_REFRESH", testsupport::button(w, Button::Refresh)}, {"BUTTON_EXIT", testsupport::button(w, Button::Exit)},
    };
    const QList<QAction*> all = {testsupport::button(w, Button::Home), testsupport::button(w, Button::Back), testsupport::button(w, Button::Forward), testsupport::button(w, Button::Refresh), testsupport::button(w, Button::Stop),
                                 testsupport::button(w, Button::SelectAll), testsupport::button(w, Button::Copy), testsupport::button(w, Button::Print), testsupport::button(w, Button::Exit), testsupport::button(w, Button::About)};
    auto enabledOnes = [&] {
        QStringList out;
        for (QAction* a : all) {
            if (a->isEnabled())
                out << a->objectName();
        }
        return out;
    };
    // Back and Forward are turned on by hand, so all ten buttons start enabled whatever the
    // history allows.
    testsupport::button(w, Button::Back)->setEnabled(true);
    testsupport::button(w, Button::Forward)->setEnabled(true);
    QStringList everything = enabledOnes();
    // All ten are enabled before the loop begins.
    QCOMPARE(everything.size(), all.size());

    for (const auto& [name, button] : named) {
        const QByteArray disable = QByteArray("DISABLEBUTTONNAVIGATION \"") + name + "\"";
        QVERIFY(run(*w, disable.constData()));
        QStringList expected = everything;
        // Only the named button turns off; the other nine keep their state.
        expected.removeOne(button->objectName());
        QCOMPARE(enabledOnes(), expected);
        // Names are compared exactly.
        QVERIFY(run(*w, (QByteArray("ENABLEBUTTONNAVIGATION \"") + QByteArray(name).toLower() + "\"").constData()));
        QCOMPARE(enabledOnes(), expected);
        // With the exact name the button comes back, and all ten are enabled again for the next
        // name.
        QVERIFY(run(*w, (QByteArray("ENABLEBUTTONNAVIGATION \"") + name + "\"").constData()));
        QCOMPARE(enabledOnes(), everything);
    }
    // Back and Forward have no name.
    QVERIFY(run(*w, "DISABLEBUTTONNAVIGATION \"BUTTON_BACK\"-@-DISABLEBUTTONNAVIGATION \"BUTTON_NEXT\""));
    // The unknown names are ignored without an error box and change no button.
    QCOMPARE(enabledOnes(), everything);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::menuItemCommands()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, menuSettings());
    // Two menus, from the two captions of the [GERAL] section.
    QCOMPARE(w->bookMenuBar()->actions().size(), 2);
    QCOMPARE(captions(*w, 0), (QStringList{"Um", "Dois", "Três"}));

    // Disables the item that holds the sub-menu, then its second sub-item by the three-part
    // address.
    QVERIFY(run(*w, "DISABLEMENUITEM \"MENUx0_1\"-@-DISABLEMENUITEM \"MENUx0_1_1\""));
    QVERIFY(!menuItem(*w, 0, 1)->isEnabled());
    QVERIFY(!menuItem(*w, 0, 1)->menu()->actions().at(1)->isEnabled());
    // Disabling the parent leaves its sub-items' own states as they were.
    QVERIFY(menuItem(*w, 0, 1)->menu()->actions().at(0)->isEnabled());
    QVERIFY(menuItem(*w, 0, 0)->isEnabled());

    QVERIFY(run(*w, "ENABLEMENUITEM \"MENUx0_1\""));
    QVERIFY(menuItem(*w, 0, 1)->isEnabled());
    // Enabling the parent does not enable the sub-item that was disabled on its own.
    QVERIFY(!menuItem(*w, 0, 1)->menu()->actions().at(1)->isEnabled());

    QVERIFY(run(*w, "RENAMEMENUITEM \"MENUx0_0\"==\"&Abrir o livro\""));
    QCOMPARE(menuItem(*w, 0, 0)->text(), QStringLiteral("&Abrir o livro"));
    // Renaming changes only the text; the object name, which DESABILITARMENU looks for, stays.
    QCOMPARE(menuItem(*w, 0, 0)->objectName(), QStringLiteral("MENUx0_0"));
    // Without "==" and a new text, the item's text becomes empty.
    QVERIFY(run(*w, "RENAMEMENUITEM \"MENUx1_0\""));
    QCOMPARE(menuItem(*w, 1, 0)->text(), QString());

    // Addresses are positions: once the second item is gone, the third one
    // is the second.
    QVERIFY(run(*w, "DELETEMENUITEM \"MENUx0_1\"-@-DISABLEMENUITEM \"MENUx0_1\""));
    QCOMPARE(captions(*w, 0), (QStringList{"Abrir o livro", "Três"}));
    QVERIFY(!menuItem(*w, 0, 1)->isEnabled());
    // Object names stay with their items, so position 1 now holds the item made as MENUx0_2.
    QCOMPARE(menuItem(*w, 0, 1)->objectName(), QStringLiteral("MENUx0_2"));

    // Addresses with neither one nor two "_" do nothing.
    QVERIFY(run(*w, "DISABLEMENUITEM \"MENUx0\"-@-DELETEMENUITEM \"MENUx0_0_0_0\"-@-DELETEMENUITEM"));
    QCOMPARE(captions(*w, 0), (QStringList{"Abrir o livro", "Três"}));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::menuItemErrors()
{
    // Disable and enable report the bad index in the text, e.g. "(9)" for item 9 of three and
    // "(5)" for menu 5 of two; renaming a sub-item of an item without any, and deleting past the
    // end, give "Menu index out of range"; a word in place of a number is not a valid integer.
    const std::pair<const char*, const char*> cases[] = {
        {"DISABLEMENUITEM \"MENUx0_9\"", "List index out of bounds (9)"},
        {"ENABLEMENUITEM \"MENUx5_0\"", "List index out of bounds (5)"},
        {"RENAMEMENUITEM \"MENUx0_0_0\"==\"x\"", "Menu index out of range"}, // an item without sub-items
        {"DISABLEMENUITEM \"MENUx0_1_7\"", "List index out of bounds (7)"},
        {"DELETEMENUITEM \"MENUx0_9\"", "Menu index out of range"},
        {"DELETEMENUITEM \"MENUx0_1_2\"", "Menu index out of range"},
        {"DISABLEMENUITEM \"MENUx0_um\"", "'um' is not a valid integer value"},
    };

    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, menuSettings());
    for (const auto& [command, error] : cases) {
        // Cleared for every case so each error is counted on its own.
        dialogs.shown.clear();
        // A message after the failing command shows whether the run stopped there.
        const QByteArray actions = QByteArray(command) + "-@-MESSAGE \"depois\"==\"do erro\"";
        QVERIFY2(!run(*w, actions.constData()), command);
        QCOMPARE(dialogs.errors(), QStringList{error});
        QVERIFY2(dialogs.ofKind(Dialogs::Kind::Message).isEmpty(), command);
        // All cases share one window, so these checks also prove that no earlier case changed the
        // menu.
        QCOMPARE(captions(*w, 0), (QStringList{"Um", "Dois", "Três"}));
        QCOMPARE(menuItem(*w, 0, 1)->menu()->actions().size(), 2);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(menuItem(*w, 0, i)->isEnabled(), command);
    }
}

void TestActions::menuItemErrorsWithoutMenuBar()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    // Without a menu bar even index 0 fails, and both commands give the same text.
    QVERIFY(!run(*w, "DISABLEMENUITEM \"MENUx0_9\""));
    QVERIFY(!run(*w, "DELETEMENUITEM \"MENUx0_0\""));
    QCOMPARE(dialogs.errors(), (QStringList{"Menu index out of range", "Menu index out of range"}));
    QVERIFY(w->bookMenuBar()->actions().isEmpty());
}

void TestActions::disabledMenuItemRunsNothing()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, menuSettings());

    QVERIFY(run(*w, "DISABLEMENUITEM \"MENUx0_0\""));
    // trigger() is what a click does; on the disabled item no message appears.
    menuItem(*w, 0, 0)->trigger();
    QVERIFY(dialogs.shown.isEmpty());

    QVERIFY(run(*w, "ENABLEMENUITEM \"MENUx0_0\""));
    // Enabled again, the item runs its configured action, a message whose text is "primeiro".
    menuItem(*w, 0, 0)->trigger();
    const auto shown = dialogs.ofKind(Dialogs::Kind::Message);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("primeiro"));
}

void TestActions::desabilitarMenuDisablesTheNamedItem()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, menuSettings());

    // DESABILITARMENU finds items by object name rather than position, sub-items too, in either
    // letter case of the command.
    QVERIFY(run(*w, "DESABILITARMENU \"MENUx0_2\"-@-desabilitarmenu \"MENUx0_1_0\""));
    QVERIFY(menuItem(*w, 0, 0)->isEnabled());
    QVERIFY(menuItem(*w, 0, 1)->isEnabled());
    QVERIFY(!menuItem(*w, 0, 2)->isEnabled());
    QVERIFY(!menuItem(*w, 0, 1)->menu()->actions().at(0)->isEnabled());
    QVERIFY(menuItem(*w, 0, 1)->menu()->actions().at(1)->isEnabled());

    // Names, not positions: after a deletion the name still finds its item.
    QVERIFY(run(*w, "DELETEMENUITEM \"MENUx0_0\"-@-DESABILITARMENU \"MENUx0_1\""));
    // After item 0 is deleted, the item named MENUx0_1 sits at position 0 and is still found by
    // its name.
    QCOMPARE(menuItem(*w, 0, 0)->objectName(), QStringLiteral("MENUx0_1"));
    QVERIFY(!menuItem(*w, 0, 0)->isEnabled());

    // A name no item has, and an empty one, do nothing.
    QVERIFY(run(*w, "DESABILITARMENU \"MENUx7_7\"-@-DESABILITARMENU \"\""));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::printPreviewAndPageSetup()
{
    {
        // Without a page the browser refuses, and the run ends there.
        Book book;
        DialogRecorder dialogs;
        StartedWindow w(book.writePlain());
        // Each command fails here, so the first run stops before its message.
        QVERIFY(!run(w, "WEBPRINTPREVIEW()-@-MESSAGE \"n\xe3o\"==\"chega\""));
        QVERIFY(!run(w, "WEBPAGESETUP()"));
        QCOMPARE(dialogs.errors().size(), 2);
        // Only the two error boxes were shown.
        QCOMPARE(dialogs.shown.size(), 2);
    }
    Book book;
    addPages(book);
    DialogRecorder dialogs(0); // the reader closes each dialog
    auto w = openBook(book, testsupport::defaultSettings(), Wait::ForIndexPage);
    // With the index page loaded, both dialogs open, and the lower-case command works as well.
    QVERIFY(run(*w, "WEBPRINTPREVIEW()-@-WEBPAGESETUP()-@-webprintpreview()"));
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::PrintPreview).size(), 2);
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::PageSetup).size(), 1);
    QVERIFY(dialogs.errors().isEmpty());
}

void TestActions::desktopCommandsGoThroughTheShell()
{
    Book book;
    addPages(book);
    // The content only needs to exist; the command below spells the path in other letter case to
    // check the case-blind look-up.
    book.addPage("docs/Manual.pdf", "%PDF-1.4");
    book.addPage("tools/run.sh", "#!/bin/sh\n");
    // The owner may execute the script, and the command below expects it started as a program.
    QVERIFY(QFile::setPermissions(book.pagePath("tools/run.sh"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    RecordingShell shell;
    // Desktop requests go to the recording shell while scoped lives, and are checked from its list
    // of calls.
    ScopedShell scoped(&shell);

    // The "[dir]" placeholder is written in two letter cases, and the document's path differs in
    // case from the file on disk.
    QVERIFY(run(*w, "WEBLINK \"www.example.org/livro?p=1\"-@-SENDEMAIL \"autor@example.org\""
                    "-@-EXECUTEOROPENFILE \"[dir]DOCS\\manual.PDF\"==\"ignorado\""
                    "-@-EXECUTEOROPENFILE \"[Dir]tools\\run.sh\"==\"um \"dois tr\xeas\" [Dir]\""));
    QCOMPARE(shell.calls.size(), 4);
    QCOMPARE(shell.calls[0].kind, RecordingShell::Kind::OpenUrl);
    // A bare address gets the http scheme.
    QCOMPARE(shell.calls[0].url, QUrl("http://www.example.org/livro?p=1"));
    QCOMPARE(shell.calls[1].kind, RecordingShell::Kind::OpenUrl);
    // An e-mail address becomes a mailto URL.
    QCOMPARE(shell.calls[1].url, QUrl("mailto:autor@example.org"));
    QCOMPARE(shell.calls[2].kind, RecordingShell::Kind::OpenDocument);
    // A document is opened and the text after "==" is not passed on.
    QCOMPARE(QFileInfo(shell.calls[2].path), QFileInfo(book.pagePath("docs/Manual.pdf")));
    QCOMPARE(shell.calls[3].kind, RecordingShell::Kind::StartProgram);
    // QFileInfo compares the files rather than the strings, so separators and the placeholder's
    // expansion need not match as text.
    QCOMPARE(QFileInfo(shell.calls[3].program), QFileInfo(book.pagePath("tools/run.sh")));
    // The placeholder is replaced in the file only.
    QCOMPARE(shell.calls[3].arguments, (QStringList{"um", "dois três", "[Dir]"}));

    // A target that cannot be opened is not reported, and the run goes on.
    shell.result = false;
    // The fifth call is the link: the failed open gave no error box and did not stop the run.
    QVERIFY(run(*w, "EXECUTEOROPENFILE \"[Dir]nada.exe\"-@-WEBLINK \"x\""));
    QCOMPARE(shell.calls.size(), 5);
    // "x" alone also gets the http scheme.
    QCOMPARE(shell.calls.last().url, QUrl("http://x"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::executeOrOpenFileRunsABookScript()
{
    Book book;
    addPages(book);
    // The script writes each argument between brackets on a line of its own, so splitting and
    // quoting can be read from its output.
    book.addPage("bin/args.sh", "#!/bin/sh\n"
                                "out=\"$(dirname \"$0\")/args.txt\"\n"
                                "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out.tmp\"\n"
                                "mv \"$out.tmp\" \"$out\"\n");
    QVERIFY(QFile::setPermissions(book.pagePath("bin/args.sh"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());

    // The argument text has a quoted group, an escaped quote and shell characters; the output
    // shows how each arrives at the program.
    QVERIFY(run(*w, "EXECUTEOROPENFILE \"[Dir]bin\\args.sh\"==\"um \"dois tr\xeas\" a\\\"b ;rm -rf x $(id)\""));
    QFile out(book.pagePath("bin/args.txt"));
    // The program writes its file under another name and renames it.
    QFileSystemWatcher folder({book.pagePath("bin")});
    // Waits on changes of the folder until the renamed file exists, so a half-written file is
    // never read.
    QVERIFY(testsupport::waitFor(&folder, &QFileSystemWatcher::directoryChanged, [&] { return out.exists(); }));
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Split only at blanks outside quotes: "a\"b" arrives as a"b, and ";rm", "-rf" and "$(id)"
    // come through unchanged, one argument each.
    QCOMPARE(QString::fromUtf8(out.readAll()),
             QStringLiteral("[um]\n[dois três]\n[a\"b]\n[;rm]\n[-rf]\n[x]\n[$(id)]\n"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestActions::startupActionsRunBeforeTheIndexPage()
{
    Book book; // no pages: the index page is missing
    auto lines = testsupport::defaultSettings();
    lines[51] = "MESSAGE \"In\xed" "cio\"==\"Bem-vindo\"-@-APPLICATIONTITLE \"Outro t\xedtulo\"";
    DialogRecorder dialogs;
    StartedWindow w(book.write(lines));
    // The first box is the start-up message; the second is the missing-index box, which comes only
    // after the actions ran.
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[0].kind, Dialogs::Kind::Message);
    QCOMPARE(dialogs.shown[0].caption, QStringLiteral("Início"));
    QCOMPARE(dialogs.shown[1].kind, Dialogs::Kind::Message);
    QCOMPARE(dialogs.shown[1].caption, QStringLiteral("Palomith"));
    // The title set by the actions stays after start-up ends.
    QCOMPARE(w.windowTitle(), QStringLiteral("Outro título"));
    // With no index page, start-up ends the program.
    QVERIFY(w.endedAtStart());
}

void TestActions::failingStartupActionStopsStartup()
{
    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    // The first command fails because this book has no menu bar; the message after it never runs.
    lines[51] = "DISABLEMENUITEM \"MENUx0_9\"-@-MESSAGE \"n\xe3o\"==\"chega\"";
    DialogRecorder dialogs;
    StartedWindow w(book.write(lines));
    QCOMPARE(dialogs.errors(), QStringList{"Menu index out of range"});
    QVERIFY(dialogs.ofKind(Dialogs::Kind::Message).isEmpty());
    // A failing action does not end the program; it stops start-up before the index page is looked
    // up, so no URL is set.
    QVERIFY(!w.endedAtStart());
    QVERIFY(w.webView()->url().isEmpty());

    // A navigation of our own: had start-up opened the index page, it would
    // have come first.
    QSignalSpy navigations(w.webView(), &WebView::navigationRequested);
    w.webView()->navigate(pageUrl(book, "data/other.htm"));
    QVERIFY(waitForLoaded(w, pageUrl(book, "data/other.htm")));
    QCOMPARE(navigations.first().at(0).toUrl(), pageUrl(book, "data/other.htm"));
    // The history holds only the page loaded here.
    QVERIFY(!w.webView()->canGoBack()); // the only entry of the history
}

void TestActions::applicationExitAmongStartupActions()
{
    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    // The exit is the first of the start-up actions, with a message after it.
    lines[51] = "APPLICATIONEXIT()-@-MESSAGE \"n\xe3o\"==\"chega\"";
    DialogRecorder dialogs;
    StartedWindow w(book.write(lines));
    // The exit ends start-up silently: no box, a hidden window and no page requested.
    QVERIFY(w.endedAtStart());
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!w.isVisible());
    QVERIFY(w.webView()->url().isEmpty());
}

PALOMITH_TEST_MAIN(TestActions)
#include "tst_actions.moc"
