// The Linux desktop's nap between frames: a poll on the X11 connection and on a pipe the quit signals write to.
#include "engine/platform/rest_wait.h"

#include <algorithm>
#include <atomic>

#if __has_include(<X11/Xlib.h>)
#define QV_REST_X11 1
#define SDL_VIDEO_DRIVER_X11 1
#include <SDL_syswm.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#endif

namespace engine {

#if QV_REST_X11
namespace {

int wakePipe[2] = {-1, -1};
struct sigaction before[2];  // SIGTERM, SIGINT as they were
std::atomic<int> users{0};

void onQuitSignal(int sig) {
    const int saved = errno;
    // SDL's handler first (it turns the signal into its quit event at the next pump).
    const struct sigaction& old = before[sig == SIGTERM ? 0 : 1];
    if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) old.sa_handler(sig);
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
    }
    errno = saved;
}

// Chains onQuitSignal before SDL's handler of each quit signal, if SDL has one there.
bool hookQuitSignals() {
    if (users++ > 0) return wakePipe[0] >= 0;
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return false;
    }
    const int signals[2] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        sigaction(signals[i], nullptr, &before[i]);
        if ((before[i].sa_flags & SA_SIGINFO) || before[i].sa_handler == SIG_DFL || before[i].sa_handler == SIG_IGN)
            continue;  // not SDL's plain handler: left as it is
        now.sa_handler = onQuitSignal;
        sigemptyset(&now.sa_mask);
        now.sa_flags = 0;
        sigaction(signals[i], &now, nullptr);
    }
    return true;
}

void unhookQuitSignals() {
    if (--users > 0) return;
    const int signals[2] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        sigaction(signals[i], nullptr, &now);
        if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == onQuitSignal) sigaction(signals[i], &before[i], nullptr);
    }
    const int r = wakePipe[0], w = wakePipe[1];
    wakePipe[0] = wakePipe[1] = -1;
    if (r >= 0) close(r);
    if (w >= 0) close(w);
}

}  // namespace
#endif

RestWait::RestWait(SDL_Window* window, int frameMs) : frameMs_(std::max(1, frameMs)) {
#if QV_REST_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display &&
        hookQuitSignals())
    {
        waitFd_ = ConnectionNumber(info.info.x11.display);
        system_ = info.info.x11.display;
    }
#else
    (void)window;
#endif
}

RestWait::~RestWait() {
#if QV_REST_X11
    if (waitFd_ >= 0) unhookQuitSignals();
#endif
}

RestWait::Nap RestWait::nap(double until) {
#if QV_REST_X11
    if (waitFd_ < 0) return Nap::Unsupported;
    for (;;) {
        if (QLength(static_cast<Display*>(system_)) > 0) return Nap::Woken;  // read already
        const double left = until - steadySeconds();
        if (left <= 0) return Nap::SleptOut;
        const long long ns = (long long)(left * 1e9);
        const timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
        pollfd fds[2] = {{waitFd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        const int n = ppoll(fds, 2, &wait, nullptr);
        if (n > 0) {
            if (fds[1].revents & POLLIN) {
                char drain[16];
                while (read(wakePipe[0], drain, sizeof drain) > 0) {
                }
            }
            return Nap::Woken;
        }
        if (n < 0 && errno != EINTR) return Nap::SleptOut;
    }
#else
    (void)until;
    return Nap::Unsupported;
#endif
}

}  // namespace engine
