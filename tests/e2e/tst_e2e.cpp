// End to end: books made by the real palomith-book tool from a settings text
// and a page folder, started as a reader starts them, and checked from
// outside through the X server: the window, its title and size, the page it
// shows, its message boxes and how it ends.

#include "xscreen.h"

#include "ordinarybook.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kRuntime = QStringLiteral(PALOMITH_RUNTIME_PATH);
const QString kTool = QStringLiteral(PALOMITH_BOOK_TOOL_PATH);
const QString kDemo = QStringLiteral(PALOMITH_DEMO_DIR);

constexpr int kStartTimeoutMs = 45000;
constexpr int kEndTimeoutMs = 30000;

// Settings lines as Windows-1252 bytes.
using Lines = QList<QByteArray>;

// An ordinary book (see ordinarybook.h) with index page
// "C:\E2E\data\index.htm".
Lines baseSettings(const QByteArray& title, int width, int height)
{
    Lines l;
    for (const std::string& line :
         testbook::ordinarySettings(title.toStdString(), "C:\\E2E\\data\\index.htm", width, height))
        l.append(QByteArray::fromStdString(line));
    return l;
}

QByteArray joined(const Lines& lines, const QByteArray& lineEnd)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + lineEnd;
    return text;
}

QString solidPage(const QString& title, const QString& colour, const QString& bodyAttributes = QString())
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>html,body{margin:0;height:100%;background:%2;}</style></head>"
                          "<body %3></body></html>")
        .arg(title, colour, bodyAttributes);
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(kTool, arguments);
    ToolRun run;
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished();
        run.err = "palomith-book did not finish";
        return run;
    }
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

// A book's sources and the book made from them, in one temporary folder:
// src/settings.txt, src/data/... and book/e2e-book with book/data beside it.
class BookProject {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    void writeSettings(const QByteArray& bytes) { writeFile(QStringLiteral("src/settings.txt"), bytes); }
    void addPage(const QString& relative, const QString& html)
    {
        writeFile(QStringLiteral("src/data/") + relative, html.toUtf8());
    }

    // Runs "palomith-book make"; returns an explanation when it fails.
    QString make(const QStringList& extra = {})
    {
        QDir().mkpath(path(QStringLiteral("src/data")));
        QDir().mkpath(path(QStringLiteral("book")));
        const ToolRun run = runTool(QStringList{QStringLiteral("make"), QStringLiteral("--viewer"), kRuntime,
                                                QStringLiteral("--settings"), path(QStringLiteral("src/settings.txt")),
                                                QStringLiteral("--pages"), path(QStringLiteral("src/data")),
                                                QStringLiteral("--out"), book()}
                                    + extra);
        if (run.exitCode != 0)
            return QStringLiteral("palomith-book make failed (%1): %2").arg(run.exitCode).arg(QString::fromLocal8Bit(run.err));
        return QString();
    }

    QString book() const { return path(QStringLiteral("book/e2e-book")); }
    // Where the book writes its temporary files (the menu file).
    QString tempFolder() const { return path(QStringLiteral("tmp")); }

private:
    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
};

// A started book; ended when it goes out of scope.
class RunningBook {
public:
    explicit RunningBook(const BookProject& project)
    {
        QDir().mkpath(project.tempFolder());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), project.tempFolder());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setWorkingDirectory(project.path(QStringLiteral("book")));
        m_process.start(project.book(), {});
    }
    ~RunningBook() { end(); }

    QProcess& process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }
    QString log() { return QString::fromLocal8Bit(m_process.readAll()); }

    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    QProcess m_process;
};

// Share of the pixels inside `area` of the screen that have `colour`.
double shareOfColour(const QRect& area, const QColor& colour)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || area.isEmpty())
        return 0;
    const QImage image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    constexpr int tolerance = 6;
    qint64 matching = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qRed(row[x]) - colour.red()) <= tolerance && std::abs(qGreen(row[x]) - colour.green()) <= tolerance
                && std::abs(qBlue(row[x]) - colour.blue()) <= tolerance)
                ++matching;
        }
    }
    return double(matching) / double(qint64(image.width()) * image.height());
}

QStringList menuFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.dmt")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class EndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void showPrintsBlock_data();
    void showPrintsBlock();
    void showWithoutBlock();

    void bookShowsIndexPage_data();
    void bookShowsIndexPage();

    void pageCommandEndsBook_data();
    void pageCommandEndsBook();

    void missingIndexPage();

    void demoBook();

private:
    x11::Screen m_x;
};

void EndToEnd::initTestCase()
{
    QVERIFY2(QFileInfo(kRuntime).isExecutable(), qPrintable(kRuntime));
    QVERIFY2(QFileInfo(kTool).isExecutable(), qPrintable(kTool));
    QVERIFY2(m_x.isOpen(), "cannot connect to the X server named by DISPLAY");
}

