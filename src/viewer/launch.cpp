/*
 * Turns the command line into a Launch (run, help, version or error) and, for a run, into the path
 * of the file to read; it also builds the version and usage texts. parseLaunch makes one pass that
 * collects the files and the first unknown option, and decides only at the end. Help therefore
 * returns at once, while version still beats errors found later in the arguments. bookFileFor then
 * checks the chosen file on disk.
 */
#include "viewer/launch.h"

#include <QFile>
#include <QFileInfo>

Launch parseLaunch(const QStringList& arguments)
{
    Launch launch;
    QStringList files;
    QString unknown;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Every argument after "--", any argument not starting with '-', and a lone "-" count as
        // files.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            files.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Returns at once and drops everything else: "a b --help" gives Help, not the
            // two-files error.
            return {Launch::Action::Help, {}, {}};
        } else if (argument == QLatin1String("--version")) {
            launch.action = Launch::Action::Version;
        } else if (unknown.isEmpty()) {
            // Only the first unknown option is kept for the message.
            unknown = argument;
        }
    }
    // Version wins over unknown options and extra files: "--bad --version x y" prints the version.
    if (launch.action == Launch::Action::Version)
        return launch;
    if (!unknown.isEmpty())
        return {Launch::Action::Error, {}, QStringLiteral("unknown option %1").arg(unknown)};
    if (files.size() > 1)
        return {Launch::Action::Error, {}, QStringLiteral("one book at a time, %1 were given").arg(files.size())};
    if (files.size() == 1) {
        // An empty argument is an error, rather than silently falling back to the program itself.
        if (files.first().isEmpty())
            return {Launch::Action::Error, {}, QStringLiteral("the book's name is empty")};
        launch.book = files.first();
    }
    return launch;
}

QString launchVersionText()
{
    return QStringLiteral("palomith_runtime " PALOMITH_VERSION "\n");
}

QString launchUsage(const QString& programName)
{
    return QStringLiteral(
               "Usage: %1 [BOOK]\n"
               "Shows an e-book. Without BOOK the program shows the book it is part of.\n"
               "BOOK is a book's executable (one made here, or the .exe of a book made for\n"
               "Windows); its page folder lies beside it.\n"
               "\n"
               "  -h, --help     show this text and exit\n"
               "      --version  show the version and exit\n"
               "\n"
               "Environment: PALOMITH_ENGINE_LOG=1 lets the web engine write its diagnostics.\n")
        .arg(programName);
}

QString bookFileFor(const Launch& launch, const QString& applicationFilePath, QString* error)
{
    // Without a book argument the program reads its own executable.
    if (launch.book.isEmpty())
        return applicationFilePath;
    const QFileInfo info(launch.book);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("no such file");
    else if (info.isDir())
        reason = QStringLiteral("it is a folder, not a book");
    else if (!info.isFile())
        reason = QStringLiteral("it is not a regular file");
    else if (QFile file(info.absoluteFilePath()); !file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (!reason.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot open the book %1: %2").arg(launch.book, reason);
        return {};
    }
    // As if the book had been started: the system names a started program by
    // its real path, links resolved.
    return info.canonicalFilePath();
}
