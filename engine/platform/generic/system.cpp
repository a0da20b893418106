// What a system supplies, in its portable form: no GPU probe, no process clock, no memory tuning.
#include "engine/base/system.h"

#include <chrono>

namespace engine {

namespace {
const auto kLoadedAt = std::chrono::steady_clock::now();
}  // namespace

bool machineHasGpu() { return true; }  // phones and other desktops draw through their GPU

double processUptimeMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kLoadedAt).count();
}

void preferMappedLargeBlocks() {}

void returnFreedMemory() {}

std::thread prefaultPixels(void*, std::size_t) { return {}; }

void lowerThisThreadPriority() {}

}  // namespace engine
