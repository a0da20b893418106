#pragma once
// A 64-bit checksum of bytes (xxHash's XXH3), for files that must prove they are whole and
// unchanged before they are used (the kept pictures and sounds).
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// The checksum of the parts taken one after the other (the same as of their concatenation).
std::uint64_t checksum64(const std::vector<std::string_view>& parts);

}  // namespace engine
