// What a system supplies, in a browser: software drawing, the page's clock, no memory tuning, no threads.
#include "engine/base/system.h"

#include <emscripten.h>

namespace engine {

// The page draws in software: the browser's GL (WebGL) would draw the game's pictures unlike the
// desktop's, and costs a context of its own.
bool machineHasGpu() { return false; }

// Since the page's navigation began (performance.now()): what a player waits for from the tap on
// the link.
double processUptimeMs() { return emscripten_get_now(); }

void preferMappedLargeBlocks() {}

void returnFreedMemory() {}

std::thread prefaultPixels(void*, std::size_t) { return {}; }

void lowerThisThreadPriority() {}

}  // namespace engine
