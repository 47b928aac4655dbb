#pragma once
// Test doubles for the viewer's shell: a recorder that answers instead of
// the desktop, and a guard that puts a shell in use for a scope.

#include "viewer/shell.h"

// For tests: records every call instead of touching the desktop, and
// answers each with `result`.
class RecordingShell : public Shell
{
public:
    enum class Kind { OpenUrl, StartProgram, OpenDocument };
    struct Call {
        Kind kind;
        QUrl url;             // OpenUrl
        QString program;      // StartProgram
        QStringList arguments; // StartProgram
        QString path;         // OpenDocument
    };

    QList<Call> calls;
    bool result = true;

    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openDocument(const QString& path) override;
};

// For tests: makes `shell` the current one for the guard's lifetime.
class ScopedShell
{
public:
    explicit ScopedShell(Shell* shell) { Shell::setCurrent(shell); }
    ~ScopedShell() { Shell::setCurrent(nullptr); }
    ScopedShell(const ScopedShell&) = delete;
    ScopedShell& operator=(const ScopedShell&) = delete;
};

