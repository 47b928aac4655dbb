#include "viewer/engineenv.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>
#include <QtGlobal>

namespace {

// Whether the flags hold `name` alone or as "name=value".
bool hasFlag(const QByteArray& flags, const QByteArray& name)
{
    for (const QByteArray& flag : flags.simplified().split(' ')) {
        if (flag == name || flag.startsWith(name + '='))
            return true;
    }
    return false;
}

} // namespace

QByteArray engineLanguage(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return {};
    // name() is "pt_BR"; bcp47Name() would drop the likely territory ("pt"),
    // and the engine tells Brazilian from European Portuguese.
    QByteArray name = locale.name().toLatin1();
    name.replace('_', '-');
    return name;
}

QByteArray engineFlags(const QByteArray& userFlags, bool quiet, const QLocale& locale)
{
    QList<QByteArray> flags;
    const QByteArray user = userFlags.trimmed();
    if (!user.isEmpty())
        flags.append(user);
    const QByteArray language = engineLanguage(locale);
    if (!language.isEmpty() && !hasFlag(user, "--lang"))
        flags.append("--lang=" + language);
    if (quiet && !hasFlag(user, "--log-level"))
        flags.append("--log-level=3"); // fatal only
    return flags.join(' ');
}

void prepareEngineEnvironment()
{
    const bool log = qEnvironmentVariableIsSet(kEngineLogVariable)
        && qEnvironmentVariable(kEngineLogVariable) != QLatin1String("0");
    const QByteArray flags = engineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), !log, QLocale::system());
    if (!flags.isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (!log) {
        // The engine's report of its GL set-up and command line, its note
        // that the sandbox is off (an information message; the viewer writes
        // its own line when it switches the sandbox off, and writes no
        // information messages of its own), and the pages' script errors and
        // console warnings ("js"), which concern the book's author, not its
        // reader. Rules in QT_LOGGING_RULES still override these.
        QLoggingCategory::setFilterRules(QStringLiteral(
            "qt.webenginecontext.info=false\ndefault.info=false\njs.warning=false\njs.critical=false"));
    }
}

QStringList installQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    QStringList installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& catalogue : {QStringLiteral("qt"), QStringLiteral("qtwebengine")}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(locale, catalogue, QStringLiteral("_"), folder) && app.installTranslator(translator))
            installed.append(catalogue);
        else
            delete translator;
    }
    return installed;
}
