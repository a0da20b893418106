#pragma once
// The user's cache folder for things the game can make again (kept sounds, kept pictures).
#include <string>

namespace engine {

// `part` under the user's cache folder for the game ($XDG_CACHE_HOME/quellivox/part, else
// ~/.cache/quellivox/part); "" where the platform has none.
std::string userCacheFolder(const std::string& part);

}  // namespace engine
