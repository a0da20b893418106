#pragma once
// Work that must not hold up a frame (the sounds made from their recipes, the sharp pictures
// behind a first picture's drafts). Where the system has threads a job runs on a thread of its
// own, behind the game's; in a browser without them (engine/platform/web/) the jobs run on the
// main thread a step at a time, in the time the loop has left between frames
// (runBackgroundSteps).
#include <functional>

namespace engine {

// A job in steps: called until it returns false (done). Where there are threads, on a thread of
// its own, step after step; else one step at a time between frames, oldest job first.
using BackgroundJob = std::function<bool()>;
void runInBackground(BackgroundJob job);

// Whether jobs run beside the main thread (else on it, between frames).
bool backgroundHasThreads();

// For the loop of a system without threads: steps of the waiting jobs while steadySeconds() is
// before `until`. True when jobs remain. Where there are
// threads it does nothing.
bool runBackgroundSteps(double until);

}  // namespace engine
