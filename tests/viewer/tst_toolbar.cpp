// The tool-bar buttons on the real window and the real web engine: Home,
// Back, Forward, Refresh, Stop, Select all, Copy, Print, Exit and About.

#include "testsupport.h"
#include "core/settings.h"

#include "viewer/aboutbox.h"
#include "viewer/bookwindow.h"
#include "viewer/webview.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using testsupport::Book;
using testsupport::Button;
using testsupport::StartedWindow;
using testsupport::DialogRecorder;

namespace {

// Text of the index page's only paragraph; the copy test compares both the page's trimmed
// selection and the trimmed clipboard text against it.
const QString kIndexText = QStringLiteral("Texto da página inicial");

// Every page built here runs a script that stores a new random number in window.loadMark on each
// load, so a test can tell a real reload from a document only scrolled by reading the mark before
// and after.
QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><p>%2</p>"
                          "<script>window.loadMark = Math.random();</script></body></html>")
        .arg(title, body);
}

// A book with an index page and two more pages in its page folder.
void addPages(Book& book)
{
    book.addPage("data/index.htm", page("Índice", kIndexText));
    book.addPage("data/other.htm", page("Outra", "Outra página"));
    book.addPage("data/alt.htm", page("Alternativa", "Página alternativa"));
}

// Book pages are shown under their file URL, so this is the address every wait and comparison in
// the tests expects for a page.
QUrl pageUrl(const Book& book, const QString& relative)
{
    return QUrl::fromLocalFile(book.pagePath(relative));
}

// Runs a script on the shown page and waits for its answer.
QVariant evaluate(WebView* web, const QString& script)
{
    return testsupport::evaluate(web, script);
}

// Opens the window on the book and, unless told otherwise, waits until the
// index page has loaded.
std::unique_ptr<StartedWindow> openBook(Book& book, const std::vector<std::string>& lines,
                                             bool waitForIndex = true)
{
    auto w = std::make_unique<StartedWindow>(book.write(lines));
    w->show();
    // A failed wait only warns and the test goes on; its own checks then fail if they needed the
    // page.
    if (waitForIndex && !testsupport::waitForPage(w->webView(), pageUrl(book, "data/index.htm")))
        qWarning("the index page did not load");
    return w;
}

bool waitForLoaded(StartedWindow& w, const QUrl& url)
{
    return testsupport::waitForPage(w.webView(), url);
}

} // namespace

class TestToolbar : public QObject {
    Q_OBJECT
private slots:
    void home_data();
    void home();
    void homeWithBadBooleanNavigatesNowhere();
    void backAndForwardFollowTheHistory();
    void refresh_data();
    void refresh();
    void refreshWithStylingGoesToTheLastAddress();
    void stopEndsTheLoading();
    void selectAllThenCopyPutsThePageTextOnTheClipboard();
    void selectAllAndCopyWithoutPageDoNothing();
    void printWithDialogShowsThePrintDialog();
    void printWithoutDialogNeedsAPrinter();
    void exitClosesTheWindow();
    void about_data();
    void about();
    void aboutWithBadNameSizeShowsNoBox();
};

