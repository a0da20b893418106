// A 64-bit checksum of bytes (xxHash's XXH3) for the kept files that must prove they are whole.
#include "engine/base/checksum.h"

// Header-only: nothing to link, here and in the browser build alike.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace engine {

std::uint64_t checksum64(const std::vector<std::string_view>& parts) {
    XXH3_state_t state;
    XXH3_INITSTATE(&state);
    XXH3_64bits_reset(&state);
    for (std::string_view p : parts) XXH3_64bits_update(&state, p.data(), p.size());
    return XXH3_64bits_digest(&state);
}

}  // namespace engine
