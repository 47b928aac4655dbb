#pragma once
// Timestamps of the moments of start-up, for measuring where its time goes.
// Written to standard error only when PALOMITH_STARTUP_TRACE is set (and not
// "0"), one line each: "palomith-trace <ms> <what>", where <ms> is the
// system's monotonic clock in milliseconds, the clock every process on the
// machine shares, so that a benchmark can set it against the moment it
// started the program.

// Whether PALOMITH_STARTUP_TRACE asks for the lines.
bool startupTracing();

// Writes one line for `what` when tracing is on; costs one check otherwise.
void traceStartup(const char* what);

// The monotonic clock, in milliseconds.
double monotonicMilliseconds();
