#pragma once
// SIGTERM and SIGINT for runs that poll no window events (the headless driver): while watched, a
// signal is only noted, and the run asks for it between frames, stores what it must and ends.
// (In a window SDL turns both into its quit event instead.)

namespace engine {

// Notes SIGTERM and SIGINT from its making until its end, when the handlers before it return.
class QuitSignalWatch {
public:
    QuitSignalWatch();
    ~QuitSignalWatch();
    QuitSignalWatch(const QuitSignalWatch&) = delete;
    QuitSignalWatch& operator=(const QuitSignalWatch&) = delete;
};

// The signal noted while watched (SIGTERM or SIGINT), or 0.
int pendingQuitSignal();

}  // namespace engine
