// EXECUTEOROPENFILE's file read as the Windows shell reads it: addresses,
// bare program names on the search path, files of the book in any letter
// case, and programs told from documents by their content. A stand-in
// shell records what would reach the desktop.

#include "core/actions.h"
#include "viewer/shell.h"
#include "viewer/shellopen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what would reach the desktop, and starts and opens nothing.
class Recorder : public Shell {
public:
    // Each call adds one line in the order the calls came, so a row can compare the whole list
    // against one expected line. init() empties the list before each row.
    QStringList calls; // "url <address>", "start <program> | <arguments>", "open <path>"

    // Each override reports success without doing anything, so the code under test takes its
    // success path and only the recorded text differs between rows.
    bool openUrl(const QUrl& url) override
    {
        calls.append(QStringLiteral("url ") + url.toString());
        return true;
    }
    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        // Arguments are joined with commas so a row can see where each one ends: the parameters "a
        // b" c are expected as a b,c, which shows the quotes grouped the first two words into one
        // argument.
        calls.append(QStringLiteral("start ") + program + QStringLiteral(" | ") + arguments.join(QLatin1Char(',')));
        return true;
    }
    bool openDocument(const QString& path) override
    {
        calls.append(QStringLiteral("open ") + path);
        return true;
    }
};

// Only the owner may read and write, with no execute bit at all, for files that must not count as
// programs by their mode.
const QFile::Permissions kReadWrite = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions kExecutable = kReadWrite | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// Creates any missing parent folders first, so fixture paths may be nested. Returns false when the
// open, a short write or the permission change fails, and each QVERIFY in initTestCase turns that
// into a setup failure.
bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    // The permissions are set after the file is written and closed, so the file ends up with
    // exactly the mode asked for.
    return file.setPermissions(permissions);
}

// Seven header bytes padded with 57 zero bytes, 64 bytes in all.
const QByteArray kElf = QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(57, '\0');
// A #! script, which the rows expect to count as a program only when it is executable.
const QByteArray kScript = "#!/bin/sh\nexit 0\n";

} // namespace

class TestOpenFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void isProgramFile_data();
    void isProgramFile();
    void shellExecuteOrOpen_data();
    void shellExecuteOrOpen();

private:
    QTemporaryDir m_dir;
    // The trailing slash lets m_book + "data/x" form a path directly, and lets the <book>
    // placeholder in expected texts stand right before "tools/…".
    QString m_book;      // the book's folder, with a trailing "/"
    QString m_current;   // the current folder while a case runs
    QString m_programs;  // the only folder on the search path
    // The PATH and the current folder are saved in initTestCase and put back in cleanupTestCase.
    QByteArray m_savedPath;
    QString m_savedCurrent;
    // One recorder serves every row. init() installs it through Shell::setCurrent, and cleanup()
    // removes it.
    Recorder m_shell;
};

void TestOpenFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // filePath appends the name as given, so the trailing "/" is kept.
    m_book = m_dir.filePath(QStringLiteral("livro/"));
    m_current = m_dir.filePath(QStringLiteral("atual"));
    m_programs = m_dir.filePath(QStringLiteral("bin"));

    // Stored as Leia-me.TXT so that rows naming it in another letter case show that the name is
    // matched without regard to case.
    QVERIFY(writeFile(m_book + QStringLiteral("data/Leia-me.TXT"), "leia\n", kReadWrite));
    QVERIFY(writeFile(m_book + QStringLiteral("data/manual.pdf"), "%PDF-1.4\n", kExecutable)); // from a FAT medium
    QVERIFY(writeFile(m_book + QStringLiteral("data/nota.txt"), "nota\n", kExecutable));
    QVERIFY(writeFile(m_book + QStringLiteral("tools/run.sh"), kScript, kExecutable));
    QVERIFY(writeFile(m_book + QStringLiteral("tools/prog"), kElf, kExecutable));
    // The same bytes as tools/prog but without the execute bit, so content alone does not make a
    // program.
    QVERIFY(writeFile(m_book + QStringLiteral("tools/prog-sem-bit"), kElf, kReadWrite));
    QVERIFY(writeFile(m_book + QStringLiteral("tools/Setup.exe"), "MZ\x90", kExecutable)); // a Windows program
    QVERIFY(QDir().mkpath(m_book + QStringLiteral("data/fotos")));

    QVERIFY(writeFile(m_current + QStringLiteral("/local.sh"), kScript, kExecutable));
    // The same name exists in m_programs, and a row expects this copy to win.
    QVERIFY(writeFile(m_current + QStringLiteral("/tool"), kScript, kExecutable)); // also on the path

    QVERIFY(writeFile(m_programs + QStringLiteral("/notepad"), kScript, kExecutable));
    QVERIFY(writeFile(m_programs + QStringLiteral("/calc.exe"), kScript, kExecutable));
    QVERIFY(writeFile(m_programs + QStringLiteral("/tool"), kScript, kExecutable));
    QVERIFY(writeFile(m_programs + QStringLiteral("/leitor"), "texto\n", kReadWrite)); // not executable

    m_savedPath = qgetenv("PATH");
    // The search path becomes the one fixture folder, so bare names cannot resolve to programs of
    // the system. encodeName gives the local 8-bit form the environment needs.
    qputenv("PATH", QFile::encodeName(m_programs));
    m_savedCurrent = QDir::currentPath();
    // Set only after every file exists; the ".\\local.sh" row resolves against this folder.
    QVERIFY(QDir::setCurrent(m_current));
}

void TestOpenFile::cleanupTestCase()
{
    qputenv("PATH", m_savedPath);
    QDir::setCurrent(m_savedCurrent);
}

void TestOpenFile::init()
{
    m_shell.calls.clear();
    Shell::setCurrent(&m_shell);
}

void TestOpenFile::cleanup()
{
    // Cleared after each row, so nothing outside a row reaches the recorder.
    Shell::setCurrent(nullptr);
}

void TestOpenFile::isProgramFile_data()
{
    QTest::addColumn<QString>("file"); // in the book's folder
    QTest::addColumn<bool>("program");
    QTest::newRow("ELF with the execute bit") << "tools/prog" << true;
    QTest::newRow("script with the execute bit") << "tools/run.sh" << true;
    QTest::newRow("ELF without the execute bit") << "tools/prog-sem-bit" << false;
    QTest::newRow("PDF with the execute bit") << "data/manual.pdf" << false;
    QTest::newRow("text with the execute bit") << "data/nota.txt" << false;
    QTest::newRow("Windows program") << "tools/Setup.exe" << false;
    QTest::newRow("folder") << "data/fotos" << false;
    QTest::newRow("missing") << "tools/nada" << false;
}

void TestOpenFile::isProgramFile()
{
#ifdef Q_OS_WIN
    QSKIP("Windows tells programs by their suffix.");
#endif
    QFETCH(QString, file);
    QFETCH(bool, program);
    // The leading :: picks the free function rather than this slot of the same name.
    QCOMPARE(::isProgramFile(m_book + file), program);
}