void TestToolbar::home_data()
{
    QTest::addColumn<QString>("altHomeOn");
    QTest::addColumn<QString>("altHomePath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("alternate off, no path") << "0" << "" << "data/index.htm";
    QTest::newRow("alternate on with path") << "1" << "C:\\Livro\\data\\alt.htm" << "data/alt.htm";
    QTest::newRow("alternate True with path") << "True" << "D:\\Outro\\data\\alt.htm" << "data/alt.htm";
    QTest::newRow("alternate on, empty path") << "true" << "" << "data/index.htm";
    QTest::newRow("alternate off with path") << "false" << "C:\\Livro\\data\\alt.htm" << "data/index.htm";
    // A missing alternate page is still navigated to, and no dialog is shown for it.
    QTest::newRow("alternate page missing") << "1" << "C:\\Livro\\data\\nowhere.htm" << "data/nowhere.htm";
}

void TestToolbar::home()
{
    QFETCH(QString, altHomeOn);
    QFETCH(QString, altHomePath);
    QFETCH(QString, expected);

    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    // Settings are a list of lines by position; entries 80 and 81 receive the alternate-home flag
    // and path from the row.
    lines[80] = altHomeOn.toStdString();
    lines[81] = altHomePath.toStdString();
    DialogRecorder dialogs;
    StartedWindow w(book.write(lines));
    // Start-up has opened the index page; what follows is Home's own.
    QVERIFY(waitForLoaded(w, pageUrl(book, "data/index.htm")));
    // The spy is made after the start-up load has finished, so its first entry can only come from
    // Home.
    QSignalSpy navigations(w.webView(), &WebView::navigationRequested);

    testsupport::button(&w, Button::Home)->trigger();
    QVERIFY(testsupport::waitForCount(navigations, 1));
    // The first argument of navigationRequested is the address asked for; it is compared before
    // the load completes.
    QCOMPARE(navigations.first().at(0).toUrl(), pageUrl(book, expected));
    QVERIFY(waitForLoaded(w, pageUrl(book, expected)));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestToolbar::homeWithBadBooleanNavigatesNowhere()
{
    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    // "sim" is not among the accepted boolean spellings.
    lines[80] = "sim";
    lines[81] = "C:\\Livro\\data\\alt.htm";
    DialogRecorder dialogs;
    auto w = openBook(book, lines);
    QSignalSpy navigations(w->webView(), &WebView::navigationRequested);

    testsupport::button(w, Button::Home)->trigger();
    // The recorder exists from before start-up and holds exactly this one error. So start-up read
    // the bad value without complaint, and only pressing Home reports it.
    QCOMPARE(dialogs.errors(), QStringList{"'sim' is not a valid boolean value"});

    // A navigation of our own: had Home started one, it would come first.
    w->webView()->navigate(pageUrl(book, "data/other.htm"));
    QVERIFY(waitForLoaded(*w, pageUrl(book, "data/other.htm")));
    QVERIFY(!navigations.isEmpty());
    QCOMPARE(navigations.first().at(0).toUrl(), pageUrl(book, "data/other.htm"));
}

void TestToolbar::backAndForwardFollowTheHistory()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    const QUrl index = pageUrl(book, "data/index.htm");
    const QUrl other = pageUrl(book, "data/other.htm");
    const QUrl alt = pageUrl(book, "data/alt.htm");

    // Right after start-up only the index is in the history, so both buttons must turn off; the
    // wait allows for the window updating them after the load.
    QVERIFY(testsupport::waitForEnabled(testsupport::button(w, Button::Back), false));
    QVERIFY(testsupport::waitForEnabled(testsupport::button(w, Button::Forward), false));

    w->webView()->navigate(other);
    QVERIFY(waitForLoaded(*w, other));
    w->webView()->navigate(alt);
    QVERIFY(waitForLoaded(*w, alt));
    QVERIFY(testsupport::waitForEnabled(testsupport::button(w, Button::Back), true));
    // New navigations at the end of the history leave nothing to go forward to.
    QVERIFY(!testsupport::button(w, Button::Forward)->isEnabled());

    testsupport::button(w, Button::Back)->trigger();
    QVERIFY(waitForLoaded(*w, other));
    QVERIFY(testsupport::waitForEnabled(testsupport::button(w, Button::Forward), true));
    QVERIFY(testsupport::button(w, Button::Back)->isEnabled());

    testsupport::button(w, Button::Back)->trigger();
    QVERIFY(waitForLoaded(*w, index));
    // At the oldest entry Back turns off, while Forward stays on with two pages ahead.
    QVERIFY(testsupport::waitForEnabled(testsupport::button(w, Button::Back), false));
    QVERIFY(testsupport::button(w, Button::Forward)->isEnabled());

    testsupport::button(w, Button::Forward)->trigger();
    QVERIFY(waitForLoaded(*w, other));
    testsupport::button(w, Button::Forward)->trigger();
    QVERIFY(waitForLoaded(*w, alt));
    QVERIFY(testsupport::waitForEnabled(testsupport::button(w, Button::Forward), false));
    QVERIFY(testsupport::button(w, Button::Back)->isEnabled());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestToolbar::refresh_data()
{
    // With either styling flag on, Refresh goes to the last navigated address; with both off it
    // reloads the shown one. The spaced name holds a '%' and spaces that must be escaped in a URL.
    // The last row holds characters outside Windows-1252.
    QTest::addColumn<QString>("scrollbarColours");
    QTest::addColumn<QString>("bodyBorder");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("toLastUrl");

    const QString plain = QStringLiteral("data/index.htm");
    const QString spaced = QStringLiteral("data/página 100% com espaço.htm");
    QTest::newRow("no styling: reload") << "0" << "0" << plain << false;
    QTest::newRow("scroll-bar colours: last address") << "1" << "0" << plain << true;
    QTest::newRow("body border: last address") << "0" << "1" << plain << true;
    QTest::newRow("last address with spaces and accents") << "1" << "1" << spaced << true;
    QTest::newRow("reload with spaces and accents") << "0" << "0" << spaced << false;
    // A name the book's 8-bit texts cannot hold.
    QTest::newRow("last address beyond Windows-1252") << "1" << "0" << QStringLiteral("data/página 日本 €.htm") << true;
}

void TestToolbar::refresh()
{
    QFETCH(QString, scrollbarColours);
    QFETCH(QString, bodyBorder);
    QFETCH(QString, shown);
    QFETCH(bool, toLastUrl);

    Book book;
    addPages(book);
    // The row's page is added on top of the three standard ones.
    book.addPage(shown, page("Mostrada", "Página mostrada"));
    auto lines = testsupport::defaultSettings();
    // Entries 24 and 33 receive the scroll-bar colour flag and the body border flag.
    lines[24] = scrollbarColours.toStdString();
    lines[33] = bodyBorder.toStdString();
    DialogRecorder dialogs;
    auto w = openBook(book, lines);
    const QUrl target = pageUrl(book, shown);
    // For the plain rows the index is already shown; only the other names need a navigation.
    if (w->webView()->url() != target) {
        w->webView()->navigate(target);
        QVERIFY(waitForLoaded(*w, target));
    }
    // lastUrl is kept from the last navigation; it is copied now to prove the hash change below
    // leaves it alone.
    const std::string lastUrl = w->fields().lastUrl;

    // The page moves to an anchor: the shown address changes, the last
    // navigated one does not.
    const QVariant mark = evaluate(w->webView(), "location.hash = 'fim'; window.loadMark");
    QVERIFY(testsupport::waitFor(w->webView(), &WebView::urlChanged,
                                 [&] { return w->webView()->url().fragment() == QLatin1String("fim"); }));
    QCOMPARE(w->fields().lastUrl, lastUrl);

    // Made just before Refresh, so one loadFinished here is the refresh's own load.
    QSignalSpy loads(w->webView(), &WebView::loadFinished);
    testsupport::button(w, Button::Refresh)->trigger();
    // Either way the page is loaded afresh.
    QVERIFY(testsupport::waitForCount(loads, 1));
    // Also waits for loadEnded with loading stopped, so the mark and address below are read from
    // the settled page.
    QVERIFY(testsupport::waitFor(w->webView(), &WebView::loadEnded, [&] { return !w->webView()->isLoading(); }));
    // A different mark means the page script ran again, so the document was loaded anew.
    QVERIFY(evaluate(w->webView(), "window.loadMark") != mark);
    // Worked case: with both flags off the shown address target#fim is reloaded and keeps its
    // fragment. With a flag on the window goes to lastUrl, which was copied before the hash
    // change, so the result is target with no fragment.
    QUrl expected = target;
    if (!toLastUrl)
        expected.setFragment(QStringLiteral("fim"));
    QCOMPARE(w->webView()->url(), expected);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestToolbar::refreshWithStylingGoesToTheLastAddress()
{
    // A frame that loads after its page: its address is the last one.
    Book book;
    addPages(book);
    // The index is given again as a page holding only an empty frame with id f.
    book.addPage("data/index.htm", "<html><body><iframe id='f'></iframe></body></html>");
    auto lines = testsupport::defaultSettings();
    lines[palomith::line::body_border_on] = "1";
    DialogRecorder dialogs;
    auto w = openBook(book, lines);
    const QUrl other = pageUrl(book, "data/other.htm");
    QSignalSpy navigations(w->webView(), &WebView::navigationRequested);
    // Setting the frame's src from script starts a frame navigation; the trailing 0 gives the
    // script a plain value to return.
    evaluate(w->webView(), "document.getElementById('f').src = 'other.htm'; 0");
    QVERIFY(testsupport::waitForCount(navigations, 1));
    QCOMPARE(navigations.first().at(0).toUrl(), other);
    // The frame's navigation becomes lastUrl, though the main page is still the index.
    QCOMPARE(QString::fromStdString(w->fields().lastUrl), other.toString());

    testsupport::button(w, Button::Refresh)->trigger();
    // With the body border on, Refresh loads the frame's address, other.htm, as the main page.
    QVERIFY(testsupport::waitForPage(w->webView(), other));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestToolbar::stopEndsTheLoading()
{
    // A server that accepts connections and never answers keeps the page
    // loading until it is stopped.
    QTcpServer server;
    // Listens on a port chosen by the system on the loopback address.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // Accepted sockets are only kept, never read or written, so every request stays without an
    // answer. As children of the server they are deleted with it.
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* s = server.nextPendingConnection())
            held.append(s);
    });

    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    // Both spies start before the slow navigation; loadEnded without a matching loadFinished marks
    // a load that did not complete.
    QSignalSpy finished(w->webView(), &WebView::loadFinished);
    QSignalSpy ended(w->webView(), &WebView::loadEnded);
    // slow.htm is never served, so this load cannot finish on its own.
    w->webView()->navigate(QUrl(QStringLiteral("http://127.0.0.1:%1/slow.htm").arg(server.serverPort())));
    QVERIFY(testsupport::waitFor(&server, &QTcpServer::newConnection, [&] { return !held.isEmpty(); }));
    QVERIFY(w->webView()->isLoading());
    // The index page's own end may still arrive; nothing else does. A load
    // that ended without completing a document was stopped.
    auto failedLoads = [&] { return ended.size() - finished.size(); };
    QCOMPARE(failedLoads(), 0);

    // Stop must end the load without a finished document: loadEnded comes once more than
    // loadFinished.
    testsupport::button(w, Button::Stop)->trigger();
    QVERIFY(testsupport::waitFor(w->webView(), &WebView::loadEnded, [&] { return failedLoads() == 1; }));
    QVERIFY(!w->webView()->isLoading());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestToolbar::selectAllThenCopyPutsThePageTextOnTheClipboard()
{
    Book book;
    addPages(book);
    DialogRecorder dialogs;
    auto w = openBook(book, testsupport::defaultSettings());
    // The clipboard first holds a known text, so a Copy that did nothing would be seen.
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    // As when the reader clicks the button: the window is the active one.
    w->activateWindow();
    QVERIFY(testsupport::waitForActive(w.get()));

    testsupport::button(w, Button::Copy)->trigger(); // nothing selected yet
    // Copy with nothing selected shows no dialog.
    QVERIFY(dialogs.shown.isEmpty());

    // The page reports its selection in its title, which the view signals.
    evaluate(w->webView(), "document.onselectionchange = function() {"
                           " document.title = 'sel:' + window.getSelection().toString().trim(); }; 0");
    // The title then reads sel: followed by the whole paragraph, trimmed of the whitespace the
    // selection carries.
    testsupport::button(w, Button::SelectAll)->trigger();
    QVERIFY(testsupport::waitForTitle(w->webView(), QStringLiteral("sel:") + kIndexText));
    QClipboard* clipboard = QGuiApplication::clipboard();
    testsupport::button(w, Button::Copy)->trigger();
    // The clipboard is checked each time dataChanged fires until its trimmed text equals the
    // paragraph.
    QVERIFY(testsupport::waitFor(clipboard, &QClipboard::dataChanged,
                                 [&] { return clipboard->text().trimmed() == kIndexText; }));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestToolbar::selectAllAndCopyWithoutPageDoNothing()
{
    Book book;
    DialogRecorder dialogs;
    // writePlain is given a book with no pages added, so there is no page to select in or copy
    // from.
    StartedWindow w(book.writePlain());
    w.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    testsupport::button(&w, Button::SelectAll)->trigger();
    testsupport::button(&w, Button::Copy)->trigger();
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
}

void TestToolbar::printWithDialogShowsThePrintDialog()
{
    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    // Entry 32 set to 1 makes Print show the dialog; the next test sets it to 0.
    lines[32] = "1";
    // The recorder answers each dialog with its answer value; 0 here cancels.
    DialogRecorder dialogs(0); // the reader cancels the dialog
    auto w = openBook(book, lines);
    const QString pdf = book.pagePath("impresso.pdf");
    // Output goes to a PDF file in the book's folder, so an accepted dialog writes a file instead
    // of reaching a printer.
    w->webView()->printer()->setOutputFormat(QPrinter::PdfFormat);
    w->webView()->printer()->setOutputFileName(pdf);

    testsupport::button(w, Button::Print)->trigger();
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::Print).size(), 1);
    // A cancelled dialog prints nothing.
    QVERIFY(!QFile::exists(pdf));

    // The reader confirms what the dialog shows: here, a file.
    dialogs.answer = 1;
    testsupport::button(w, Button::Print)->trigger();
    QCOMPARE(dialogs.ofKind(Dialogs::Kind::Print).size(), 2);
    // A file of nonzero size shows the page was written once the reader confirmed.
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(dialogs.errors().isEmpty());
}

void TestToolbar::printWithoutDialogNeedsAPrinter()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this system has a default printer; printing would really print");
    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    lines[32] = "0";
    DialogRecorder dialogs;
    auto w = openBook(book, lines);

    // Without a dialog and with no default printer, Print gives exactly one error whose text
    // mentions the printer.
    testsupport::button(w, Button::Print)->trigger();
    QVERIFY(dialogs.ofKind(Dialogs::Kind::Print).isEmpty());
    const QStringList errors = dialogs.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("printer")), qPrintable(errors.first()));
}

