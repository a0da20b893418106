#pragma once
// SIGTERM and SIGINT for runs that poll no window events (the headless driver): once watched, a
// signal is only noted, and the run asks for it between frames, stores what it must and ends.
// (In a window SDL turns both into its quit event instead.)

namespace engine {

// Notes SIGTERM and SIGINT from now on instead of ending the process at once.
void watchQuitSignals();
// The signal noted since watching began (SIGTERM or SIGINT), or 0.
int pendingQuitSignal();

}  // namespace engine
