// No cache folder where the system has none of its own: sounds and pictures are made anew each run.
#include "engine/base/cache_folder.h"

namespace engine {

std::string userCacheFolder(const std::string&) { return ""; }

}  // namespace engine
