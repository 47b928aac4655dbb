// The viewer program: reads the settings block at the end of its own
// executable, or of the book named on the command line, and shows the book.

#include "viewer/bookwindow.h"
#include "viewer/dialogs.h"
#include "viewer/engineenv.h"
#include "viewer/launch.h"
#include "viewer/orderlyexit.h"
#include "viewer/startup.h"
#include "viewer/startuptrace.h"
#include "viewer/viewerstyle.h"
#include "viewer/webview.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

int main(int argc, char* argv[])
{
    // Help and version need no display, so they are answered before Qt
    // starts; everything else is read once Qt has taken its own options.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    const Launch early = parseLaunch(rawArguments);
    if (early.action == Launch::Action::Help || early.action == Launch::Action::Version) {
        const QString text = early.action == Launch::Action::Help ? launchUsage(QStringLiteral("palomith_runtime"))
                                                                  : launchVersionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    traceStartup("main");
    prepareWebEngine();
    WebView::registerSchemes();

    // The book's menu bar is always drawn in the window: asking the desktop
    // for a global menu bar would only cost start-up time.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    useViewerStyle();
    traceStartup("application made");
    // The font list is read while the engine starts, on a thread of its
    // own: the engine's settings and every bar of the window need it.
    std::jthread fontList([] { QFontDatabase::families(); });
    installQtTranslations(app, QLocale::system());

    // SIGTERM, SIGINT and SIGHUP close the boxes and the window in order; a
    // lost display ends the program through exit(), which still removes the
    // menu file.
    QPointer<BookWindow> mainWindow;
    TerminationSignals terminationSignals([&mainWindow] {
        if (mainWindow)
            mainWindow->close();
    });

    const Launch launch = parseLaunch(QCoreApplication::arguments());
    if (launch.action == Launch::Action::Error) {
        std::fprintf(stderr, "palomith_runtime: %s\nTry 'palomith_runtime --help'.\n",
                     launch.message.toLocal8Bit().constData());
        return kExitUsage;
    }
    QString error;
    const QString book = bookFileFor(launch, QCoreApplication::applicationFilePath(), &error);
    if (book.isEmpty()) {
        std::fprintf(stderr, "palomith_runtime: %s\n", error.toLocal8Bit().constData());
#ifdef Q_OS_UNIX
        // Started from a file manager there is no terminal to read it on.
        if (!isatty(STDERR_FILENO))
#endif
            Dialogs::message(nullptr, QStringLiteral("Palomith"), error);
        return kExitUnreadableBook;
    }

    BookWindow window(book);
    traceStartup("window made");
    mainWindow = &window;
    removeMenuFileAtExit(&window);
    if (!window.start())
        return 0;
    window.show();
    traceStartup("shown");
    QMetaObject::invokeMethod(&app, [] { traceStartup("event loop"); }, Qt::QueuedConnection);
    return app.exec();
}