// "make" turns the settings file into the block that "show" prints back.
void EndToEnd::showPrintsBlock_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("options");

    Lines lines = baseSettings("Livro de Demonstra\xe7\xe3o \x97 \xa9 2025", 640, 420);
    lines.append("[GERAL]");
    lines.append("MENU_0=&Cap\xedtulos");
    QTest::newRow("Windows-1252, CR LF") << joined(lines, "\r\n") << QStringList();
    QTest::newRow("Windows-1252, lone LF") << joined(lines, "\n") << QStringList();
    QByteArray utf8;
    for (const QByteArray& line : lines) {
        // Windows-1252 to UTF-8 for the few characters used above.
        QString text = QString::fromLatin1(line);
        text.replace(QChar(0x97), QChar(0x2014));
        utf8 += text.toUtf8() + "\n";
    }
    QTest::newRow("UTF-8 with --utf8") << utf8 << QStringList{QStringLiteral("--utf8")};
}

void EndToEnd::showPrintsBlock()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, options);

    BookProject project;
    QVERIFY(project.isValid());
    project.writeSettings(settings);
    project.addPage(QStringLiteral("index.htm"), solidPage(QStringLiteral("x"), QStringLiteral("#FFFFFF")));
    const QString made = project.make(options);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QVERIFY(QFileInfo(project.path(QStringLiteral("book/data/index.htm"))).isFile());

    const ToolRun show = runTool({QStringLiteral("show"), QStringLiteral("--raw"), project.book()});
    QCOMPARE(show.exitCode, 0);
    const QStringList printed = QString::fromUtf8(show.out).split(QLatin1Char('\n'));
    QCOMPARE(printed.size(), 102); // 101 lines and the empty text after the last break
    QCOMPARE(printed[0], QStringLiteral("Livro de Demonstração — © 2025"));
    QCOMPARE(printed[5], QStringLiteral("640"));
    QCOMPARE(printed[10], QStringLiteral("C:\\E2E\\data\\index.htm"));
    QCOMPARE(printed[49], QStringLiteral("O arquivo de índice não foi encontrado."));
    QCOMPARE(printed[97], QStringLiteral("©"));
    QCOMPARE(printed[100], QStringLiteral("MENU_0=&Capítulos"));
    QVERIFY(printed[101].isEmpty());
}

void EndToEnd::showWithoutBlock()
{
    const ToolRun show = runTool({QStringLiteral("show"), kRuntime});
    QCOMPARE(show.exitCode, 1);
    QVERIFY2(show.out.contains("has no settings block"), show.out.constData());
}

// The book opens its window as configured and shows its index page: the
// page's solid colour fills most of the window.
void EndToEnd::bookShowsIndexPage_data()
{
    QTest::addColumn<Lines>("settings");
    QTest::addColumn<QStringList>("pages"); // path, html, path, html...
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("writesMenuFile");

    const QString green = QStringLiteral("#00C000");
    {
        const Lines s = baseSettings("Livro E2E", 640, 420);
        QTest::newRow("ordinary") << s << QStringList{QStringLiteral("index.htm"), solidPage(QStringLiteral("Index"), green)}
                                         << QStringLiteral("Livro E2E") << QSize(640, 420) << QColor(0, 192, 0) << false;
    }
    {
        Lines s = baseSettings("Livro com gradiente", 700, 460);
        s[1] = "-1";         // gradient caption
        s[2] = "clNavy";
        s[4] = "2";          // sizeable
        s[20] = "Arial,10,clWhite,Negrito";
        s[22] = "-1";        // opening effect:
        s[23] = "1";         // an ellipse that grows
        s[50] = "-1";        // menu bar
        s.append("[GERAL]");
        s.append("MENU_0=&Livro");
        s.append("[MENU]");
        s.append("ITENS_0=In\xed" "cio-@-Sair");
        s.append("[ACOES]");
        s.append("MENUx0_0=WEBHOME()");
        s.append("MENUx0_1=APPLICATIONEXIT()");
        QTest::newRow("gradient-effect-menu")
            << s << QStringList{QStringLiteral("index.htm"), solidPage(QStringLiteral("Index"), QStringLiteral("#0000C0"))}
            << QStringLiteral("Livro com gradiente") << QSize(700, 460) << QColor(0, 0, 192) << true;
    }
    {
        Lines s = baseSettings("Livro E2E", 600, 400);
        s[51] = "APPLICATIONTITLE \"T\xedtulo da a\xe7\xe3o\"";
        QTest::newRow("startup-title")
            << s << QStringList{QStringLiteral("index.htm"), solidPage(QStringLiteral("Index"), green)}
            << QStringLiteral("Título da ação") << QSize(600, 400) << QColor(0, 192, 0) << false;
    }
    {
        // The red index page sends the book on to a green page in a sub-folder.
        const Lines s = baseSettings("Livro E2E", 640, 420);
        const QString go = QStringLiteral("onload=\"location.href='ACTION:LOADHTML%20%C:\\\\E2E\\\\data\\\\sub\\\\verde.htm%'\"");
        QTest::newRow("page-loadhtml")
            << s
            << QStringList{QStringLiteral("index.htm"), solidPage(QStringLiteral("Index"), QStringLiteral("#C00000"), go),
                           QStringLiteral("sub/verde.htm"), solidPage(QStringLiteral("Verde"), green)}
            << QStringLiteral("Livro E2E") << QSize(640, 420) << QColor(0, 192, 0) << false;
    }
    {
        // Books are made on Windows, where the letter case of paths is free.
        Lines s = baseSettings("Livro E2E", 640, 420);
        s[10] = "C:\\E2E\\DATA\\INDEX.HTM";
        QTest::newRow("index-case")
            << s << QStringList{QStringLiteral("index.htm"), solidPage(QStringLiteral("Index"), green)}
            << QStringLiteral("Livro E2E") << QSize(640, 420) << QColor(0, 192, 0) << false;
    }
}

