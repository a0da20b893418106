// The user's cache folder on the Linux desktop: $XDG_CACHE_HOME/quellivox, else ~/.cache/quellivox.
#include "engine/base/cache_folder.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

std::string userCacheFolder(const std::string& part) {
    namespace fs = std::filesystem;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') return (fs::path(x) / "quellivox" / part).string();
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return (fs::path(home) / ".cache" / "quellivox" / part).string();
    return "";
}

}  // namespace engine
