#pragma once
// Everything the viewer hands to the desktop: web and mail addresses, files
// opened with their default application, and programs started with their
// arguments. No command interpreter is ever involved, so text from a book
// cannot change what a command does. Failures are not reported to the reader
// (books rely on that); they are written to the log with qWarning.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>

class Shell
{
public:
    virtual ~Shell();

    // Hands the address to the system's handler for its scheme (browser,
    // mail program...). Returns whether the system accepted it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts `program` detached with exactly these arguments, no shell.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Opens a local file or folder with its default application.
    virtual bool openDocument(const QString& path) = 0;

    // The shell in use: the system's own unless a test has set another.
    static Shell& current();
    // Replaces the shell in use; nullptr goes back to the system's own. The
    // caller keeps ownership and must reset it before the object dies.
    static void setCurrent(Shell* shell);
};

// The real desktop: QDesktopServices and QProcess::startDetached.
class SystemShell : public Shell
{
public:
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openDocument(const QString& path) override;
};

// Runs or opens a file as a double click in the file manager would. A
// program (isProgramFile, viewer/shellopen.h) is started, with
// `parametersCp1252` (Windows-1252 text) split into arguments by the Windows
// command-line rules; any other file or folder is opened with its default
// application and the parameters are ignored. A path that names no file but
// reads as an address with a scheme ("http://...", "mailto:...") is opened as
// that address. Nothing is reported to the reader when the target cannot be
// run or opened.
void executeOrOpenFile(const QString& nativePath, const std::string& parametersCp1252);

// A web or mail address ("http://…", "mailto:…") opened with the system's
// handler for its scheme. The text is read tolerantly, as a page writes it.
void openAddress(const QString& address);
