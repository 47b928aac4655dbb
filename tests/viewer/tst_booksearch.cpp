// Search across the book: the index built off the GUI thread, the hits
// listed with title and snippet, and a chosen hit opened and highlighted.

#include "testsupport.h"

#include "viewer/booksearch.h"
#include "viewer/findbar.h"
#include "viewer/searchpanel.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <future>
#include <thread>

using namespace testsupport;

// Covers the hit label markup, the background index build, and the path from a search in the panel
// to a highlighted match on the opened page.
class TestBookSearch : public QObject {
    Q_OBJECT
private slots:
    void hitText_data();
    void hitText();
    void indexIsBuiltOffTheGuiThread();
    void chosenHitOpensAndHighlights();
};

void TestBookSearch::hitText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");

    // Offset and length count UTF-8 bytes of the snippet: "A " is 2 bytes and "instalação" is 12,
    // because ç and ã take 2 bytes each.
    QTest::newRow("accented match") << "Instalação" << "A instalação é simples" << 2 << 12
                                    << "<b>Instalação</b><br>A <b>instalação</b> é simples";
    QTest::newRow("markup in the text is escaped")
        << "a<b>&c" << "x <script> & y" << 2 << 8 << "<b>a&lt;b&gt;&amp;c</b><br>x <b>&lt;script&gt;</b> &amp; y";
    // An empty title falls back to the path, and a zero-length match still writes an empty bold
    // pair at the start.
    QTest::newRow("no title: the path") << "" << "texto" << 0 << 0 << "<b>data/p.htm</b><br><b></b>texto";
    // An offset of 10 in a 3-byte snippet leaves the text whole and puts the empty bold pair at
    // its end.
    QTest::newRow("offsets past the end") << "T" << "abc" << 10 << 5 << "<b>T</b><br>abc<b></b>";
}

void TestBookSearch::hitText()
{
    QFETCH(QString, title);
    QFETCH(QString, snippet);
    QFETCH(int, offset);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QCOMPARE(SearchPanel::hitText(title, QStringLiteral("data/p.htm"), snippet.toStdString(), std::size_t(offset),
                                  std::size_t(length)),
             expected);
}

void TestBookSearch::indexIsBuiltOffTheGuiThread()
{
    // The source reports its first page and then waits until the test lets
    // it go: the progress can only arrive while the build is still under
    // way if the GUI thread's event loop runs beside it.
    std::promise<void> release;
    // Shared so the builder lambda can hold its own copy and block on it from another thread.
    std::shared_future<void> released = release.get_future().share();
    std::thread::id builderThread;
    BookSearch search([&, released](const palomith::IndexBuildControl& control) -> std::optional<palomith::SearchIndex> {
        builderThread = std::this_thread::get_id();
        // One of two pages done, which the progress signal reports as 50 percent.
        control.progress(1, 2);
        released.wait();
        control.progress(2, 2);
        // The query "acao" must match "Ação" on page a.htm: accents are ignored, and b.htm does
        // not match.
        return palomith::buildSearchIndex({{"a.htm", "<title>A</title>Ação"}, {"b.htm", "<p>nada</p>"}});
    });
    QSignalSpy progress(&search, &BookSearch::progress);
    QSignalSpy ready(&search, &BookSearch::ready);

    search.build();
    QVERIFY(waitForCount(progress, 1));
    QCOMPARE(progress.at(0).at(0).toInt(), 50);
    QVERIFY(builderThread != std::this_thread::get_id());
    QVERIFY(search.isBuilding());
    QVERIFY(!search.isReady());
    // While the build is under way, find returns no hits instead of waiting for the index.
    QCOMPARE(search.find(QStringLiteral("acao")).hits.size(), std::size_t(0));

    // Unblocks the builder so it can report 2 of 2 and return the index.
    release.set_value();
    QVERIFY(waitForCount(ready, 1));
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QVERIFY(search.isReady());
    const palomith::SearchResults results = search.find(QStringLiteral("acao"));
    QCOMPARE(results.hits.size(), std::size_t(1));
    QCOMPARE(results.hits[0].path, std::string("a.htm"));
}

