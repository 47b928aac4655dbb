/*
 * Each RecordingShell call appends a Call of its own kind, fills only that kind's fields, and
 * returns the shared `result` flag without opening anything.
 */
#include "testshell.h"

bool RecordingShell::openUrl(const QUrl& url)
{
    calls.append({Kind::OpenUrl, url, {}, {}, {}});
    return result;
}

bool RecordingShell::startProgram(const QString& program, const QStringList& arguments)
{
    calls.append({Kind::StartProgram, {}, program, arguments, {}});
    return result;
}

bool RecordingShell::openDocument(const QString& path)
{
    calls.append({Kind::OpenDocument, {}, {}, {}, path});
    return result;
}

