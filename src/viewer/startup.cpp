/*
 * Before the application exists, on Unix a root process gets the web engine's sandbox switched off
 * unless the environment already did, and then the engine's environment is prepared.
 */
#include "viewer/startup.h"

#include "viewer/engineenv.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

bool sandboxMustBeDisabled(unsigned userId, bool alreadyDisabled)
{
    return userId == 0 && !alreadyDisabled;
}

void prepareWebEngine()
{
#ifdef Q_OS_UNIX
    // Any value but "0" counts as already off; unset or "0" leaves the sandbox on.
    const bool off = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        && qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") != QLatin1String("0");
    if (sandboxMustBeDisabled(static_cast<unsigned>(geteuid()), off)) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fputs("palomith: running as root, so the web engine's sandbox is switched off.\n", stderr);
    }
#endif
    // A quiet terminal and the reader's language for the engine's own texts.
    prepareEngineEnvironment();
}
