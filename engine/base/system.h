#pragma once
// What each system supplies, declared once here and made in engine/platform/<system>/: linux/ on
// the Linux desktop, web/ in the browser, and generic/, the portable form on SDL and the standard
// library, for every file a system's folder does not have. Code outside those folders has no #if
// for any system. (The others of the kind, each in its own neutral header: userCacheFolder in
// cache_folder.h and the background work in background_work.h, here in engine/base/;
// useLargeBlocksForSdl in engine/platform/large_blocks.h, RestWait's nap in
// engine/platform/rest_wait.h, QuitSignalWatch in engine/platform/quit_signal.h, how the video
// system starts in engine/platform/video_start.h, and the loads of the SDL libraries' tables in
// engine/render/image_library.h, engine/render/ttf_library.h and engine/audio/mixer_library.h,
// made in sdl_libraries.cpp.)
#include <cstddef>
#include <thread>

namespace engine {

// Whether the machine draws through a GPU: Auto then picks OpenGL. (Linux: a DRM render node, and
// no LIBGL_ALWAYS_SOFTWARE; generic: yes, as phones and other desktops do.)
bool machineHasGpu();

// Milliseconds since this process started (Linux: from /proc; generic: since the engine's code
// was loaded).
double processUptimeMs();

// The C library's large blocks (a full-screen picture is 5 MB) mapped on their own and given back
// to the system when freed, instead of staying in the heap (glibc; elsewhere nothing).
void preferMappedLargeBlocks();
// What the C library keeps of freed memory goes back to the system (after the first picture).
void returnFreedMemory();

// Makes the pages of a pixel buffer present on a thread of its own, without touching the pixels
// (it may run while they are drawn): a window's surface costs some 10 ms of page faults when the
// first picture first touches it. An empty thread where the system cannot; the caller joins it.
std::thread prefaultPixels(void* pixels, std::size_t bytes);

// The calling thread behind the game's own threads (work wanted soon, not before the next frame).
void lowerThisThreadPriority();

}  // namespace engine
