#pragma once
// SDL's allocations of 2 MiB and more (pictures and textures: a screenful is 5 MB at 864 x 1536) are
// mapped on their own, aligned for the kernel's transparent huge pages. The first touch of a 5 MB
// block then costs a few page faults instead of some 1300 (about 1 ms instead of 3 here); freed,
// the block goes back to the system at once. Smaller blocks stay with the C library.
namespace engine {

// Installs the allocator as SDL's (once; later calls do nothing). Blocks SDL allocated before are
// still freed by the C library. False where the platform has no such pages (nothing changes then).
bool useLargeBlocksForSdl();

}  // namespace engine
