// Program entry: the engine's sandbox rule, and the real viewer program
// started as a reader starts it, its windows looked up on the X display.

#include "testsupport.h"

#include "tools/bookwriter.h"
#include "viewer/startup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// A top-level window on the display, as xwininfo and xprop report it.
struct XWindow {
    QString id;
    QString name;
    QRect geometry; // outer, in root coordinates
    qint64 pid = 0;
    bool viewable = false;
};

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The top-level windows that process `pid` owns.
QList<XWindow> windowsOf(qint64 pid)
{
    static const QRegularExpression row(QString::fromUtf8(
        R"re(^\s*(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+([-+]\d+)([-+]\d+)\s*$)re"));
    QList<XWindow> out;
    // The whole tree: a window manager puts the program's window inside a
    // frame of its own.
    const QStringList lines = run(QStringLiteral("xwininfo"), {"-root", "-tree"}).split('\n');
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch())
            continue;
        XWindow w;
        w.id = m.captured(1);
        w.name = m.captured(2);
        w.geometry = QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        const QString pidText = run(QStringLiteral("xprop"), {"-id", w.id, "_NET_WM_PID"});
        const QRegularExpressionMatch p = QRegularExpression(QString::fromUtf8(R"(= (\d+))")).match(pidText);
        if (!p.hasMatch() || p.captured(1).toLongLong() != pid)
            continue;
        w.viewable = run(QStringLiteral("xwininfo"), {"-id", w.id}).contains(QStringLiteral("Map State: IsViewable"));
        // The outer geometry takes in the frame the window manager drew.
        const QRegularExpressionMatch e = QRegularExpression(QString::fromUtf8(R"(= (\d+), (\d+), (\d+), (\d+))"))
                                              .match(run(QStringLiteral("xprop"), {"-id", w.id, "_NET_FRAME_EXTENTS"}));
        if (e.hasMatch())
            w.geometry.adjust(-e.captured(1).toInt(), -e.captured(3).toInt(), e.captured(2).toInt(), e.captured(4).toInt());
        out.append(w);
    }
    return out;
}

std::optional<XWindow> viewableWindow(qint64 pid, const QString& name)
{
    for (const XWindow& w : windowsOf(pid)) {
        if (w.viewable && w.name == name)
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

constexpr int kStartTimeout = 30000;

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
    Viewer viewer(QStringLiteral(PALOMITH_RUNTIME_PATH));
    QVERIFY(viewer.started());
    std::optional<XWindow> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = viewableWindow(viewer.pid(), QStringLiteral("Título"))).has_value(),
                             kStartTimeout);
    QCOMPARE(window->geometry, QRect(96, 55, 650, 470));
    QVERIFY(viewer.running());
    for (const XWindow& w : windowsOf(viewer.pid())) {
        if (w.viewable)
            QCOMPARE(w.name, QStringLiteral("Título")); // no error or message box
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

    Viewer viewer(program);
    QVERIFY(viewer.started());
    std::optional<XWindow> window;
    QTRY_VERIFY_WITH_TIMEOUT(
        (window = viewableWindow(viewer.pid(), QStringLiteral("Memórias Póstumas"))).has_value(), kStartTimeout);
    // 720×480 centred on the 1024×768 screen.
    QCOMPARE(window->geometry, QRect(152, 144, 720, 480));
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
    QTRY_VERIFY_WITH_TIMEOUT(viewableWindow(viewer.pid(), QStringLiteral("Palomith")).has_value(), kStartTimeout);
    QVERIFY(!viewableWindow(viewer.pid(), QStringLiteral("Livro de Teste")).has_value());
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
