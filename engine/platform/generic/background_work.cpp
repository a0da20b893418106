// Background jobs where the system has threads: each on a thread of its own, of low priority.
#include "engine/base/background_work.h"

#include <thread>

#include "engine/base/system.h"

namespace engine {

void runInBackground(BackgroundJob job) {
    std::thread([job = std::move(job)] {
        lowerThisThreadPriority();
        while (job()) {
        }
    }).detach();
}

bool backgroundHasThreads() { return true; }

bool runBackgroundSteps(double) { return false; }

}  // namespace engine
