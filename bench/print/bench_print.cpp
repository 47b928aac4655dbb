// Printing benchmark: a one-page page in a real WebView.
//
//   preview  the print preview dialog's first drawing of the page (at screen
//            resolution), and for comparison the same drawing into a
//            printer at the printer's resolution, as the preview once did
//   pdf      a confirmed print to a PDF file (the engine's own PDF writer)
//
//   palomith_bench_print [--runs N]   (default 5 runs of each)
//
// The dialogs are answered through the viewer's dialog seam, so nothing
// waits for a reader. Each figure is wall-clock time from the command to the
// drawn preview or the finished file; minimum, median and maximum of the runs.

#include "viewer/dialogs.h"
#include "viewer/webview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* kPage =
    "<html><head><title>Uma p\xc3\xa1gina</title></head><body style='font:16px serif'>"
    "<h1 style='color:#036'>Cap\xc3\xadtulo 1</h1><p>Texto de uma p\xc3\xa1gina s\xc3\xb3, com <b>negrito</b> e uma tabela.</p>"
    "<table border=1><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table></body></html>";

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s min %8.0f ms  median %8.0f ms  max %8.0f ms\n", what, ms.front(), ms[ms.size() / 2], ms.back());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    WebView::registerSchemes();
    QApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--runs"));
    if (at > 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());

    QTemporaryDir dir;
    const QString pagePath = dir.filePath("page.htm");
    {
        QFile f(pagePath);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(kPage);
    }
    WebView view;
    view.resize(800, 600);
    view.show();
    QSignalSpy loaded(&view, &WebView::loadFinished);
    view.navigate(QUrl::fromLocalFile(pagePath));
    if (!loaded.wait(60000))
        return 2;

    QElapsedTimer timer;
    std::vector<double> preview, previewHigh, pdf;
    int pages = -1;
    qint64 pdfBytes = -1;
    for (int run = 0; run < runs; ++run) {
        // Preview: the dialog draws its pages when it opens.
        Dialogs::setTestHandler([&](const Dialogs::Shown& s) {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(s.dialog);
            auto* widget = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
            if (widget) {
                widget->updatePreview();
                pages = widget->pageCount();
            }
            return int(QDialog::Accepted);
        });
        timer.start();
        view.printPreview();
        preview.push_back(timer.nsecsElapsed() / 1e6);

        // The same drawing into a printer at the printer's resolution.
        Dialogs::setTestHandler([&](const Dialogs::Shown& s) {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(s.dialog);
            auto* widget = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
            if (widget) {
                QPrinter high(QPrinter::HighResolution);
                QPrintPreviewWidget other(&high);
                QObject::connect(&other, &QPrintPreviewWidget::paintRequested, dialog, &QPrintPreviewDialog::paintRequested);
                timer.start();
                other.updatePreview();
                previewHigh.push_back(timer.nsecsElapsed() / 1e6);
            }
            return int(QDialog::Accepted);
        });
        if (run == 0) // one run: it takes many seconds
            view.printPreview();

        // A confirmed print to a PDF file.
        const QString out = dir.filePath(QStringLiteral("out%1.pdf").arg(run));
        Dialogs::setTestHandler([&](const Dialogs::Shown& s) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(s.dialog)) {
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(out);
            }
            return int(QDialog::Accepted);
        });
        timer.start();
        view.print(true);
        pdf.push_back(timer.nsecsElapsed() / 1e6);
        pdfBytes = QFileInfo(out).size();
    }
    Dialogs::setTestHandler({});

    std::printf("one-page page, %d runs; preview pages %d, PDF file %lld bytes\n", runs, pages, pdfBytes);
    report("preview, screen resolution", preview);
    if (!previewHigh.empty())
        report("preview at the printer's resolution (1 run)", previewHigh);
    report("print to a PDF file", pdf);
    return 0;
}
