#pragma once
// What must happen before the application object exists.

#include <QStringList>

// The engine's sandbox cannot start as root. Returns whether it must be
// switched off for a process with this user id and environment; a sandbox
// already switched off by the environment stays off.
bool sandboxMustBeDisabled(unsigned userId, bool alreadyDisabled);

// Switches the sandbox off when running as root (with a note on standard
// error) and sets what the engine needs before the application starts.
void prepareWebEngine();
