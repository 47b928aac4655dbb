/*
 * Checks how files, programs and addresses are handed to the platform. Each test installs a
 * RecordingShell as the current Shell, calls executeOrOpenFile or openAddress, and compares the
 * single recorded call (its kind, program, arguments, path or URL) with the expected one. Before
 * every test, init writes an executable argument-writing script, a text document and a folder into
 * the temporary folder, and cleanup puts the system shell back. The last test runs the script for
 * real through the system shell and reads back the arguments it received.
 */
#include "testshell.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QVERIFY here returns only from this helper, so a failed write or permission change marks the
// test failed while the calling init goes on.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

const QFile::Permissions kReadWrite = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions kExecutable = kReadWrite | QFile::ExeOwner;

// Writes its arguments, one per line, to args.txt beside itself; the file
// appears whole, by a rename, once every argument is in.
const QByteArray kArgumentWriter =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/args.txt\"\n"
    ": > \"$out.part\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
    "mv \"$out.part\" \"$out\"\n";

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void currentIsTheSystemShellUnlessReplaced();
    void executeOrOpenFile_data();
    void executeOrOpenFile();
    void bareProgramNameRunsTheFileInTheCurrentFolder();
    void webLinkAndMail_data();
    void webLinkAndMail();
    void realRunPassesArgumentsWithoutAShell();

private:
    QTemporaryDir m_dir;
    // Installed as Shell::current() in init, so every call the code under test makes lands in its
    // calls list instead of starting anything.
    RecordingShell m_shell;
};

void TestShell::init()
{
    QVERIFY(m_dir.isValid());
    // Calls left by earlier test functions or data rows are dropped, so each row's count starts at
    // zero.
    m_shell.calls.clear();
    Shell::setCurrent(&m_shell);
    writeFile(m_dir.filePath("run.sh"), kArgumentWriter, kExecutable);
    writeFile(m_dir.filePath("notes.txt"), "notes\n", kReadWrite);
    QDir(m_dir.path()).mkpath("pages");
}

void TestShell::cleanup()
{
    // Passing nullptr brings back the SystemShell default, as
    // currentIsTheSystemShellUnlessReplaced checks.
    Shell::setCurrent(nullptr);
}

void TestShell::currentIsTheSystemShellUnlessReplaced()
{
    QCOMPARE(&Shell::current(), static_cast<Shell*>(&m_shell));
    Shell::setCurrent(nullptr);
    QVERIFY(dynamic_cast<SystemShell*>(&Shell::current()));
    {
        RecordingShell other;
        ScopedShell use(&other);
        QCOMPARE(&Shell::current(), static_cast<Shell*>(&other));
    }
    // Once the ScopedShell goes out of scope, the shell that was current before it, here the
    // system one, is current again.
    QVERIFY(dynamic_cast<SystemShell*>(&Shell::current()));
}

void TestShell::executeOrOpenFile_data()
{
    QTest::addColumn<QString>("file"); // relative to the temporary folder, or absolute
    QTest::addColumn<QByteArray>("parameters");
    QTest::addColumn<int>("kind"); // -1: nothing is called
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("arguments");

    const int start = int(RecordingShell::Kind::StartProgram);
    const int open = int(RecordingShell::Kind::OpenDocument);
    const int url = int(RecordingShell::Kind::OpenUrl);

    // Parameters split at unquoted spaces; double quotes group words and a backslash-escaped quote
    // stays in the text, so this gives three arguments.
    QTest::newRow("program with arguments")
        << "run.sh" << QByteArray(R"(one "two words" "say \"hi\"")") << start << "run.sh"
        << QStringList{"one", "two words", "say \"hi\""};
    QTest::newRow("program without arguments") << "run.sh" << QByteArray() << start << "run.sh"
                                               << QStringList{};
    // Bytes above 0x7F are read as Windows-1252, so 0xED becomes í and 0xA9 becomes ©.
    QTest::newRow("arguments are Windows-1252")
        << "run.sh" << QByteArray("\"t\xedtulo \xa9\" a\xe7\xe3o") << start << "run.sh"
        << QStringList{QStringLiteral("título ©"), QStringLiteral("ação")};
    // Nothing is expanded or interpreted: $HOME, the semicolon, backquotes and the pipe come
    // through as plain text, split only at spaces.
    QTest::newRow("shell characters stay text")
        << "run.sh" << QByteArray("$HOME;rm `x` |y") << start << "run.sh"
        << QStringList{"$HOME;rm", "`x`", "|y"};
    QTest::newRow("document ignores parameters") << "notes.txt" << QByteArray("a b") << open
                                                 << "notes.txt" << QStringList{};
    QTest::newRow("folder opens") << "pages" << QByteArray("a") << open << "pages" << QStringList{};
    QTest::newRow("web address") << "http://example.org/a?b=1" << QByteArray("x") << url
                                 << "http://example.org/a?b=1" << QStringList{};
    QTest::newRow("mail address") << "mailto:eu@example.org" << QByteArray() << url
                                  << "mailto:eu@example.org" << QStringList{};
    // A missing or empty path makes no call; a warning starting with "No file" is expected
    // instead.
    QTest::newRow("missing file") << "nothing-here.exe" << QByteArray("a") << -1 << QString()
                                  << QStringList{};
    QTest::newRow("no file") << QString() << QByteArray("a") << -1 << QString() << QStringList{};
}