void EndToEnd::bookShowsIndexPage()
{
    QFETCH(Lines, settings);
    QFETCH(QStringList, pages);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    QFETCH(bool, writesMenuFile);

    BookProject project;
    QVERIFY(project.isValid());
    project.writeSettings(joined(settings, "\r\n"));
    for (qsizetype i = 0; i + 1 < pages.size(); i += 2)
        project.addPage(pages[i], pages[i + 1]);
    const QString made = project.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));

    RunningBook book(project);
    QVERIFY2(book.process().waitForStarted(10000), qPrintable(book.process().errorString()));

    QVERIFY2(m_x.waitUntil([&] { return !m_x.viewableWithTitle(title).isEmpty() || !book.running(); }, kStartTimeoutMs, &book.process()),
             qPrintable(QStringLiteral("no window titled \"%1\"").arg(title)));
    QVERIFY2(book.running(), qPrintable(book.log()));
    QList<x11::TopLevel> windows = m_x.viewableWithTitle(title);
    QCOMPARE(windows.size(), 1);
    // Width and height from the settings are the outer size, frame included.
    QCOMPARE(windows[0].outerSize(), size);

    const QRect area = windows[0].geometry;
    QVERIFY2(m_x.waitUntil([&] { return shareOfColour(area, colour) >= 0.5; }, kStartTimeoutMs, &book.process()),
             qPrintable(QStringLiteral("the page colour covers %1 of the window")
                                             .arg(shareOfColour(area, colour))));

    // The page's own title goes to the status bar, never to the window. And
    // it is the window first shown: the window is shown once, never closed
    // and opened again on its way to the page.
    const QList<x11::TopLevel> shown = m_x.viewableWithTitle(title);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().id, windows.first().id);

    // The menu file lives in the temporary folder while the book runs.
    QCOMPARE(menuFiles(project.tempFolder()).size(), writesMenuFile ? 1 : 0);
    QVERIFY2(book.running(), qPrintable(book.log()));
}

// A page command ends the book by itself, through its close handler: the
// process exits normally and takes its menu file with it.
void EndToEnd::pageCommandEndsBook_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("boxTitle"); // the message box to close first, if any

    QTest::newRow("exit") << QStringLiteral("APPLICATIONEXIT()") << QString();
    QTest::newRow("message-exit") << QStringLiteral("MESSAGE %Aviso E2E%==%Fim%-@-APPLICATIONEXIT()")
                                        << QStringLiteral("Aviso E2E");
}

