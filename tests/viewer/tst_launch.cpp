// The viewer's command line and how it ends: `palomith_runtime PATH`, help
// and version, files that are no book, a quiet terminal, and the signals and
// the lost display that must still close the viewer in order. The real
// program runs as a separate process on books made by the real tool.

#include "core/bookfile.h"
#include "tools/bookwriter.h"
#include "viewer/launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kRuntime = QStringLiteral(PALOMITH_RUNTIME_PATH);
const QString kTool = QStringLiteral(PALOMITH_BOOK_TOOL_PATH);
constexpr int kStartMs = 60000;

// Ends the book as soon as its index page is shown: only a page of the book
// may run a command, so an ended program shows that the book was found.
const QByteArray kEndingPage =
    "<html><body onload=\"location.href='ACTION:APPLICATIONEXIT()'\">fim</body></html>";
const QByteArray kStayingPage = "<html><body>fica</body></html>";

// A settings text for a book whose index page is "C:\Livro\data\index.htm".
QByteArray settingsText(bool menuBar, const QByteArray& startupActions = {})
{
    QList<QByteArray> l(99);
    l[0] = "Livro";
    l[1] = "0";
    l[2] = "clBlack";
    l[3] = l[4] = "0";
    l[5] = "400";
    l[6] = "300";
    l[7] = l[8] = l[9] = "-1";
    l[10] = "C:\\Livro\\data\\index.htm";
    l[11] = l[12] = "-1";
    l[13] = "Sobre";
    l[14] = "Livro";
    l[15] = "1.0";
    l[21] = "-1";
    l[22] = l[23] = l[24] = "0";
    for (int i = 25; i <= 31; ++i)
        l[i] = "#808080";
    l[32] = l[33] = "0";
    l[34] = "solid";
    l[35] = "#000000";
    l[36] = "0";
    for (int i = 37; i <= 46; ++i)
        l[i] = "Dica";
    l[49] = "Sem \xedndice";
    l[50] = menuBar ? "1" : "0";
    l[51] = startupActions;
    l[80] = "0";
    for (int i = 82; i <= 90; ++i)
        l[i] = "-1";
    l[92] = l[93] = l[94] = "0";
    l[97] = "\xa9";
    l[98] = "22";
    return l.join("\r\n") + "\r\n";
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes `book` with the real tool from the built viewer; the page folder
// "data" with `indexPage` lies beside it. Returns an explanation on failure.
QString makeBook(const QString& book, const QByteArray& settings, const QByteArray& indexPage)
{
    const QString sources = QFileInfo(book).absolutePath() + QStringLiteral("/sources");
    if (!writeFile(sources + QStringLiteral("/settings.txt"), settings)
        || !writeFile(sources + QStringLiteral("/data/index.htm"), indexPage))
        return QStringLiteral("cannot write the book's sources");
    QProcess tool;
    tool.start(kTool, {QStringLiteral("make"), QStringLiteral("--viewer"), kRuntime, QStringLiteral("--settings"),
                       sources + QStringLiteral("/settings.txt"), QStringLiteral("--pages"),
                       sources + QStringLiteral("/data"), QStringLiteral("--out"), book});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QStringLiteral("palomith-book make failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
    return {};
}

// A started program with an environment of its own: a private temporary
// folder (where the menu file goes) and run-time folder.
class Program {
public:
    explicit Program(const QTemporaryDir& dir, const QStringList& arguments, const QString& program = kRuntime,
                     const QProcessEnvironment& extra = {})
        : m_tempFolder(dir.filePath(QStringLiteral("tmp")))
    {
        QDir().mkpath(m_tempFolder);
        const QString runtimeFolder = dir.filePath(QStringLiteral("run"));
        QDir().mkpath(runtimeFolder);
        QFile::setPermissions(runtimeFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_tempFolder);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.remove(QStringLiteral("PALOMITH_ENGINE_LOG"));
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(dir.path());
        m_process.start(program, arguments);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    QProcess& process() { return m_process; }
    const QString& tempFolder() const { return m_tempFolder; }
    QStringList menuFiles() const { return QDir(m_tempFolder).entryList({QStringLiteral("*.dmt")}, QDir::Files | QDir::Hidden); }

    // Whether the program ended by itself with this exit code.
    bool endsWith(int exitCode, int ms = kStartMs)
    {
        return m_process.waitForFinished(ms) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == exitCode;
    }

    // Waits, on the folder's change notices, until the menu file is there.
    bool waitForMenuFile()
    {
        QFileSystemWatcher watcher({m_tempFolder});
        QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
        while (menuFiles().isEmpty()) {
            if (m_process.state() == QProcess::NotRunning || !changed.wait(kStartMs))
                return false;
        }
        return true;
    }

    // Waits until standard error holds `text`.
    bool waitForError(const QString& text)
    {
        m_process.setReadChannel(QProcess::StandardError);
        for (;;) {
            m_error += m_process.readAllStandardError();
            if (QString::fromLocal8Bit(m_error).contains(text))
                return true;
            if (!m_process.waitForReadyRead(kStartMs))
                return false;
        }
    }

    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }

private:
    QString m_tempFolder;
    QProcess m_process;
    QByteArray m_error;
};

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
private slots:
    void parseLaunch_data();
    void parseLaunch();
    void bookFileFor_data();
    void bookFileFor();

    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void opensBookByName_data();
    void opensBookByName();
    void fileThatIsNoBook_data();
    void fileThatIsNoBook();
    void quietTerminal_data();
    void quietTerminal();
    void signalsCloseInOrder_data();
    void signalsCloseInOrder();
    void lostDisplayRemovesMenuFile();
};

void TestLaunch::parseLaunch_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program name
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("book");

    const int run = int(Launch::Action::Run);
    const int help = int(Launch::Action::Help);
    const int version = int(Launch::Action::Version);
    const int error = int(Launch::Action::Error);
    QTest::newRow("nothing") << QStringList{} << run << QString();
    QTest::newRow("a book") << QStringList{"Livro.exe"} << run << "Livro.exe";
    QTest::newRow("help") << QStringList{"--help"} << help << QString();
    QTest::newRow("short help") << QStringList{"-h"} << help << QString();
    QTest::newRow("version") << QStringList{"--version"} << version << QString();
    QTest::newRow("help wins over a book and a bad option") << QStringList{"x", "--bad", "--help"} << help << QString();
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << help << QString();
    QTest::newRow("unknown option") << QStringList{"--bad"} << error << QString();
    QTest::newRow("two books") << QStringList{"a", "b"} << error << QString();
    QTest::newRow("empty name") << QStringList{""} << error << QString();
    QTest::newRow("a name like an option after --") << QStringList{"--", "-livro"} << run << "-livro";
    QTest::newRow("help after -- is a name") << QStringList{"--", "--help"} << run << "--help";
    QTest::newRow("a lone dash is a name") << QStringList{"-"} << run << "-";
}

