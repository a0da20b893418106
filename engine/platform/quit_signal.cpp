#include "engine/platform/quit_signal.h"

#include <csignal>

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#endif

namespace engine {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void noteQuitSignal(int sig) { g_signal = sig; }

}  // namespace

void watchQuitSignals() {
#if defined(__unix__) || defined(__APPLE__)
    // Replaces SDL's own handler too, which would only queue a quit event nobody reads here.
    struct sigaction sa {};
    sa.sa_handler = noteQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
#else
    std::signal(SIGTERM, noteQuitSignal);
    std::signal(SIGINT, noteQuitSignal);
#endif
}

int pendingQuitSignal() { return int(g_signal); }

}  // namespace engine
