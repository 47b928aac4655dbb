#include "viewer/shell.h"

#include "core/cmdline.h"
#include "viewer/booktext.h"
#include "viewer/shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QtGlobal>

namespace {

Shell* g_current = nullptr;

bool isExecutableFile(const QFileInfo& info)
{
    // Only a real program: a document with the execute bit opens.
    return isProgramFile(info.filePath());
}

// "http://x", "mailto:x" and the like; a drive letter ("C:") is no scheme.
bool looksLikeAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}

} // namespace

Shell::~Shell() = default;

Shell& Shell::current()
{
    static SystemShell system;
    return g_current ? *g_current : system;
}

void Shell::setCurrent(Shell* shell)
{
    g_current = shell;
}

bool SystemShell::openUrl(const QUrl& url)
{
    const bool ok = QDesktopServices::openUrl(url);
    if (!ok)
        qWarning("Could not open the address %s", qUtf8Printable(url.toString()));
    return ok;
}

bool SystemShell::startProgram(const QString& program, const QStringList& arguments)
{
    const bool ok = QProcess::startDetached(program, arguments);
    if (!ok)
        qWarning("Could not start the program %s", qUtf8Printable(program));
    return ok;
}

bool SystemShell::openDocument(const QString& path)
{
    const bool ok = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!ok)
        qWarning("Could not open the file %s", qUtf8Printable(path));
    return ok;
}

void executeOrOpenFile(const QString& nativePath, const std::string& parametersCp1252)
{
    if (nativePath.isEmpty()) {
        qWarning("No file given to run or open");
        return;
    }
    const QFileInfo info(nativePath);
    if (isExecutableFile(info)) {
        QStringList arguments;
        for (const std::string& argument : palomith::splitCommandLine(parametersCp1252))
            arguments.append(fromBook(argument));
        // An absolute path, so that a bare file name is never looked up in
        // the program search path instead of where it lies.
        Shell::current().startProgram(info.absoluteFilePath(), arguments);
        return;
    }
    if (info.exists()) {
        Shell::current().openDocument(info.absoluteFilePath());
        return;
    }
    if (looksLikeAddress(nativePath)) {
        Shell::current().openUrl(QUrl(nativePath, QUrl::StrictMode));
        return;
    }
    qWarning("No file to run or open at %s", qUtf8Printable(nativePath));
}

void openAddress(const QString& address)
{
    Shell::current().openUrl(QUrl(address, QUrl::TolerantMode));
}