void TestLaunch::parseLaunch()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, book);
    const Launch launch = ::parseLaunch(QStringList{QStringLiteral("palomith_runtime")} + arguments);
    QCOMPARE(int(launch.action), action);
    QCOMPARE(launch.book, book);
    QCOMPARE(launch.message.isEmpty(), action != int(Launch::Action::Error));
}

void TestLaunch::bookFileFor_data()
{
    QTest::addColumn<QString>("given"); // relative to a temporary folder; "" for none
    QTest::addColumn<QString>("expected"); // relative to it; "" for an error

    QTest::newRow("none: the program itself") << QString() << "<program>";
    QTest::newRow("a file") << "books/Livro.exe" << "books/Livro.exe";
    QTest::newRow("a link: the file it names") << "link.exe" << "books/Livro.exe";
    QTest::newRow("missing") << "books/nada.exe" << QString();
    QTest::newRow("a folder") << "books" << QString();
    QTest::newRow("unreadable") << "books/fechado.exe" << QString();
}

void TestLaunch::bookFileFor()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("books/Livro.exe")), "MZ"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("books/Livro.exe")), dir.filePath(QStringLiteral("link.exe"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("books/fechado.exe")), "MZ"));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("books/fechado.exe")), QFile::WriteOwner));
    if (given.endsWith(QLatin1String("fechado.exe")) && geteuid() == 0)
        QSKIP("Every file is readable for root.");

    Launch launch;
    launch.book = given.isEmpty() ? QString() : dir.filePath(given);
    QString error;
    const QString file = ::bookFileFor(launch, QStringLiteral("/opt/program"), &error);
    if (expected.isEmpty()) {
        QVERIFY(file.isEmpty());
        QVERIFY2(error.contains(launch.book), qPrintable(error));
    } else if (expected == QLatin1String("<program>")) {
        QCOMPARE(file, QStringLiteral("/opt/program"));
    } else {
        QCOMPARE(file, QFileInfo(dir.filePath(expected)).canonicalFilePath());
        QVERIFY(error.isEmpty());
    }
}

void TestLaunch::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected"); // a pattern for standard output
    QTest::newRow("help") << "--help" << R"(^Usage: palomith_runtime \[BOOK\]\n(.*\n)*  -h, --help)";
    QTest::newRow("version") << "--version" << R"(^palomith_runtime \d+\.\d+\.\d+\n$)";
}

void TestLaunch::helpAndVersionNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment noDisplay;
    noDisplay.insert(QStringLiteral("DISPLAY"), QStringLiteral(":nothing"));
    noDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Program program(dir, {option}, kRuntime, noDisplay);
    QVERIFY(program.endsWith(0));
    const QString out = QString::fromLocal8Bit(program.process().readAllStandardOutput());
    QVERIFY2(QRegularExpression(expected).match(out).hasMatch(), qPrintable(out));
}

void TestLaunch::opensBookByName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("pageFolder"); // the name the page folder has on disk
    QTest::addColumn<QStringList>("arguments"); // "%1": the book's path relative to the working folder

    QTest::newRow("book made here") << "here" << "data" << QStringList{"%1"};
    QTest::newRow("book made for Windows, folder in other letter case") << "windows" << "DATA" << QStringList{"%1"};
    QTest::newRow("after --") << "here" << "data" << QStringList{"--", "%1"};
}

