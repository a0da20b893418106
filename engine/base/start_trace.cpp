// The trace of the way to the first picture: marks with the milliseconds since exec.
#include "engine/base/start_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/system.h"

namespace engine {

bool startTraceOn() {
    static const bool on = [] {
        const char* v = std::getenv("QV_START_TRACE");
        return v && *v && *v != '0';
    }();
    return on;
}

bool startTraceExits() {
    static const bool exits = [] {
        const char* v = std::getenv("QV_START_TRACE");
        return v && std::string(v) == "exit";
    }();
    return exits;
}

void startMark(const char* what) {
    if (!startTraceOn()) return;
    // The process's start is known to a clock tick only; the steps between marks are exact.
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point first = Clock::now();
    static const double firstUptime = processUptimeMs();
    static Clock::time_point last = first;
    const Clock::time_point now = Clock::now();
    const double since = std::chrono::duration<double, std::milli>(now - first).count();
    const double step = std::chrono::duration<double, std::milli>(now - last).count();
    std::fprintf(stderr, "start %8.2f ms (+%6.2f) %s\n", firstUptime + since, step, what);
    last = now;
}

}  // namespace engine
