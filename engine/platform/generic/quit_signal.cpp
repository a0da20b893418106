// SIGTERM and SIGINT noted for runs that poll no window events, through the standard library's signal().
#include "engine/platform/quit_signal.h"

#include <csignal>

namespace engine {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void noteQuitSignal(int sig) { g_signal = sig; }

void (*g_before[2])(int);
const int kSignals[2] = {SIGTERM, SIGINT};

}  // namespace

QuitSignalWatch::QuitSignalWatch() {
    g_signal = 0;
    for (int i = 0; i < 2; ++i) g_before[i] = std::signal(kSignals[i], noteQuitSignal);
}

QuitSignalWatch::~QuitSignalWatch() {
    for (int i = 0; i < 2; ++i) std::signal(kSignals[i], g_before[i]);
}

int pendingQuitSignal() { return int(g_signal); }

}  // namespace engine