void TestLaunch::opensBookByName()
{
    QFETCH(QString, kind);
    QFETCH(QString, pageFolder);
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString relative = QStringLiteral("livros/Livro.exe");
    const QString book = dir.filePath(relative);
    if (kind == QLatin1String("here")) {
        const QString failure = makeBook(book, settingsText(false), kEndingPage);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else {
        // Any executable stands for the Windows viewer: only the block at
        // the end counts.
        QVERIFY(writeFile(book, QByteArray("MZ\x90\x00", 4) + QByteArray(4096, '\0')));
        palomith::appendPayload(book.toStdString(), settingsText(false).toStdString());
        QVERIFY(writeFile(QFileInfo(book).absolutePath() + QLatin1Char('/') + pageFolder + QStringLiteral("/INDEX.HTM"),
                          kEndingPage));
    }
    for (QString& argument : arguments) {
        if (argument == QLatin1String("%1"))
            argument = relative;
    }

    Program program(dir, arguments);
    // The index page beside the book ends the program; had the book not been
    // read, the designed window would stay open with no page.
    QVERIFY(program.endsWith(0));
}

void TestLaunch::fileThatIsNoBook_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "nada.exe";
    QTest::newRow("a folder") << "pasta";
}

void TestLaunch::fileThatIsNoBook()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));

    Program program(dir, {name});
    QVERIFY(program.waitForError(QStringLiteral("cannot open the book ") + name));
    // Without a terminal a box says it as well; it waits for the reader, and
    // a signal closes it like any box.
    QCOMPARE(program.process().state(), QProcess::Running);
    program.signal(SIGTERM);
    QVERIFY(program.endsWith(kExitUnreadableBook));
}

void TestLaunch::quietTerminal_data()
{
    QTest::addColumn<bool>("engineLog");
    QTest::newRow("ordinary start") << false;
    QTest::newRow("engine log asked for") << true;
}

void TestLaunch::quietTerminal()
{
    QFETCH(bool, engineLog);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString book = dir.filePath(QStringLiteral("livro"));
    // A page whose script fails, as pages written for another browser do.
    const QString failure = makeBook(book, settingsText(true),
                                     "<html><head><script>console.error('erro'); ActiveXObject.x = 1;</script></head>"
                                     + kEndingPage.mid(6));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QProcessEnvironment extra;
    if (engineLog)
        extra.insert(QStringLiteral("PALOMITH_ENGINE_LOG"), QStringLiteral("1"));
    Program program(dir, {}, book, extra);
    QVERIFY(program.endsWith(0));
    const QString out = QString::fromLocal8Bit(program.process().readAllStandardOutput());
    QString err = QString::fromLocal8Bit(program.process().readAllStandardError());
    // The one line about the sandbox may stay (the variable above is set, so
    // the viewer itself has no reason to write it).
    err.remove(QRegularExpression(QStringLiteral("^palomith: running as root[^\n]*\n"),
                                  QRegularExpression::MultilineOption));
    if (engineLog) {
        QVERIFY2(err.contains(QStringLiteral("qt.webenginecontext")), qPrintable(err));
    } else {
        QVERIFY2(out.isEmpty(), qPrintable(out));
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }
}

void TestLaunch::signalsCloseInOrder_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("startupActions");

    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray();
    QTest::newRow("SIGINT") << int(SIGINT) << QByteArray();
    QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray();
    // The first box is open when the signal is read (its loop is the first
    // to run); the second opens after it and must not hold the end either.
    QTest::newRow("SIGTERM with a box open")
        << int(SIGTERM) << QByteArray("MESSAGE \"Aviso\"==\"Um\" -@- MESSAGE \"Aviso\"==\"Dois\"");
}

void TestLaunch::signalsCloseInOrder()
{
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, startupActions);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString book = dir.filePath(QStringLiteral("livro"));
    const QString failure = makeBook(book, settingsText(true, startupActions), kStayingPage);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    Program program(dir, {}, book);
    QVERIFY(program.waitForMenuFile());
    program.signal(signalNumber);
    QVERIFY(program.endsWith(0));
    QCOMPARE(program.menuFiles(), QStringList());
}

void TestLaunch::lostDisplayRemovesMenuFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString book = dir.filePath(QStringLiteral("livro"));
    const QString failure = makeBook(book, settingsText(true), kStayingPage);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // A display of the test's own, which the test can take away.
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("800x600x24")});
    if (!server.waitForStarted(10000))
        QSKIP("Xvfb is not installed");
    QByteArray number;
    while (!number.endsWith('\n')) {
        QVERIFY(server.waitForReadyRead(kStartMs));
        number += server.readAllStandardOutput();
    }
    QProcessEnvironment display;
    display.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    Program program(dir, {}, book, display);
    QVERIFY(program.waitForMenuFile());
    server.terminate();
    QVERIFY(server.waitForFinished(kStartMs));
    // Qt ends a program that lost its display with exit code 1.
    QVERIFY(program.process().waitForFinished(kStartMs));
    QCOMPARE(program.menuFiles(), QStringList());
}

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
