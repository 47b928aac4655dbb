#include "viewer/shellopen.h"

#include "core/cmdline.h"
#include "core/cp1252.h"
#include "core/paths.h"
#include "viewer/booktext.h"
#include "viewer/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

QStringList argumentsFromBook(const std::string& parametersCp1252)
{
    QStringList arguments;
    for (const std::string& argument : palomith::splitCommandLine(parametersCp1252))
        arguments.append(fromBook(argument));
    return arguments;
}

// "https://…", "mailto:…": a scheme of two characters at least (a drive
// letter is none) that Qt reads as an address.
bool isAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile();
}

bool hasFolder(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
}

} // namespace

bool isProgramFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
#ifdef Q_OS_WIN
    static const QStringList programSuffixes = {"exe", "bat", "cmd", "com"};
    return programSuffixes.contains(info.suffix(), Qt::CaseInsensitive);
#else
    if (!info.isExecutable())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArray("\x7f" "ELF", 4) || head.startsWith("#!");
#endif
}

QString findProgramOnSearchPath(const QString& name)
{
    if (name.isEmpty() || hasFolder(name))
        return {};
    QString found = QStandardPaths::findExecutable(name);
#ifndef Q_OS_WIN
    if (found.isEmpty() && name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && name.size() > 4)
        found = QStandardPaths::findExecutable(name.chopped(4));
#endif
    return found;
}

void shellExecuteOrOpen(const std::string& fileCp1252, const std::string& parametersCp1252, const QString& bookFolder)
{
    const QString text = fromBook(fileCp1252);
    if (text.isEmpty()) {
        qWarning("No file given to run or open");
        return;
    }
    if (isAddress(text)) {
        Shell::current().openUrl(QUrl(text, QUrl::StrictMode));
        return;
    }
    if (const QUrl url(text, QUrl::StrictMode); url.isValid() && url.isLocalFile()) {
        // "file:///…": the file it names, run or opened as a path would be.
        executeOrOpenFile(url.toLocalFile(), parametersCp1252);
        return;
    }

    // The file: below the book's folder ("[Dir]…") as the pages are found,
    // else as the system names it, a relative one in the current folder.
    QString path;
    const std::string bookPrefix = toBook(bookFolder);
    if (!bookFolder.isEmpty() && fileCp1252.starts_with(bookPrefix)) {
        const std::filesystem::path resolved = palomith::resolveBookPath(
            palomith::pathFromUtf8(bookFolder.toStdString()), palomith::cp1252ToUtf8(fileCp1252.substr(bookPrefix.size())));
        path = QString::fromStdString(resolved.string());
    } else {
        const QString native = QDir::fromNativeSeparators(text);
        path = QDir::isAbsolutePath(native)
            ? native
            : QString::fromStdString(
                  palomith::resolveBookPath(palomith::pathFromUtf8(QDir::currentPath().toStdString()), native.toStdString())
                      .string());
    }
    const QFileInfo info(path);

    if (!info.exists() && !hasFolder(text)) {
        // "notepad.exe", or "[WindowsDir]notepad.exe" on a system without
        // such a folder: the program of that name on the search path.
        const QString program = findProgramOnSearchPath(text);
        if (!program.isEmpty()) {
            Shell::current().startProgram(program, argumentsFromBook(parametersCp1252));
            return;
        }
    }
    // A program starts, anything else opens with its program.
    executeOrOpenFile(info.filePath(), parametersCp1252);
}
