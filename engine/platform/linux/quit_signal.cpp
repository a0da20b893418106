// SIGTERM and SIGINT noted for runs that poll no window events, through sigaction (POSIX).
#include "engine/platform/quit_signal.h"

#include <csignal>
#include <signal.h>

namespace engine {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void noteQuitSignal(int sig) { g_signal = sig; }

struct sigaction g_before[2];
const int kSignals[2] = {SIGTERM, SIGINT};

}  // namespace

QuitSignalWatch::QuitSignalWatch() {
    g_signal = 0;
    for (int i = 0; i < 2; ++i) {
        // Replaces SDL's own handler too, which would only queue a quit event nobody reads here.
        struct sigaction sa {};
        sa.sa_handler = noteQuitSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(kSignals[i], &sa, &g_before[i]);
    }
}

QuitSignalWatch::~QuitSignalWatch() {
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_before[i], nullptr);
}

int pendingQuitSignal() { return int(g_signal); }

}  // namespace engine