void TestToolbar::exitClosesTheWindow()
{
    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    // Entry 50 and a [GERAL] section with one MENU_0 entry are the settings under which the window
    // has a menu file on disk, as the check below requires.
    lines[50] = "1";
    lines.push_back("[GERAL]");
    lines.push_back("MENU_0=&Livro");
    DialogRecorder dialogs;
    auto w = openBook(book, lines);
    QVERIFY(w->isVisible());
    const QString menuFile = w->menuFilePath();
    QVERIFY(QFile::exists(menuFile));

    // Both checks follow the trigger with no wait, so Exit hides the window and removes the menu
    // file before trigger returns.
    testsupport::button(w, Button::Exit)->trigger();
    QVERIFY(!w->isVisible());
    QVERIFY(!QFile::exists(menuFile));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestToolbar::about_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("shownDescription");
    QTest::addColumn<QByteArray>("copyright");
    QTest::addColumn<QString>("shownCopyright");
    QTest::addColumn<QByteArray>("nameSize");
    QTest::addColumn<int>("shownNameSize");

    const QString before = QStringLiteral("anterior");
    QTest::newRow("three lines, copyright sign alone")
        << QByteArray("um<!>dois<!>tr\xeas") << "um\r\ndois\r\ntrês\r\n" << QByteArray("\xa9") << before
        << QByteArray("22") << 22;
    QTest::newRow("trailing separator, own copyright")
        << QByteArray("um<!>dois<!>") << "um\r\ndois\r\n" << QByteArray("\xa9 2024 Autor") << "© 2024 Autor"
        << QByteArray("14") << 14;
    QTest::newRow("empty line between, empty copyright")
        << QByteArray("a<!><!>b") << "a\r\n\r\nb\r\n" << QByteArray("") << "" << QByteArray("9") << 9;
    QTest::newRow("empty description, copyright sign twice")
        << QByteArray("") << "" << QByteArray("\xa9\xa9") << "©©" << QByteArray("8") << 8;
    QTest::newRow("separator alone") << QByteArray("<!>") << "\r\n" << QByteArray("(c)") << "(c)"
                                     << QByteArray("0") << 0;
}