void TestOpenFile::shellExecuteOrOpen_data()
{
    // In the rows, \xed in Windows-1252 must arrive as í, as the "ELF program in the book" row
    // expects.
    QTest::addColumn<QByteArray>("file"); // the command's argument 1, Windows-1252
    QTest::addColumn<QByteArray>("parameters");
    QTest::addColumn<QString>("expected"); // <book>, <current>, <programs> stand for the folders; "" for no call

    // The parameters "x" do not appear in the result, so an address is opened with none.
    QTest::newRow("web address") << QByteArray("https://example.org/a?b=1") << QByteArray("x")
                                 << "url https://example.org/a?b=1";
    QTest::newRow("mail address") << QByteArray("mailto:eu@example.org") << QByteArray()
                                  << "url mailto:eu@example.org";
    QTest::newRow("bare program name with .exe") << QByteArray("notepad.exe") << QByteArray("\"a b\" c")
                                                 << "start <programs>/notepad | a b,c";
    // The placeholder becomes empty because replaceFolderPlaceholders gets "" for that folder.
    // notepad.exe is then found on the path as notepad, without its suffix.
    QTest::newRow("[WindowsDir] placeholder emptied") << QByteArray("[WindowsDir]notepad.exe") << QByteArray()
                                                      << "start <programs>/notepad | ";
    // calc.exe exists with its suffix, so that name is kept as it is.
    QTest::newRow("bare name found as it is") << QByteArray("calc.exe") << QByteArray()
                                              << "start <programs>/calc.exe | ";
    QTest::newRow("bare name in the current folder first") << QByteArray("tool") << QByteArray("1")
                                                           << "start <current>/tool | 1";
    // leitor is on the path but is neither executable nor a program by content, so no call is
    // made.
    QTest::newRow("bare name of no program") << QByteArray("leitor") << QByteArray() << "";
    QTest::newRow("bare name nowhere") << QByteArray("nada.exe") << QByteArray() << "";
    // Shell characters reach the program unchanged, split only at spaces, as separate arguments.
    QTest::newRow("program in the book, letter case of Windows")
        << QByteArray("[Dir]TOOLS\\Run.SH") << QByteArray("$HOME;rm `x` |y") << "start <book>tools/run.sh | $HOME;rm,`x`,|y";
    QTest::newRow("ELF program in the book") << QByteArray("[Dir]tools\\prog") << QByteArray("-x \"t\xedtulo\"")
                                             << "start <book>tools/prog | -x,título";
    // Documents are opened without the parameters.
    QTest::newRow("document in the book, letter case of Windows")
        << QByteArray("[Dir]Data\\leia-me.txt") << QByteArray("ignored") << "open <book>data/Leia-me.TXT";
    QTest::newRow("document with the execute bit opens") << QByteArray("[Dir]data\\manual.pdf") << QByteArray("a")
                                                         << "open <book>data/manual.pdf";
    // Setup.exe is not a program here by content, so it is opened as a document.
    QTest::newRow("Windows program opens with its program") << QByteArray("[Dir]tools\\Setup.exe") << QByteArray()
                                                            << "open <book>tools/Setup.exe";
    QTest::newRow("file address of a document") << QByteArray("file://[Dir]data/Leia-me.TXT") << QByteArray()
                                                << "open <book>data/Leia-me.TXT";
    QTest::newRow("file address of a program") << QByteArray("file://[Dir]tools/run.sh") << QByteArray("a")
                                               << "start <book>tools/run.sh | a";
    QTest::newRow("folder opens") << QByteArray("[Dir]data\\fotos") << QByteArray() << "open <book>data/fotos";
    QTest::newRow("relative path in the current folder") << QByteArray(".\\local.sh") << QByteArray()
                                                         << "start <current>/local.sh | ";
    QTest::newRow("missing file in the book") << QByteArray("[Dir]data\\nada.txt") << QByteArray() << "";
    QTest::newRow("Windows path elsewhere") << QByteArray("C:\\Programas\\x.exe") << QByteArray() << "";
    // An empty file argument makes no call and gives the warning.
    QTest::newRow("nothing") << QByteArray() << QByteArray() << "";
}

void TestOpenFile::shellExecuteOrOpen()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, parameters);
    QFETCH(QString, expected);

    // As the interpreter hands it over: placeholders replaced, the system
    // without a Windows or system folder.
    const std::string bookFolderText = QDir::toNativeSeparators(m_book).toLatin1().toStdString();
    // Only the book's folder is supplied, in native separators; the other two placeholders get
    // empty strings.
    const std::string replaced = palomith::replaceFolderPlaceholders(file.toStdString(), bookFolderText, "", "");
    // Rows expecting no call also expect a warning starting with "No file", which this absorbs.
    if (expected.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No file")));
    ::shellExecuteOrOpen(replaced, parameters.toStdString(), m_book);

    // The placeholders are replaced after the call, so the expected text holds the real temporary
    // folders.
    expected.replace(QStringLiteral("<book>"), m_book)
        .replace(QStringLiteral("<current>"), m_current)
        .replace(QStringLiteral("<programs>"), m_programs);
    // Each row expects either exactly one recorded call or none.
    QCOMPARE(m_shell.calls, expected.isEmpty() ? QStringList() : QStringList{expected});
}

QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
