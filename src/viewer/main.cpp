// The viewer program: reads the settings block at the end of its own
// executable and shows the book.

#include "viewer/bookwindow.h"
#include "viewer/startup.h"
#include "viewer/webview.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    prepareWebEngine();
    WebView::registerSchemes();

    QApplication app(argc, argv);
    BookWindow window(QCoreApplication::applicationFilePath());
    if (!window.start())
        return 0;
    window.show();
    return app.exec();
}
