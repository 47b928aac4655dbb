// Links written on Windows: other letter case, backslashes, and nothing
// outside the book folder.

#include "testsupport.h"

#include <QImage>
#include <QTemporaryDir>

using namespace testsupport;

// Each slot builds a book of pages in a temporary folder, opens it in a real viewer and checks
// which file a link or image address reaches.
class TestBookLinks : public QObject {
    Q_OBJECT
private slots:
    void linkOpensThePage_data();
    void linkOpensThePage();
    void imageWithOtherLetterCaseLoads();
};

// The page that every successful link in linkOpensThePage lands on; its title is the value most
// rows expect in expectedTitle.
static const QString kChapter = QStringLiteral(
    "<html><head><meta charset='utf-8'><title>Instalação</title></head><body>Capítulo</body></html>");

void TestBookLinks::linkOpensThePage_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("expectedTitle"); // empty: the link must not open any file

    QTest::newRow("exact name") << "capitulos/instalacao.html" << "Instalação";
    // Folder, file name and extension all differ in letter case from the stored lower-case file,
    // yet the same page must open.
    QTest::newRow("other letter case") << "CAPITULOS/Instalacao.HTML" << "Instalação";
    // The stored name is the lower-case accented índice.htm, so a capital accented letter must
    // match its lower-case form.
    QTest::newRow("accented name in capitals") << "capitulos/ÍNDICE.HTM" << "Índice";
    QTest::newRow("backslashes") << "CAPITULOS\\Instalacao.html" << "Instalação";
    // The address climbs out of data and comes back in through a differently cased folder, so it
    // still ends inside the book.
    QTest::newRow("up and down again") << "..\\data\\Capitulos\\INSTALACAO.html" << "Instalação";
    QTest::newRow("missing everywhere") << "capitulos/nada.html" << "";
    // Here the accent is dropped rather than the case changed, and índice.htm must not be found:
    // only letter case is ignored.
    QTest::newRow("accent is not letter case") << "capitulos/indice.htm" << "";
    // OUTSIDE is a marker that the test slot replaces with a file address in another temporary
    // folder.
    QTest::newRow("outside the book") << "OUTSIDE" << "";
}

void TestBookLinks::linkOpensThePage()
{
    QFETCH(QString, href);
    QFETCH(QString, expectedTitle);

    // A page outside the book whose name differs only in letter case from
    // the one linked to.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    {
        // Stored in lower case while the link below asks for FORA.HTM, so a case-insensitive match
        // made outside the book would find it.
        QFile f(outside.filePath(QStringLiteral("fora.htm")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Fora</title></head></html>");
    }
    if (href == QLatin1String("OUTSIDE"))
        href = QUrl::fromLocalFile(outside.filePath(QStringLiteral("FORA.HTM"))).toString();

    Book book;
    // The href is HTML-escaped before going into the attribute, so the ampersands and quotes of a
    // file address cannot end the attribute early; the block display and height give the click an
    // area to land on.
    book.addPage(QStringLiteral("data/index.htm"),
                 QStringLiteral("<html><head><meta charset='utf-8'><title>Início</title></head><body>"
                                "<a id='go' href='%1' style='display:block;height:50px'>ir</a></body></html>")
                     .arg(href.toHtmlEscaped()));
    book.addPage(QStringLiteral("data/capitulos/instalacao.html"), kChapter);
    book.addPage(QStringLiteral("data/capitulos/índice.htm"),
                 QStringLiteral("<html><head><meta charset='utf-8'><title>Índice</title></head></html>"));
    Viewer viewer(book);
    QVERIFY(viewer.waitForLoad(1));
    QCOMPARE(viewer.web()->title(), QStringLiteral("Início"));

    QVERIFY(viewer.click(QStringLiteral("go")));
    // The count of finished loads is 2 here: the first was the index page and the second comes
    // from the click.
    QVERIFY(viewer.waitForLoad(2));
    // The second recorded load; its argument 1 is the success flag.
    const QList<QVariant> finished = viewer.loads->at(1);
    if (expectedTitle.isEmpty()) {
        QCOMPARE(finished.at(1).toBool(), false); // the engine's error page
        // Even on an error page, the view must not have opened the same-named file outside the
        // book.
        QVERIFY(viewer.web()->url().toLocalFile() != outside.filePath(QStringLiteral("fora.htm")));
    } else {
        QCOMPARE(finished.at(1).toBool(), true);
        QCOMPARE(viewer.evaluate(QStringLiteral("document.title")).toString(), expectedTitle);
        QVERIFY(viewer.web()->url().toLocalFile().startsWith(book.folder()));
    }
}

void TestBookLinks::imageWithOtherLetterCaseLoads()
{
    Book book;
    // A 7 by 5 picture, so naturalWidth reads 7 when an image loads and 0 when it does not.
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(book.folder() + QStringLiteral("/data/figuras"));
    // Saved only under the lower-case accented name.
    QVERIFY(picture.save(book.folder() + QStringLiteral("/data/figuras/ação.png")));
    book.addPage(QStringLiteral("data/index.htm"),
                 QStringLiteral("<html><head><meta charset='utf-8'></head><body>"
                                "<img id='right' src='figuras/ação.png'>"
                                "<img id='wrong' src='FIGURAS/AÇÃO.PNG'>"
                                "<img id='slashes' src='Figuras\\Ação.png'>"
                                "<img id='none' src='figuras/acao.png'></body></html>"));
    Viewer viewer(book);
    QVERIFY(viewer.waitForLoad(1));
    // Images complete before the document's load ends.
    const QString widths = viewer.evaluate(QStringLiteral(
        "['right','wrong','slashes','none'].map(id => document.getElementById(id).naturalWidth).join(',')")).toString();
    // right, wrong and slashes reach the saved file despite letter case and backslashes; none
    // drops the accents and loads nothing.
    QCOMPARE(widths, QStringLiteral("7,7,7,0"));
}

PALOMITH_TEST_MAIN(TestBookLinks)
#include "tst_booklinks.moc"