void EndToEnd::pageCommandEndsBook()
{
    QFETCH(QString, action);
    QFETCH(QString, boxTitle);

    Lines s = baseSettings("Livro que fecha", 640, 420);
    s[50] = "-1";
    s.append("[GERAL]");
    s.append("MENU_0=&Livro");
    BookProject project;
    QVERIFY(project.isValid());
    project.writeSettings(joined(s, "\r\n"));
    project.addPage(QStringLiteral("index.htm"),
                    solidPage(QStringLiteral("Index"), QStringLiteral("#00C000"),
                              QStringLiteral("onload=\"location.href='ACTION:%1'\"").arg(action)));
    const QString made = project.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));

    RunningBook book(project);
    QVERIFY2(book.process().waitForStarted(10000), qPrintable(book.process().errorString()));

    if (!boxTitle.isEmpty()) {
        // The box holds the book open until the reader closes it.
        QVERIFY2(m_x.waitUntil([&] { return !m_x.viewableWithTitle(boxTitle).isEmpty() || !book.running(); }, kStartTimeoutMs, &book.process()),
             qPrintable(QStringLiteral("no box titled \"%1\"").arg(boxTitle)));
        QVERIFY2(book.running(), qPrintable(book.log()));
        QVERIFY(!book.process().waitForFinished(1000));
        QVERIFY(m_x.requestClose(m_x.viewableWithTitle(boxTitle).constFirst().id));
    }

    QVERIFY2(book.process().waitForFinished(kStartTimeoutMs), "the book did not end by itself");
    QCOMPARE(book.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(book.process().exitCode(), 0);
    QVERIFY(QDir(project.tempFolder()).exists());
    QCOMPARE(menuFiles(project.tempFolder()), QStringList());
}

// Without its index page the book shows the configured message in a box
// captioned "Palomith", never opens its window, and ends once the box is
// closed.
void EndToEnd::missingIndexPage()
{
    Lines s = baseSettings("Livro sem \xedndice", 640, 420);
    s[10] = "C:\\E2E\\data\\nao-existe.htm";
    BookProject project;
    QVERIFY(project.isValid());
    project.writeSettings(joined(s, "\r\n"));
    project.addPage(QStringLiteral("outra.htm"), solidPage(QStringLiteral("Outra"), QStringLiteral("#00C000")));
    // make refuses a book without its index page: remove it once the book is made.
    project.addPage(QStringLiteral("nao-existe.htm"), solidPage(QStringLiteral("Index"), QStringLiteral("#00C000")));
    const QString made = project.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QVERIFY(QFile::remove(project.path(QStringLiteral("book/data/nao-existe.htm"))));

    RunningBook book(project);
    QVERIFY2(book.process().waitForStarted(10000), qPrintable(book.process().errorString()));
    const QString caption = QStringLiteral("Palomith");
    QVERIFY2(m_x.waitUntil([&] { return !m_x.viewableWithTitle(caption).isEmpty() || !book.running(); }, kStartTimeoutMs, &book.process()),
             "no message box captioned \"Palomith\"");
    QVERIFY2(book.running(), qPrintable(book.log()));
    QVERIFY(m_x.viewableWithTitle(QStringLiteral("Livro sem índice")).isEmpty());

    QVERIFY(m_x.requestClose(m_x.viewableWithTitle(caption).constFirst().id));
    QVERIFY2(book.process().waitForFinished(kEndTimeoutMs), "the book did not end after its message");
    QCOMPARE(book.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(book.process().exitCode(), 0);
}

// The demo book in examples/ is made without a note from the tool and opens
// as its settings say, with its menu and its index page and no error box.
void EndToEnd::demoBook()
{
    BookProject project;
    QVERIFY(project.isValid());
    QVERIFY(QDir().mkpath(project.path(QStringLiteral("book"))));
    const ToolRun run = runTool({QStringLiteral("make"), QStringLiteral("--viewer"), kRuntime, QStringLiteral("--settings"),
                                 kDemo + QStringLiteral("/settings.txt"), QStringLiteral("--pages"),
                                 kDemo + QStringLiteral("/data"), QStringLiteral("--out"), project.book()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());

    RunningBook book(project);
    QVERIFY2(book.process().waitForStarted(10000), qPrintable(book.process().errorString()));
    const QString title = QStringLiteral("Palomith — Livro de Demonstração");
    QList<x11::TopLevel> windows;
    QVERIFY2(m_x.waitUntil([&] {
                 windows = m_x.viewableWithTitle(title);
                 return !windows.isEmpty() || !book.running();
             }, kStartTimeoutMs, &book.process()),
             "the demo book's window did not open");
    QVERIFY2(book.running(), qPrintable(book.log()));
    // An error box would carry the book's title as well.
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows[0].geometry.size(), QSize(900, 640));
    // The index page's navigation band.
    QVERIFY2(m_x.waitUntil([&] { return shareOfColour(windows[0].geometry, QColor(0xd8, 0xe2, 0xec)) >= 0.02; }, kStartTimeoutMs, &book.process()),
             "the demo's index page is not shown");
    // Still the window first shown.
    const QList<x11::TopLevel> shown = m_x.viewableWithTitle(title);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().id, windows.first().id);
    QCOMPARE(menuFiles(project.tempFolder()).size(), 1);
}

int main(int argc, char** argv)
{
    // These tests look at the X server that shows the book.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("SKIP: the end-to-end tests need an X display (run them under xvfb-run)\n", stderr);
        return 77;
    }
    QGuiApplication app(argc, argv);
    EndToEnd tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_e2e.moc"