void TestToolbar::about()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, shownDescription);
    QFETCH(QByteArray, copyright);
    QFETCH(QString, shownCopyright);
    QFETCH(QByteArray, nameSize);
    QFETCH(int, shownNameSize);

    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    lines[13] = "Sobre o Livro de Hist\xf3rias";
    lines[14] = "Hist\xf3rias do Ser\xe3o";
    lines[15] = "vers\xe3o 2.1";
    lines[16] = description.toStdString();
    lines[17] = "www.example.org/livro";
    lines[18] = "autor@example.org";
    lines[97] = copyright.toStdString();
    lines[98] = nameSize.toStdString();
    DialogRecorder dialogs;
    // The index load is not waited for; the About checks do not use the page.
    auto w = openBook(book, lines, false);
    // What the box held before stays where the book gives nothing new.
    testsupport::part<AboutBox>(w, objectname::aboutBox)->setCopyright(QStringLiteral("anterior"));

    testsupport::button(w, Button::About)->trigger();
    const auto shown = dialogs.ofKind(Dialogs::Kind::About);
    QCOMPARE(shown.size(), 1);
    // The dialog shown is the window's own AboutBox, found by its object name.
    QCOMPARE(shown.first().dialog, static_cast<QDialog*>(testsupport::part<AboutBox>(w, objectname::aboutBox)));
    QVERIFY(dialogs.errors().isEmpty());
    QCOMPARE(testsupport::part<AboutBox>(w, objectname::aboutBox)->captionTitle(), QStringLiteral("Sobre o Livro de Histórias"));
    QCOMPARE(testsupport::part<AboutBox>(w, objectname::aboutBox)->appName(), QStringLiteral("Histórias do Serão"));
    QCOMPARE(testsupport::part<AboutBox>(w, objectname::aboutBox)->appNameSize(), shownNameSize);
    QCOMPARE(testsupport::part<AboutBox>(w, objectname::aboutBox)->version(), QStringLiteral("versão 2.1"));
    QCOMPARE(testsupport::part<AboutBox>(w, objectname::aboutBox)->description(), shownDescription);
    QCOMPARE(testsupport::part<AboutBox>(w, objectname::aboutBox)->copyright(), shownCopyright);
    QCOMPARE(testsupport::part<AboutBox>(w, objectname::aboutBox)->link(), QStringLiteral("www.example.org/livro"));
    QCOMPARE(testsupport::part<AboutBox>(w, objectname::aboutBox)->email(), QStringLiteral("autor@example.org"));
}

void TestToolbar::aboutWithBadNameSizeShowsNoBox()
{
    Book book;
    addPages(book);
    auto lines = testsupport::defaultSettings();
    // "grande" cannot be read as the name size; pressing About reports it and shows no box.
    lines[98] = "grande";
    DialogRecorder dialogs;
    auto w = openBook(book, lines, false);

    testsupport::button(w, Button::About)->trigger();
    QVERIFY(dialogs.ofKind(Dialogs::Kind::About).isEmpty());
    QCOMPARE(dialogs.errors(), QStringList{"'grande' is not a valid integer value"});
}

PALOMITH_TEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
