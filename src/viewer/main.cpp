// The viewer program: reads the settings block at the end of its own
// executable and shows the book.

#include "viewer/mainwindow.h"
#include "viewer/startup.h"
#include "viewer/webbrowser.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    prepareWebEngine();
    WebBrowser::registerSchemes();

    QApplication app(argc, argv);
    Tform_apresentacao window(QCoreApplication::applicationFilePath());
    if (window.terminationRequested())
        return 0;
    window.show();
    return app.exec();
}
