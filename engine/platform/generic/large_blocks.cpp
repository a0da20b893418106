// SDL's large blocks stay with the C library where the system has no huge pages of ours.
#include "engine/platform/large_blocks.h"

namespace engine {

bool useLargeBlocksForSdl() { return false; }

}  // namespace engine
