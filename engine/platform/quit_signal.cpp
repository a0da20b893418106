/*
 * Keeps the last SIGTERM or SIGINT in one process-wide flag while a QuitSignalWatch lives,
 * swapping its handler in and the former ones back, for the run to poll.
 */
#include "engine/platform/quit_signal.h"

#include <csignal>

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#define QV_SIGACTION 1
#endif

namespace engine {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void noteQuitSignal(int sig) { g_signal = sig; }

#ifdef QV_SIGACTION
// Indexed like kSignals. There is one set for the process, so watches must not overlap: a second
// would save noteQuitSignal as the handler to restore.
struct sigaction g_before[2];
#else
void (*g_before[2])(int);
#endif
const int kSignals[2] = {SIGTERM, SIGINT};

}  // namespace

QuitSignalWatch::QuitSignalWatch() {
    // Cleared before the handlers go in, so a signal arriving during the loop is kept.
    g_signal = 0;
    for (int i = 0; i < 2; ++i) {
#ifdef QV_SIGACTION
        // Replaces SDL's own handler too, which would only queue a quit event nobody reads here.
        struct sigaction sa {};
        sa.sa_handler = noteQuitSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(kSignals[i], &sa, &g_before[i]);
#else
        g_before[i] = std::signal(kSignals[i], noteQuitSignal);
#endif
    }
}

QuitSignalWatch::~QuitSignalWatch() {
    for (int i = 0; i < 2; ++i) {
#ifdef QV_SIGACTION
        sigaction(kSignals[i], &g_before[i], nullptr);
#else
        std::signal(kSignals[i], g_before[i]);
#endif
    }
}

int pendingQuitSignal() { return int(g_signal); }

}  // namespace engine