void TestShell::executeOrOpenFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, parameters);
    QFETCH(int, kind);
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);

    // A value with a colon is taken as an address and passed unchanged, like the empty value; only
    // plain names get the temporary folder prefixed.
    const bool isAddress = file.contains(':');
    const QString path = file.isEmpty() || isAddress ? file : m_dir.filePath(file);
    // Declared before the call because QTest fails the row if the expected warning never appears.
    if (kind < 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No file"));
    ::executeOrOpenFile(path, parameters.toStdString());

    if (kind < 0) {
        QCOMPARE(m_shell.calls.size(), 0);
        return;
    }
    QCOMPARE(m_shell.calls.size(), 1);
    const RecordingShell::Call& call = m_shell.calls.first();
    QCOMPARE(int(call.kind), kind);
    switch (call.kind) {
    case RecordingShell::Kind::StartProgram:
        // The recorded program is the full path in the temporary folder, not the bare name given
        // in the row.
        QCOMPARE(call.program, m_dir.filePath(target));
        QCOMPARE(call.arguments, arguments);
        break;
    case RecordingShell::Kind::OpenDocument:
        QCOMPARE(call.path, m_dir.filePath(target));
        break;
    case RecordingShell::Kind::OpenUrl:
        QCOMPARE(call.url, QUrl(target));
        break;
    }
}

void TestShell::bareProgramNameRunsTheFileInTheCurrentFolder()
{
    // A program started by a bare name would be looked up in the search
    // path; the file the book names lies in the current folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    ::executeOrOpenFile("run.sh", "x");
    // The working folder is restored before any check, since a failing QCOMPARE returns at once
    // and would leave later tests running in the temporary folder.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(m_shell.calls.size(), 1);
    QCOMPARE(m_shell.calls[0].kind, RecordingShell::Kind::StartProgram);
    QCOMPARE(m_shell.calls[0].program, QDir(m_dir.path()).absoluteFilePath("run.sh"));
}

void TestShell::webLinkAndMail_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("link") << false << "www.example.org/p.htm" << QUrl("http://www.example.org/p.htm");
    QTest::newRow("mail") << true << "eu@example.org" << QUrl("mailto:eu@example.org");
    QTest::newRow("mail with subject") << true << "eu@example.org?subject=Ol%C3%A1"
                                       << QUrl("mailto:eu@example.org?subject=Ol%C3%A1");
}

void TestShell::webLinkAndMail()
{
    QFETCH(bool, mail);
    QFETCH(QString, address);
    QFETCH(QUrl, opened);
    // As the interpreter hands them over, with the prefix for an address
    // without a scheme.
    openAddress((mail ? QStringLiteral("mailto:") : QStringLiteral("http://")) + address);
    QCOMPARE(m_shell.calls.size(), 1);
    QCOMPARE(m_shell.calls[0].kind, RecordingShell::Kind::OpenUrl);
    QCOMPARE(m_shell.calls[0].url, opened);
}

void TestShell::realRunPassesArgumentsWithoutAShell()
{
    // With the system shell current, nothing is recorded and run.sh really starts.
    Shell::setCurrent(nullptr);
    const QString output = m_dir.filePath("args.txt");
    // The program writes its arguments aside and renames the file into
    // place when it is done: the folder changes.
    QFileSystemWatcher folder({m_dir.path()});
    QEventLoop loop;
    // The folder also changes when args.txt.part is first written, so the loop quits only once the
    // renamed args.txt exists.
    connect(&folder, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (QFile::exists(output))
            loop.quit();
    });
    // After 10 seconds the loop quits regardless, so a program that never writes fails the
    // comparison instead of hanging the test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    ::executeOrOpenFile(m_dir.filePath("run.sh"), R"(one "two words" "say \"hi\"" $HOME;x)");

    auto written = [&] {
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // If the rename has already happened, no further change signal may come, so the loop is
    // entered only while the file is still missing.
    if (!QFile::exists(output))
        loop.exec();
    // $HOME;x arriving literally shows that no shell expanded or split the command line.
    QCOMPARE(written(), QByteArray("one\ntwo words\nsay \"hi\"\n$HOME;x\n"));
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
