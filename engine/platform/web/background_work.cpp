// Background jobs in a browser without threads: on the main thread, a step at a time, in the time
// the loop has left between frames.
#include "engine/base/background_work.h"

#include <deque>

#include "engine/platform/rest_wait.h"

namespace engine {

namespace {
std::deque<BackgroundJob>& jobs() {
    static std::deque<BackgroundJob> waiting;
    return waiting;
}
}  // namespace

void runInBackground(BackgroundJob job) { jobs().push_back(std::move(job)); }

bool backgroundHasThreads() { return false; }

bool runBackgroundSteps(double until) {
    auto& waiting = jobs();
    while (!waiting.empty() && steadySeconds() < until) {
        // A step may queue another job: the job is taken out while it runs.
        BackgroundJob job = std::move(waiting.front());
        waiting.pop_front();
        if (job()) waiting.push_front(std::move(job));
    }
    return !waiting.empty();
}

}  // namespace engine
