// Program entry: the engine's sandbox rule, and the real viewer program
// started as a reader starts it, its windows looked up on the X display.

#include "testsupport.h"
#include "xscreen.h"

#include "tools/bookwriter.h"
#include "viewer/startup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int kStartTimeout = 30000;

// The viewable window of process `pid` titled `name`.
std::optional<x11::TopLevel> viewableWindow(x11::Screen& screen, qint64 pid, const QString& name)
{
    for (const x11::TopLevel& w : screen.windowsOf(pid)) {
        if (w.viewable && w.title == name)
            return w;
    }
    return std::nullopt;
}

// The viewer program, started and ended by the test.
class Viewer {
public:
    explicit Viewer(const QString& program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {});
    }
    ~Viewer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Whether the program ended by itself, with exit code 0, within the time.
    bool endsCleanly(int milliseconds)
    {
        return m_process.waitForFinished(milliseconds) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    qint64 pid() const { return m_process.processId(); }
    const QProcess* process() const { return &m_process; }
    // Waits until the program shows a window titled `name` (or ends).
    std::optional<x11::TopLevel> waitForWindow(x11::Screen& screen, const QString& name)
    {
        std::optional<x11::TopLevel> found;
        screen.waitUntil([&] { return (found = viewableWindow(screen, pid(), name)).has_value() || !running(); },
                         kStartTimeout, &m_process);
        return found;
    }

private:
    QProcess m_process;
};

// A copy of the viewer program with a settings block, as an e-book is made.
QString makeBookProgram(testsupport::Book& book, const std::vector<std::string>& lines)
{
    const QString program = QDir(book.folder()).filePath(QStringLiteral("livro"));
    if (!QFile::copy(QStringLiteral(PALOMITH_RUNTIME_PATH), program))
        return {};
    std::string block;
    for (const auto& line : lines)
        block += line + "\r\n";
    palomith::appendPayload(program.toStdString(), block);
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    return program;
}


// Waits until the program's window titled `name` lies at `placed` (outer
// geometry, frame included), and checks that it already lay there when it
// first became viewable: the reader never sees it appear at another size
// or place and then move.
void checkPlaced(x11::Screen& screen, Viewer& viewer, const QString& name, const QRect& placed)
{
    std::optional<x11::TopLevel> window = viewer.waitForWindow(screen, name);
    QVERIFY(window);
    // Its state is read at once; its mapping is known once the watcher has
    // taken the event.
    std::optional<QRect> first;
    screen.waitUntil([&] {
        window = viewableWindow(screen, viewer.pid(), name);
        first = window ? screen.firstViewableOuter(window->id) : std::nullopt;
        return window && window->outerGeometry() == placed && first;
    }, kStartTimeout, viewer.process());
    QVERIFY(window);
    QCOMPARE(window->outerGeometry(), placed);
    QVERIFY(first);
    QCOMPARE(*first, placed);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void sandboxMustBeDisabled_data();
    void sandboxMustBeDisabled();
    void prepareWebEngine_data();
    void prepareWebEngine();

    void programWithoutSettingsBlock();
    void programWithSettingsBlock();
    void programWithMissingIndexPage();
    void programEndedByStartupActions_data();
    void programEndedByStartupActions();
};

void TestStartup::sandboxMustBeDisabled_data()
{
    QTest::addColumn<unsigned>("userId");
    QTest::addColumn<bool>("alreadyDisabled");
    QTest::addColumn<bool>("mustDisable");

    QTest::newRow("root") << 0u << false << true;
    QTest::newRow("root, already off") << 0u << true << false;
    QTest::newRow("ordinary user") << 1000u << false << false;
    QTest::newRow("ordinary user, already off") << 1000u << true << false;
    QTest::newRow("user 1") << 1u << false << false;
}

void TestStartup::sandboxMustBeDisabled()
{
    QFETCH(unsigned, userId);
    QFETCH(bool, alreadyDisabled);
    QFETCH(bool, mustDisable);
    QCOMPARE(::sandboxMustBeDisabled(userId, alreadyDisabled), mustDisable);
}