void TestBookSearch::chosenHitOpensAndHighlights()
{
    Book book;
    book.addPage(QStringLiteral("data/index.htm"),
                 QStringLiteral("<html><head><meta charset='utf-8'><title>Início</title></head>"
                                "<body><p>Bem-vindo ao livro.</p></body></html>"));
    book.addPage(QStringLiteral("data/outro.htm"),
                 QStringLiteral("<html><head><meta charset='utf-8'><title>Outro</title></head>"
                                "<body><p>Nada aqui sobre isso.</p></body></html>"));
    book.addPage(QStringLiteral("data/livro.htm"),
                 QStringLiteral("<html><head><meta charset='utf-8'><title>Livro</title></head>"
                                "<body><p>Uma ação do livro.</p></body></html>"));
    {
        // A page written on Windows, in Windows-1252.
        QVERIFY(QDir().mkpath(book.pagePath(QStringLiteral("data/capitulos"))));
        QFile f(book.pagePath(QStringLiteral("data/capitulos/instalacao.htm")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The title and the word are written as single raw bytes, not UTF-8, so they decode
        // correctly only through the declared charset.
        f.write("<html><head><meta charset='windows-1252'><title>A \xc1rvore</title></head>"
                "<body><p>Antes de tudo, a A\xc7\xc3O do programa.</p></body></html>");
    }
    Viewer viewer(book);
    QVERIFY(viewer.waitForLoad(1));
    // Activation comes first so that the key shortcut below reaches the window.
    viewer.window().activateWindow();
    QVERIFY(testsupport::waitForActive(&viewer.window()));

    // Ctrl+Shift+F opens the search panel.
    QTest::keyClick(viewer.web()->pageWidget(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    SearchPanel* panel = viewer.window().searchPanel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    // The spy is made before the search starts so the hitsShown signal cannot be missed.
    QSignalSpy shown(panel, &SearchPanel::hitsShown);
    auto* field = part<QLineEdit>(panel, objectname::searchField);
    QVERIFY(field);
    field->setText(QStringLiteral("acao"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitForCount(shown, 1));
    QCOMPARE(shown.at(0).at(0).toInt(), 2); // the Windows-1252 page and the UTF-8 one

    auto* hits = part<QListWidget>(panel, objectname::searchHits);
    // Each hit is a QLabel set as the row's item widget; row 0 is the Windows-1252 page and row 1
    // is livro.htm.
    auto* label = qobject_cast<QLabel*>(hits->itemWidget(hits->item(0)));
    QVERIFY(label);
    QVERIFY2(label->text().startsWith(QStringLiteral("<b>A Árvore</b><br>")), qPrintable(label->text()));
    QVERIFY2(label->text().contains(QStringLiteral("a <b>AÇÃO</b> do")), qPrintable(label->text()));
    auto* second = qobject_cast<QLabel*>(hits->itemWidget(hits->item(1)));
    QVERIFY(second);
    QVERIFY2(second->text().contains(QStringLiteral("Uma <b>ação</b> do livro")), qPrintable(second->text()));

    // The spy is made before the hit is opened, because the find runs after the new page loads.
    QSignalSpy found(viewer.web(), &WebView::findFinished);
    hits->setFocus();
    // Return on the list opens the current row, the first hit.
    QTest::keyClick(hits, Qt::Key_Return);
    QVERIFY(viewer.waitForLoad(2));
    QCOMPARE(viewer.web()->url(), QUrl::fromLocalFile(book.pagePath(QStringLiteral("data/capitulos/instalacao.htm"))));
    QVERIFY(waitForCount(found, 1));
    const auto result = found.last().at(0).value<FindResult>();
    // The highlight searches for the word as the page spells it, in capitals, and finds its single
    // match and makes it the active one.
    QCOMPARE(result.text, QStringLiteral("AÇÃO"));
    QCOMPARE(result.matchCount, 1);
    QCOMPARE(result.activeMatch, 1);
    QVERIFY(viewer.window().findBar()->isVisible());
}

PALOMITH_TEST_MAIN(TestBookSearch)
#include "tst_booksearch.moc"
