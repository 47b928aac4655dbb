// Printing from a real window: window.print() and Ctrl+P print as the Print
// button does; a confirmed print to a PDF file writes the file with the
// page's pages; the preview draws at screen resolution and its own Print
// button prints through the shared high-resolution printer.

#include "testsupport.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using testsupport::Book;
using testsupport::Button;
using testsupport::Viewer;
using Kind = Dialogs::Kind;

namespace {

// Answers the viewer's dialogs while it lives, raising shown() for each.
class Answerer : public QObject {
    Q_OBJECT
public:
    explicit Answerer(std::function<int(const Dialogs::Shown&)> answer)
    {
        Dialogs::setTestHandler([this, answer = std::move(answer)](const Dialogs::Shown& s) {
            kinds.append(s.kind);
            const int result = answer(s);
            emit shown();
            return result;
        });
    }
    ~Answerer() override { Dialogs::setTestHandler({}); }
    QList<Kind> kinds;
signals:
    void shown();
};

std::vector<std::string> settings(bool withDialog, bool ctrlPBlocked)
{
    auto lines = testsupport::defaultSettings();
    lines[32] = withDialog ? "True" : "False";
    // The book blocks Ctrl+P only with the Print button hidden.
    lines[87] = ctrlPBlocked ? "0" : "1";
    lines[94] = ctrlPBlocked ? "1" : "0";
    return lines;
}

// A page of `pages` printed pages.
QString pageOf(int pages)
{
    QString body = QStringLiteral("<p>P\u00e1gina 1</p>");
    for (int i = 2; i <= pages; ++i)
        body += QStringLiteral("<p style='break-before:page'>P\u00e1gina %1</p>").arg(i);
    return QStringLiteral("<html><head><title>t</title></head><body>%1</body></html>").arg(body);
}

// The page objects of a PDF file (each "/Type /Page", not "/Pages"); -1
// when the file is not a PDF.
int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF"))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(bytes).count(page));
}

// Sends the print dialog's printer to a PDF file.
void toPdfFile(QPrinter* printer, const QString& path)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void requestsPrintAsTheButton_data();
    void requestsPrintAsTheButton();
    void confirmedPrintWritesThePdfFile_data();
    void confirmedPrintWritesThePdfFile();
    void previewAtScreenResolutionPrintsAtPrinters();
};

void TestPrinting::requestsPrintAsTheButton_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("ctrlPBlocked");
    QTest::addColumn<bool>("prints");
    QTest::newRow("window.print()") << false << false << true;
    QTest::newRow("window.print() with Ctrl+P blocked") << false << true << true;
    QTest::newRow("Ctrl+P") << true << false << true;
    QTest::newRow("Ctrl+P blocked") << true << true << false;
}

void TestPrinting::requestsPrintAsTheButton()
{
    QFETCH(bool, byKey);
    QFETCH(bool, ctrlPBlocked);
    QFETCH(bool, prints);
    Book book;
    book.addPage("data/index.htm", pageOf(1));
    Viewer v(book, settings(true, ctrlPBlocked));
    QVERIFY(v.waitForLoad());
    // The dialog is cancelled: nothing is printed, but the print path was
    // taken with the book's dialog setting.
    Answerer answers([](const Dialogs::Shown&) { return int(QDialog::Rejected); });
    QSignalSpy shown(&answers, &Answerer::shown);
    if (byKey) {
        QWidget* page = v.web()->pageWidget();
        QVERIFY(page);
        QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
        // The key is handled as it arrives; printing is queued from there.
        testsupport::flushQueued();
        if (prints)
            QVERIFY(shown.size() == 1 || shown.wait(testsupport::kEngineTimeout));
    } else {
        v.web()->runScript(QStringLiteral("window.print()"));
        QVERIFY(shown.wait(testsupport::kEngineTimeout));
    }
    QCOMPARE(answers.kinds, prints ? QList<Kind>{Kind::Print} : QList<Kind>{});
}

void TestPrinting::confirmedPrintWritesThePdfFile_data()
{
    QTest::addColumn<int>("pages");
    QTest::newRow("one page") << 1;
    QTest::newRow("three pages") << 3;
}

void TestPrinting::confirmedPrintWritesThePdfFile()
{
    QFETCH(int, pages);
    Book book;
    book.addPage("data/index.htm", pageOf(pages));
    Viewer v(book, settings(true, false));
    QVERIFY(v.waitForLoad());
    QTemporaryDir out;
    const QString path = out.filePath("page.pdf");
    Answerer answers([&](const Dialogs::Shown& s) {
        auto* dialog = qobject_cast<QPrintDialog*>(s.dialog);
        if (!dialog)
            return int(QDialog::Rejected);
        toPdfFile(dialog->printer(), path);
        return int(QDialog::Accepted);
    });
    // Printing waits for the engine to finish the file.
    testsupport::button(&v.window(), Button::Print)->trigger();
    QCOMPARE(answers.kinds, QList<Kind>{Kind::Print});
    QCOMPARE(pdfPages(path), pages);
}

void TestPrinting::previewAtScreenResolutionPrintsAtPrinters()
{
    Book book;
    book.addPage("data/index.htm", pageOf(1));
    Viewer v(book, settings(true, false));
    QVERIFY(v.waitForLoad());
    QTemporaryDir out;
    const QString path = out.filePath("preview.pdf");
    int previewPages = -1;
    int previewResolution = -1;
    int cursorWhileDrawing = -1;
    Answerer answers([&](const Dialogs::Shown& s) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(s.dialog);
        auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
        if (!preview)
            return int(QDialog::Rejected);
        // Draw the preview as the dialog does when it opens. The engine
        // draws asynchronously; the first turn of the event loop while it
        // does shows the cursor.
        QTimer::singleShot(0, [&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            cursorWhileDrawing = cursor ? int(cursor->shape()) : -2;
        });
        preview->updatePreview();
        previewPages = preview->pageCount();
        previewResolution = dialog->printer()->resolution();
        // The dialog's Print button, after the reader chose a PDF file.
        toPdfFile(dialog->printer(), path);
        emit dialog->paintRequested(dialog->printer());
        return int(QDialog::Accepted);
    });
    v.web()->printPreview();
    QCOMPARE(answers.kinds, QList<Kind>{Kind::PrintPreview});
    QCOMPARE(previewPages, 1);
    QCOMPARE(cursorWhileDrawing, int(Qt::BusyCursor));
    QVERIFY2(previewResolution > 0 && previewResolution < v.web()->printer()->resolution(),
             qPrintable(QStringLiteral("preview %1 dpi, printer %2 dpi").arg(previewResolution).arg(v.web()->printer()->resolution())));
    // The print went through the shared printer, which keeps the choice.
    QCOMPARE(v.web()->printer()->outputFileName(), path);
    QCOMPARE(pdfPages(path), 1);
    QVERIFY(!QGuiApplication::overrideCursor());
}

PALOMITH_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
