/*
 * Writes time-stamped start-up marks to standard error when the environment asks for them, on the
 * monotonic clock.
 */
#include "viewer/startuptrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool startupTracing()
{
    // Read once per process: unset, empty or "0" leaves tracing off, and later changes to the
    // variable are not seen.
    static const bool on = [] {
        const char* value = std::getenv("PALOMITH_STARTUP_TRACE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return on;
}

double monotonicMilliseconds()
{
    // steady_clock is CLOCK_MONOTONIC on Linux: the same in every process.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void traceStartup(const char* what)
{
    if (!startupTracing())
        return;
    std::fprintf(stderr, "palomith-trace %.3f %s\n", monotonicMilliseconds(), what);
    std::fflush(stderr);
}