void TestStartup::prepareWebEngine_data()
{
    QTest::addColumn<QByteArray>("before"); // "<unset>" for no variable
    QTest::addColumn<QByteArray>("asRoot");
    QTest::addColumn<QByteArray>("asUser");

    QTest::newRow("unset") << QByteArray("<unset>") << QByteArray("1") << QByteArray("<unset>");
    QTest::newRow("switched on by 0") << QByteArray("0") << QByteArray("1") << QByteArray("0");
    QTest::newRow("already off") << QByteArray("1") << QByteArray("1") << QByteArray("1");
}

void TestStartup::prepareWebEngine()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, asRoot);
    QFETCH(QByteArray, asUser);

    const char* name = "QTWEBENGINE_DISABLE_SANDBOX";
    const QByteArray saved = qgetenv(name);
    const bool wasSet = qEnvironmentVariableIsSet(name);
    auto valueNow = [name] { return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray("<unset>"); };

    if (before == "<unset>")
        qunsetenv(name);
    else
        qputenv(name, before);
    ::prepareWebEngine();
    const QByteArray after = valueNow();
    if (wasSet)
        qputenv(name, saved);
    else
        qunsetenv(name);

    QCOMPARE(after, geteuid() == 0 ? asRoot : asUser);
#else
    QSKIP("The sandbox rule is for Unix-like systems.");
#endif
}

void TestStartup::programWithoutSettingsBlock()
{
    // The built program carries no settings block: the window as designed,
    // no message, and it keeps running.
    // Watching from before the program starts: every window it makes is
    // seen being made.
    x11::Screen screen;
    Viewer viewer(QStringLiteral(PALOMITH_RUNTIME_PATH));
    QVERIFY(viewer.started());
    // The window manager's frame is inside the size.
    checkPlaced(screen, viewer, QStringLiteral("Título"), QRect(96, 55, 650, 470));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(viewer.running());
    for (const x11::TopLevel& w : screen.windowsOf(viewer.pid())) {
        if (w.viewable)
            QCOMPARE(w.title, QStringLiteral("Título")); // no error or message box
    }
}

void TestStartup::programWithSettingsBlock()
{
    testsupport::Book book;
    book.addPage(QStringLiteral("data/index.htm"), QStringLiteral("<html><body>olá</body></html>"));
    std::vector<std::string> lines = testsupport::defaultSettings();
    lines[0] = "Mem\xf3rias P\xf3stumas";
    const QString program = makeBookProgram(book, lines);
    QVERIFY(!program.isEmpty());

    x11::Screen screen;
    Viewer viewer(program);
    QVERIFY(viewer.started());
    // 720×480 centred on the 1024×768 screen, frame included.
    checkPlaced(screen, viewer, QStringLiteral("Memórias Póstumas"), QRect(152, 144, 720, 480));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(viewer.running());
}

void TestStartup::programWithMissingIndexPage()
{
    testsupport::Book book;
    const QString program = makeBookProgram(book, testsupport::defaultSettings());
    QVERIFY(!program.isEmpty());

    Viewer viewer(program);
    QVERIFY(viewer.started());
    // The configured message in a box titled "Palomith"; the main window is
    // never shown.
    x11::Screen screen;
    QVERIFY(viewer.waitForWindow(screen, QStringLiteral("Palomith")));
    QVERIFY(!viewableWindow(screen, viewer.pid(), QStringLiteral("Livro de Teste")).has_value());
    QVERIFY(viewer.running()); // waiting for the reader's OK
}

void TestStartup::programEndedByStartupActions_data()
{
    QTest::addColumn<QByteArray>("effect"); // line 22; line 23 is 1, an appearing effect
    QTest::newRow("no opening effect") << QByteArray("0");
    QTest::newRow("after an appearing effect") << QByteArray("-1");
}

void TestStartup::programEndedByStartupActions()
{
    QFETCH(QByteArray, effect);

    testsupport::Book book;
    book.addPage(QStringLiteral("data/index.htm"), QStringLiteral("<html><body>olá</body></html>"));
    std::vector<std::string> lines = testsupport::defaultSettings();
    lines[22] = effect.toStdString();
    lines[23] = "1";
    lines[51] = "APPLICATIONEXIT()";
    const QString program = makeBookProgram(book, lines);
    QVERIFY(!program.isEmpty());

    Viewer viewer(program);
    QVERIFY(viewer.started());
    QVERIFY(viewer.endsCleanly(kStartTimeout));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
