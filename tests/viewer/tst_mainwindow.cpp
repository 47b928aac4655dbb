// The window as designed, and start-up from the settings block.

#include "testsupport.h"
#include "viewer/booktoolbar.h"
#include "viewer/bookmenubar.h"

#include "viewer/gauge.h"
#include "viewer/bookwindow.h"
#include "viewer/webview.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using testsupport::Book;
using testsupport::Button;
using testsupport::StartedWindow;
using testsupport::DialogRecorder;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void designedWindowWithoutSettingsBlock();
    void indexPageOpensBesideTheExecutable();
};

// A book with no settings block must still open the window as designed, with its geometry and
// toolbar in place, no menus, no page loaded and no dialog shown.
void TestMainWindow::designedWindowWithoutSettingsBlock()
{
    Book book;
    DialogRecorder dialogs;
    StartedWindow w(book.writePlain());
    QCOMPARE(w.objectName(), QStringLiteral("form_apresentacao"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Título"));
    QCOMPARE(w.pos(), QPoint(96, 55));
    QCOMPARE(w.size(), QSize(650, 470));
    QVERIFY(!w.endedAtStart());

    // Separators are toolbar actions too, named sep1 and sep2 and with empty tooltips, so they
    // keep their place in both lists.
    const QList<QAction*> actions = w.toolBar()->actions();
    QStringList names;
    QStringList hints;
    for (QAction* a : actions) {
        names << a->objectName();
        hints << a->toolTip();
    }
    QCOMPARE(names, (QStringList{"b_home", "sep1", "b_volta", "b_proximo", "b_refresh", "b_stop", "bot_selectall",
                                 "botao_copiar", "bt_imprimir", "bt_sair", "sep2", "b_about"}));
    QCOMPARE(hints, (QStringList{"Página Principal", "", "Voltar", "Avançar", "Atualizar", "Parar", "Selecionar Tudo",
                                 "Copiar Texto Selecionado", "Imprimir", "Sair", "", "Sobre"}));
    for (QAction* a : actions) {
        QVERIFY(a->isVisible());
        if (a->isSeparator())
            continue;
        // Each action other than a separator must have a tool button found by the action's object
        // name, with a pointing-hand cursor.
        auto* button = w.findChild<QToolButton*>(a->objectName());
        QVERIFY2(button, qPrintable(a->objectName()));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!a->icon().isNull());
    }

    // The status bar reports itself visible only once the window is shown, so the window must be
    // exposed before that check.
    w.show();
    QVERIFY(testsupport::waitForExposed(&w));
    QVERIFY(w.statusBar()->isVisible());
    QCOMPARE(testsupport::part<Gauge>(&w, objectname::progressGauge)->progress(), 0);
    // The gauge starts at 0 and sits inside the first status-bar panel.
    QCOMPARE(testsupport::part<Gauge>(&w, objectname::progressGauge)->parentWidget()->objectName(), QStringLiteral("barra_estado_panel0"));
    QVERIFY(w.bookMenuBar()->actions().isEmpty());
    QVERIFY(w.webView()->url().isEmpty());
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(w.fields().indexPath.empty());
}

void TestMainWindow::indexPageOpensBesideTheExecutable()
{
    Book book;
    book.addPage("data/index.htm", "<html><head><title>Índice</title></head><body>olá</body></html>");
    DialogRecorder dialogs;
    StartedWindow w(book.write(testsupport::defaultSettings()));
    // The ternary avoids calling first() on an empty list when building the failure message.
    QVERIFY2(dialogs.shown.isEmpty(), dialogs.shown.isEmpty() ? "" : qPrintable(dialogs.shown.first().text));
    QVERIFY(testsupport::waitForPage(w.webView(), QUrl::fromLocalFile(book.pagePath("data/index.htm"))));
    auto* title = testsupport::part<QLabel>(&w, objectname::titlePanel);
    // The title panel follows the page's title once titleChanged fires.
    QVERIFY(testsupport::waitFor(w.webView(), &WebView::titleChanged,
                                 [&] { return title->text() == QStringLiteral("Índice"); }));
    // The gauge empties once the download has ended.
    testsupport::part<Gauge>(&w, objectname::progressGauge)->setProgress(55);
    // Reloading starts a new download, and when it ends the gauge must go back from the 55 set
    // above to 0.
    w.webView()->reload();
    auto* gauge = testsupport::part<Gauge>(&w, objectname::progressGauge);
    QVERIFY(testsupport::waitFor(w.webView(), &WebView::loadEnded, [&] { return gauge->progress() == 0; }));
    // The window title stays the book's own title and does not take the page's "Índice".
    QCOMPARE(w.windowTitle(), QStringLiteral("Livro de Teste"));
}

PALOMITH_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
